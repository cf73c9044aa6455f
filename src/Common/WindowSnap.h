#pragma once

#include <QPoint>
#include <QRect>

#include <optional>

// How the main window and the software list window stick to the work area
// and to each other while they are dragged or sized. Pure functions over
// rectangles; the windows apply them from their move and size events.
namespace WindowSnap {

constexpr int kCatch = 10;

// A rectangle by its edges; right and bottom lie just outside it.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;

    static Rect of(const QRect &r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }
    QRect toQRect() const { return QRect(left, top, right - left, bottom - top); }
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    QPoint topLeft() const { return {left, top}; }
    bool operator==(const Rect &o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const Rect &o) const { return !(*this == o); }
};

// Visible frame minus outer rectangle, side by side. Zero where no visible
// frame is known.
struct Insets {
    int left = 0, top = 0, right = 0, bottom = 0;
};

Rect visible(const Rect &outer, const Insets &in);
Rect outer(const Rect &visible, const Insets &in);

// The edges of R that are within the catch distance of T's edges go onto them.
void snapSizedEdges(const Rect &target, Rect &r);

// Shifts R sideways (or up and down) onto T's edges; true when it snapped.
bool snapMovedHorizontally(const Rect &target, Rect &r);
bool snapMovedVertically(const Rect &target, Rect &r);

// The edges being dragged while sizing.
enum Edge { Left = 1, Top = 2, Right = 4, Bottom = 8 };

// One sizing step: the outer rectangle DRAGGED with its EDGES snapped to the
// work area, then to the other window's visible frame; only the dragged
// edges change.
Rect sizing(const Rect &dragged, int edges, const Insets &in, const std::optional<Rect> &workArea,
            const std::optional<Rect> &target);

// A drag of one window: where it would be had it never snapped (org), and
// where it was last placed (fit), both as visible top-left corners.
struct Drag {
    QPoint org;
    QPoint fit;
};

// The start of a move or size: both points at the visible frame's corner.
Drag enterSizeMove(const Rect &outerRect, const Insets &in);

// One moving step with the proposed outer rectangle; returns the outer
// rectangle to use. The mouse's movement since the last placement moves the
// unsnapped corner, so a window pulls free once it is dragged on past the
// catch distance. TARGET is left out where the window may not snap to it.
Rect moving(Drag &drag, const Rect &proposed, const Insets &in, const std::optional<Rect> &workArea,
            const std::optional<Rect> &target);

// The two visible frames touch: one's right edge on the other's left edge,
// left on right, top on bottom or bottom on top (exact equality).
bool touching(const Rect &main, const Rect &other);

// Where the other window goes when the main window moved from OLDMAIN to
// NEWMAIN (top-left corners) while the two touched.
QPoint travelled(const QPoint &other, const QPoint &oldMain, const QPoint &newMain);

// The dragged edges when a window's rectangle went from BEFORE to AFTER.
int changedEdges(const Rect &before, const Rect &after);

// A window restored at CLIENT (its client area) with a frame of FRAME around
// it: moved so that the whole frame lies in WORK; along an axis where the
// frame is larger than WORK, its near edge (the title bar's) is kept inside
// instead. The size never
// changes, and a place that already lies inside comes back unchanged, so a
// restored window never creeps.
QRect keptInside(const QRect &client, const Insets &frame, const QRect &work);

} // namespace WindowSnap
