/*
 * Tests the command file parser and its reader through their results: the entry count and name
 * index of the shared data file, the comma-list splitter, how raw lines become stored entry texts,
 * name lookup, section splitting, where the reader looks for the file, and which step each lookup
 * returns. Most cases parse text built here or written to a temporary folder. Only realFile reads
 * the shared data copy, so its fixed numbers follow that file.
 */
#include "TestUtil.h"
#include "unitCommandViewer/CommandDat.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kRealDat = QStringLiteral(KESTRELAN_SHARED_DATA "/command.dat");

// Parses UTF-8 text directly, without a file; sections() uses it.
CommandDat parsed(const char *text)
{
    CommandDat d;
    d.parse(QString::fromUtf8(text));
    return d;
}

} // namespace

class TstCommandDat : public QObject {
    Q_OBJECT

private slots:
    void realFile();
    void splitZipList_data();
    void splitZipList();
    void entries_data();
    void entries();
    void index_data();
    void index();
    void sections();
    void fileLocation();
    void lookupRoad();
    void initialIndex();
};

// Fixed expectations for the shared file: 95 entries, every index row pointing inside them, and
// the first two entries found by name. Editing that file means updating these numbers.
void TstCommandDat::realFile()
{
    CommandDat d;
    QVERIFY(d.load(kRealDat));
    QCOMPARE(d.entryCount(), 95);
    for (const TCommandIndex &row : d.commandIndex())
        QVERIFY(row.idx >= 0 && row.idx < d.entryCount());
    QCOMPARE(d.find("1941"), 0);
    QCOMPARE(d.find("1944"), 1);
    // Entries named together share one text; a name written after ", " keeps its blank.
    QCOMPARE(d.find("mspacmab"), d.find("mspacman"));
    // The index row for a name written after ", " keeps its leading blank, so lookup needs the
    // blank; the bare name gives -1.
    QCOMPARE(d.find("sf2hf"), d.find(" sf2hfu"));
    QCOMPARE(d.find("sf2hfu"), -1);

    const CommandDat::Sections s = CommandDat::splitSections(d.entry(d.find("sf2")));
    QVERIFY(s.titles.size() > 5);
    QCOMPARE(s.titles.value(0), "*---INFO---*");
    // A section's title is its first line, and its text starts with that title followed by CR LF.
    QCOMPARE(s.titles.value(3), "Blanka");
    QVERIFY(s.texts[3].startsWith("Blanka\r\n"));
    QVERIFY(s.texts[3].contains("Rolling Attack                         ^4_6_+_P"));
    // Comments and blank lines between sections belong to no section.
    for (const QString &entry : d.commandList()) {
        for (const QString &text : CommandDat::splitSections(entry).texts) {
            QVERIFY2(!text.contains("##########"), qPrintable(text.left(40)));
            QVERIFY(!text.contains("$info") && !text.contains("$cmd") && !text.contains("$end"));
        }
    }
}

// The rows fix the splitting rules: a blank after a comma is kept, quotes protect commas, a
// doubled quote inside quotes becomes one quote, and input ending in a quoted item or a comma
// yields one trailing empty item.
void TstCommandDat::splitZipList_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("two names") << "sf2,sf2ce" << QStringList{"sf2", "sf2ce"};
    QTest::newRow("blank after comma kept") << "aof, fitfight" << QStringList{"aof", " fitfight"};
    QTest::newRow("quoted with comma") << "\"a,b\",pacman" << QStringList{"a,b", "pacman"};
    QTest::newRow("doubled quote") << "\"say \"\"hi\"\"\",x" << QStringList{"say \"hi\"", "x"};
    QTest::newRow("quoted last") << "\"q\"" << QStringList{"q", ""};
    QTest::newRow("unterminated quote") << "\"q,r" << QStringList{"q,r", ""};
    QTest::newRow("trailing comma") << "a," << QStringList{"a", ""};
    QTest::newRow("empty") << "" << QStringList{""};
    QTest::newRow("empty items") << ",,a" << QStringList{"", "", "a"};
}

void TstCommandDat::splitZipList()
{
    QFETCH(QString, value);
    QFETCH(QStringList, items);
    // The list is pre-filled with "stale", so the comparison shows that SplitZipList replaces the
    // list rather than appending to it; the returned count must equal the item count.
    QStringList list{"stale"};
    QCOMPARE(CommandDat::SplitZipList(value, list), items.size());
    QCOMPARE(list, items);
}

