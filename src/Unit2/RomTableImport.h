#pragma once

#include "Common/RomTable.h"

#include <QString>
#include <QStringList>

// The import's part in the ROM table: the table fed by the catalogue's own
// reading of the -listxml output, and written beside the catalogue once the
// catalogue is.
namespace RomTableImport {

// Writes TABLE as PROGRAMDIR's kestrelan.roms and marks the stored audit
// verdicts whose sets changed as stale. The messages of what failed (none
// when all went well); the catalogue stays as written either way.
QStringList write(const RomTable::Table &table, const QString &programDir);

// The same for the table a parse has fed from the list at XMLPATH.
QStringList writeFed(const RomTable::ListFeed &feed, const QString &xmlPath, const QString &programDir);

// The same for the table's file as readListXmlFile gives it.
QStringList writeFile(const QByteArray &file, const QString &programDir);

} // namespace RomTableImport
