#pragma once

#include <QString>
#include <QStringList>

// The favourites list: lines of "favorites.ini" (prefix TAB value), at most 128.
namespace Favorites {

constexpr int kMaxEntries = 128;

inline QString fileName() { return QStringLiteral("favorites.ini"); }

// The message shown when the file held more lines than the list keeps.
QString tooManyMessage();

struct ReadResult {
    QStringList lines;
    bool existed = false;
    bool truncated = false; // more than kMaxEntries lines; only the first ones were kept
};

// Reads PROGRAMDIR/favorites.ini; a missing file gives an empty list.
ReadResult read(const QString &programDir);

// Replaces PROGRAMDIR/favorites.ini atomically.
bool write(const QString &programDir, const QStringList &lines);

} // namespace Favorites
