#include "Common/JoyNavigator.h"

#include <QTest>

namespace {

JoySample stick(int y, int x = 32767, quint32 buttons = 0, int pov = 65535)
{
    JoySample s;
    s.y = y;
    s.x = x;
    s.buttons = buttons;
    s.pov = pov;
    return s;
}

const JoySample kCentre = stick(32767);
const JoySample kDown = stick(65535);
const JoySample kUp = stick(0);

// Polls every 32 ms from START for DURATION with SAMPLE, moving the focused
// row as the window would; returns the times (from START) at which a row moved.
QList<int> hold(JoyNavigator &nav, const JoySample &sample, qint64 start, int duration, int &focused, int rows = 1000)
{
    QList<int> moves;
    for (int t = 0; t <= duration; t += 32) {
        const JoyStep s = nav.poll(sample, start + t, rows, focused);
        if (s.moveTo >= 0) {
            focused = s.moveTo;
            moves << t;
        }
    }
    return moves;
}

} // namespace

class TestJoyNavigator : public QObject {
    Q_OBJECT

private slots:
    // One row at once, nothing during the repeat delay, then one per poll.
    void holdingMovesOnceThenRepeatsAfterTheDelay()
    {
        JoyNavigator nav;
        nav.setRepeatDelay(500);
        int focused = 10;
        const QList<int> moves = hold(nav, kDown, 1000, 640, focused);
        QCOMPARE(moves.first(), 0);
        QCOMPARE(moves.value(1), 512); // the first poll past 500 ms
        for (int i = 2; i < moves.size(); ++i)
            QCOMPARE(moves[i] - moves[i - 1], 32);
        QCOMPARE(focused, 10 + moves.size());
        QCOMPARE(nav.JoyStatus, TJoyStickStatus::jsDown);

        // Back to the centre: the next push moves at once again.
        nav.poll(kCentre, 2000, 1000, focused);
        QCOMPARE(nav.JoyStatus, TJoyStickStatus::jsNone);
        QCOMPARE(nav.JoyDelayTick, qint64(0));
        const int before = focused;
        QCOMPARE(nav.poll(kDown, 2032, 1000, focused).moveTo, before + 1);
    }

    // Reversing moves at once the other way and starts the delay again.
    void reversingResetsTheDelay()
    {
        JoyNavigator nav;
        nav.setRepeatDelay(500);
        int focused = 50;
        hold(nav, kUp, 1000, 100, focused);
        QCOMPARE(focused, 49);
        const QList<int> moves = hold(nav, kDown, 1128, 500, focused);
        QCOMPARE(moves, QList<int>{0});
        QCOMPARE(focused, 50);
    }

    void theHatMovesOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("usePov");
        QTest::addColumn<int>("pov");
        QTest::addColumn<int>("moveTo");
        QTest::addColumn<int>("scroll");
        QTest::newRow("off, back") << false << 18000 << -1 << 0;
        QTest::newRow("off, left") << false << 27000 << -1 << 0;
        QTest::newRow("on, back") << true << 18000 << 6 << 0;
        QTest::newRow("on, forward") << true << 0 << 4 << 0;
        QTest::newRow("on, left") << true << 27000 << -1 << -20;
        QTest::newRow("on, right") << true << 9000 << -1 << 20;
        QTest::newRow("on, diagonal") << true << 4500 << -1 << 0;
        QTest::newRow("on, centred") << true << 65535 << -1 << 0;
    }
    void theHatMovesOnlyWhenAsked()
    {
        QFETCH(bool, usePov);
        QFETCH(int, pov);
        QFETCH(int, moveTo);
        QFETCH(int, scroll);
        JoyNavigator nav;
        nav.setUsePov(usePov);
        const JoyStep s = nav.poll(stick(32767, 32767, 0, pov), 1000, 10, 5);
        QCOMPARE(s.moveTo, moveTo);
        QCOMPARE(s.scroll, scroll);
    }

    void theStickScrollsSideways()
    {
        JoyNavigator nav;
        QCOMPARE(nav.poll(stick(32767, 100), 1000, 10, 5).scroll, -20);
        QCOMPARE(nav.poll(stick(32767, 65000), 1032, 10, 5).scroll, 20);
        QCOMPARE(nav.poll(stick(32767, 30000), 1064, 10, 5).scroll, 0);
        // Moving and scrolling in the same poll.
        const JoyStep both = nav.poll(stick(60000, 65000), 1096, 10, 5);
        QCOMPARE(both.moveTo, 6);
        QCOMPARE(both.scroll, 20);
    }

    // At the first row pushing up does nothing, and the sideways push of the same poll is ignored too.
    void theEndsOfTheListStopEverything()
    {
        JoyNavigator nav;
        const JoyStep top = nav.poll(stick(0, 0), 1000, 10, 0);
        QCOMPARE(top.moveTo, -1);
        QCOMPARE(top.scroll, 0);
        const JoyStep bottom = nav.poll(stick(65535, 65535), 1032, 10, 9);
        QCOMPARE(bottom.moveTo, -1);
        QCOMPARE(bottom.scroll, 0);
        QCOMPARE(nav.poll(kDown, 1064, 0, -1).moveTo, -1);
    }

    // Button 1 starts the game once a second while held; buttons 3 and 4 page on every poll.
    void buttons()
    {
        JoyNavigator nav;
        QList<int> launches;
        for (int t = 0; t <= 2100; t += 32) {
            const JoyStep s = nav.poll(stick(32767, 32767, 1u | 8u), 1000 + t, 10, 5);
            if (s.launch)
                launches << t;
            QVERIFY(s.pageDown);
            QVERIFY(!s.pageUp);
        }
        QCOMPARE(launches, (QList<int>{0, 1024, 2048}));
        // Released and pressed again within the second: still ignored.
        JoyNavigator again;
        QVERIFY(again.poll(stick(32767, 32767, 1u), 1000, 10, 5).launch);
        QVERIFY(!again.poll(kCentre, 1032, 10, 5).launch);
        QVERIFY(!again.poll(stick(32767, 32767, 1u), 1500, 10, 5).launch);
        QVERIFY(again.poll(stick(32767, 32767, 1u | 4u), 2000, 10, 5).launch);
        QVERIFY(again.poll(stick(32767, 32767, 4u), 2032, 10, 5).pageUp);
    }
};

QTEST_GUILESS_MAIN(TestJoyNavigator)
#include "tst_joynavigator.moc"
