/*
 * Works out the snapping of the main and software-list windows while they are dragged or sized,
 * and keeps a restored window inside the work area. Snapping is computed on visible frames: outer
 * rectangles go through the insets to visible ones and back. A move is a sequence of calls:
 * enterSizeMove starts a Drag, then each moving call updates it. That Drag remembers both the
 * unsnapped and the placed corner, so continued dragging pulls a window free. The work area is
 * always tried first, and the other window second.
 */
#include "Common/WindowSnap.h"

#include <QtGlobal>

#include <cstdlib>

namespace WindowSnap {

namespace {

bool near(int a, int b)
{
    return std::abs(a - b) <= kCatch;
}

} // namespace

// Adds the insets, and outer subtracts them, so outer(visible(r, in), in) == r.
Rect visible(const Rect &o, const Insets &in)
{
    return {o.left + in.left, o.top + in.top, o.right + in.right, o.bottom + in.bottom};
}

Rect outer(const Rect &v, const Insets &in)
{
    return {v.left - in.left, v.top - in.top, v.right - in.right, v.bottom - in.bottom};
}

void snapSizedEdges(const Rect &t, Rect &r)
{
    // Left and right edges only snap when the rectangles overlap vertically, allowing the catch
    // distance. Each edge prefers the same side of T, then the opposite side.
    if (r.bottom + kCatch >= t.top && r.top - kCatch <= t.bottom) {
        if (near(r.left, t.left))
            r.left = t.left;
        else if (near(r.left, t.right))
            r.left = t.right;
        if (near(r.right, t.right))
            r.right = t.right;
        else if (near(r.right, t.left))
            r.right = t.left;
    }
    if (r.right + kCatch >= t.left && r.left - kCatch <= t.right) {
        if (near(r.top, t.top))
            r.top = t.top;
        else if (near(r.top, t.bottom))
            r.top = t.bottom;
        if (near(r.bottom, t.bottom))
            r.bottom = t.bottom;
        else if (near(r.bottom, t.top))
            r.bottom = t.top;
    }
}

bool snapMovedHorizontally(const Rect &t, Rect &r)
{
    // Snaps only when the rectangles overlap vertically within the catch distance. The order below
    // gives aligned edges priority over abutting ones, and the width is kept.
    if (r.bottom + kCatch < t.top || r.top - kCatch > t.bottom)
        return false;
    const int w = r.width();
    int left;
    if (near(r.left, t.left))
        left = t.left;
    else if (near(r.right, t.right))
        left = t.right - w;
    else if (near(r.left, t.right))
        left = t.right;
    else if (near(r.right, t.left))
        left = t.left - w;
    else
        return false;
    r.left = left;
    r.right = left + w;
    return true;
}

bool snapMovedVertically(const Rect &t, Rect &r)
{
    if (r.right + kCatch < t.left || r.left - kCatch > t.right)
        return false;
    const int h = r.height();
    int top;
    if (near(r.top, t.top))
        top = t.top;
    else if (near(r.bottom, t.bottom))
        top = t.bottom - h;
    else if (near(r.top, t.bottom))
        top = t.bottom;
    else if (near(r.bottom, t.top))
        top = t.top - h;
    else
        return false;
    r.top = top;
    r.bottom = top + h;
    return true;
}

Rect sizing(const Rect &dragged, int edges, const Insets &in, const std::optional<Rect> &workArea,
            const std::optional<Rect> &target)
{
    // Snaps in visible coordinates. The target runs after the work area, so an edge near both ends
    // up on the target's edge.
    Rect r = visible(dragged, in);
    if (workArea)
        snapSizedEdges(*workArea, r);
    if (target)
        snapSizedEdges(*target, r);
    Rect out = dragged;
    const Rect snapped = outer(r, in);
    // Edges that are not being dragged keep their values, so sizing one edge never shifts the
    // others.
    if (edges & Left)
        out.left = snapped.left;
    if (edges & Right)
        out.right = snapped.right;
    if (edges & Top)
        out.top = snapped.top;
    if (edges & Bottom)
        out.bottom = snapped.bottom;
    return out;
}

Drag enterSizeMove(const Rect &outerRect, const Insets &in)
{
    const QPoint p = visible(outerRect, in).topLeft();
    return {p, p};
}

Rect moving(Drag &drag, const Rect &proposed, const Insets &in, const std::optional<Rect> &workArea,
            const std::optional<Rect> &target)
{
    const Rect v = visible(proposed, in);
    // fit is where the window was last placed. v minus fit is the mouse's movement since then, and
    // that is added to the unsnapped corner: a window placed at left 100 and proposed at 103 moves
    // org 3 to the right.
    drag.org += QPoint(v.left - drag.fit.x(), v.top - drag.fit.y());
    Rect r{drag.org.x(), drag.org.y(), drag.org.x() + v.width(), drag.org.y() + v.height()};
    // The target is tried only on an axis where the work area did not snap.
    if (!(workArea && snapMovedHorizontally(*workArea, r)) && target)
        snapMovedHorizontally(*target, r);
    if (!(workArea && snapMovedVertically(*workArea, r)) && target)
        snapMovedVertically(*target, r);
    // The next step's movement is measured from this snapped corner.
    drag.fit = r.topLeft();
    return outer(r, in);
}

bool touching(const Rect &m, const Rect &o)
{
    return m.right == o.left || m.left == o.right || m.top == o.bottom || m.bottom == o.top;
}

QPoint travelled(const QPoint &other, const QPoint &oldMain, const QPoint &newMain)
{
    return other + (newMain - oldMain);
}

int changedEdges(const Rect &before, const Rect &after)
{
    int edges = 0;
    if (before.left != after.left)
        edges |= Left;
    if (before.top != after.top)
        edges |= Top;
    if (before.right != after.right)
        edges |= Right;
    if (before.bottom != after.bottom)
        edges |= Bottom;
    return edges;
}

QRect keptInside(const QRect &client, const Insets &frame, const QRect &work)
{
    if (work.isEmpty())
        return client;
    // Insets here are the frame's widths around the client area. Along an
    // axis where the frame fits it goes wholly inside; where it is larger than
    // the work area, its near edge (the title bar's) stays inside.
    auto axis = [](int pos, int size, int lo, int length) {
        // A frame that fits is clamped: with work from 0, width 1000, a 300-wide frame at 800 goes
        // to 700. A larger frame keeps its place if its near edge is inside, or else starts at lo.
        if (size <= length)
            return qBound(lo, pos, lo + length - size);
        return pos >= lo && pos < lo + length ? pos : lo;
    };
    const int left = axis(client.x() - frame.left, client.width() + frame.left + frame.right, work.left(), work.width());
    const int top = axis(client.y() - frame.top, client.height() + frame.top + frame.bottom, work.top(), work.height());
    return QRect(left + frame.left, top + frame.top, client.width(), client.height());
}

} // namespace WindowSnap