// Entry texts as kept: sections in file order between $cmd and $end lines, CR LF, trimmed.
void TstCommandDat::entries_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("one section")
        << QByteArray("$info=a\n$cmd\nTitle\nmove\n$end\n")
        << QStringList{"$cmd\r\nTitle\r\nmove\r\n$end"};
    QTest::newRow("lines between sections dropped")
        << QByteArray("# head\n$info=a\nbefore\n$cmd\nT1\n$end\nbetween\n$other\n$cmd\nT2\n$end\nafter\n")
        << QStringList{"$cmd\r\nT1\r\n$end\r\n$cmd\r\nT2\r\n$end"};
    // A stray second $end appends the last section again, together with the lines read since it,
    // as the expected text shows.
    QTest::newRow("second $end repeats the section and the lines since")
        << QByteArray("$info=a\n$cmd\nT1\n$end\nstray\n$end\n")
        << QStringList{"$cmd\r\nT1\r\n$end\r\n$cmd\r\nT1\r\nstray\r\n$end"};
    // An $info with no section still gets an empty text, so entry numbers stay aligned with the
    // index rows.
    QTest::newRow("entry without sections keeps its number")
        << QByteArray("$info=a\n$info=b\n$cmd\nT\n$end\n")
        << QStringList{"", "$cmd\r\nT\r\n$end"};
    QTest::newRow("BOM and CR or CR LF line ends")
        << QByteArray("\xEF\xBB\xBF$info=a\r$cmd\r\nT\rm\r\n$end")
        << QStringList{"$cmd\r\nT\r\nm\r\n$end"};
    QTest::newRow("directives are case-sensitive, at the line start")
        << QByteArray("$info=a\n$cmd\nT\n $end\n$END\n$end\n")
        << QStringList{"$cmd\r\nT\r\n $end\r\n$END\r\n$end"};
    QTest::newRow("no entry") << QByteArray("$cmd\nT\n$end\n") << QStringList{};
    // A file cut off before $end still creates the entry, but with an empty text.
    QTest::newRow("cut off inside a section") << QByteArray("$info=a\n$cmd\nT\nmo") << QStringList{""};
    QTest::newRow("not UTF-8") << QByteArray("$info=a\n$cmd\nT\x83\x41\n$end\n")
                               << QStringList{QStringLiteral("$cmd\r\nT\uFFFDA\r\n$end")};
    // With no $cmd, the first $end keeps the lines since $info, trimmed ("x" without the blank
    // line). The second entry, with nothing new, repeats that same text, as in the next row.
    QTest::newRow("$end before any $cmd")
        << QByteArray("$info=a\n \nx\n$end\n$info=b\n$end\n")
        << QStringList{"x\r\n$end", "x\r\n$end"};
    QTest::newRow("the section carries over to the next entry")
        << QByteArray("$info=a\n$cmd\nT\n$end\n$info=b\n$end\n")
        << QStringList{"$cmd\r\nT\r\n$end", "$cmd\r\nT\r\n$end"};
}

// Goes through load() on a real file rather than parse(), so BOM handling and byte decoding are
// covered too.
void TstCommandDat::entries()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, texts);
    QTemporaryDir dir;
    TestUtil::writeFile(dir.filePath("command.dat"), file);
    CommandDat d;
    QVERIFY(d.load(dir.filePath("command.dat")));
    QCOMPARE(d.commandList(), texts);
}

// The shared text has six $info lines and nine index rows: pacman, puckman, galaga, " xevious",
// "odd,name", dkong, puckman, "$info" and mappy. The blank items "  " and "\t" give no rows.
void TstCommandDat::index_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("zip");
    QTest::addColumn<int>("entry");
    const QByteArray two("$info=pacman,puckman\n$cmd\nT\n$end\n$info=galaga, xevious\n$cmd\nG\n$end\n"
                         "$info=\"odd,name\",dkong\n$cmd\nD\n$end\n$info=puckman\n$cmd\nP\n$end\n"
                         "$info\n$cmd\nN\n$end\n$info=  ,\t,mappy\n$cmd\nM\n$end\n");
    QTest::newRow("first name") << two << "pacman" << 0;
    QTest::newRow("second name") << two << "puckman" << 0;
    QTest::newRow("blank kept") << two << " xevious" << 1;
    QTest::newRow("blank name matches no game") << two << "xevious" << -1;
    QTest::newRow("quoted") << two << "odd,name" << 2;
    QTest::newRow("after quoted") << two << "dkong" << 2;
    QTest::newRow("case-sensitive") << two << "PACMAN" << -1;
    // A line without "=" is indexed under the whole line, "$info", as entry 4.
    QTest::newRow("line without =") << two << "$info" << 4;
    QTest::newRow("after blank items") << two << "mappy" << 5;
    QTest::newRow("blank items are no rows") << two << "  " << -1;
}

void TstCommandDat::index()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, zip);
    QFETCH(int, entry);
    CommandDat d;
    d.parse(QString::fromUtf8(file));
    QCOMPARE(d.find(zip), entry);
    // Every kept name is a row, in file order; the first row of a name wins.
    int puckmans = 0;
    for (const TCommandIndex &row : d.commandIndex())
        puckmans += row.zip == "puckman";
    QCOMPARE(puckmans, 2);
    QCOMPARE(d.commandIndex().size(), size_t(9));
}

