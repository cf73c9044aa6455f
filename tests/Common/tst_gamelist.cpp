/*
 * Tests GameList over an eight-machine catalogue: rebuild takes a ListQuery and returns catalogue
 * indices in display order, which the Fixture turns into zip names. The slots check the default
 * order (reading, then zip), each search mode with its case, width and kana folding, the filters
 * and hide flags that narrow together, the version list, sort-key handling and prefix finding by
 * row. Title edits become searchable only after recordTitlesChanged or titlesChanged is called.
 * HideSubsets is built from the catalogue and MessFilter before attach, and every query goes
 * through the attached pointers.
 */
#include "Common/GameList.h"
#include "Common/HideSubsets.h"
#include "Common/Vocabulary.h"
#include "TestUtil.h"

#include <QTest>

namespace {

// list keeps pointers to the other members; they are declared before it, so they are built first
// and destroyed after it.
struct Fixture {
    Catalogue c;
    MessFilter mess;
    HideSubsets hide;
    VersionTable versions;
    GameList list;

    Fixture()
    {
        // The zip names are given in sorted order, so c[0] is dkong through c[7] zzmech, the
        // indices the set calls below rely on.
        c = TestUtil::catalogueOf({"dkong", "galaga", "mpu4x", "nes", "pacman", "puckman", "xevious", "zzmech"});
        auto set = [&](int i, const char *descJ, const char *kana, const char *maker, const char *year,
                       const char *source) {
            TRecordset &r = c[i];
            r.DescJ = QString::fromUtf8(descJ);
            r.Kana = QString::fromUtf8(kana);
            r.Maker = QString::fromUtf8(maker);
            r.Year = QString::fromUtf8(year);
            r.Source = QString::fromUtf8(source);
        };
        set(0, "ドンキーコング", "どんきーこんぐ", "Nintendo", "1981", "nintendo/dkong.cpp");
        set(1, "ギャラガ", "ぎゃらが", "Namco", "1981", "namco/galaga.cpp");
        set(2, "MPU4 ゲーム", "MPU4 げーむ", "Barcrest", "199?", "mpu4.cpp");
        set(3, "ＮＥＳ本体", "ねす", "Nintendo", "1985", "nes.cpp");
        set(4, "パックマン", "ぱっくまん", "Namco (Midway license)", "1980", "pacman.cpp");
        set(5, "パックマン（日本）", "ぱっくまん", "Namco", "1980", "pacman.cpp");
        set(6, "ゼビウス", "ぜびうす", "Namco / Atari", "1982", "namco/xevious.cpp");
        set(7, "メカ", "めか", "Sega", "1978", "mech.cpp");
        c[0].DescE = "Donkey Kong";
        c[4].DescE = "Pac-Man (Midway)";
        // pacman is the only clone, of puckman, which is what the clones-only Etc entry 2 returns.
        c[4].CloneOf = "puckman";
        c[4].Master = false;
        c[5].DescE = "Puck Man";
        c[7].isMechanical = true;
        // galaga alone has CPU and sound text and the Vector flag; the CPU/sound filter and Etc
        // entry 6 pick it out.
        c[1].CPUs = "Zilog Z80 @ 3.072 MHz (main)";
        c[1].Sounds = "Namco @ 96 KHz";
        c[1].Vector = true;
        c.BuildZipIndex();
        // The MESS filter names nes.cpp, the source of nes.
        mess.setLines({"nes.cpp"});
        // The hide subsets are built after the catalogue is filled and the MESS filter is set, as
        // they read both.
        hide.BuildHideSubsets(c, mess);
        // The 0.01 section lists "gone", which is not in the catalogue and is expected to leave no
        // row; 0.02 holds only dkong.
        versions = parseVersionIni({"[FOLDER_SETTINGS]", "", "[ROOT_FOLDER]", "", "[0.01]", "xevious", "gone",
                                    "pacman", "zzmech", "[0.02]", "dkong"});
        list.attach(&c, &hide, &mess, &versions);
    }

