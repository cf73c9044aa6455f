#include "Common/WindowSnap.h"

#include <QTest>

using namespace WindowSnap;

Q_DECLARE_METATYPE(WindowSnap::Rect)

namespace {

Rect R(int l, int t, int r, int b)
{
    return {l, t, r, b};
}

const Rect kWork = R(0, 0, 1600, 1160);

} // namespace

namespace QTest {
template <>
char *toString(const WindowSnap::Rect &r)
{
    return qstrdup(QByteArray::number(r.left) + "," + QByteArray::number(r.top) + "," + QByteArray::number(r.right)
                   + "," + QByteArray::number(r.bottom));
}
} // namespace QTest

class TestWindowSnap : public QObject {
    Q_OBJECT

private slots:
    void sizedEdges_data()
    {
        QTest::addColumn<Rect>("target");
        QTest::addColumn<Rect>("r");
        QTest::addColumn<Rect>("expected");
        const Rect t = R(100, 100, 500, 500);
        QTest::newRow("20 away stays") << t << R(520, 200, 800, 400) << R(520, 200, 800, 400);
        QTest::newRow("left onto right") << t << R(510, 200, 800, 400) << R(500, 200, 800, 400);
        QTest::newRow("left onto left") << t << R(95, 200, 300, 400) << R(100, 200, 300, 400);
        QTest::newRow("right onto left edge") << t << R(0, 200, 91, 400) << R(0, 200, 100, 400);
        QTest::newRow("right onto right") << t << R(200, 200, 509, 400) << R(200, 200, 500, 400);
        QTest::newRow("11 away stays") << t << R(511, 200, 800, 400) << R(511, 200, 800, 400);
        // No vertical overlap within the distance: the side edges stay.
        QTest::newRow("far below") << t << R(505, 511, 800, 700) << R(505, 511, 800, 700);
        // Within 10 below: the top edge goes onto the bottom too.
        QTest::newRow("corner") << t << R(505, 508, 800, 700) << R(500, 500, 800, 700);
        QTest::newRow("bottom onto top") << t << R(200, 0, 300, 93) << R(200, 0, 300, 100);
        QTest::newRow("bottom onto bottom") << t << R(200, 200, 300, 492) << R(200, 200, 300, 500);
    }
    void sizedEdges()
    {
        QFETCH(Rect, target);
        QFETCH(Rect, r);
        QFETCH(Rect, expected);
        snapSizedEdges(target, r);
        QCOMPARE(r, expected);
    }

    void moved_data()
    {
        QTest::addColumn<Rect>("target");
        QTest::addColumn<Rect>("r");
        QTest::addColumn<bool>("snapped");
        QTest::addColumn<Rect>("expected");
        const Rect t = R(100, 100, 500, 500);
        QTest::newRow("left to left") << t << R(92, 200, 192, 300) << true << R(100, 200, 200, 300);
        QTest::newRow("right to right") << t << R(405, 200, 505, 300) << true << R(400, 200, 500, 300);
        QTest::newRow("beside on the right") << t << R(507, 200, 607, 300) << true << R(500, 200, 600, 300);
        QTest::newRow("beside on the left") << t << R(-9, 200, 91, 300) << true << R(0, 200, 100, 300);
        QTest::newRow("11 away") << t << R(511, 200, 611, 300) << false << R(511, 200, 611, 300);
        QTest::newRow("just above") << t << R(507, 0, 607, 90) << true << R(500, 0, 600, 90);
        QTest::newRow("too far above") << t << R(507, 0, 607, 89) << false << R(507, 0, 607, 89);
        // Left edges first: a narrow window near both edges aligns its left.
        QTest::newRow("left before right") << R(100, 100, 110, 500) << R(104, 200, 112, 300) << true
                                           << R(100, 200, 108, 300);
    }
    void moved()
    {
        QFETCH(Rect, target);
        QFETCH(Rect, r);
        QFETCH(bool, snapped);
        QFETCH(Rect, expected);
        Rect h = r;
        QCOMPARE(snapMovedHorizontally(target, h), snapped);
        QCOMPARE(h, expected);
        // The same with the axes swapped.
        auto swap = [](const Rect &x) { return R(x.top, x.left, x.bottom, x.right); };
        Rect v = swap(r);
        QCOMPARE(snapMovedVertically(swap(target), v), snapped);
        QCOMPARE(v, swap(expected));
    }

