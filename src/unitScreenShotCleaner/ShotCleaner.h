#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class Catalogue;

// The snapshot folder's clean-up: what is in the folder that the screenshot
// view cannot use, and what becomes of it.
namespace ShotCleaner {

// The four tasks the user ticks.
struct Tasks {
    bool unknownShots = true;    // .png files named after no machine
    bool moveOut = true;         // a game folder's 0000.png becomes ZIP.png
    bool unneededFolders = true; // folders named after no machine, and redundant game folders
    bool nonPng = true;          // files that are not .png
};

enum class Kind { UnknownShot, NonPng, UnneededFolder, RedundantFolder, MoveOut };

struct Entry {
    Kind kind;
    QString name; // the entry's name in the folder
    bool folder() const { return kind == Kind::UnneededFolder || kind == Kind::RedundantFolder || kind == Kind::MoveOut; }
};

// The rows the dialog lists for an entry (kind text, file or folder name): two for a folder to move out.
struct Row {
    QString kind;
    QString name;
};
std::vector<Row> rowsOf(const Entry &entry);

// The entries of SNAPDIR that count under TASKS, in the order the folder lists
// them. Hidden entries and symbolic links are never touched. False when the
// folder cannot be read (ENTRIES holds what was read).
bool classify(const QString &snapDir, const Catalogue &catalogue, const Tasks &tasks, std::vector<Entry> &entries);

struct Outcome {
    std::vector<Row> rows;
    int files = 0;
    int folders = 0;
    bool readError = false;
};

// The status line after an analysis and after a clean-up.
QString analysedText(int files, int folders);
QString cleanedText(int files, int folders);

// Does what the entries say: moves 0000.png out (and removes the folder when
// that emptied it), and hands everything else to TRASH (the recycle bin).
// STEP is told of each entry before it is handled (its status text) and after.
Outcome clean(const QString &snapDir, const Catalogue &catalogue, const Tasks &tasks,
              const std::function<bool(const QString &path)> &trash,
              const std::function<void(const QString &status, const std::vector<Row> &rows)> &step = {});

} // namespace ShotCleaner