    // Maps the indices rebuild returns to zip names, keeping the list order.
    QStringList zips(const ListQuery &q)
    {
        QStringList out;
        for (int i : list.rebuild(q))
            out << c[i].ZipName;
        return out;
    }
};

// Mode 0 searches every field, as "all: maker" below shows.
ListQuery search(const QString &text, int mode = 0)
{
    ListQuery q;
    q.search = text;
    q.searchMode = mode;
    return q;
}

} // namespace

class TestGameList : public QObject {
    Q_OBJECT

private slots:
    void sortsByReadingThenZip()
    {
        Fixture f;
        // Kana in the user's locale, then the zip name breaks the tie of the two ぱっくまん.
        const QStringList all = f.zips({});
        // An empty query hides nothing: all eight machines are listed.
        QCOMPARE(all.size(), 8);
        // pacman and puckman share the reading ぱっくまん, so the zip name puts pacman right before
        // puckman.
        QCOMPARE(all.indexOf("pacman") + 1, all.indexOf("puckman"));
        f.list.setEnglish(true);
        // With English on, a title comes from DescE, and "Donkey Kong" then sorts first.
        QCOMPARE(f.list.title(0), QString("Donkey Kong"));
        QCOMPARE(f.zips({}).first(), QString("dkong"));
    }

