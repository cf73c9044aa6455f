/*
 * Runs the catalogue import dialog: it fills in the MAME path, enables OK only when that path
 * names a file, and on OK hands a copy of the options to ImportRun::run on a QThread.
 * SignalProgress carries text and amounts from the worker to the status label and progress bar,
 * and its stop flag carries a cancel back. A one-second timer drives the elapsed label. When the
 * thread finishes, runFinished shows the outcome's messages unless the run was cancelled, then
 * accepts or rejects. running() is true exactly while m_thread is set.
 */
#include "Unit2/Form2.h"

#include "Common/CurrentProfile.h"
#include "Common/MameLocator.h"
#include "Common/SignalProgress.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

QString elapsedText(int seconds)
{
    // Minutes are not padded; seconds get a leading zero and keep their last two digits, so 65
    // gives "1:05" and 72 gives "1:" plus "012".right(2), which is "1:12".
    return QString::number(seconds / 60) + u':' + QStringLiteral("0%1").arg(seconds % 60).right(2);
}

TForm2::TForm2(Settings &settings, const QString &programDir, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_settings(settings),
      m_programDir(programDir)
{
    setObjectName(QStringLiteral("TForm2"));
    setWindowTitle(QStringLiteral("Kestrelan - ゲーム情報取得"));
    setModal(true);
    resize(721, 198);

    auto *group = new QGroupBox(QStringLiteral("ゲーム情報を取得するMAME実行ファイルを指定してください"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    Edit2 = new QLineEdit(group);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Button3 = new QPushButton(QStringLiteral("..."), group);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setFixedWidth(32);
    chkSoftlist = new QCheckBox(QStringLiteral("ソフトウェアリストの情報も取得する"), group);
    chkSoftlist->setObjectName(QStringLiteral("chkSoftlist"));
    chkSoftlist->setChecked(true);
    auto *groupLayout = new QGridLayout(group);
    groupLayout->addWidget(Edit2, 0, 0);
    groupLayout->addWidget(Button3, 0, 1);
    groupLayout->addWidget(chkSoftlist, 1, 0, 1, 2);

    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setMinimumWidth(396);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    // The bar works in thousandths of the total, so the worker's counts need no fitting into int.
    ProgressBar1->setRange(0, 1000);
    ProgressBar1->setValue(0);
    ProgressBar1->hide();

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnOK->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *status = new QHBoxLayout;
    status->addWidget(Label4, 1);
    status->addWidget(Label1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ProgressBar1, 1);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(status);
    layout->addLayout(buttons);

    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &TForm2::Timer1Timer);
    connect(Edit2, &QLineEdit::textChanged, this, &TForm2::Edit2Change);
    connect(Button3, &QPushButton::clicked, this, &TForm2::Button3Click);
    connect(btnOK, &QPushButton::clicked, this, &TForm2::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TForm2::reject);

    m_progress = new SignalProgress(this);
    connect(m_progress, &SignalProgress::textChanged, Label4, &QLabel::setText);
    connect(m_progress, &SignalProgress::amountChanged, this, [this](qint64 done, qint64 total) {
        if (total <= 0) {
            ProgressBar1->setRange(0, 0); // busy: MAME is writing its list
        } else {
            ProgressBar1->setRange(0, 1000);
            // The product is taken in qint64 before dividing, so large byte counts cannot
            // overflow. For example, 15000 done of 40000 gives 375.
            ProgressBar1->setValue(static_cast<int>(done * 1000 / total));
        }
    });
}

TForm2::~TForm2()
{
    // The worker lambda writes m_outcome through this, so a running import is stopped and waited
    // for before the dialog's members go away.
    if (m_thread) {
        m_progress->requestStop();
        m_thread->wait();
    }
}

void TForm2::showEvent(QShowEvent *event)
{
    m_seconds = 0;
    // A stop requested during an earlier showing must not end the next run at once.
    m_progress->clearStop();
    const int p = CurrentProfile::index(m_settings);
    // The profile's path is used only when it still names a file; otherwise whatever text is
    // already in the box stays.
    if (p >= 0 && QFileInfo(m_settings.profiles[static_cast<size_t>(p)].ExePath).isFile()) {
        Edit2->setText(m_settings.profiles[static_cast<size_t>(p)].ExePath);
        m_chooserFolder = QFileInfo(Edit2->text()).absolutePath();
    } else if (Edit2->text().isEmpty() && m_settings.profiles.empty()) {
        // A first start: offer the MAME that is installed, so that one click imports.
        Edit2->setText(QDir::toNativeSeparators(MameLocator::findOnPath()));
    }
    // This is called directly so that OK matches the path even when the text above was not
    // changed.
    Edit2Change();
    QDialog::showEvent(event);
}

void TForm2::Edit2Change()
{
    btnOK->setEnabled(!running() && QFileInfo(Edit2->text()).isFile());
}

void TForm2::Button3Click()
{
    QString start = m_chooserFolder;
    // A folder remembered in the settings is preferred over the current executable's folder as the
    // browser's starting point.
    if (QFileInfo(m_settings.lastExePath).isDir())
        start = m_settings.lastExePath;
#ifdef Q_OS_WIN
    const QString filter = QStringLiteral("MAME実行ファイル (*.exe)");
#else
    const QString filter = QStringLiteral("MAME実行ファイル (mame*);;すべてのファイル (*)");
#endif
    const QString file = QFileDialog::getOpenFileName(this, QString(), start, filter);
    if (file.isEmpty())
        return;
    // The chosen folder reaches the settings only when OK starts a run.
    m_pickedFolder = QFileInfo(file).absolutePath();
    Edit2->setText(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()));
}

void TForm2::Timer1Timer()
{
    ++m_seconds;
    Label1->setText(elapsedText(m_seconds));
}

void TForm2::setControlsEnabled(bool enabled)
{
    Edit2->setEnabled(enabled);
    Button3->setEnabled(enabled);
    chkSoftlist->setEnabled(enabled);
    btnOK->setEnabled(enabled && QFileInfo(Edit2->text()).isFile());
}

void TForm2::btnOKClick()
{
    // This guards against a second thread being started while one is still running.
    if (running())
        return;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    m_timer->start();
    setControlsEnabled(false);
    m_settings.lastExePath = m_pickedFolder;
    ProgressBar1->show();

    // The options are copied into the lambda, so the worker never reads a widget.
    ImportRun::Options options;
    options.mameExe = QDir::fromNativeSeparators(Edit2->text());
    options.programDir = m_programDir;
    options.softlist = chkSoftlist->isChecked();
    options.previousVersion = m_previousVersion;
    options.previousMachines = m_previousMachines;
    m_progress->clearStop();
    SignalProgress *progress = m_progress;
    m_thread = QThread::create([this, options, progress] { m_outcome = ImportRun::run(options, progress); });
    // finished is emitted on the worker thread, so runFinished runs queued on the dialog's thread
    // after m_outcome has been written.
    connect(m_thread, &QThread::finished, this, &TForm2::runFinished);
    m_thread->start();
}

void TForm2::runFinished()
{
    // deleteLater is used because the thread object is still delivering this signal. Clearing
    // m_thread first makes running() false for the calls below.
    m_thread->deleteLater();
    m_thread = nullptr;
    QApplication::restoreOverrideCursor();
    const bool cancelled = m_progress->stopRequested();
    // After a cancel, the failure messages are not shown. Otherwise each message gets its own box,
    // in order.
    if (!cancelled) {
        for (const QString &message : m_outcome.messages)
            QMessageBox::critical(this, QStringLiteral("Kestrelan"), message);
    }
    m_timer->stop();
    Label1->clear();
    Label4->clear();
    ProgressBar1->hide();
    setControlsEnabled(true);
    // Cancel was disabled by reject while the run was stopping.
    btnCancel->setEnabled(true);
    if (m_outcome.ok && !cancelled)
        QDialog::accept();
    else
        QDialog::reject();
}

void TForm2::reject()
{
    // Cancel during a run stops MAME or the parse; the dialog closes when the run has ended.
    if (running()) {
        m_progress->requestStop();
        btnCancel->setEnabled(false);
        return;
    }
    btnCancel->setEnabled(true);
    QDialog::reject();
}
