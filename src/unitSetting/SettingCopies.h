#pragma once

#include "Common/Records.h"
#include "Common/Settings.h"

#include <QString>
#include <QStringList>

#include <vector>

// The settings dialog's working copies and the rules over them, free of widgets.
namespace SettingCopies {

// Title of the first free "mame_NN" (01 to 99; mame_99 when all are taken).
QString newProfileTitle(const std::vector<TMameExe> &profiles);
// Title of a copy of NAME: "NAMEのコピー", else the first free "NAMEのコピー_NN"
// (the last one tried when all are taken).
QString copyProfileTitle(const std::vector<TMameExe> &profiles, const QString &name);

// Moves the element at FROM to TO; the ones between shift by one.
void moveProfile(std::vector<TMameExe> &profiles, int from, int to);

// Which arrow buttons are enabled for ROW of COUNT profiles.
struct MoveButtons {
    bool up = false;
    bool down = false;
};
MoveButtons moveButtons(int count, int row);

// The folder settings the dialog edits.
struct Folders {
    QStringList romDirs;
    QStringList softDirs;
    QString samplePath;
    QString cfgDir;
    QString nvramDir;
    QString staDir;
    QString snapDir;
    QString inpDir;
    QString datDir;
    QString langDir;
    QString versionDir;
    // The picture kinds after the snapshots, in their order (PictureKinds::Titles on).
    QStringList pictureDirs;

    static Folders from(const Settings &s);
    void applyTo(Settings &s) const;
    bool operator==(const Folders &o) const;
};

// The folder kinds of the drop-down, in order; kinds 0 and 1 are lists. The
// picture kinds after the snapshots follow from kFirstPictureKind on.
constexpr int kFirstPictureKind = 11;
constexpr int kKinds = kFirstPictureKind + 15;
QString kindCaption(int kind);
inline bool isListKind(int kind) { return kind == 0 || kind == 1; }

// The folders of KIND (one entry for a single kind).
QStringList folders(const Folders &f, int kind);
// Sets entry ROW of KIND (the single path for a single kind).
void setFolder(Folders &f, int kind, int row, const QString &path);
void appendFolder(Folders &f, int kind, const QString &path);
void removeFolder(Folders &f, int kind, int row);

// The profiles and folders the dialog hands back on OK, with the row selected in it.
struct Result {
    std::vector<TMameExe> profiles;
    int selectedRow = -1;
    Folders folders;
};

// What OK changes in the shared settings: the profiles (current = the selected row, -1 without
// profiles) and the folders. Tells whether the dat or the language folder changed.
struct Applied {
    bool datChanged = false;
    bool langChanged = false;
};
Applied apply(const Result &r, Settings &s);

} // namespace SettingCopies
