#pragma once

#include "Common/MameOrigin.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace RomTable {
class Table;
}

// The order in which MAME goes through its devices in a whole-list
// -verifyroms: the order they are built into it. Its machine list sorts
// them by name, so the order is asked of the catalogue's MAME (-listsource
// keeps it) and kept in a file of its own, for that executable.
namespace DeviceOrder {

QString fileName(); // "kestrelan.devices"

struct Kept {
    MameOrigin::Stamp exe; // the MAME that told it
    QStringList devices;
};

// The names of TABLE's devices in the order of MAME's -listsource OUTPUT.
QStringList fromListSource(const QByteArray &output, const RomTable::Table &table);

// None when the file is missing or damaged.
std::optional<Kept> read(const QString &programDir);
bool write(const QString &programDir, const Kept &kept);

// The order for the catalogue in PROGRAMDIR: the kept one while the
// catalogue's MAME is the same file, else asked of that MAME and kept.
// Empty, with the reason in ERROR, when that MAME is not known, has changed
// since the import, or does not answer.
QStringList forCatalogue(const QString &programDir, const RomTable::Table &table, QString *error);

} // namespace DeviceOrder
