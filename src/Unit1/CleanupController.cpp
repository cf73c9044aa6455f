#include "Unit1/CleanupController.h"

#include "Common/MameFiles.h"
#include "Common/Settings.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QWidget>

namespace {
const QString kBlanks4 = QStringLiteral("    ");
const QString kFailed = QStringLiteral("削除できませんでした。   ");
} // namespace

CleanupController::CleanupController(QWidget *window, const Settings &settings, const QString &programDir,
                                     const QHash<QString, QAction *> &actions, QList<QWidget *> lists, QObject *parent)
    : QObject(parent), m_window(window), m_settings(settings), m_programDir(programDir), m_actions(actions),
      m_lists(std::move(lists))
{
    ask = [this](const QString &text) {
        return QMessageBox::question(m_window, QStringLiteral("Kestrelan"), text, QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes;
    };
    fail = [this](const QString &text) { QMessageBox::critical(m_window, QStringLiteral("Kestrelan"), text); };
    openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };

    const std::pair<const char *, void (CleanupController::*)()> handlers[] = {
        {"actDelCfg", &CleanupController::delCfg},
        {"actDelNv", &CleanupController::delNv},
        {"actDelAutosave", &CleanupController::delAutosave},
        {"actDelAllCfg", &CleanupController::delAll},
    };
    for (const auto &[name, handler] : handlers)
        connect(action(name), &QAction::triggered, this, handler);
    connect(action("actOpenTesters"), &QAction::triggered, this, [this] {
        if (!m_driver.isEmpty())
            openUrl(WebLookup::testers(m_settings, m_driver));
    });
    connect(action("actFArcadeDB"), &QAction::triggered, this, [this] {
        if (!m_zip.isEmpty())
            openUrl(WebLookup::arcadeDb(m_settings, m_zip));
    });
    connect(action("actROpenSrc"), &QAction::triggered, this, [this] {
        if (!m_source.isEmpty())
            openUrl(WebLookup::githubSource(m_settings, m_source));
    });
    for (const char *name : {"actDel", "actDelCfg", "actDelNv", "actDelAutosave", "actDelAllCfg", "actOpenTesters",
                             "actFArcadeDB", "actROpenSrc"})
        action(name)->setProperty("built", true);
    updateActions();
}

void CleanupController::setGame(const QString &zip, const QString &driver, const QString &source)
{
    m_zip = zip;
    m_driver = driver;
    m_source = source;
    updateActions();
}

bool CleanupController::listHasFocus() const
{
    for (QWidget *w : m_lists) {
        if (w->hasFocus())
            return true;
    }
    return false;
}

void CleanupController::updateActions()
{
    const GameFiles f = GameFiles::of(m_settings, m_programDir, m_zip);
    const bool game = !m_zip.isEmpty();
    const bool cfg = game && f.hasCfg();
    const bool nv = game && f.hasNv();
    const bool sta = game && f.hasAutosave();
    action("actDelCfg")->setEnabled(cfg);
    action("actDelNv")->setEnabled(nv);
    action("actDelAutosave")->setEnabled(sta);
    action("actDel")->setEnabled(cfg || nv || sta);
    action("actDelAllCfg")->setEnabled((cfg || nv || sta) && listHasFocus());

    QAction *testers = action("actOpenTesters");
    testers->setText(m_driver.isEmpty() ? QStringLiteral("&Testersで検索...")
                                        : QStringLiteral("「") + m_driver + QStringLiteral("」を&Testersで検索..."));
    testers->setEnabled(!m_driver.isEmpty());
    QAction *adb = action("actFArcadeDB");
    adb->setText(m_zip.isEmpty() ? QStringLiteral("&ArcadeDBで検索...")
                                 : QStringLiteral("「") + m_zip + QStringLiteral("」を&ArcadeDBで検索..."));
    adb->setEnabled(!m_zip.isEmpty());
    QAction *src = action("actROpenSrc");
    src->setText(m_source.isEmpty() ? QStringLiteral("GitHubを開く(&O)")
                                    : QStringLiteral("「") + m_source + QStringLiteral("」をGitHubで開く(&O)"));
    src->setEnabled(!m_source.isEmpty());
}

void CleanupController::delCfg()
{
    const GameFiles f = GameFiles::of(m_settings, m_programDir, m_zip);
    if (m_zip.isEmpty() || !f.hasCfg())
        return;
    if (!ask(QStringLiteral("以下の.cfgファイルを削除しますか？   \r\n\r\n") + shownPath(f.cfg) + kBlanks4))
        return;
    if (!QFile::remove(f.cfg) && QFileInfo::exists(f.cfg))
        fail(kFailed);
    updateActions();
}

void CleanupController::delNv()
{
    const GameFiles f = GameFiles::of(m_settings, m_programDir, m_zip);
    if (m_zip.isEmpty() || !f.hasNv())
        return;
    const QFileInfo dir(f.nvDir), dir9(f.nvDir9);
    const QString folder = dir.isDir() ? f.nvDir : (dir9.isDir() ? f.nvDir9 : QString());
    if (!folder.isEmpty()) {
        if (ask(QStringLiteral("以下のnvramフォルダを削除しますか？   \r\n\r\n") + shownPath(folder, true) + kBlanks4)
            && !QDir(folder).removeRecursively())
            fail(kFailed);
    } else if (ask(QStringLiteral("以下の.nvファイルを削除しますか？   \r\n\r\n") + shownPath(f.nv) + kBlanks4)) {
        if (!QFile::remove(f.nv) && QFileInfo::exists(f.nv))
            fail(kFailed);
    }
    updateActions();
}

void CleanupController::delAutosave()
{
    const GameFiles f = GameFiles::of(m_settings, m_programDir, m_zip);
    if (m_zip.isEmpty() || !f.hasAutosave())
        return;
    if (!ask(QStringLiteral("以下のautosave.staファイルを削除しますか？   \r\n\r\n") + shownPath(f.autoSta) + kBlanks4))
        return;
    if (!QFile::remove(f.autoSta) && QFileInfo::exists(f.autoSta))
        fail(kFailed);
    updateActions();
}

void CleanupController::delAll()
{
    if (m_zip.isEmpty() || !listHasFocus())
        return;
    const GameFiles f = GameFiles::of(m_settings, m_programDir, m_zip);
    const QStringList lines = f.existing();
    if (lines.isEmpty())
        return;
    if (!ask(QStringLiteral("以下の設定ファイルを削除しますか？   \r\n\r\n") + lines.join(QStringLiteral("\r\n")) + kBlanks4))
        return;
    if (f.deleteAll() == GameFiles::Result::Failed)
        fail(QStringLiteral("削除に失敗しました。   "));
    updateActions();
}
