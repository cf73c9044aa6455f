/*
 * Checks the catalogue text format through CatalogueFile's load, peek, loadNames and write, using
 * files built here: a header line, an optional version line and four tab-separated vocabulary
 * lines, then tab-separated record lines of 35 fields, all as UTF-8 with a byte-order mark and
 * CRLF line ends. The tests cover the result codes for short files and other format numbers, how a
 * bad record line ends the records, how text fields convert into record members, a write-then-read
 * round trip, FindZip's index by initial, and how HideSubsets combines its three flags.
 */
#include "Common/CatalogueFile.h"
#include "Common/HideSubsets.h"
#include "Common/RecordDump.h"
#include "Common/TextFile.h"
#include "Common/Vocabulary.h"
#include "TestUtil.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// A record line with 35 fields; fields can be overridden by index.
QString recordLine(const QString &zip, const QMap<int, QString> &overrides = {})
{
    // Field 0 is the zip name and field 1 the title. Every default here is a value the loader
    // accepts, since the ten-line case loads all four records, so a test makes a line bad only
    // through its overrides.
    QStringList f{zip,  "Title " + zip, "Namco", "1980", "", "", "", "0", "-1", "0", "0", "0", "-1", "-1",
                  "1",  "Z80 @ 3.072 MHz", "Namco WSG", "224x288 @ 60.606061 Hz", "1", "512", "224", "288",
                  "0",  "0", "0", "0", "0", "1", "pacman.cpp", "", "0", "0", "0", "0", "0"};
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        // An index past the last field adds fields (a line with extra fields).
        while (f.size() <= it.key())
            f.append(QString());
        f[it.key()] = it.value();
    }
    return f.join('\t');
}

QByteArray fileOf(const QStringList &lines)
{
    // The same framing that write produces, as writeThenReadGivesTheSameRecords checks: a UTF-8
    // byte-order mark, CRLF between lines and one more CRLF after the last line.
    return QByteArray("\xEF\xBB\xBF") + lines.join("\r\n").toUtf8() + "\r\n";
}

// With the version line the header is six lines, and without it five. The sound line has spaces at
// both ends so that the trim before splitting can be seen.
QStringList header(const QString &first = "ResVersion=275", bool withVersion = true)
{
    QStringList h{first};
    if (withVersion)
        h << "version=0.251 (unknown)";
    h << "Namco\tSega" << "1980\t198?" << "Z80\tM6809" << "  Namco WSG\tSN76496  ";
    return h;
}

} // namespace

class TestCatalogue : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;

    // Every call rewrites the same file, so the peek and loadNames calls that follow in a test
    // read exactly what this load read. The int returned is load's result code.
    int load(const QStringList &lines, Catalogue &c)
    {
        const QString path = m_tmp.filePath("kestrelan.data");
        TestUtil::writeFile(path, fileOf(lines));
        return CatalogueFile::load(path, c);
    }

