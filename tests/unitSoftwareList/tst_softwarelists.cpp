/*
 * Unit tests for SoftwareList that build a small softlists folder in a temporary directory and
 * check what a SoftwareLists object reads from it and writes back. The folder holds up to three
 * files: _softlist.data with lists and their items, _master.csv mapping machines to lists, and
 * _stats.ini with the last chosen item per list. Each test writes the files, calls init, then
 * checks lists(), listsOf, indexOf or saveIni. Later tests cover the free helpers for filtering,
 * sorting, column clicks, type-ahead search, status text, history, entry building and window
 * placement.
 */
#include "Common/TextFile.h"
#include "TestUtil.h"
#include "unitSoftwareList/SoftwareLists.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace SoftwareList;

namespace {

// softlists/_softlist.data as the import writes it: BOM, CR LF, TABs.
void writeData(const QString &dir, const QStringList &lines)
{
    // The three bytes are the UTF-8 byte order mark, so the reader must skip a BOM before the
    // first list name.
    QByteArray b = "\xEF\xBB\xBF";
    for (const QString &l : lines)
        b += l.toUtf8() + "\r\n";
    TestUtil::writeFile(QDir(dir).filePath("softlists/_softlist.data"), b);
}

void writeMaster(const QString &dir, const QByteArray &text)
{
    TestUtil::writeFile(QDir(dir).filePath("softlists/_master.csv"), text);
}

// A three-field line opens a list, and its trailing number equals the count of item lines that
// follow (4 for nes, 1 for famicom_flop). Seven-field lines are items: name, parent, title, alt
// title, year, publisher, support. The one-field stray line fits neither shape.
const QStringList kLists{
    "nes\t任天堂ファミリーコンピュータカセット\t4",
    "zeta\tcastle\tZeta Quest (Japan)\tゼータ (Japan)\t1991\tKonami\tpartial",
    "castle\t\tCastle Run\t\t1987\tabc Soft\tyes",
    "abcman\t\tPac Land\tパックランド\t1985\tNamco\tno",
    "mid\t\tmiddle of ABC\tミドル\t1986\tHudson\tyes",
    "a stray line",
    "famicom_flop\t任天堂ファミコンディスクシステムイメージ\t1",
    "disk1\t\tDisk One\tディスク\t1986\tNintendo\tmystery",
};

} // namespace

class TestSoftwareLists : public QObject {
    Q_OBJECT

private slots:
    void readsTheThreeFiles()
    {
        QTemporaryDir dir;
        // The orphan item comes before any list line, so it has no list to join.
        writeData(dir.path(), QStringList{"orphan\t\tBefore Any List\t\t1980\tX\tyes"} + kLists);
        writeMaster(dir.path(), "famicom\tnes\tfamicom_flop\r\nnes\tnes\r\n");
        // famicom_flop has an empty saved choice, which must load as an empty string rather than
        // fail.
        TestUtil::writeFile(dir.filePath("softlists/_stats.ini"), "\xEF\xBB\xBFnes\tmid\r\nfamicom_flop\t\r\n");
        SoftwareLists s;
        QVERIFY(s.init(dir.path()));
        QCOMPARE(int(s.lists().size()), 2);
        const TSoftlist2 &nes = s.lists()[0];
        QCOMPARE(nes.name, QStringLiteral("nes"));
        QCOMPARE(nes.desc, QStringLiteral("任天堂ファミリーコンピュータカセット"));
        QCOMPARE(nes.lastSelect, QStringLiteral("mid"));
        // The orphan item belongs to no list; the stray line is no item.
        QCOMPARE(int(nes.softwares.size()), 4);
        QCOMPARE(nes.softwares[1].alt, QStringLiteral("Castle Run")); // no alt title: the description
        QCOMPARE(nes.softwares[0].cloneof, QStringLiteral("castle"));
        QCOMPARE(s.lists()[1].lastSelect, QString());
        // listsOf keeps the order the master line gives, not the order of the data file.
        QCOMPARE(s.listsOf("famicom"), (QStringList{"nes", "famicom_flop"}));
        QVERIFY(!s.hasMachine("pacman"));
        QCOMPARE(s.indexOf("famicom_flop"), 1);
        QCOMPARE(s.indexOf("gameboy"), -1);
    }

