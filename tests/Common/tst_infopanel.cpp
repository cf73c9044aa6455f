/*
 * Checks InfoPanel's helpers, which need no open window: the icon strip built from one catalogue
 * record's status fields, the hint text that lists a record's problems, and the status bar's panel
 * width and strip hit test. Each test builds records through TestUtil and compares fixed x
 * positions, image indexes, strings or booleans.
 */
#include "Common/InfoPanel.h"
#include "TestUtil.h"

#include <QTest>

using InfoPanel::StripIcon;

class TestInfoPanel : public QObject {
    Q_OBJECT

private slots:
    void stripShowsEachCategoryWithItsStatus()
    {
        Catalogue c = TestUtil::catalogueOf({"pacman"});
        TRecordset &r = c[0];
        r.Status = true;
        r.GFX = TGameStatus::gsImperfect;
        r.Color = TGameStatus::gsPreliminary;
        r.Sound = TGameStatus::gsUnknown;
        r.Protect = TGameStatus::gsGood;
        r.SaveState = TGameStatus::gsImperfect;
        // Twelve entries come back, two per category: the even entries hold the category picture
        // and the odd ones the picture for that record's status, with x rising left to right.
        const auto icons = InfoPanel::stripIcons(c, 0);
        // The same status gives the same image in every category: imperfect gives 26 for both
        // graphics and save state, and good protection gives 25, the same as a working record.
        const std::array<std::pair<int, int>, 12> expected{{{18, 20}, {35, 25}, {67, 23}, {84, 26}, {117, 21}, {134, 27},
                                                            {166, 22}, {184, 28}, {215, 24}, {234, 25}, {264, 34}, {284, 26}}};
        for (size_t i = 0; i < icons.size(); ++i) {
            QCOMPARE(icons[i].x, expected[i].first);
            QCOMPARE(icons[i].image, expected[i].second);
        }
        // A record marked not working changes the first status image from 25 to 27, the same index
        // that preliminary colour gets.
        r.Status = false;
        QCOMPARE(InfoPanel::stripIcons(c, 0)[1].image, 27);

        // No game: every status is unknown, and the first one moves a pixel left.
        const auto none = InfoPanel::stripIcons(c, -1);
        QCOMPARE(none[1].x, 34);
        // Every status entry shows 28, the index that the unknown sound status got above.
        for (size_t i = 1; i < none.size(); i += 2)
            QCOMPARE(none[i].image, 28);
        // Category pictures do not depend on the record, so they stay as they were.
        QCOMPARE(none[0].image, 20);
    }

    // The hint has one CRLF-separated line per problem, in a fixed order: works, graphics, colour,
    // sound, protection, cocktail, save state. A record with no problems gives an empty string.
    void hintListsTheProblemsInOrder_data()
    {
        QTest::addColumn<bool>("works");
        QTest::addColumn<int>("gfx");
        QTest::addColumn<int>("color");
        QTest::addColumn<int>("sound");
        QTest::addColumn<int>("protect");
        QTest::addColumn<int>("cocktail");
        QTest::addColumn<int>("saveState");
        QTest::addColumn<QString>("hint");
        QTest::newRow("all good") << true << 0 << 0 << 0 << 0 << 0 << 0 << QString();
        QTest::newRow("everything") << false << 1 << 2 << 2 << 2 << 2 << 2
                                    << QStringLiteral("動作不可\r\nグラフィック：不完全\r\n色：不良\r\nサウンド：なし\r\n"
                                                      "プロテクト：不完全\r\n画面反転：未実装\r\nセーブステート：未サポート");
        QTest::newRow("imperfect colour and sound") << true << 0 << 1 << 1 << 0 << 0 << 0
                                                    << QStringLiteral("色：不完全\r\nサウンド：不完全");
        // Values that add no line.
        QTest::newRow("silent values") << true << 2 << 3 << 3 << 1 << 1 << 1 << QString();
    }
    void hintListsTheProblemsInOrder()
    {
        QFETCH(bool, works);
        QFETCH(int, gfx);
        QFETCH(int, color);
        QFETCH(int, sound);
        QFETCH(int, protect);
        QFETCH(int, cocktail);
        QFETCH(int, saveState);
        QFETCH(QString, hint);
        TRecordset r = TestUtil::record("pacman");
        r.Status = works;
        // The ints are cast straight to TGameStatus, so the rows depend on the enum's numeric
        // values.
        r.GFX = TGameStatus(gfx);
        r.Color = TGameStatus(color);
        r.Sound = TGameStatus(sound);
        r.Protect = TGameStatus(protect);
        r.Cocktail = TGameStatus(cocktail);
        r.SaveState = TGameStatus(saveState);
        QCOMPARE(InfoPanel::stripHint(r), hint);
    }

    void statusBarPanels()
    {
        const std::array<int, 6> widths{100, 80, 80, 0, 322, 16};
        // The panel at index 3 takes whatever width the others leave: 1000 − (100+80+80+0+322+16)
        // = 1000 − 598 = 402.
        QCOMPARE(InfoPanel::statusPanel3Width(1000, widths), 1000 - 598);
        // A total of 300 is less than the 598 the other panels use, so the width is clamped to 0
        // and does not go negative.
        QCOMPARE(InfoPanel::statusPanel3Width(300, widths), 0);
        std::array<int, 6> w = widths;
        w[3] = 402;
        // With index 3 at 402, the strip panel starts at 100+80+80+402 = 662 and ends at 662+322 =
        // 984. Both edges count as outside, so only 663 to 983 hit the strip.
        QVERIFY(!InfoPanel::overStrip(662, w));
        QVERIFY(InfoPanel::overStrip(663, w));
        QVERIFY(InfoPanel::overStrip(983, w));
        QVERIFY(!InfoPanel::overStrip(984, w));
    }
};

QTEST_MAIN(TestInfoPanel)
#include "tst_infopanel.moc"