private slots:
    // Six header lines plus three records make nine lines and give result 2 with no records, while
    // one more record gives 0 and four records. Marker 263 gives 1 and 264 loads. The marker may
    // follow other text on the first line, but a first line without "ResVersion=" gives 1.
    void resultDependsOnLineCountAndFormat_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("records");
        const QStringList four{recordLine("a1"), recordLine("b1", {{6, "b1s"}}), recordLine("c1"), recordLine("d1")};
        QTest::newRow("9 lines") << (header() + four.mid(0, 3)) << 2 << 0;
        QTest::newRow("10 lines") << (header() + four) << 0 << 4;
        QTest::newRow("263") << (header("ResVersion=263") + four) << 1 << 0;
        QTest::newRow("264") << (header("ResVersion=264") + four) << 0 << 4;
        QTest::newRow("text before marker") << (header("xx ResVersion=275") + four) << 0 << 4;
        QTest::newRow("no marker") << (header("Version=275") + four) << 1 << 0;
    }
    // Each row is read three ways that must agree: a full load, peek's record count and version
    // text, and loadNames, whose records must match the full load's ZipName and SampleOf in the
    // same order.
    void resultDependsOnLineCountAndFormat()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, result);
        QFETCH(int, records);
        Catalogue c;
        QCOMPARE(load(lines, c), result);
        QCOMPARE(c.size(), records);
        // An import's look at the catalogue it replaces agrees without reading the records.
        const CatalogueFile::Header h = CatalogueFile::peek(m_tmp.filePath("kestrelan.data"));
        QCOMPARE(h.records, records);
        QCOMPARE(h.versionText, c.versionText);
        // And the names alone, as the first profile's settings file needs them.
        Catalogue names;
        QCOMPARE(CatalogueFile::loadNames(m_tmp.filePath("kestrelan.data"), names), result);
        QCOMPARE(names.size(), records);
        for (int i = 0; i < records; ++i) {
            QCOMPARE(names.records[size_t(i)].ZipName, c.records[size_t(i)].ZipName);
            QCOMPARE(names.records[size_t(i)].SampleOf, c.records[size_t(i)].SampleOf);
        }
    }

    // A marker whose number does not parse throws TextFile::ReadError from both load and peek
    // instead of returning a result code. load writes the file first, so peek reads the same bad
    // marker.
    void formatNumberThatIsNotANumberIsAReadError()
    {
        Catalogue c;
        QVERIFY_THROWS_EXCEPTION(TextFile::ReadError,
                                 load(header("ResVersion=2x5") + QStringList(4, recordLine("a")), c));
        QVERIFY_THROWS_EXCEPTION(TextFile::ReadError, CatalogueFile::peek(m_tmp.filePath("kestrelan.data")));
    }

    void readsHeaderAndVocabularies()
    {
        Catalogue c;
        QCOMPARE(load(header() + QStringList{recordLine("a"), recordLine("b"), recordLine("c"), recordLine("d")}, c), 0);
        QCOMPARE(c.versionText, QString("0.251 (unknown)"));
        QCOMPARE(c.makers, (QStringList{"Namco", "Sega"}));
        QCOMPARE(c.years, (QStringList{"1980", "198?"}));
        QCOMPARE(c.cpus, (QStringList{"Z80", "M6809"}));
        // The sound line is trimmed before it is split.
        QCOMPARE(c.sounds, (QStringList{"Namco WSG", "SN76496"}));

        // Without a version line the vocabularies start at line 2 and the version text stays.
        Catalogue d;
        d.versionText = "kept";
        QStringList lines = header("ResVersion=275", false);
        lines << recordLine("a") << recordLine("b") << recordLine("c") << recordLine("d") << recordLine("e");
        // Five records after the five header lines make ten lines, the same count as the ten-line
        // case that loads.
        QCOMPARE(load(lines, d), 0);
        QCOMPARE(d.versionText, QString("kept"));
        QCOMPARE(d.makers, (QStringList{"Namco", "Sega"}));
        QCOMPARE(d.size(), 5);
    }

    // Each row is a line the loader rejects: 34 fields (one short), a letter in numeric field 14,
    // "yes" in boolean field 9 (elsewhere "True", "1", "-1" and "0" are accepted), 4 in status
    // field 22, and an empty line.
    void badRecordLineEndsTheRecords_data()
    {
        QTest::addColumn<QString>("bad");
        QTest::newRow("34 fields") << recordLine("c").section('\t', 0, 33);
        QTest::newRow("number field not a number") << recordLine("c", {{14, "x"}});
        QTest::newRow("boolean field not a boolean") << recordLine("c", {{9, "yes"}});
        QTest::newRow("status out of range") << recordLine("c", {{22, "4"}});
        QTest::newRow("empty line") << QString();
    }
    void badRecordLineEndsTheRecords()
    {
        QFETCH(QString, bad);
        Catalogue c;
        // The bad line comes third. The result is still 0, but only a and b are kept, and the
        // valid lines d and e after it are dropped too.
        QCOMPARE(load(header() + QStringList{recordLine("a"), recordLine("b"), bad, recordLine("d"), recordLine("e")}, c), 0);
        QCOMPARE(c.size(), 2);
        QCOMPARE(c[1].ZipName, QString("b"));
        // A kept record's ID and IDString are its position, so b has 1 and "1".
        QCOMPARE(c[1].ID, quint16(1));
        QCOMPARE(c[1].IDString, QString("1"));
    }

    // Bad positions spread over 10,000 records, 5000 being the first index of the second half,
    // plus -1 for none. Wherever the first bad line falls, the records before it must be exactly
    // what is kept.
    void largeCatalogueStopsAtItsFirstBadLine_data()
    {
        QTest::addColumn<int>("bad");
        QTest::newRow("none") << -1;
        QTest::newRow("in the first half") << 1000;
        QTest::newRow("in the second half") << 9000;
        QTest::newRow("first of the second half") << 5000;
    }
    void largeCatalogueStopsAtItsFirstBadLine()
    {
        QFETCH(int, bad);
        QStringList lines = header();
        // Zero-padded names run from g00000 to g09999. The bad line takes the place of record BAD
        // and puts "x" in boolean field 12.
        for (int i = 0; i < 10000; ++i)
            lines << (i == bad ? recordLine("bad", {{12, "x"}}) : recordLine(QString("g%1").arg(i, 5, 10, QChar('0'))));
        Catalogue c;
        QCOMPARE(load(lines, c), 0);
        QCOMPARE(c.size(), bad < 0 ? 10000 : bad);
        // Checking every 997th record (0, 997, … 9970) shows that IDs and names follow position
        // across the whole range without comparing all 10,000.
        for (int i = 0; i < c.size(); i += 997) {
            QCOMPARE(c[i].ID, quint16(i));
            QCOMPARE(c[i].ZipName, QString("g%1").arg(i, 5, 10, QChar('0')));
        }
        QCOMPARE(c[c.size() - 1].IDString, QString::number(c.size() - 1));
    }

    void convertsFieldsIntoTheirWidths()
    {
        Catalogue c;
        // Record a: field 7 "-1" wraps to MasterID 65535, and field 14 "300" keeps only its low
        // byte in the 8-bit Channels, 300 & 0xFF = 44. "True", "1" and "-1" all read as true and
        // "0" as false. On b, field 20 "-1" gives ResX 65535 in the same way.
        const QStringList records{
            recordLine("a", {{7, "-1"}, {14, "300"}, {9, "True"}, {10, "1"}, {11, "-1"}, {12, "0"}}),
            recordLine("b", {{1, "\"Quoted\" title"}, {20, "-1"}}),
            recordLine("c", {{30, "-1"}, {31, "0"}}),
            recordLine("d", {{35, "extra"}})};
        QCOMPARE(load(header() + records, c), 0);
        QCOMPARE(c.size(), 4);
        QCOMPARE(c[0].MasterID, quint16(65535));
        QCOMPARE(c[0].Channels, quint8(300 & 0xFF));
        QVERIFY(c[0].Vector);
        QVERIFY(c[0].LightGun);
        QVERIFY(c[0].Analog);
        QVERIFY(!c[0].Status);
        QCOMPARE(c[1].DescE, QString("\"Quoted\" title"));
        // The line holds one title field, so DescJ and Kana both get DescE's value, quotes
        // included.
        QCOMPARE(c[1].DescJ, c[1].DescE);
        QCOMPARE(c[1].Kana, c[1].DescE);
        QCOMPARE(c[1].ResX, quint16(65535));
        // Field 30 is CHDOnly and field 31 CHDMerge.
        QVERIFY(c[2].CHDOnly);
        QVERIFY(!c[2].CHDMerge);
        // Record d has a 36th field and still loads, and the members checked hold what the default
        // fields give.
        QCOMPARE(c[3].SaveState, TGameStatus::gsImperfect);
        QVERIFY(!c[3].ROM && !c[3].Sample && !c[3].Flag);
    }

    void writeThenReadGivesTheSameRecords()
    {
        Catalogue c;
        c.versionText = "0.251 (unknown)";
        c.makers = QStringList{"Namco", "Namco / Midway"};
        c.years = QStringList{"1980"};
        c.cpus = QStringList{"Z80"};
        c.sounds = QStringList{"Namco WSG"};
        // The members vary with i (record 3 has kNoRecord as MasterID, record 4 a disk, the
        // statuses rotate by i), so most fields take more than one value across the five records.
        for (int i = 0; i < 5; ++i) {
            TRecordset r = TestUtil::record(QString("game%1").arg(i), QStringLiteral("ゲーム \"%1\"").arg(i));
            r.ID = quint16(i);
            r.IDString = QString::number(i);
            r.MasterID = i == 3 ? kNoRecord : quint16(0);
            r.Master = i == 0;
            r.CloneOf = i ? "game0" : "";
            r.RomOf = r.CloneOf;
            r.SampleOf = i == 2 ? "pacman" : "";
            r.Vector = i == 1; r.LightGun = i == 2; r.Analog = i == 3; r.Status = i != 4; r.Vertical = i % 2;
            r.Channels = quint8(i + 1);
            r.CPUs = "Z80 @ 3.072 MHz"; r.Sounds = "Namco WSG @ 96 KHz"; r.Screens = "224x288 @ 60.606061 Hz";
            r.NumScreens = i; r.Palettesize = -i; r.ResX = quint16(224 + i); r.ResY = 288;
            r.Color = TGameStatus(i % 4); r.Sound = TGameStatus((i + 1) % 4); r.GFX = TGameStatus((i + 2) % 4);
            r.Protect = TGameStatus((i + 3) % 4); r.Cocktail = TGameStatus::gsUnknown; r.SaveState = TGameStatus::gsGood;
            r.Source = "pacman.cpp"; r.CHD = i == 4 ? "disk" : "";
            r.CHDMerge = i == 4; r.CHDOnly = i == 3; r.LD = i == 2; r.CHDNoDump = i == 1; r.isMechanical = i == 0;
            c.records.push_back(r);
        }
        const QString path = m_tmp.filePath("round.data");
        QVERIFY(CatalogueFile::write(path, c));
        const QByteArray bytes = TestUtil::readFile(path);
        // write puts the byte-order mark, the 275 marker and the version line first, the same
        // framing fileOf builds.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBFResVersion=275\r\nversion=0.251 (unknown)\r\n"));
        QVERIFY(bytes.endsWith("\r\n"));

        Catalogue d;
        QCOMPARE(CatalogueFile::load(path, d), 0);
        QCOMPARE(d.versionText, c.versionText);
        QCOMPARE(d.makers, c.makers);
        QCOMPARE(d.size(), c.size());
        for (int i = 0; i < c.size(); ++i)
            QCOMPARE(recordFieldLines(d[i]), recordFieldLines(c[i]));

        // The file's record lines are recordLine()'s, encoded, also for
        // values with a TAB, a CR, an LF or characters beyond ASCII.
        TRecordset odd = c[4];
        odd.Maker = QStringLiteral("a\tb\rc\nd");
        odd.DescE = QStringLiteral("Café\t«ゲーム»\r😀");
        c.records.push_back(odd);
        QVERIFY(CatalogueFile::write(path, c));
        const QList<QByteArray> lines = TestUtil::readFile(path).split('\n');
        // Splitting on LF leaves a CR at the end of each line and one empty piece after the final
        // CRLF: 6 header lines, then the 6 records, then that piece, 13 in all.
        QCOMPARE(lines.size(), 6 + c.size() + 1);
        for (int i = 0; i < c.size(); ++i)
            QCOMPARE(lines[6 + i], CatalogueFile::recordLine(c[i]).toUtf8() + '\r');
        // The odd record is last. Its TAB, CR and LF each become a space, so the line keeps 35
        // fields, and field 7 is record 4's MasterID of 0.
        const QList<QByteArray> fields = lines[6 + c.size() - 1].split('\t');
        QCOMPARE(fields.size(), 35);
        QCOMPARE(fields[1], QStringLiteral("Café «ゲーム» 😀").toUtf8());
        QCOMPARE(fields[2], QByteArray("a b c d"));
        QCOMPARE(fields[7], QByteArray("0"));
        QCOMPARE(fields[19], QByteArray("-4")); // the palette size, a negative number
    }

    // catalogueOf gives records 0 to 7 in the order listed. The index has 37 slots: ten digits, 26
    // letters and an end slot holding the record count. A slot whose initial has no records holds
    // the next position that has one, so slot 2 holds 3, past "_aux" at 2.
    void zipIndexFindsByInitial()
    {
        Catalogue c = TestUtil::catalogueOf({"005", "1942", "_aux", "galaga", "gng", "pacman", "puckman", "zzyzx"});
        c.BuildZipIndex();
        const auto &idx = c.zipIndex();
        QCOMPARE(idx[0], 0);              // "0"
        QCOMPARE(idx[1], 1);              // "1"
        QCOMPARE(idx[2], 3);              // "2" has none: the next initial with records
        QCOMPARE(idx[10 + ('g' - 'a')], 3);
        QCOMPARE(idx[10 + ('h' - 'a')], 5);
        QCOMPARE(idx[10 + ('p' - 'a')], 5);
        QCOMPARE(idx[10 + ('z' - 'a')], 7);
        QCOMPARE(idx[36], 8);

        // FindZip looks only between its initial's slot and the next one. gng is sought among
        // records 3 and 4, from the g slot (3) up to the h slot (5).
        QCOMPARE(c.FindZip(u"puckman"), 6);
        QCOMPARE(c.FindZip(u"gng"), 4);
        QCOMPARE(c.FindZip(u"zzyzx"), 7);
        QCOMPARE(c.FindZip(u"1942"), 1);
        QCOMPARE(c.FindZip(u"Pacman"), -1);  // the initial folds, the comparison does not
        QCOMPARE(c.FindZip(u" pacman"), -1); // trimmed for the initial only
        QCOMPARE(c.FindZip(u"_aux"), -1);    // no initial for "_"
        QCOMPARE(c.FindZip(u"hangly"), -1);
        QCOMPARE(c.FindZip(u""), -1);
    }

    void findZipLooksOnlyAtItsInitial()
    {
        // Out of order: "aaa" sits among the "b" records, so it is not found under "a".
        Catalogue c = TestUtil::catalogueOf({"abc", "bcd", "aaa", "bzz"});
        c.BuildZipIndex();
        QCOMPARE(c.FindZip(u"abc"), 0);
        QCOMPARE(c.FindZip(u"aaa"), -1);
        QCOMPARE(c.FindZip(u"bzz"), 3);
    }

    void hideSubsetsCombineTheThreeKinds()
    {
        // Record 1 is mechanical, 2 has source mpu4.cpp, 3 has NES.cpp, which matches the mess
        // line nes.cpp despite the case, and 4 meets all three rules. The first flag of base drops
        // 1 and 4, the second 2 and 4, the third 3 and 4. Flags set together drop the union of
        // those sets.
        Catalogue c = TestUtil::catalogueOf({"plain", "mech", "gamble", "mess", "all"});
        c[1].isMechanical = true;
        c[2].Source = "mpu4.cpp";
        c[3].Source = "NES.cpp";
        c[4].isMechanical = true;
        c[4].Source = "pokerx.cpp";
        MessFilter mess;
        mess.setLines({"nes.cpp", "pokerx.cpp"});
        HideSubsets h;
        h.BuildHideSubsets(c, mess);
        using V = std::vector<int>;
        QCOMPARE(h.base(false, false, false), (V{0, 1, 2, 3, 4}));
        QCOMPARE(h.base(true, false, false), (V{0, 2, 3}));
        QCOMPARE(h.base(false, true, false), (V{0, 1, 3}));
        QCOMPARE(h.base(false, false, true), (V{0, 1, 2}));
        QCOMPARE(h.base(true, true, false), (V{0, 3}));
        QCOMPARE(h.base(true, false, true), (V{0, 2}));
        QCOMPARE(h.base(false, true, true), (V{0, 1}));
        QCOMPARE(h.base(true, true, true), (V{0}));
        // excluded checks one record against the same three flags. Record 3 is hidden by the third
        // flag alone.
        QVERIFY(HideSubsets::excluded(c[3], mess, false, false, true));
        QVERIFY(!HideSubsets::excluded(c[3], mess, true, true, false));
    }
};

QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
