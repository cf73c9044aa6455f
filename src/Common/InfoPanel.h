#pragma once

#include "Common/Catalogue.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// What the information panel and the status strip show for a record.
namespace InfoPanel {

// The family of a record: its master first, then every clone whose MasterID
// is the master's, in catalogue order. A clone whose parent is not in the
// catalogue is a family of its own.
std::vector<int> family(const Catalogue &c, int index);
// The MasterID that names the record's family (the record's own position for
// a clone whose parent is not in the catalogue).
int familyId(const Catalogue &c, int index);

// A memo's text: every "," of the record's text starts a new line.
QString memoText(const QString &text);

// One icon of the status strip: its x position and its image in the main image list.
struct StripIcon {
    int x;
    int image;
};
// The twelve icons (six categories, each with its status); INDEX -1 for no game.
std::array<StripIcon, 12> stripIcons(const Catalogue &c, int index);
// The hint of the strip: the game's emulation problems, one per line, trimmed.
QString stripHint(const TRecordset &r);

// The rows Shift+F1 and Shift+F2 copy: a row of the maintainers' title table,
// and the family's zip names (at most 100 of either).
QString historyRow(const Catalogue &c, int index);
QString familyZips(const Catalogue &c, int index);

// The status bar: panel 3 takes what the others leave; hints show only over the strip (panel 4).
int statusPanel3Width(int barWidth, const std::array<int, 6> &widths);
bool overStrip(int x, const std::array<int, 6> &widths);

} // namespace InfoPanel
