/*
 * Finds out which way the current style draws the header's sort arrow, so that show() can point
 * the arrow up for ascending keys under any style. upOrder() has the style draw one indicator and
 * a blank header into images of the same size, and direction() compares them. direction() counts
 * the differing pixels in each row, takes the band of rows from the first to the last such row,
 * and compares the pixels in its upper and lower halves.
 */
#include "Unit1/SortArrow.h"

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionHeader>

#include <vector>

namespace SortArrow {

int direction(const QImage &image, const QImage &background)
{
    const QImage a = image.convertToFormat(QImage::Format_ARGB32);
    const QImage b = background.convertToFormat(QImage::Format_ARGB32);
    if (a.size() != b.size())
        return 0;
    // The number of pixels in each row that differ from the background.
    std::vector<int> perRow(size_t(a.height()), 0);
    int top = -1, bottom = -1;
    for (int y = 0; y < a.height(); ++y) {
        const auto *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (pa[x] != pb[x])
                ++perRow[size_t(y)];
        }
        if (perRow[size_t(y)] > 0) {
            if (top < 0)
                top = y;
            bottom = y;
        }
    }
    // No differing pixels, or a single row of them, gives no direction.
    if (top < 0 || bottom == top)
        return 0;
    // A triangle is wide at its base: an up arrow has more of its pixels in its lower half.
    long long upper = 0, lower = 0;
    // With top 5 and bottom 10, mid2 is 15: rows 5 to 7 count as upper and rows 8 to 10 as lower;
    // with bottom 9, mid2 is 14 and row 7 counts as neither.
    const int mid2 = top + bottom; // twice the middle row
    for (int y = top; y <= bottom; ++y) {
        if (2 * y < mid2)
            upper += perRow[size_t(y)];
        else if (2 * y > mid2)
            lower += perRow[size_t(y)];
    }
    return lower > upper ? 1 : (upper > lower ? -1 : 0);
}

Qt::SortOrder upOrder(const QHeaderView *header)
{
    const QStyle *style = header->style();
    QStyleOptionHeader opt;
    opt.initFrom(header);
    // A fixed 24 by 24 area is enough for the indicator, and both images share it.
    opt.rect = QRect(0, 0, 24, 24);
    opt.state |= QStyle::State_Enabled;
    auto draw = [&](QStyleOptionHeader::SortIndicator indicator) {
        QImage img(opt.rect.size(), QImage::Format_ARGB32);
        // Both images start white, so only the pixels of the arrow differ.
        img.fill(Qt::white);
        QPainter p(&img);
        opt.sortIndicator = indicator;
        if (indicator != QStyleOptionHeader::None)
            style->drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &opt, &p, header);
        return img;
    };
    const QImage none = draw(QStyleOptionHeader::None);
    // The header hands the style SortDown for an ascending order.
    const int drawnForAscending = direction(draw(QStyleOptionHeader::SortDown), none);
    // If SortDown is drawn pointing down (-1), the ascending order shows a down arrow, so the up
    // arrow belongs to the descending order; any other result, 0 included, gives ascending.
    return drawnForAscending < 0 ? Qt::DescendingOrder : Qt::AscendingOrder;
}

void show(QHeaderView *header, int section, bool ascending)
{
    const Qt::SortOrder up = upOrder(header);
    const Qt::SortOrder down = up == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    // Signals are blocked while the indicator is set, so listeners on the header's sort signals do
    // not react to a change made only for display.
    const QSignalBlocker block(header);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(section, ascending ? up : down);
}

} // namespace SortArrow
