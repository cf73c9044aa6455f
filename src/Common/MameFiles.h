#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <vector>

struct Settings;

// The items of the clean-up menu (設定ファイル削除): .cfg, nvram, autosave and all.
enum class CleanupKind { Cfg, Nvram, Autosave, All };

// One thing a clean-up deletes: a file, or a folder with everything in it.
struct CleanupItem {
    QString path;
    bool folder = false;
    QString shown() const; // as the question shows it
    bool operator==(const CleanupItem &o) const { return path == o.path && folder == o.folder; }
};

// What MAME keeps on disk for one game, in the cfg, nvram and save-state
// folders of the settings (relative ones under the program folder).
struct GameFiles {
    QString cfg;     // cfg folder/Z.cfg
    QString nv;      // nvram folder/Z.nv
    QString nvDir;   // nvram folder/Z
    QString nvDir9;  // nvram folder/Z_9
    QString autoSta; // save-state folder/Z/auto.sta
    QString staDir;  // save-state folder/Z

    static GameFiles of(const Settings &settings, const QString &programDir, const QString &zip);

    bool hasCfg() const;
    bool hasNv() const;       // the file or the first folder
    bool hasAutosave() const;
    bool hasAny() const { return hasCfg() || hasNv() || hasAutosave(); }

    // The lines of the "delete all" question: what exists, in order; folders end with a separator.
    QStringList existing() const;

    // Whether the menu item of KIND is enabled: its item exists (for All, any
    // of the three; the second nvram folder never counts here).
    bool enabled(CleanupKind kind) const;

    // What the menu item of KIND deletes, in its order; empty when it is disabled.
    // Nvram takes the first of: the nvram folder, the second nvram folder, the .nv file.
    // All takes the cfg file, the nv file, both nvram folders and the automatic save state.
    std::vector<CleanupItem> cleanup(CleanupKind kind) const;

    // The question of KIND naming ITEMS (CR LF, each path, four blanks at the end).
    static QString question(CleanupKind kind, const std::vector<CleanupItem> &items);
    // The message when a deletion of KIND failed.
    static QString failedMessage(CleanupKind kind);

    enum class Result { Deleted, Failed };
    // Deletes ITEMS (what the question of KIND named) in order, stopping at the
    // first failure. A file that vanished in between is no failure; a link is
    // removed, never followed. With All, the game's save-state folder goes after
    // the automatic save state when the state was all it held.
    Result remove(CleanupKind kind, const std::vector<CleanupItem> &items) const;

    // What the "delete all" item deletes, deleted.
    Result deleteAll() const { return remove(CleanupKind::All, cleanup(CleanupKind::All)); }
};

// A path as the questions show it: native separators, a folder with its trailing separator.
QString shownPath(const QString &path, bool folder = false);

// The look-up pages. Values are percent-encoded into the address.
namespace WebLookup {
QUrl testers(const Settings &settings, const QString &driver);
QUrl arcadeDb(const Settings &settings, const QString &zip);
QUrl githubSource(const Settings &settings, const QString &source);
} // namespace WebLookup
