/*
 * Runs the softlist command against a software-list data file and a system map, both written fresh
 * into each test's temporary folder. makeLists writes _softlist.data, where a three-field line
 * starts a list (name, title and a count that here equals the entry lines after it) and a
 * seven-field line is an entry (name, parent, English, Japanese, year, maker, status). It also
 * writes _master.csv, which maps famicom to nes, gone and famicom_flop. The tests check the
 * printed list names, the rows of one list under search, sort and language options, and the error
 * exits.
 */
#include "TestUtil.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

void makeLists(const QString &dir)
{
    QByteArray b = "\xEF\xBB\xBF";
    for (const char *l : {"nes\t任天堂ファミリーコンピュータカセット\t3",
                          "zeta\tcastle\tZeta Quest (Japan)\tゼータ (Japan)\t1991\tKonami\tpartial",
                          "castle\t\tCastle Run\t\t1987\tabc Soft\tyes",
                          "abcman\t\tPac Land\tパックランド\t1985\tNamco\tno",
                          "famicom_flop\t任天堂ファミコンディスクシステムイメージ\t1",
                          "disk1\t\tDisk One\tディスク\t1986\tNintendo\tyes"})
        b += QByteArray(l) + "\r\n";
    TestUtil::writeFile(QDir(dir).filePath("softlists/_softlist.data"), b);
    // "gone" is named here but has no data, which the missing-list row depends on.
    TestUtil::writeFile(QDir(dir).filePath("softlists/_master.csv"), "famicom\tnes\tgone\tfamicom_flop\r\n");
}

} // namespace

class TestToolSoftlist : public QObject {
    Q_OBJECT

private slots:
    void printsListsAndRows_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("rows");
        // Only lists that have data are printed, in the map's order; "gone" is left out.
        const QString lists = QStringLiteral("nes\t任天堂ファミリーコンピュータカセット\n"
                                             "famicom_flop\t任天堂ファミコンディスクシステムイメージ\n");
        // By default the first list is shown, sorted by the displayed title; castle has no
        // Japanese title, so its English one is shown. Each row is title, name, maker, year and
        // parent, and the last line is shown / total.
        QTest::newRow("first list, by title")
            << QStringList{} << lists + "Castle Run\tcastle\tabc Soft\t1987\t\nゼータ (Japan)\tzeta\tKonami\t1991\tcastle\n"
                                        "パックランド\tabcman\tNamco\t1985\t\n3 / 3\n";
        // "ABC" matches the maker "abc Soft" and the name abcman regardless of case; sort -4 puts
        // the year column in descending order.
        QTest::newRow("search, year descending, English")
            << QStringList{"--search", "ABC", "--sort", "-4", "--lang", "en"}
            << lists + "Castle Run\tcastle\tabc Soft\t1987\t\nPac Land\tabcman\tNamco\t1985\t\n2 / 3\n";
        QTest::newRow("another list") << QStringList{"--list", "famicom_flop"}
                                      << lists + "ディスク\tdisk1\tNintendo\t1986\t\n1 / 1\n";
        // With no match only the list names and "0 / 3" are printed.
        QTest::newRow("nothing found") << QStringList{"--search", "zzz"} << lists + "0 / 3\n";
    }
    void printsListsAndRows()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, rows);
        QTemporaryDir dir;
        makeLists(dir.path());
        const TestUtil::ToolRun r = TestUtil::runTool(QStringList{"--dir", dir.path(), "softlist", "famicom"} + args);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, rows);
    }

    void refusesWhatItCannotShow_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        // A system missing from the map fails with code 1.
        QTest::newRow("no lists") << QStringList{"softlist", "pacman"} << 1 << "no software list";
        QTest::newRow("missing list") << QStringList{"softlist", "famicom", "--list", "gone"} << 1 << "gone";
        QTest::newRow("bad sort") << QStringList{"softlist", "famicom", "--sort", "x"} << 64 << "not a number";
        QTest::newRow("bad lang") << QStringList{"softlist", "famicom", "--lang", "fr"} << 64 << "usage";
        QTest::newRow("no system") << QStringList{"softlist"} << 64 << "usage";
    }
    void refusesWhatItCannotShow()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QTemporaryDir dir;
        makeLists(dir.path());
        const TestUtil::ToolRun r = TestUtil::runTool(QStringList{"--dir", dir.path()} + args);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // Every refusal leaves stdout empty.
        QCOMPARE(r.out, QString());
    }

    void saysWhenThereAreNoLists()
    {
        QTemporaryDir dir;
        // With no data files at all, the message names the missing file.
        const TestUtil::ToolRun r = TestUtil::runTool({"--dir", dir.path(), "softlist", "nes"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("_softlist.data"), qPrintable(r.err));
    }
};

QTEST_GUILESS_MAIN(TestToolSoftlist)
#include "tst_tool_softlist.moc"
