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
    // Waits for the read and puts the file in place, as writeFed() does; the messages of what failed.
    QStringList writeBeside();

private:
    struct Made;
    QString m_programDir;
    std::future<std::shared_ptr<Made>> m_job;
};

// Writes the table a parse has fed from the list at XMLPATH as PROGRAMDIR's
// kestrelan.roms and marks the stored audit verdicts whose sets changed as
// stale. The messages of what failed (none when all went well); the
// catalogue stays as written either way.
QStringList writeFed(const RomTable::ListFeed &feed, const QString &xmlPath, const QString &programDir);

} // namespace RomTableImport