    void keepsWhatItHadWithoutADataFile()
    {
        QTemporaryDir dir;
        SoftwareLists s;
        // With no data file, init fails and nothing counts as loaded.
        QVERIFY(!s.init(dir.path()));
        QVERIFY(!s.loaded());
        writeData(dir.path(), kLists);
        QVERIFY(s.init(dir.path()));
        QVERIFY(QFile::remove(dir.filePath("softlists/_softlist.data")));
        // A later failed init must leave the lists from the earlier successful load in place.
        QVERIFY(!s.init(dir.path()));
        QVERIFY(s.loaded());
        QCOMPARE(int(s.lists().size()), 2);
    }

    void savesTheChoicesBeforeLoadingAgain()
    {
        QTemporaryDir dir;
        writeData(dir.path(), kLists);
        SoftwareLists s;
        QVERIFY(s.init(dir.path()));
        s.list(0)->lastSelect = "abcman";
        // A second init first writes the pending choice to _stats.ini, or reloading would
        // overwrite it with the old value. The file is written with a BOM and CR LF, and the empty
        // choice still gets a line.
        QVERIFY(s.init(dir.path()));
        QCOMPARE(s.lists()[0].lastSelect, QStringLiteral("abcman"));
        QCOMPARE(TestUtil::readFile(dir.filePath("softlists/_stats.ini")),
                 QByteArray("\xEF\xBB\xBFnes\tabcman\r\nfamicom_flop\t\r\n"));
    }

    void aFailedSaveKeepsTheOldFile()
    {
        // Root ignores directory permission bits, so the read-only setup below would not block the
        // write.
        if (::geteuid() == 0)
            QSKIP("root writes into a read-only folder");
        QTemporaryDir dir;
        writeData(dir.path(), kLists);
        TestUtil::writeFile(dir.filePath("softlists/_stats.ini"), "\xEF\xBB\xBFnes\tmid\r\n");
        SoftwareLists s;
        QVERIFY(s.init(dir.path()));
        s.list(0)->lastSelect = "zeta";
        // Mode 0500 lets the folder be read but not written, so saving cannot replace _stats.ini.
        QVERIFY(::chmod(QFile::encodeName(dir.filePath("softlists")).constData(), 0500) == 0);
        QVERIFY(!s.saveIni(dir.path()));
        ::chmod(QFile::encodeName(dir.filePath("softlists")).constData(), 0700);
        QCOMPARE(TestUtil::readFile(dir.filePath("softlists/_stats.ini")), QByteArray("\xEF\xBB\xBFnes\tmid\r\n"));
    }

    void aFolderInPlaceOfTheStatsFileFailsTheSave()
    {
        QTemporaryDir dir;
        writeData(dir.path(), kLists);
        // The x subfolder keeps _stats.ini a non-empty directory.
        QVERIFY(QDir().mkpath(dir.filePath("softlists/_stats.ini/x")));
        SoftwareLists s;
        QString error;
        // A stats file that cannot be read only fills in the error text; the lists still load.
        QVERIFY(s.init(dir.path(), &error));
        QVERIFY(error.contains("_stats.ini"));
        QCOMPARE(int(s.lists().size()), 2);
        QVERIFY(!s.saveIni(dir.path()));
        QVERIFY(QFileInfo(dir.filePath("softlists/_stats.ini")).isDir());
    }

