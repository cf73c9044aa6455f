#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

struct Settings;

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

    enum class Result { Deleted, Failed };
    // Deletes what exists: the cfg file, the nv file, both nvram folders (with
    // their contents), the automatic save state and then its folder when empty.
    // Stops at the first failure.
    Result deleteAll() const;
};

// A path as the questions show it: native separators, a folder with its trailing separator.
QString shownPath(const QString &path, bool folder = false);

// The look-up pages. Values are percent-encoded into the address.
namespace WebLookup {
QUrl testers(const Settings &settings, const QString &driver);
QUrl arcadeDb(const Settings &settings, const QString &zip);
QUrl githubSource(const Settings &settings, const QString &source);
} // namespace WebLookup
