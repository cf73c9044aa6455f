#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class Progress;
struct GrowingFile;
namespace TextFile {
class PreparedFile;
}

// What MAME's machine list says about each set's ROMs and disks: every
// machine, BIOS set and device of the list (not only the runnable ones the
// catalogue keeps), with the hashes an audit compares. Kept in a file of its
// own beside the catalogue, written together with it by an import.
namespace RomTable {

enum class DumpStatus : quint8 { Good, BadDump, NoDump };

struct Rom {
    QString name;
    qint64 size = -1;           // -1: the list gives none (disks)
    std::optional<quint32> crc; // none for a nodump ROM and for disks
    QByteArray sha1;            // 20 bytes, or empty when the list gives none
    QString merge;              // the name in the parent / BIOS / device set, or empty
    QString bios;               // the biosset this ROM belongs to, or empty
    QString region;
    DumpStatus status = DumpStatus::Good;
    bool optional = false;
    bool disk = false;          // a <disk> entry (a CHD image) rather than a <rom>
};

struct Set {
    QString name;
    QString description;
    QString cloneOf;
    QString romOf;
    QString sourceFile;
    bool isBios = false;
    bool isDevice = false;
    bool runnable = true;
    std::vector<Rom> roms;       // <rom> and <disk> entries in the list's order
    QStringList biosSets;        // <biosset name>, in order
    QString defaultBios;         // the biosset marked default="yes", or empty
    QStringList deviceRefs;      // <device_ref name>s of devices that have entries, in order,
                                 // repeats kept: MAME audits each instance
};

// The ROM entries that decide a set's audit, equal for equal contents: its
// own, its devices' and those of its parent and BIOS chain, and the names
// that link them. A set whose fingerprint changed between two tables needs
// a new audit.
QByteArray fingerprint(const class Table &table, const Set &set);

class Table {
public:
    const Set *find(const QString &name) const;
    const std::vector<Set> &sets() const { return m_sets; }
    void add(Set set);
    void reserve(qsizetype sets);
    bool isEmpty() const { return m_sets.empty(); }
    int romCount() const;        // <rom> and <disk> entries of all sets
    QString build;               // the MAME build the table was read from

private:
    std::vector<Set> m_sets;
    QHash<QString, int> m_index;
};

// The file beside the catalogue.
QString fileName(); // "kestrelan.roms"

// Reads the machine list MAME wrote (a saved -listxml file). Throws
// TextFile::ReadError on a file that cannot be read or that is not a list.
Table readListXml(const QString &path, Progress *progress = nullptr);
// The same for a file MAME is still writing, followed to its end; GROWING's
// stop request (and PROGRESS's) ends it with TextFile::ReadError.
Table readListXml(const QString &path, const GrowingFile &growing, Progress *progress = nullptr);

// The same list read straight into the bytes of the table's own file, as
// save() would write the table that readListXml gives: the import writes
// these without making the table.
QByteArray readListXmlFile(const QString &path, Progress *progress = nullptr);
QByteArray readListXmlFile(const QString &path, const GrowingFile &growing, Progress *progress = nullptr);
// The same bytes written into FILE as they are made (the caller puts it in
// place); false when they could not be written. Throws as readListXmlFile.
bool writeListXmlFile(const QString &path, TextFile::PreparedFile &file, Progress *progress = nullptr);

// The same for a list whose lines someone else reads: each line is handed
// in, in order, and finish() gives the file's bytes (throwing
// TextFile::ReadError for a list that is not whole).
class ListFeed {
public:
    ListFeed();
    ~ListFeed();
    ListFeed(const ListFeed &) = delete;
    ListFeed &operator=(const ListFeed &) = delete;
    void line(QByteArrayView line);
    QByteArray finish(const QString &path) const;
    // The same bytes written into FILE as writeListXmlFile() does.
    bool finish(const QString &path, TextFile::PreparedFile &file) const;

private:
    std::shared_ptr<void> m_collector; // the reader's own state, of a type of its source file
};

// Writes and reads the table's own file; save replaces the file atomically
// and returns false when it could not (the old file then stays as it was).
// load returns nothing for a missing file and throws TextFile::ReadError for
// a damaged one.
bool save(const Table &table, const QString &path);
std::optional<Table> load(const QString &path);
// The table in the bytes of such a file; throws TextFile::ReadError with
// damagedMessage(PATH) when they are damaged.
Table decode(const QByteArray &bytes, const QString &path);
// What to tell the user of a damaged or unreadable file: it is rebuilt by the next import.
QString damagedMessage(const QString &path);

} // namespace RomTable