void TstCommandDat::sections()
{
    // Three sections: one titled, one empty, and one starting with a blank line. Empty or
    // blank-first sections get "" as title, and texts are trimmed, so "\n  x" is kept as "x".
    const CommandDat d = parsed("$info=a\n$cmd\nSpecial Moves\nHadouken _2_3_6_P\n$end\n$cmd\n$end\n$cmd\n\n  x\n$end\n");
    const CommandDat::Sections s = CommandDat::splitSections(d.entry(0));
    QCOMPARE(s.titles, (QStringList{"Special Moves", "", ""}));
    QCOMPARE(s.texts, (QStringList{"Special Moves\r\nHadouken _2_3_6_P", "", "x"}));
    // An empty entry text yields no sections at all.
    QCOMPARE(CommandDat::splitSections(QString()).titles.size(), 0);
}

// The dat folder is passed first and the program folder second. With neither file present, the
// load fails, datLoaded stays false and lookups return Nothing.
void TstCommandDat::fileLocation()
{
    QTemporaryDir program;
    const QString dats = program.filePath("dats");
    CommandReader r;
    QVERIFY(!r.LoadCommandDat(dats, program.path()));
    QVERIFY(!r.datLoaded);
    QString entry;
    QCOMPARE(r.LoadCommand("a", "a", entry), CommandReader::Step::Nothing);

    TestUtil::writeFile(program.filePath("command.dat"), "$info=a\n$cmd\nProgram\n$end\n");
    QVERIFY(r.LoadCommandDat(dats, program.path()));
    QCOMPARE(r.LoadCommand("a", "a", entry), CommandReader::Step::Show);
    QVERIFY(entry.contains("Program"));

    // The dat folder comes first; a second load replaces the whole index.
    TestUtil::writeFile(QDir(dats).filePath("command.dat"), "$info=b\n$cmd\nDat\n$end\n");
    QVERIFY(r.LoadCommandDat(dats, program.path()));
    // Reloading resets currentIndex to -1. Entry "a" now comes from no file, so looking it up
    // gives Clear.
    QCOMPARE(r.currentIndex, -1);
    QCOMPARE(r.LoadCommand("a", "a", entry), CommandReader::Step::Clear);
    QCOMPARE(r.LoadCommand("b", "b", entry), CommandReader::Step::Show);
    QVERIFY(entry.contains("Dat"));

    // A load that finds nothing leaves the reader empty and idle.
    QVERIFY(QFile::remove(QDir(dats).filePath("command.dat")) && QFile::remove(program.filePath("command.dat")));
    QVERIFY(!r.LoadCommandDat(dats, program.path()));
    QVERIFY(r.dat().commandList().isEmpty() && r.dat().commandIndex().empty());
    QCOMPARE(r.LoadCommand("b", "b", entry), CommandReader::Step::Nothing);
}

// LoadCommand(name, master, out) looks for the name, then for the master. It returns Show when the
// chosen entry differs from currentIndex, Nothing when it is the one already shown, and Clear when
// neither name has an entry.
void TstCommandDat::lookupRoad()
{
    QTemporaryDir program;
    TestUtil::writeFile(program.filePath("command.dat"),
                        "$info=puckman\n$cmd\nP\n$end\n$info=galaga\n$cmd\nG\n$end\n");
    CommandReader r;
    QVERIFY(r.LoadCommandDat(QString(), program.path()));
    QString entry;
    QCOMPARE(r.LoadCommand("puckman", "puckman", entry), CommandReader::Step::Show);
    QCOMPARE(r.currentIndex, 0);
    // A clone without an entry shows its master's, and moving between them does not redraw.
    QCOMPARE(r.LoadCommand("pacman", "puckman", entry), CommandReader::Step::Nothing);
    QCOMPARE(r.LoadCommand("puckman", "puckman", entry), CommandReader::Step::Nothing);
    QCOMPARE(r.LoadCommand("galaga", "galaga", entry), CommandReader::Step::Show);
    QCOMPARE(r.currentIndex, 1);
    QCOMPARE(r.LoadCommand("pacman", "puckman", entry), CommandReader::Step::Show);
    // Clear sets currentIndex to -1, which is why the next puckman lookup is a Show again.
    QCOMPARE(r.LoadCommand("dkong", "dkong", entry), CommandReader::Step::Clear);
    QCOMPARE(r.currentIndex, -1);
    QCOMPARE(r.LoadCommand("puckman", "puckman", entry), CommandReader::Step::Show);
    // Empty names clear as well.
    QCOMPARE(r.LoadCommand(QString(), QString(), entry), CommandReader::Step::Clear);
    QCOMPARE(r.currentIndex, -1);
}

// chooseSection(count) returns initialIndex only when it is below count, and then sets it to -1;
// otherwise it returns 0, or -1 when there are no sections. Traced: with initialIndex 3, count 2
// gives 0 and keeps 3; count 4 gives 3 and resets it; count 5 then gives 0; count 0 gives -1.
void TstCommandDat::initialIndex()
{
    CommandReader r;
    r.initialIndex = 3;
    QCOMPARE(r.chooseSection(2), 0);
    QCOMPARE(r.initialIndex, 3);
    QCOMPARE(r.chooseSection(4), 3);
    QCOMPARE(r.initialIndex, -1);
    QCOMPARE(r.chooseSection(5), 0);
    QCOMPARE(r.chooseSection(0), -1);
}

QTEST_GUILESS_MAIN(TstCommandDat)
#include "tst_commanddat.moc"