    void searchesEachMode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("found");
        // All-fields mode matches makers without case: "Namco (Midway license)" and "Namco /
        // Atari" count.
        QTest::newRow("all: maker") << "NAMCO" << 0 << QStringList{"galaga", "pacman", "puckman", "xevious"};
        QTest::newRow("title") << QStringLiteral("パック") << 1 << QStringList{"pacman", "puckman"};
        QTest::newRow("zip") << "MAN" << 2 << QStringList{"pacman", "puckman"};
        // Only galaga and xevious have a source under namco/.
        QTest::newRow("source") << "namco/" << 3 << QStringList{"galaga", "xevious"};
        QTest::newRow("maker") << "atari" << 4 << QStringList{"xevious"};
        // Surrounding spaces are trimmed before matching.
        QTest::newRow("trimmed") << "  dkong  " << 0 << QStringList{"dkong"};
        // Full-width capitals typed by an input method find the same text in a title.
        QTest::newRow("full-width") << QStringLiteral("ＮＥＳ") << 1 << QStringList{"nes"};
        QTest::newRow("full-width lower") << QStringLiteral("ｎｅｓ") << 1 << QStringList{"nes"};
    }
    void searchesEachMode()
    {
        QFETCH(QString, text);
        QFETCH(int, mode);
        QFETCH(QStringList, found);
        Fixture f;
        QStringList got = f.zips(search(text, mode));
        // Sorted so the comparison does not depend on the list order.
        got.sort();
        QCOMPARE(got, found);
    }

    void readingSearchFoldsKanaAndWidths_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("kana");
        QTest::addColumn<QStringList>("found");
        // Before conversion an input method gives hiragana.
        QTest::newRow("hiragana finds katakana titles") << QStringLiteral("ぱっく") << 0 << true << QStringList{"pacman", "puckman"};
        // Without kana folding, hiragana typed does not reach the katakana titles.
        QTest::newRow("off: only the part's search") << QStringLiteral("ぱっく") << 0 << false << QStringList{};
        QTest::newRow("the reading itself") << QStringLiteral("ねす") << 1 << true << QStringList{"nes"};
        // Half-width katakana with separate voiced marks matches ギャラガ.
        QTest::newRow("half-width katakana") << QStringLiteral("ｷﾞｬﾗｶﾞ") << 1 << true << QStringList{"galaga"};
        QTest::newRow("katakana finds a hiragana reading") << QStringLiteral("メカ") << 1 << true << QStringList{"zzmech"};
        QTest::newRow("full-width letters in a zip search") << QStringLiteral("ＤＫＯ") << 2 << true << QStringList{"dkong"};
        // The zip mode matches zip names only, so a reading never counts.
        QTest::newRow("the zip mode does not look at readings") << QStringLiteral("ぱっく") << 2 << true << QStringList{};
        QTest::newRow("plain ASCII still matches") << "namco/" << 3 << true << QStringList{"galaga", "xevious"};
    }
    void readingSearchFoldsKanaAndWidths()
    {
        QFETCH(QString, text);
        QFETCH(int, mode);
        QFETCH(bool, kana);
        QFETCH(QStringList, found);
        Fixture f;
        ListQuery q = search(text, mode);
        q.kana = kana;
        QStringList got = f.zips(q);
        got.sort();
        QCOMPARE(got, found);
    }

    void anEditedReadingIsSearchedAtOnce()
    {
        Fixture f;
        ListQuery q = search(QStringLiteral("ぎゃらくしあん"), 0);
        q.kana = true;
        QVERIFY(f.zips(q).isEmpty());
        f.c[1].Kana = QStringLiteral("ギャラクシアン");
        // Without this call the changed reading would not be searched.
        f.list.recordTitlesChanged(1);
        QCOMPARE(f.zips(q), QStringList{"galaga"});
    }

    // The plain search's lower-cased titles are made at the first search:
    // an edit before it and one after it are both found.
    void anEditedTitleIsSearchedAtOnce()
    {
        Fixture f;
        f.c[1].DescJ = QStringLiteral("ギャラガ Arrangement");
        f.list.recordTitlesChanged(1);
        QCOMPARE(f.zips(search(QStringLiteral("arrangement"), 1)), QStringList{"galaga"});
        f.c[6].DescJ = QStringLiteral("Xevious ARRANGEMENT");
        f.list.recordTitlesChanged(6);
        QCOMPARE(f.zips(search(QStringLiteral("arrangement"), 1)), (QStringList{"galaga", "xevious"}));
        // titlesChanged with no row refreshes every title; the all-fields mode then finds both
        // edits as well.
        f.list.titlesChanged();
        QCOMPARE(f.zips(search(QStringLiteral("arrangement"), 0)), (QStringList{"galaga", "xevious"}));
    }

    void searchIgnoresTheFilters()
    {
        Fixture f;
        ListQuery q = search("galaga");
        // Year 1999 and clones-only would each rule galaga out, yet the search still finds it.
        q.year = "1999";
        q.etc = 2; // clones only
        QCOMPARE(f.zips(q), QStringList{"galaga"});
    }

    void filtersNarrowTogether()
    {
        Fixture f;
        ListQuery q;
        q.maker = "Namco";
        QStringList got = f.zips(q);
        got.sort();
        // Joint makers that name the company are kept.
        QCOMPARE(got, (QStringList{"galaga", "pacman", "puckman", "xevious"}));
        q.year = "1980";
        got = f.zips(q);
        got.sort();
        QCOMPARE(got, (QStringList{"pacman", "puckman"}));
        q = ListQuery();
        q.year = "199?"; // a literal year text, not a pattern
        QCOMPARE(f.zips(q), QStringList{"mpu4x"});
        q = ListQuery();
        q.etc = 2;
        // Clones only: pacman is the sole clone.
        QCOMPARE(f.zips(q), QStringList{"pacman"});
        q.etc = 6;
        QCOMPARE(f.zips(q), QStringList{"galaga"});
        q = ListQuery();
        // "Z80" matches part of "Zilog Z80 @ 3.072 MHz (main)", and galaga's sound is Namco as
        // well.
        q.cpu = "Z80";
        q.sound = "Namco";
        QCOMPARE(f.zips(q), QStringList{"galaga"});
    }

    void hideFlagsUseTheSubsets()
    {
        Fixture f;
        ListQuery q;
        q.hideMechanical = q.hideGambling = q.hideMess = true;
        QStringList got = f.zips(q);
        got.sort();
        // All three hide flags drop mpu4x, nes and zzmech.
        QCOMPARE(got, (QStringList{"dkong", "galaga", "pacman", "puckman", "xevious"}));
        // Unlike the other filters, the hide flags still apply while searching.
        q.search = "m";
        got = f.zips(q);
        QVERIFY(!got.contains("zzmech") && !got.contains("mpu4x"));
    }

    void versionFilterFollowsItsList()
    {
        Fixture f;
        ListQuery q;
        q.version = 2; // combo: (バージョン), 0.02, 0.01
        QStringList got = f.zips(q);
        got.sort();
        // The 0.01 entry gives its three machines that exist in the catalogue; "gone" adds
        // nothing.
        QCOMPARE(got, (QStringList{"pacman", "xevious", "zzmech"}));
        q.hideMechanical = true;
        got = f.zips(q);
        got.sort();
        QCOMPARE(got, (QStringList{"pacman", "xevious"}));
        q.version = 1;
        // Entry 1 is 0.02, which holds only dkong.
        QCOMPARE(f.zips(q), QStringList{"dkong"});
    }

    void columnClicksReorderTheKeys()
    {
        // Six sort keys; a negative key sorts that column descending.
        SortKeys k{1, 2, 3, 4, 5, 6};
        // A click on a key that is not first moves it to the front; a click on the first key
        // negates it; clicking 2 then moves 2 to the front with -4 second.
        GameList::columnClick(k, 4);
        QCOMPARE(k, (SortKeys{4, 1, 2, 3, 5, 6}));
        GameList::columnClick(k, 4);
        QCOMPARE(k, (SortKeys{-4, 1, 2, 3, 5, 6}));
        GameList::columnClick(k, 2);
        QCOMPARE(k, (SortKeys{2, -4, 1, 3, 5, 6}));
        QCOMPARE(GameList::keyOfCaption(QStringLiteral("年度")), 4);
        QCOMPARE(GameList::keyOfCaption(QStringLiteral("ドライバ")), 6);
        // An unknown caption maps to key 1.
        QCOMPARE(GameList::keyOfCaption("other"), 1);

        Fixture f;
        f.list.setSortKeys({-4, 2, 1, 3, 5, 6});
        // Year descending first: "199?" sorts after 1985 ascending, so it leads here, and zzmech's
        // 1978 comes last.
        QCOMPARE(f.zips({}).first(), QString("mpu4x")); // 199? is the last year ascending
        QCOMPARE(f.zips({}).last(), QString("zzmech"));
        // Values past the sixth are dropped; three values are refused.
        QVERIFY(GameList::parseSortKeys("-4,1,2,3,5,6,9", k));
        QCOMPARE(k, (SortKeys{-4, 1, 2, 3, 5, 6}));
        QVERIFY(!GameList::parseSortKeys("1,2,3", k));
    }

    void findsRowsByTitlePrefix()
    {
        Fixture f;
        f.list.setEnglish(true);
        // rowOfZip and incrementalFind work on the rows of the last rebuild, so one is needed
        // first.
        f.list.rebuild({});
        const int donkey = f.list.rowOfZip("dkong");
        // The prefix match ignores case; dkong is the first English row.
        QCOMPARE(f.list.incrementalFind("donkey", 0, false), donkey);
        // With the third argument true, a search starting after the last match comes round to the
        // rows before the start.
        QCOMPARE(f.list.incrementalFind("DONKEY", donkey + 1, true), donkey);
        QCOMPARE(f.list.incrementalFind("donkey", donkey + 1, false), -1);
        QCOMPARE(f.list.incrementalFind("kong", 0, true), -1); // only the beginning of a title counts
        QCOMPARE(f.list.rowOfZip("nothing"), -1);
    }
};

QTEST_GUILESS_MAIN(TestGameList)
#include "tst_gamelist.moc"
