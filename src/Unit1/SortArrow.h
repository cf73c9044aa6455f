#pragma once

#include <Qt>

class QHeaderView;
class QImage;

namespace SortArrow {

// Which way an arrow drawn in IMAGE points, judged from its pixels that
// differ from BACKGROUND: +1 up, -1 down, 0 for no arrow.
int direction(const QImage &image, const QImage &background);

// The header's sort order that the header's style draws as an up arrow (styles
// differ in which order they draw which way).
Qt::SortOrder upOrder(const QHeaderView *header);

// Shows the arrow on SECTION: pointing up for an ascending key, down for a descending one.
void show(QHeaderView *header, int section, bool ascending);

} // namespace SortArrow
