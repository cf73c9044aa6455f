#pragma once

#include "Common/RomTable.h"

#include <QString>
#include <QStringList>

#include <future>

// The ROM table beside the catalogue: fed by the import's parse of MAME's
// -listxml output, or read from a saved one, and written once the catalogue is.
namespace RomTableImport {

// Reads the table of a saved -listxml file on a thread of its own, which
// also writes the table's file beside PROGRAMDIR's catalogue, ready to be put
// in place; a table never put in place leaves the old file as it was.
class Reader {
public:
    Reader(const QString &xmlPath, const QString &programDir);
    ~Reader();
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;
    // Waits for the read and puts the file in place, as FedTable::writeBeside() does; the messages of what failed.
    QStringList writeBeside();

    struct Made; // the file written, ready to be put in place, or why there is none

private:
    QString m_programDir;
    std::future<std::shared_ptr<Made>> m_job;
};

// The table a parse feeds from the list at XMLPATH, every line in order:
// written on a thread of its own once the last line is in, while the
// catalogue is built, and put in place beside PROGRAMDIR's catalogue after it.
class FedTable {
public:
    FedTable(const QString &xmlPath, const QString &programDir);
    ~FedTable();
    FedTable(const FedTable &) = delete;
    FedTable &operator=(const FedTable &) = delete;
    RomTable::ListFeed &feed() { return m_feed; }
    // Every line is in: the file is written meanwhile, not yet in place.
    void startWriting();
    // Waits for the writing and puts the file in place, marking the stored
    // audit verdicts whose sets changed as stale. The messages of what
    // failed (none when all went well); the catalogue stays as written either way.
    QStringList writeBeside();

private:
    QString m_xmlPath;
    QString m_programDir;
    RomTable::ListFeed m_feed;
    std::future<std::shared_ptr<Reader::Made>> m_job;
};

} // namespace RomTableImport