    // Dragging toward the work area's left edge catches the window within 10
    // pixels; dragging on past that frees it again.
    void aDragPullsFreeAgain()
    {
        Rect outerRect = R(50, 300, 650, 1100);
        Drag d = enterSizeMove(outerRect, {});
        QList<int> lefts;
        for (int dx : {-30, -5, -5, -5, -5, -5}) {
            const Rect proposed = R(outerRect.left + dx, 300, outerRect.right + dx, 1100);
            outerRect = moving(d, proposed, {}, kWork, std::nullopt);
            lefts << outerRect.left;
        }
        // Unsnapped it would be at 20, 15, 10, 5, 0, -5.
        QCOMPARE(lefts, (QList<int>{20, 15, 0, 0, 0, 0}));
        for (int i = 0; i < 3; ++i) {
            const Rect proposed = R(outerRect.left - 5, 300, outerRect.right - 5, 1100);
            outerRect = moving(d, proposed, {}, kWork, std::nullopt);
        }
        // Unsnapped -10 (still caught), then -15 and -20: free.
        QCOMPARE(outerRect.left, -20);
        QCOMPARE(outerRect.width(), 600);
    }

    // The insets count: the visible frame lands on the edge, the outer
    // rectangle lies outside it by the inset.
    void insetsMeasureTheVisibleFrame()
    {
        const Insets in{7, 0, -7, -7};
        Drag d = enterSizeMove(R(100, 100, 500, 500), in);
        QCOMPARE(d.org, QPoint(107, 100));
        const Rect r = moving(d, R(-2, 100, 398, 500), in, kWork, std::nullopt);
        QCOMPARE(r, R(-7, 100, 393, 500));
        QCOMPARE(d.fit, QPoint(0, 100));
        // Sizing the right edge to the work area's right edge.
        const Rect s = sizing(R(900, 100, 1602, 500), Right, in, kWork, std::nullopt);
        QCOMPARE(s, R(900, 100, 1607, 500));
    }

    // The work area first, the other window second; a window that snapped to
    // the work area on one axis does not snap to the other window on it.
    void workAreaBeforeTheOtherWindow()
    {
        const Rect other = R(5, 200, 600, 900);
        Drag d = enterSizeMove(R(300, 100, 700, 190), {});
        Rect r = moving(d, R(8, 100, 408, 190), {}, kWork, other);
        QCOMPARE(r.left, 0);
        // Vertically: the work area is far, the other window's top is near.
        QCOMPARE(r.bottom, 200);
    }

    // Only the dragged edges change; an edge not caught follows the mouse.
    void sizingWritesOnlyTheDraggedEdges()
    {
        const Rect other = R(600, 0, 1200, 800);
        const Rect s = sizing(R(5, 300, 595, 700), Right | Bottom, {}, kWork, other);
        QCOMPARE(s, R(5, 300, 600, 700));
        QCOMPARE(sizing(R(5, 300, 500, 733), Bottom, {}, kWork, other), R(5, 300, 500, 733));
        QCOMPARE(changedEdges(R(0, 0, 10, 10), R(0, 0, 10, 20)), int(Bottom));
        QCOMPARE(changedEdges(R(0, 0, 10, 10), R(-5, 0, 10, 10)), int(Left));
    }

    void touchingIsExact()
    {
        const Rect main = R(100, 100, 500, 500);
        QVERIFY(touching(main, R(500, 0, 800, 300)));
        QVERIFY(touching(main, R(0, 500, 300, 800)));
        QVERIFY(touching(main, R(-100, 200, 100, 300)));
        QVERIFY(!touching(main, R(501, 0, 800, 300)));
        QCOMPARE(travelled(QPoint(500, 100), QPoint(100, 100), QPoint(130, 90)), QPoint(530, 90));
    }
};

QTEST_GUILESS_MAIN(TestWindowSnap)
#include "tst_windowsnap.moc"