    void filters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("japanese");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("empty: all, by title") << "" << true << QStringList{"castle", "zeta", "abcman", "mid"};
        QTest::newRow("blanks only") << "  " << true << QStringList{"castle", "zeta", "abcman", "mid"};
        // Short name, shown title and publisher, whatever the case.
        QTest::newRow("abc") << "abc" << false << QStringList{"castle", "mid", "abcman"};
        QTest::newRow("ABC trimmed") << " ABC " << false << QStringList{"castle", "mid", "abcman"};
        // "ja" searches the alt title, not the English one.
        QTest::newRow("ja title") << "middle" << true << QStringList{};
        QTest::newRow("en title") << "middle" << false << QStringList{"mid"};
        QTest::newRow("kana") << "パック" << true << QStringList{"abcman"};
        QTest::newRow("nothing") << "zzz" << true << QStringList{};
    }
    void filters()
    {
        QFETCH(QString, text);
        QFETCH(bool, japanese);
        QFETCH(QStringList, names);
        QTemporaryDir dir;
        writeData(dir.path(), kLists);
        SoftwareLists s;
        QVERIFY(s.init(dir.path()));
        QStringList got;
        for (int i : FilterSoftlist(s.lists()[0], text, japanese, 1))
            got << s.lists()[0].softwares[size_t(i)].name;
        QCOMPARE(got, names);
    }

    void sorts_data()
    {
        QTest::addColumn<int>("columnSort");
        QTest::addColumn<bool>("japanese");
        QTest::addColumn<QStringList>("names");
        // Japanese titles fall back to the English one when the alt title is empty, so Castle Run
        // comes before the katakana titles ゼ, パ, ミ.
        QTest::newRow("title ja") << 1 << true << QStringList{"castle", "zeta", "abcman", "mid"};
        QTest::newRow("title en") << 1 << false << QStringList{"castle", "mid", "abcman", "zeta"};
        QTest::newRow("title en desc") << -1 << false << QStringList{"zeta", "abcman", "mid", "castle"};
        QTest::newRow("name") << 2 << true << QStringList{"abcman", "castle", "mid", "zeta"};
        QTest::newRow("publisher") << 3 << true << QStringList{"castle", "mid", "zeta", "abcman"};
        // Years 1985, 1986, 1987 and 1991 give abcman, mid, castle, zeta. The negative column
        // reverses the order.
        QTest::newRow("year") << 4 << true << QStringList{"abcman", "mid", "castle", "zeta"};
        QTest::newRow("year desc") << -4 << true << QStringList{"zeta", "castle", "mid", "abcman"};
        // Equal parents keep the file order, either way.
        QTest::newRow("parent") << 5 << true << QStringList{"castle", "abcman", "mid", "zeta"};
        QTest::newRow("parent desc") << -5 << true << QStringList{"zeta", "castle", "abcman", "mid"};
        // An unknown column leaves the items in file order.
        QTest::newRow("no column") << 9 << true << QStringList{"zeta", "castle", "abcman", "mid"};
    }
    void sorts()
    {
        QFETCH(int, columnSort);
        QFETCH(bool, japanese);
        QFETCH(QStringList, names);
        QTemporaryDir dir;
        writeData(dir.path(), kLists);
        SoftwareLists s;
        QVERIFY(s.init(dir.path()));
        QStringList got;
        for (int i : FilterSoftlist(s.lists()[0], QString(), japanese, columnSort))
            got << s.lists()[0].softwares[size_t(i)].name;
        QCOMPARE(got, names);
    }

    void columnClicks()
    {
        QCOMPARE(columnOfCaption("年度"), 4);
        QCOMPARE(columnOfCaption("マスタ"), 5);
        QCOMPARE(columnOfCaption("other"), 0);
        // The year twice: descending.
        int sort = 1;
        sort = clickedSort(sort, 4);
        QCOMPARE(sort, 4);
        sort = clickedSort(sort, 4);
        QCOMPARE(sort, -4);
        QCOMPARE(clickedSort(sort, 2), 2);
    }

    void typeAhead()
    {
        TSoftlist2 l;
        // Titles and alt titles are equal, so the choice of title does not change any result
        // below.
        for (const char *t : {"Alpha", "beta", "Bravo", "alpine"}) {
            TSoftware s;
            s.desc = s.alt = QString::fromLatin1(t);
            l.softwares.push_back(s);
        }
        const std::vector<int> rows{0, 1, 2, 3};
        // Matching is a case-insensitive prefix test starting at the start row itself: "B" from
        // row 0 skips Alpha and finds beta. "alp" from row 3 returns row 3.
        QCOMPARE(findTitle(l, rows, "B", 0, true, true), 1);
        QCOMPARE(findTitle(l, rows, "br", 0, true, true), 2);
        QCOMPARE(findTitle(l, rows, "al", 1, true, true), 3);
        QCOMPARE(findTitle(l, rows, "alp", 3, true, false), 3);
        // From row 1 nothing after it begins with "alph", so the search wraps to row 0. With
        // wrapping off it returns -1.
        QCOMPARE(findTitle(l, rows, "alph", 1, true, true), 0); // wraps
        QCOMPARE(findTitle(l, rows, "alph", 1, false, true), -1);
        QCOMPARE(findTitle(l, {}, "a", 0, true, true), -1);
    }

    void supportTexts()
    {
        QCOMPARE(supportText("yes"), QStringLiteral("動作可能 "));
        QCOMPARE(supportText("partial"), QStringLiteral("部分サポート "));
        QCOMPARE(supportText("no"), QStringLiteral("未サポート "));
        QCOMPARE(supportText("mystery"), QString());
        QCOMPARE(countText(0, 4), QStringLiteral("0 / 4"));
    }

    void historyKeepsSixteen()
    {
        QStringList h;
        // Each new entry goes to the front, so after 1 to 16 the list runs 16 down to 1.
        for (int i = 1; i <= 16; ++i)
            pushHistory(h, QString::number(i));
        QCOMPARE(h.first(), QStringLiteral("16"));
        QCOMPARE(h.last(), QStringLiteral("1"));
        // Pushing an entry already present moves it to the front without adding a copy.
        pushHistory(h, "5");
        QCOMPARE(h.size(), 16);
        QCOMPARE(h.first(), QStringLiteral("5"));
        QCOMPARE(h.count("5"), 1);
        // A seventeenth distinct entry drops the oldest, 1, and keeps the size at 16.
        pushHistory(h, "17");
        QCOMPARE(h.size(), 16);
        QVERIFY(!h.contains("1"));
    }

    void entriesSkipAMissingList()
    {
        QTemporaryDir dir;
        writeData(dir.path(), kLists);
        // The master line names gone, which has no list in the data file, so only two entries are
        // built.
        writeMaster(dir.path(), "famicom\tnes\tgone\tfamicom_flop\r\n");
        SoftwareLists s;
        QVERIFY(s.init(dir.path()));
        const std::vector<Entry> e = entriesOf(s, "famicom");
        QCOMPARE(int(e.size()), 2);
        QCOMPARE(e[0].text, QStringLiteral("任天堂ファミリーコンピュータカセット (nes)"));
        QCOMPARE(e[1].name, QStringLiteral("famicom_flop"));
        // list holds the index into lists(), here 1 for famicom_flop.
        QCOMPARE(e[1].list, 1);
        // The wanted names are tried in their own order. gone has no entry and famicom_flop is
        // entry 1, so nes at entry 0 loses. With no match the result is 0.
        QCOMPARE(preselected(e, {"gone", "famicom_flop", "nes"}), 1);
        QCOMPARE(preselected(e, {"snes"}), 0);
    }

    void placement()
    {
        // A left edge of 1589 stays, but 1590 moves to 1000, which is 1600 minus the width 600. A
        // top of 1150 against 1160 moves to 20.
        QCOMPARE(placedLeft(100, 600, 1600), 100);
        QCOMPARE(placedLeft(1589, 600, 1600), 1589);
        QCOMPARE(placedLeft(1590, 600, 1600), 1000);
        QCOMPARE(placedTop(200, 1160, 20), 200);
        QCOMPARE(placedTop(1150, 1160, 20), 20);
    }
};

// Runs the tests without a GUI application. The moc include below is needed because the Q_OBJECT
// class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestSoftwareLists)
#include "tst_softwarelists.moc"
