#pragma once

#include "Common/Catalogue.h"

#include <QString>

// The catalogue file "kestrelan.data".
namespace CatalogueFile {

constexpr int kFormatNumber = 275;
constexpr int kOldestFormat = 264;
constexpr int kFieldCount = 35;
// A file of fewer lines is refused as too short.
constexpr int kMinLines = 10;

inline QString fileName() { return QStringLiteral("kestrelan.data"); }
inline QString oldFileName() { return QStringLiteral("kestrelan.res"); }

enum LoadResult { Loaded = 0, OldFormat = 1, TooShort = 2 };

// Reads the catalogue file into the catalogue (records, vocabulary lines,
// version text). Throws TextFile::ReadError when the file cannot be opened or
// its format number is not a number. A bad record line ends the records
// silently; the ones before it stay.
int load(const QString &path, Catalogue &catalogue);

// What an import needs of the catalogue it replaces: its version text and
// about how many machines it holds, without reading the records. Nothing
// (an empty text, 0) where load() would read no records. Throws as load().
struct Header {
    QString versionText;
    int records = 0;
};
Header peek(const QString &path);

// Only each record's short name and sample set, for a catalogue this
// program has just written (an import's): all a settings file needs of it.
// Throws as load(); returns what load() would.
int loadNames(const QString &path, Catalogue &catalogue);

// The fewest records a catalogue with this version text needs to be read
// back: its header takes five lines, six with the version line.
int minimumRecords(const QString &versionText);

// Writes the catalogue in the same layout, replacing the file atomically.
// A TAB, CR or LF inside a text is written as a blank.
bool write(const QString &path, const Catalogue &catalogue);

// The start-up's message for OldFormat and TooShort.
QString startupMessage(int result);

// One record line, as written.
QString recordLine(const TRecordset &r);

} // namespace CatalogueFile
