/*
 * The dialog builds its widgets in code, routes the CloudUpdate signals for log lines, status,
 * beep and finished checks into them, and is the core's Progress sink for the bar and the text
 * under it. Each show that the program makes resets the core and the widgets, then queues
 * StartChecks. StartChecks runs the HEAD checks and the build check with m_busy set. A download
 * clicked during that time is remembered in m_downloadPending and runs once the checks return.
 * Closing aborts any transfer, and the dialog ends as Accepted only when the core reports closeOk.
 */
#include "unitHttp/frmHttp.h"

#include "unitHttp/CloudUpdate.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

// m_core has the dialog as its parent, so it is deleted with the dialog and the destructor can
// stay default.
TfrmHttp::TfrmHttp(const QString &programDir, Settings &settings, QWidget *parent)
    : QDialog(parent), m_core(new CloudUpdate(programDir, settings, this))
{
    setObjectName(QStringLiteral("frmHttp"));
    setWindowTitle(QStringLiteral("クラウドファイル更新"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    lblStatus = new QLabel(QStringLiteral("Status."), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    QFont bold = lblStatus->font();
    bold.setBold(true);
    lblStatus->setFont(bold);
    auto *logCaption = new QLabel(QStringLiteral("ログメッセージ:"), this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    logCaption->setBuddy(Memo1);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    btnDownload = new QPushButton(QStringLiteral("ダウンロードする"), this);
    btnDownload->setObjectName(QStringLiteral("btnDownload"));
    btnDownload->setDefault(true);
    // Download stays disabled until checksFinished reports that an update was found.
    btnDownload->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("閉じる"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnDownload);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblStatus);
    layout->addSpacing(4);
    layout->addWidget(logCaption);
    layout->addWidget(Memo1, 1);
    layout->addWidget(ProgressBar1);
    layout->addWidget(Label2);
    layout->addLayout(buttons);
    resize(460, 340);

    connect(btnDownload, &QPushButton::clicked, this, &TfrmHttp::btnDownloadClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmHttp::btnCancelClick);
    connect(m_core, &CloudUpdate::logLine, this, [this](const QString &line) {
        Memo1->appendPlainText(line);
        // Scrolling to the maximum after each append keeps the newest log line in view.
        Memo1->verticalScrollBar()->setValue(Memo1->verticalScrollBar()->maximum());
    });
    connect(m_core, &CloudUpdate::statusChanged, lblStatus, &QLabel::setText);
    connect(m_core, &CloudUpdate::beep, this, [] { QApplication::beep(); });
    connect(m_core, &CloudUpdate::checksFinished, this, [this](bool found) {
        if (!found)
            return;
        btnDownload->setEnabled(true);
        btnDownload->setFocus();
    });
    // The core's progress calls land in setText and setAmount below, through the private Progress
    // base.
    m_core->setProgress(this);

    // These are the default behaviours; tests may replace either one after construction.
    confirm = [this](const QString &text) { return ShowDialogCentered(text); };
    openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
}

TfrmHttp::~TfrmHttp() = default;

bool TfrmHttp::wasMESSFltUpdated() const
{
    return m_core->wasMESSFltUpdated();
}

void TfrmHttp::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, so only a show made by the program
    // starts a new round of checks.
    if (event->spontaneous())
        return;
    m_core->reset();
    lblStatus->clear();
    Label2->clear();
    Memo1->clear();
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    btnDownload->setEnabled(false);
    m_downloadPending = false;
    setResult(QDialog::Rejected);
    // The checks start once the dialog is on screen.
    QTimer::singleShot(0, this, &TfrmHttp::StartChecks);
}

void TfrmHttp::StartChecks()
{
    // The dialog may have been closed before the queued call ran, and m_busy keeps a second call
    // from nesting while the local event loops of a running check dispatch events.
    if (!isVisible() || m_busy)
        return;
    m_busy = true;
    m_core->runChecks();
    // isVisible is tested again after each step because the local event loops inside runChecks and
    // checkBuild let the user close the dialog meanwhile. The question is asked only for a Newer
    // build.
    if (isVisible() && m_core->checkBuild() == CloudUpdate::Build::Newer && isVisible()
        && confirm(QStringLiteral("新しい本体が出ているようです。\n\rダウンロードページに移動しますか？"))) {
        openUrl(m_core->downloadPage());
        m_busy = false;
        // Once the browser is open, any transfer is stopped, the dialog closes as Rejected, and
        // quitRequested asks the program to end.
        m_core->abort();
        done(QDialog::Rejected);
        emit quitRequested();
        return;
    }
    m_busy = false;
    // A download clicked during the checks runs here, and only while the dialog is still open.
    if (m_downloadPending && isVisible()) {
        m_downloadPending = false;
        runDownload();
    }
}

bool TfrmHttp::ShowDialogCentered(const QString &text)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("確認"), text, QMessageBox::Ok | QMessageBox::Cancel, this);
    return box.exec() == QMessageBox::Ok;
}

void TfrmHttp::btnDownloadClick()
{
    // This guard ignores direct calls while the button is disabled. Disabling the button first
    // keeps a second click from starting another download while the core's event loop runs.
    if (!btnDownload->isEnabled())
        return;
    btnDownload->setEnabled(false);
    // A click while the build number is still being fetched runs once that is done.
    if (m_busy) {
        m_downloadPending = true;
        return;
    }
    runDownload();
}

void TfrmHttp::runDownload()
{
    // m_busy also covers the download, so checksRunning reports true throughout it.
    m_busy = true;
    m_core->download();
    m_busy = false;
}

void TfrmHttp::btnCancelClick()
{
    reject();
}

void TfrmHttp::closeEvent(QCloseEvent *event)
{
    // The abort comes before the base handler so that a transfer waiting in a local loop stops at
    // its next block.
    m_core->abort();
    QDialog::closeEvent(event);
}

void TfrmHttp::reject()
{
    // Esc and the close button both arrive here. The result is Accepted only when closeOk says the
    // last handled file was saved.
    m_core->abort();
    done(m_core->closeOk() ? QDialog::Accepted : QDialog::Rejected);
}

void TfrmHttp::setText(const QString &text)
{
    Label2->setText(text);
}

void TfrmHttp::setAmount(qint64 done, qint64 total)
{
    // The bar counts in ints; large sizes are shown in kilobytes.
    const int shift = total > INT_MAX ? 10 : 0;
    // A total of 0 or less gives the range 0..0. For example, a total of 3,000,000,000 exceeds
    // INT_MAX, so the shift of 10 gives a maximum of 2,929,687.
    ProgressBar1->setRange(0, int(qMax<qint64>(total, 0) >> shift));
    // For done ≥ 0 the value is done itself, shifted the same way; a negative done becomes 0.
    ProgressBar1->setValue(int(qBound<qint64>(0, done, qMax<qint64>(total, done)) >> shift));
}
