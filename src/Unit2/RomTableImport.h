#pragma once

#include "Common/RomTable.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <future>
#include <memory>

// The ROM table beside the catalogue: fed by the import's parse of MAME's
// -listxml output, or read from a saved one, and written once the catalogue is.
namespace RomTableImport {

// A table's file written on a thread of its own, ready to be put in place
// beside PROGRAMDIR's catalogue; one never put in place leaves the old file
// as it was. Waits for the writing when it goes.
class PendingTable {
public:
    explicit PendingTable(const QString &programDir) : m_programDir(programDir) {}
    ~PendingTable();
    PendingTable(const PendingTable &) = delete;
    PendingTable &operator=(const PendingTable &) = delete;
    // WRITE writes the table into the file it is given; false when it could not.
    void start(std::function<bool(TextFile::PreparedFile &)> write);
    // Waits for the writing and puts the file in place, marking the stored
    // audit verdicts whose sets changed as stale. The messages of what
    // failed (none when all went well); the catalogue stays as written either way.
    QStringList putInPlace();

private:
    struct Made;
    QString m_programDir;
    std::future<std::shared_ptr<Made>> m_job;
};

// Reads the table of a saved -listxml file on a thread of its own, which
// also writes the table's file.
class Reader {
public:
    Reader(const QString &xmlPath, const QString &programDir);
    QStringList writeBeside() { return m_table.putInPlace(); }

private:
    PendingTable m_table;
};

// The table a parse feeds from the list at XMLPATH, every line in order:
// written on a thread of its own once the last line is in, while the
// catalogue is built, and put in place after it.
class FedTable {
public:
    FedTable(const QString &xmlPath, const QString &programDir) : m_xmlPath(xmlPath), m_table(programDir) {}
    RomTable::ListFeed &feed() { return m_feed; }
    // Every line is in: the file is written meanwhile, not yet in place.
    void startWriting();
    QStringList writeBeside() { return m_table.putInPlace(); }

private:
    QString m_xmlPath;
    RomTable::ListFeed m_feed;
    PendingTable m_table; // last: it waits for the writing before the feed goes
};

} // namespace RomTableImport
