/*
 * Checks the readers for history and mameinfo text files and for history.xml, the DatTables that
 * look entries up by zip name, the choice of which file to read, and the hand-over of tables read
 * on another thread. Parse tests build the bytes in memory with lines() and compare the Zips and
 * Desc of each returned entry. Load tests write real files into a QTemporaryDir and go through
 * DatTables or Library. Data-driven cases come as a _data slot that fills columns and a slot that
 * fetches them, so QTest runs the second once per row.
 */
#include "Common/DatFiles.h"
#include "Common/Library.h"
#include "Common/Settings.h"
#include "TestUtil.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Joins the lines with the chosen ending and adds one more ending after the last line, so every
// line ends, the last one included; {"a","b"} with the default gives the bytes a\r\nb\r\n.
QByteArray lines(const QStringList &l, const char *end = "\r\n")
{
    return l.join(QString::fromLatin1(end)).toUtf8() + end;
}

} // namespace

class TestDatFiles : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the whole file, one '|'-joined zip string per stored entry, and the expected
    // Desc of each entry in the same order; zips and descs must have as many items as entries are
    // expected.
    void historyEntries_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("zips");
        QTest::addColumn<QStringList>("descs");
        // The $info list is split on commas with spaces trimmed, and the empty item after the
        // trailing comma is dropped; in the text each line ends in CR LF, the empty line is kept,
        // and one more CR LF closes it.
        QTest::newRow("zip list trimmed, lines before $bio dropped")
            << lines({"## comment", "$info= 1942, 1942a ,1942b,", "$<a href>", "header", "$bio", "A", "", "B", "$end"})
            << QStringList{"1942|1942a|1942b"} << QStringList{"A\r\n\r\nB\r\n\r\n"};
        // The file opens with the UTF-8 byte order mark and mixes LF with a lone CR; the result
        // matches CR LF input, so the mark does not become part of the zip name and a lone CR
        // still ends a line.
        QTest::newRow("LF and CR ends, a UTF-8 mark")
            << QByteArray("\xEF\xBB\xBF$info=a\n$bio\rX\n$end\n") << QStringList{"a"} << QStringList{"X\r\n\r\n"};
        // Without "$bio" an entry shows its own lines, never the previous entry's.
        QTest::newRow("entry without $bio keeps only its own text")
            << lines({"$info=a", "$bio", "first", "$end", "$info=b", "second", "$end"}) << QStringList{"a", "b"}
            << QStringList{"first\r\n\r\n", "second\r\n\r\n"};
        // Only four characters after '$' are compared: "$information=a" still opens the entry for
        // a and "$biography" still starts its text, while "$END" differs in case and so stays a
        // text line.
        QTest::newRow("directives are matched case-sensitively on four characters")
            << lines({"$information=a", "$biography", "$END", "$end"}) << QStringList{"a"}
            << QStringList{"$END\r\n\r\n"};
        // The second entry's text runs to the end of the file with no $end, so only the first
        // entry is expected.
        QTest::newRow("an entry without $end is not stored")
            << lines({"$info=a", "$bio", "A", "$end", "$info=b", "$bio", "B"}) << QStringList{"a"}
            << QStringList{"A\r\n\r\n"};
        // $bio and $end before any $info belong to no entry, so only entry a comes out.
        QTest::newRow("lines outside entries are ignored")
            << lines({"$bio", "stray", "$end", "$info=a", "$bio", "x", "$end"}) << QStringList{"a"}
            << QStringList{"x\r\n\r\n"};
    }

    void historyEntries()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, zips);
        QFETCH(QStringList, descs);
        const auto entries = DatFile::parseHistory(file);
        // The count is compared first, so the indexing below stays inside both the entries and the
        // expected lists.
        QCOMPARE(int(entries.size()), descs.size());
        for (int i = 0; i < descs.size(); ++i) {
            QCOMPARE(entries[size_t(i)].Zips.join(u'|'), zips[i]);
            QCOMPARE(entries[size_t(i)].Desc, descs[i]);
        }
    }

    // mameinfo text is joined unlike history: lines run on with no separator, one empty line gives
    // one CR LF, two give two, three give three, four still give three, and a trailing empty line
    // gives one.
    void mameInfoSeparatorRuns_data()
    {
        QTest::addColumn<QStringList>("text");
        QTest::addColumn<QString>("desc");
        QTest::newRow("lines joined, one empty line a break") << QStringList{"A", "", "B", "C"} << "A\r\nBC";
        QTest::newRow("two empty lines") << QStringList{"A", "", "", "B"} << "A\r\n\r\nB";
        QTest::newRow("three empty lines") << QStringList{"A", "", "", "", "B"} << "A\r\n\r\n\r\nB";
        QTest::newRow("four empty lines: four then one") << QStringList{"A", "", "", "", "", "B"} << "A\r\n\r\n\r\nB";
        QTest::newRow("trailing empty line") << QStringList{"A", ""} << "A\r\n";
    }

    void mameInfoSeparatorRuns()
    {
        QFETCH(QStringList, text);
        QFETCH(QString, desc);
        // Each row's text is wrapped in a single $info=pacman / $mame ... $end entry, so only the
        // joining of the text lines is tested.
        QStringList file{"$info=pacman", "$mame"};
        file << text << "$end";
        const auto entries = DatFile::parseMameInfo(lines(file));
        QCOMPARE(entries.size(), size_t(1));
        QCOMPARE(entries[0].Desc, desc);
    }

    void mameInfoZipsComeFromTheLastInfoLine()
    {
        // The $drv text lies between two $info lines; the $mame entry takes the later list, a,b,
        // and the second $mame block, with no $info before it, gets that same list again.
        const QByteArray file = lines({"$info=old", "$drv", "driver notes", "$info=a,b", "$mame", "T", "$end",
                                       "$mame", "no info line between", "$end"});
        const auto entries = DatFile::parseMameInfo(file);
        QCOMPARE(entries.size(), size_t(2));
        QCOMPARE(entries[0].Zips, (QStringList{"a", "b"}));
        QCOMPARE(entries[1].Zips, (QStringList{"a", "b"}));
        QCOMPARE(entries[1].Desc, QString("no info line between"));
    }

    // The second entry's 1942A equals the first entry's 1942a when case is ignored; the lookup
    // gives the first entry's text, so a later duplicate does not replace an earlier one. No
    // mameinfo table was set, so FindMameInfo gives an empty string.
    void lookupsIgnoreCaseAndTheFirstEntryWins()
    {
        DatTables t;
        t.setHistory(DatFile::parseHistory(
            lines({"$info=1942,1942a", "$bio", "first", "$end", "$info=1942A", "$bio", "second", "$end"})));
        QCOMPARE(t.FindHistory("1942A"), QString("first\r\n\r\n"));
        QCOMPARE(t.FindHistory("1942"), QString("first\r\n\r\n"));
        QCOMPARE(t.FindHistory("1942b"), QString());
        QCOMPARE(t.FindMameInfo("1942"), QString());
    }

    void memoTextFallsBackToTheMasterOnlyForClones()
    {
        // Row 0 becomes a clone of puckman, with MasterID 1 pointing at row 1; row 2 keeps Master
        // set while naming puckman as CloneOf.
        Catalogue c = TestUtil::catalogueOf({"pacman", "puckman", "orphan"});
        c[0].Master = false;
        c[0].CloneOf = "puckman";
        c[0].MasterID = 1;
        c[2].CloneOf = "puckman"; // a master that names a parent still does not fall back
        DatTables t;
        t.setHistory(DatFile::parseHistory(lines({"$info=puckman", "$bio", "", " History ", "", "$end"})));
        t.setMameInfo(DatFile::parseMameInfo(lines({"$info=puckman", "$mame", "Notes", "$end"})));
        // The memo is the history text trimmed of its blank lines and spaces, then three CR LF,
        // then the mameinfo text; row 2 has no entry of its own and gets only the three CR LF.
        QCOMPARE(t.memoText(c, 0), QString("History\r\n\r\n\r\nNotes"));
        QCOMPARE(t.memoText(c, 1), QString("History\r\n\r\n\r\nNotes"));
        QCOMPARE(t.memoText(c, 2), QString("\r\n\r\n\r\n"));
    }

    void historyXmlGivesTheSystemsEntries()
    {
        // Only entries with <systems> are kept: the <software> entry is skipped and the last
        // entry, cut off inside its text, is not stored. The kept text has its entity decoded, its
        // LF turned into CR LF, and one CR LF added at the end.
        const QByteArray xml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<history version=\"2.60\">\n"
            "<entry><systems><system name=\"pacman\"/><system name=\"puckman\"/></systems>"
            "<text>Pac &amp; Man\nsecond</text></entry>\n"
            "<entry><software><item list=\"nes\" name=\"smb\"/></software><text>soft</text></entry>\n"
            "<entry><systems><system name=\"galaga\"/></systems><text>Gal";
        const auto entries = DatFile::parseHistoryXml(xml);
        QCOMPARE(entries.size(), size_t(1));
        QCOMPARE(entries[0].Zips, (QStringList{"pacman", "puckman"}));
        QCOMPARE(entries[0].Desc, QString("Pac & Man\r\nsecond\r\n"));
    }

    // A history.xml whose text holds elements nested very deep: read without
    // recursion, so the program starts instead of overflowing its stack.
    void deeplyNestedHistoryXml_data()
    {
        // depth is the count of nested <i> elements in the second entry's text, closed says
        // whether they and the document are closed, and entries is how many history entries the
        // load must store.
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("entries");
        QTest::newRow("a few levels, as a real file's markup") << 3 << true << 2;
        QTest::newRow("100,000 levels") << 100000 << true << 2;
        QTest::newRow("100,000 levels, never closed") << 100000 << false << 1;
    }
    void deeplyNestedHistoryXml()
    {
        QFETCH(int, depth);
        QFETCH(bool, closed);
        QFETCH(int, entries);
        // The first entry is complete in every row, so FindHistory("first") shows that a deep or
        // cut-off second entry leaves it in place.
        QByteArray xml = "<?xml version=\"1.0\"?>\n<history>\n"
                         "<entry><systems><system name=\"first\"/></systems><text>one</text></entry>\n"
                         "<entry><systems><system name=\"deep\"/></systems><text>A";
        for (int i = 0; i < depth; ++i)
            xml += "<i>";
        xml += "B &amp; C";
        // Only when closed does the text go on after the nesting; the expected text is then A, the
        // decoded B & C and D, with the markup dropped.
        if (closed) {
            for (int i = 0; i < depth; ++i)
                xml += "</i>";
            xml += "D</text></entry>\n</history>\n";
        }
        QTemporaryDir tmp;
        // No history.dat exists, so the load falls to history.xml in the dat folder, as the
        // fileChoice rows show.
        TestUtil::writeFile(tmp.filePath("dats/history.xml"), xml);
        DatTables t;
        t.LoadHistoryDat(tmp.path(), "dats", "lang");
        QCOMPARE(int(t.history.size()), entries);
        QCOMPARE(t.FindHistory("first"), QString("one\r\n"));
        QCOMPARE(t.FindHistory("deep"), closed ? QString("AB & CD\r\n") : QString());
    }

    // Each row lists files to create, relative to the program folder, and the path chooseFile must
    // return, or empty for none. The program folder is searched only when the dat folder setting
    // is empty; otherwise the dat folder comes before a file under lang/ja_jp, even its
    // history.xml before that history.dat, and history.dat before history.xml in one folder.
    void fileChoice_data()
    {
        QTest::addColumn<QString>("datDir");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("program folder when the dat folder setting is empty")
            << "" << QStringList{"history.dat", "dats/history.dat"} << "history.dat";
        QTest::newRow("the program folder is not read when the setting names a folder")
            << "dats" << QStringList{"history.dat"} << "";
        QTest::newRow("dat folder") << "dats" << QStringList{"dats/history.dat", "lang/ja_jp/history.dat"}
                                    << "dats/history.dat";
        QTest::newRow("language folder") << "dats" << QStringList{"lang/ja_jp/history.dat"}
                                         << "lang/ja_jp/history.dat";
        QTest::newRow("history.xml where history.dat is absent")
            << "dats" << QStringList{"dats/history.xml", "lang/ja_jp/history.dat"} << "dats/history.xml";
        QTest::newRow("history.dat before history.xml") << "dats" << QStringList{"dats/history.xml", "dats/history.dat"}
                                                        << "dats/history.dat";
    }

    void fileChoice()
    {
        QFETCH(QString, datDir);
        QFETCH(QStringList, present);
        QFETCH(QString, chosen);
        QTemporaryDir tmp;
        for (const QString &p : present)
            TestUtil::writeFile(tmp.filePath(p), "$info=a\r\n$bio\r\nx\r\n$end\r\n");
        const QString path = DatFile::chooseFile(tmp.path(), datDir, "lang", "history.dat", "history.xml");
        // The returned path is compared against QDir::cleanPath of the expected one; an empty
        // expectation means no file was chosen.
        QCOMPARE(path, chosen.isEmpty() ? QString() : QDir::cleanPath(tmp.filePath(chosen)));
    }

    void loadReplacesTheTables()
    {
        QTemporaryDir tmp;
        TestUtil::writeFile(tmp.filePath("dats/history.dat"), lines({"$info=a", "$bio", "x", "$end"}));
        TestUtil::writeFile(tmp.filePath("dats/mameinfo.dat"), lines({"$info=a", "$mame", "y", "$end"}));
        DatTables t;
        t.LoadHistoryDat(tmp.path(), "dats", "lang");
        t.LoadMameInfoDat(tmp.path(), "dats", "lang");
        // Lookups ignore case here too; the history text ends in two CR LF while the mameinfo text
        // has none.
        QCOMPARE(t.FindHistory("A"), QString("x\r\n\r\n"));
        QCOMPARE(t.FindMameInfo("a"), QString("y"));
        QFile::remove(tmp.filePath("dats/history.dat"));
        // With history.dat removed, a new load finds no file and leaves the history table empty,
        // instead of keeping what the earlier load stored.
        t.LoadHistoryDat(tmp.path(), "dats", "lang");
        QVERIFY(t.history.empty());
        QCOMPARE(t.FindHistory("a"), QString());
    }

    // The files read apart (on another thread at the start) are taken in
    // only while the library has not read them itself since the reading began.
    void readApartIsTakenUnlessReadSinceThen()
    {
        QTemporaryDir tmp;
        TestUtil::writeFile(tmp.filePath("dats/history.dat"), lines({"$info=a", "$bio", "old", "$end"}));
        Library library(tmp.path());
        Settings settings;
        settings.datDirectory = "dats";
        // The value from datTicket is taken before readDats reads the old text, as a read started
        // on another thread would do.
        const int ticket = library.datTicket();
        DatTables read = Library::readDats(tmp.path(), "dats", "lang");
        TestUtil::writeFile(tmp.filePath("dats/history.dat"), lines({"$info=a", "$bio", "new", "$end"}));
        // loadDats reads the file again after it changed, so the library has read the dats since
        // that value was taken; adoptDats refuses the older tables and the new text stays.
        library.loadDats(settings);
        QVERIFY(!library.adoptDats(std::move(read), ticket));
        QCOMPARE(library.dats.FindHistory("a"), QString("new\r\n\r\n"));
        // With a current datTicket value adoptDats accepts; tables read from a folder that does
        // not exist hold no history and replace the loaded ones.
        QVERIFY(library.adoptDats(Library::readDats(tmp.path(), "nowhere", "lang"), library.datTicket()));
        QVERIFY(library.dats.history.empty());
    }

    void binaryGarbageNeverCrashes()
    {
        QByteArray junk;
        // 4096 bytes that run through every byte value, followed by an entry with an empty zip
        // list and invalid UTF-8 text, and a last $info with no line end; each parser only has to
        // return.
        for (int i = 0; i < 4096; ++i)
            junk += char((i * 37) % 256);
        junk += "$info=\r\n$bio\r\n\xff\xfe\r\n$end\r\n$info";
        DatFile::parseHistory(junk);
        DatFile::parseMameInfo(junk);
        DatFile::parseHistoryXml(junk);
        // "$info=" with nothing after it still opens an entry, and $end stores it with an empty
        // zip list even though it has no $bio.
        const auto e = DatFile::parseHistory("$info=\r\n$end\r\n");
        QCOMPARE(e.size(), size_t(1));
        QVERIFY(e[0].Zips.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDatFiles)
#include "tst_datfiles.moc"
