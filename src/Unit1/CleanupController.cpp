/*
 * Binds the per-game deletion and web look-up actions to the current selection. The constructor
 * connects the actions by name and installs default dialog and browser callbacks. setGame() stores
 * the zip, driver and source and refreshes the enabled states and captions through
 * updateActions(), which asks GameFiles what exists for the game. Every deletion goes through
 * clean(): it gathers the items, asks the user, removes the files, reports a failure and refreshes
 * the actions.
 */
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

// Every action name used below is looked up in ACTIONS; action() returns null for a name the hash
// lacks.
CleanupController::CleanupController(QWidget *window, const Settings &settings, const QString &programDir,
                                     const QHash<QString, QAction *> &actions, QList<QWidget *> lists, QObject *parent)
    : QObject(parent), m_window(window), m_settings(settings), m_programDir(programDir), m_actions(actions),
      m_lists(std::move(lists))
{
    // The defaults show message boxes over the window and open the desktop browser. They are
    // public members, so tests replace them before triggering anything.
    ask = [this](const QString &text) {
        return QMessageBox::question(m_window, QStringLiteral("Kestrelan"), text, QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes;
    };
    fail = [this](const QString &text) { QMessageBox::critical(m_window, QStringLiteral("Kestrelan"), text); };
    openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };

    // Each member handler is connected to its action's triggered signal; the signal's checked
    // argument is dropped.
    const std::pair<const char *, void (CleanupController::*)()> handlers[] = {
        {"actDelCfg", &CleanupController::delCfg},
        {"actDelNv", &CleanupController::delNv},
        {"actDelAutosave", &CleanupController::delAutosave},
        {"actDelAllCfg", &CleanupController::delAll},
    };
    for (const auto &[name, handler] : handlers)
        connect(action(name), &QAction::triggered, this, handler);
    // Each look-up does nothing while its key is empty, even when triggered while the action is
    // disabled.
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
    // These are the commands this controller serves, marked as built in the property
    // ActionRegistry::add sets.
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

// The file state is computed afresh from GameFiles on each call. With no zip, every deletion is
// disabled and the parent actDel follows whether any of the three kinds is enabled.
void CleanupController::updateActions()
{
    const GameFiles f = GameFiles::of(m_settings, m_programDir, m_zip);
    const bool game = !m_zip.isEmpty();
    const bool cfg = game && f.enabled(CleanupKind::Cfg);
    const bool nv = game && f.enabled(CleanupKind::Nvram);
    const bool sta = game && f.enabled(CleanupKind::Autosave);
    action("actDelCfg")->setEnabled(cfg);
    action("actDelNv")->setEnabled(nv);
    action("actDelAutosave")->setEnabled(sta);
    action("actDel")->setEnabled(cfg || nv || sta);
    // "Delete all" also needs a list to have focus, so this must run again whenever focus moves;
    // the window calls updateActions on focus changes.
    action("actDelAllCfg")->setEnabled((cfg || nv || sta) && listHasFocus());

    QAction *testers = action("actOpenTesters");
    // With a name, the caption embeds it between brackets; the mnemonic letter stays the same in
    // both forms.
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

// The menu item of KIND: asks about what it would delete, then deletes that.
void CleanupController::clean(CleanupKind kind)
{
    // The same conditions as updateActions are checked again, since the slot can run whatever the
    // action's state was when it was triggered.
    if (m_zip.isEmpty() || (kind == CleanupKind::All && !listHasFocus()))
        return;
    const GameFiles f = GameFiles::of(m_settings, m_programDir, m_zip);
    const std::vector<CleanupItem> items = f.cleanup(kind);
    // With nothing to delete, no question is asked. A No answer deletes nothing.
    if (items.empty() || !ask(GameFiles::question(kind, items)))
        return;
    // The actions are refreshed in either case, so their enabled states follow whatever files are
    // left.
    if (f.remove(kind, items) == GameFiles::Result::Failed)
        fail(GameFiles::failedMessage(kind));
    updateActions();
}

void CleanupController::delCfg()
{
    clean(CleanupKind::Cfg);
}

void CleanupController::delNv()
{
    clean(CleanupKind::Nvram);
}

void CleanupController::delAutosave()
{
    clean(CleanupKind::Autosave);
}

void CleanupController::delAll()
{
    clean(CleanupKind::All);
}
