#pragma once

#include "Common/LineReader.h"
#include "Common/RomTable.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <future>
#include <optional>

// The import's part in the ROM table: the table read from the same
// -listxml output as the catalogue (while MAME writes it), and written
// beside the catalogue once the catalogue is.
namespace RomTableImport {

// Reads the table on a thread of its own, following the growing output.
class Reader {
public:
    // Both must outlive the reader. BESIDE: at a lower priority than the
    // threads that decide the import's time.
    Reader(const QString &xmlPath, const GrowingFile &growing, bool beside = true);
    ~Reader();
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;
    // Waits for the read and writes the table as write() does; the messages of what failed.
    QStringList writeBeside(const QString &programDir);

private:
    GrowingFile m_growing;             // the output's, and given up on when the reader goes
    std::atomic<bool> m_abandoned{false};
    std::future<QByteArray> m_job; // the table's file
};

// Writes TABLE as PROGRAMDIR's kestrelan.roms and marks the stored audit
// verdicts whose sets changed as stale. The messages of what failed (none
// when all went well); the catalogue stays as written either way.
QStringList write(const RomTable::Table &table, const QString &programDir);

// The same for the table a parse has fed from the list at XMLPATH.
QStringList writeFed(const RomTable::ListFeed &feed, const QString &xmlPath, const QString &programDir);

// The same for the table's file as readListXmlFile gives it.
QStringList writeFile(const QByteArray &file, const QString &programDir);

// The table of a saved -listxml file, written as above; the messages of what failed.
QStringList writeFromFile(const QString &xmlPath, const QString &programDir);

} // namespace RomTableImport
