/*
 * A dialog that finds what in the snapshot folder the screenshot view cannot use and then removes
 * or reworks it, with both steps done by ShotCleaner. Analyse calls ShotCleaner::classify and
 * lists one or two rows per entry. Clean-up calls ShotCleaner::clean, which classifies again and
 * acts, feeding the list through a step callback as it goes. The four check boxes become the Tasks
 * of each run and are read afresh at each click. Only a finished analysis enables the clean-up
 * button, and hiding the dialog clears the list and disables that button again.
 */
#include "unitScreenShotCleaner/Form6.h"

#include "Common/Settings.h"
#include "Common/Trash.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TForm6::TForm6(const Catalogue &catalogue, const Settings &settings, const QString &programDir, QWidget *parent)
    : QDialog(parent), m_catalogue(catalogue), m_settings(settings), m_programDir(programDir)
{
    setObjectName(QStringLiteral("TForm6"));
    setWindowTitle(QStringLiteral("スクリーンショットクリーナー"));
    setFont(QFont(QStringLiteral("メイリオ")));
    resize(528, 507);
    setMinimumSize(500, 350);
    // The default callbacks. Clean-up sends each path through trash and each failure text through
    // error, so replacing them changes what a run does without touching the dialog's logic.
    trash = [](const QString &path) { return Trash::move(path); };
    error = [this](const QString &text) { QMessageBox::critical(this, QStringLiteral("エラー"), text); };

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("ZIP名が古くなったり、重複したスクリーンショットなどをクリーニングします。"), this));
    auto *group = new QGroupBox(QStringLiteral("作業項目"), this);
    auto *groupLayout = new QVBoxLayout(group);
    // Makes one task box inside the group. All four start ticked on every construction, which
    // matches the Tasks defaults.
    auto box = [&](const char *name, const char *text) {
        auto *c = new QCheckBox(QString::fromUtf8(text), group);
        c->setObjectName(QString::fromLatin1(name));
        c->setChecked(true);
        groupLayout->addWidget(c);
        return c;
    };
    CheckBox1 = box("CheckBox1", "不明なZIP名のスクリーンショットを削除");
    CheckBox2 = box("CheckBox2", "フォルダ内の「0000.png」を取り出して、「ZIP名.png」に改名する");
    CheckBox3 = box("CheckBox3", "不要フォルダを削除する");
    CheckBox4 = box("CheckBox4", "PNG以外のファイルを削除する");
    layout->addWidget(group);

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setHeaderLabels({QStringLiteral("種類"), QStringLiteral("ファイル・フォルダ名")});
    ListView1->setColumnWidth(0, 130);
    ListView1->setColumnWidth(1, 320);
    layout->addWidget(ListView1, 1);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    layout->addWidget(Label2);

    auto *buttons = new QHBoxLayout;
    btnAnalyze = new QPushButton(QStringLiteral("解析(&A)"), this);
    btnCleanup = new QPushButton(QStringLiteral("クリーンアップ開始(&S)"), this);
    btnCancel = new QPushButton(QStringLiteral("閉じる"), this);
    // Stays disabled until an analysis has run.
    btnCleanup->setEnabled(false);
    buttons->addWidget(btnAnalyze);
    buttons->addWidget(btnCleanup);
    buttons->addStretch(1);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnAnalyze, &QPushButton::clicked, this, &TForm6::btnAnalyzeClick);
    connect(btnCleanup, &QPushButton::clicked, this, &TForm6::btnCleanupClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TForm6::snapDir() const
{
    // A relative snapshotDirectory is taken under the program folder; an absolute one is used as
    // it is.
    return QDir(m_programDir).filePath(m_settings.snapshotDirectory);
}

ShotCleaner::Tasks TForm6::tasks() const
{
    // Read at each click. Ticks changed between an analysis and the clean-up therefore change what
    // the clean-up does, since clean classifies again.
    ShotCleaner::Tasks t;
    t.unknownShots = CheckBox1->isChecked();
    t.moveOut = CheckBox2->isChecked();
    t.unneededFolders = CheckBox3->isChecked();
    t.nonPng = CheckBox4->isChecked();
    return t;
}

void TForm6::showEvent(QShowEvent *event)
{
    // Centres the dialog on the parent's frame. For example, a parent at x 100 that is 1000 wide
    // and this dialog at 528 wide give x = 100 + (1000 - 528) / 2 = 336.
    if (QWidget *main = parentWidget()) {
        const QRect m = main->frameGeometry();
        move(m.left() + (m.width() - width()) / 2, m.top() + (m.height() - height()) / 2);
    }
    QDialog::showEvent(event);
}

void TForm6::hideEvent(QHideEvent *event)
{
    // Each showing starts blank and needs a new analysis before any clean-up.
    ListView1->clear();
    Label2->clear();
    btnCleanup->setEnabled(false);
    QDialog::hideEvent(event);
}

void TForm6::addRows(const std::vector<ShotCleaner::Row> &rows, size_t from)
{
    // Appends only the rows from index from onward. The clean-up passes the whole list so far,
    // together with the count of rows already shown.
    for (size_t i = from; i < rows.size(); ++i)
        new QTreeWidgetItem(ListView1, {rows[i].kind, rows[i].name});
}

bool TForm6::folderExists()
{
    if (QFileInfo(snapDir()).isDir())
        return true;
    error(QStringLiteral("スクリーンショットのフォルダがありません。"));
    return false;
}

// Both runs begin alike: an empty list and status line, no clean-up until
// the run is over, and the folder checked.
bool TForm6::startRun()
{
    ListView1->clear();
    Label2->clear();
    btnCleanup->setEnabled(false);
    // Lets the cleared list and label repaint before the folder check and the work that follows.
    QApplication::processEvents();
    return folderExists();
}

void TForm6::btnAnalyzeClick()
{
    if (!startRun())
        return;
    Label2->setText(QStringLiteral("解析中.."));
    QApplication::processEvents();
    std::vector<ShotCleaner::Entry> entries;
    const bool ok = ShotCleaner::classify(snapDir(), m_catalogue, tasks(), entries);
    // Counts entries, not rows: a MoveOut entry lists two rows but counts as one folder.
    int files = 0, folders = 0;
    for (const ShotCleaner::Entry &e : entries) {
        addRows(ShotCleaner::rowsOf(e), 0);
        (e.folder() ? folders : files) += 1;
    }
    // classify fails only before reading anything, so on this path the list is empty and both
    // counts are zero.
    if (!ok)
        error(QStringLiteral("検索中にエラーが起きました。"));
    Label2->setText(ShotCleaner::analysedText(files, folders));
    // Enabled after any finished analysis.
    btnCleanup->setEnabled(true);
}

void TForm6::btnCleanupClick()
{
    if (!startRun())
        return;
    Label2->setText(QStringLiteral("処理中.."));
    // Closing and a second analysis are blocked while the run goes on, because the processEvents
    // calls in the step callback let clicks through.
    btnCancel->setEnabled(false);
    btnAnalyze->setEnabled(false);
    QApplication::processEvents();
    // The number of rows already in the list. step always passes the full list so far, so only the
    // part past this count is added.
    size_t shown = 0;
    const ShotCleaner::Outcome out =
        ShotCleaner::clean(snapDir(), m_catalogue, tasks(), trash, [&](const QString &status, const std::vector<ShotCleaner::Row> &rows) {
            // An empty status marks the call made after an entry, and the label then keeps that
            // entry's text.
            if (!status.isEmpty())
                Label2->setText(status);
            addRows(rows, shown);
            shown = rows.size();
            // Selects and scrolls to the newest row so the list follows the work. On an empty list
            // topLevelItem(-1) gives null and this is skipped.
            if (QTreeWidgetItem *last = ListView1->topLevelItem(ListView1->topLevelItemCount() - 1)) {
                ListView1->setCurrentItem(last);
                ListView1->scrollToItem(last);
            }
            QApplication::processEvents();
        });
    // Adds any rows that the step calls did not show.
    addRows(out.rows, shown);
    if (out.readError)
        error(QStringLiteral("削除中にエラーが起きました。"));
    // The clean-up button is still disabled from startRun, so another clean-up needs another
    // analysis first.
    Label2->setText(ShotCleaner::cleanedText(out.files, out.folders));
    btnCancel->setEnabled(true);
    btnAnalyze->setEnabled(true);
    QApplication::beep();
}
