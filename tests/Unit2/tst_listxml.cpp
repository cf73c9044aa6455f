/*
 * Tests the -listxml import: the line parser ListXmlParser, ParseListXml (which writes
 * kestrelan.data and softlists/_master.csv), the catalogue file writer and loader, the XmlText
 * search and attribute helpers, and the maker table functions. Most cases build a -listxml text
 * with listXml and machine, write it as listxml.tmp, run ParseListXml and load the catalogue back
 * through importFile. Failure cases first write an "old catalogue" and check that it is left byte
 * for byte. Two cases run the MAME at kMame and skip when it is not there; the rest call single
 * helpers and compare them with a plain reference computation.
 */
#include "Common/CatalogueFile.h"
#include "Common/RecordDump.h"
#include "Common/TextFile.h"
#include "Common/XmlText.h"
#include "TestUtil.h"
#include "Unit2/CatalogueBuilder.h"
#include "Unit2/ListXmlParser.h"

#include <QProcess>

#include <algorithm>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace CatalogueBuilder;

namespace {

// Path of the installed MAME that the real-output tests run; each of them skips when this file
// does not exist.
const QString kMame = QStringLiteral("/usr/games/mame");

// Declared ahead because listXml's fillers are built with machine before its definition below.
QByteArray machine(const QByteArray &name, const QByteArray &body, const QByteArray &extra = "");

// A -listxml file of the given machines, padded past the 10 KB the import
// requires, with four more machines: a catalogue of fewer than ten lines
// cannot be read back.
QByteArray listXml(QByteArray machines, const QByteArray &build = "0.261 (mame0261)")
{
    // Fillers are added only to a non-empty body, so listXml("") gives a list with no machine at
    // all, which the "no machine" failure row needs.
    if (!machines.isEmpty()) {
        for (const char *filler : {"zz1", "zz2", "zz3", "zz4"})
            machines += machine(filler, "\t\t<description>filler</description>\n");
    }
    // The padding goes inside the DOCTYPE's internal subset, so it adds bytes without adding
    // machines or lines the parser treats as data.
    QByteArray out = "<?xml version=\"1.0\"?>\n<!DOCTYPE mame [\n";
    // Pads to at least 11 * 1024 = 11264 bytes, clear of the 10 KB minimum, whatever the machines
    // add after it.
    while (out.size() < 11 * 1024)
        out += "\t\t<!ATTLIST padding name CDATA #IMPLIED>\n";
    // With the default build, versionText reads back as "0.261 ": the part in parentheses is
    // dropped but the blank before it stays.
    out += "]>\n\n<mame build=\"" + build + "\" debug=\"no\" mameconfig=\"10\">\n" + machines + "</mame>\n";
    return out;
}

QByteArray machine(const QByteArray &name, const QByteArray &body, const QByteArray &extra)
{
    // extra is pasted verbatim before the closing '>', so callers must start it with a blank, as
    // in " isbios=\"yes\"".
    return "\t<machine name=\"" + name + "\" sourcefile=\"test.cpp\"" + extra + ">\n" + body + "\t</machine>\n";
}

// A -listxml file of exactly these machines, each with a description only.
QByteArray listXmlOf(int machines, bool withBuild)
{
    // Machines are named m0, m1, … each with the single description "M".
    QByteArray body;
    for (int i = 0; i < machines; ++i)
        body += machine("m" + QByteArray::number(i), "\t\t<description>M</description>\n");
    QByteArray xml = listXml(body);
    // Cuts from the first filler up to "</mame>", so the file holds exactly the requested machines
    // and still closes properly.
    const qsizetype fillers = xml.indexOf("\t<machine name=\"zz1\"");
    xml.remove(fillers, xml.indexOf("</mame>") - fillers);
    // tooFewMachinesAreRefused relies on this switch: four machines pass only with a build line,
    // five pass without one.
    if (!withBuild)
        xml.replace("<mame build=\"0.261 (mame0261)\"", "<mame");
    return xml;
}

// The reference rule of the maker absorption, pair by pair.
std::vector<MakerRow> absorbedByDefinition(std::vector<MakerRow> rows)
{
    // Plain pairwise reference for makerTable's absorption: each unabsorbed name longer than one
    // character takes the counts of every other row whose name plus a blank contains its own name
    // plus a blank. Example: "orp" absorbs "Acme Corp" because "Acme Corp " contains "orp ", and
    // "Acme" absorbs "Acme Corporation" but not "Acmeware".
    for (size_t i = 0; i < rows.size(); ++i) {
        // An absorbed row absorbs nothing further, so the result depends on the row order
        // makerTable returns; one-character names never absorb.
        if (rows[i].Clone || rows[i].Maker.size() <= 1)
            continue;
        for (size_t j = 0; j < rows.size(); ++j) {
            if (j != i && (rows[j].Maker + u' ').contains(rows[i].Maker + u' ')) {
                // A row already marked Clone by an earlier name is still added again here, so its
                // count can feed several names.
                rows[i].Count += rows[j].Count;
                rows[j].Clone = true;
            }
        }
    }
    return rows;
}

// What importFile returns: ParseListXml's outcome, the catalogue read back from kestrelan.data,
// and the text of softlists/_master.csv.
struct Import {
    CatalogueBuilder::Outcome outcome;
    Catalogue catalogue;
    QString master;
};

// Writes xml as listxml.tmp inside dir and imports it there with software list references on.
Import importFile(const QString &dir, const QByteArray &xml)
{
    const QString path = QDir(dir).filePath("listxml.tmp");
    TestUtil::writeFile(path, xml);
    Import i;
    // "previous" is the fallback version text, so a list without a build line reads back with
    // versionText "previous".
    i.outcome = ParseListXml(path, dir, true, "previous", nullptr);
    // The catalogue is loaded only after a successful import; otherwise it stays empty.
    if (i.outcome.ok)
        CatalogueFile::load(QDir(dir).filePath("kestrelan.data"), i.catalogue);
    // The zip index is built in either case so callers can use FindZip.
    i.catalogue.BuildZipIndex();
    i.master = QString::fromUtf8(TestUtil::readFile(QDir(dir).filePath("softlists/_master.csv")));
    return i;
}

} // namespace

// Each private slot is one test; a slot named X_data supplies the rows that QFETCH reads in slot
// X.
class TestListXml : public QObject {
    Q_OBJECT

private slots:
    // An import without a previous catalogue shows how far MAME's list has
    // come from its machines' names: over a real MAME's machines, in its
    // order, that never goes back and stays near the true share.
    void estimatesTheShareOfTheListFromNames()
    {
        if (!QFileInfo::exists(kMame))
            QSKIP("Debian's MAME is not installed");
        QProcess mame;
        // -listfull prints a heading line and then one machine per line, its name first, up to the
        // first blank.
        mame.start(kMame, {"-listfull"});
        QVERIFY(mame.waitForFinished(60000));
        QList<QByteArray> lines = mame.readAllStandardOutput().split('\n');
        QVERIFY(lines.size() > 1000);
        lines.removeFirst(); // the heading
        QList<QByteArray> names;
        for (const QByteArray &l : lines)
            if (!l.isEmpty())
                names << l.left(l.indexOf(' '));
        // (-listfull's order strays from the names' in a place; -listxml's does not)
        std::sort(names.begin(), names.end());
        // For name i of n, the estimate must never fall, stay below 1000 and lie within 200 of the
        // true share 1000 * i / n; for the middle name that share is 500, so 301 to 699 pass.
        int last = 0, worst = 0;
        for (qsizetype i = 0; i < names.size(); ++i) {
            const int at = ListXmlParser::nameEstimate(names[i]);
            QVERIFY2(at >= last, names[i].constData());
            QVERIFY(at < 1000);
            last = at;
            worst = qMax(worst, qAbs(at - int(1000 * i / names.size())));
        }
        QVERIFY2(worst < 200, qPrintable(QString::number(worst)));
        // The ends of the scale: an empty name gives 0 and "zzz" gives 998.
        QCOMPARE(ListXmlParser::nameEstimate(""), 0);
        QCOMPARE(ListXmlParser::nameEstimate("zzz"), 998);
    }

    // Runs the installed MAME on eight machines and imports its output, checking fields for cases
    // the synthetic lists do not cover.
    void readsRealMameOutput()
    {
        if (!QFileInfo::exists(kMame))
            QSKIP("Debian's MAME is not installed");
        QTemporaryDir dir;
        QProcess mame;
        mame.setStandardOutputFile(dir.filePath("listxml.tmp"));
        // pacman without its parent puckman; a vector game, two screens, a laserdisc game, a console.
        mame.start(kMame, {"-listxml", "pacman", "galaga", "asteroid", "punchout", "dlair", "nes", "1942a",
                           "puckman"});
        QVERIFY(mame.waitForFinished(60000));
        // Software list references on and no fallback version, so the version must come from
        // MAME's own build line.
        const auto out = ParseListXml(dir.filePath("listxml.tmp"), dir.path(), true, QString(), nullptr);
        QVERIFY2(out.ok, qPrintable(out.messages.join('\n')));
        Catalogue c;
        QCOMPARE(CatalogueFile::load(dir.filePath("kestrelan.data"), c), 0);
        c.BuildZipIndex();
        QCOMPARE(c.versionText, QString("0.251 "));
        QCOMPARE(c.size(), 8);
        // Records come out in strictly ascending case-insensitive name order, whatever order the
        // machines were asked for in.
        for (int i = 1; i < c.size(); ++i)
            QVERIFY(TextFile::compareAsciiCI(c[i - 1].ZipName, c[i].ZipName) < 0);

        const TRecordset &pacman = c[c.FindZip(u"pacman")];
        QCOMPARE(pacman.DescE, QString("Pac-Man (Midway)"));
        QCOMPARE(pacman.Maker, QString("Namco (Midway license)"));
        QCOMPARE(pacman.CPUs, QString("Zilog Z80 @ 3.072 MHz (main)"));
        QCOMPARE(pacman.Sounds, QString("Namco @ 96 KHz"));
        QCOMPARE(pacman.Screens, QStringLiteral("ラスタ，縦表示，1画面,224x288 @ 60.606061 Hz"));
        QVERIFY(pacman.Vertical && !pacman.Master && pacman.Status);
        // A clone's MasterID is its parent's index, and a parent's MasterID is its own index.
        QCOMPARE(pacman.MasterID, quint16(c.FindZip(u"puckman")));
        QCOMPARE(pacman.ResX, quint16(224));
        QCOMPARE(pacman.ResY, quint16(288));
        // pacman has ROMs of its own, so it is not disk-image only.
        QVERIFY(!pacman.CHDOnly); // it has ROMs of its own
        QCOMPARE(c[c.FindZip(u"puckman")].MasterID, quint16(c.FindZip(u"puckman")));

        const TRecordset &galaga = c[c.FindZip(u"galaga")];
        QCOMPARE(galaga.CPUs, QString("Zilog Z80 @ 3.072 MHz (main),Zilog Z80 @ 3.072 MHz (sub),Zilog Z80 @ 3.072 MHz "
                                      "(sub2),Fujitsu MB8843 @ 1.536 MHz (51xx:mcu),Fujitsu MB8844 @ 1.536 MHz (54xx:mcu)"));
        QCOMPARE(galaga.Sounds, QString("Namco @ 96 KHz,Discrete Sound"));

        const TRecordset &asteroid = c[c.FindZip(u"asteroid")];
        QVERIFY(asteroid.Vector);
        QCOMPARE(asteroid.Screens, QStringLiteral("ベクタ，横表示，1画面,Vector @ 61.523438 Hz"));
        QCOMPARE(asteroid.ResX, quint16(0));

        const TRecordset &punchout = c[c.FindZip(u"punchout")];
        QCOMPARE(punchout.NumScreens, 2);
        QCOMPARE(punchout.Screens, QStringLiteral("ラスタ，横表示，2画面,2 x 256x224 @ 60 Hz"));

        const TRecordset &dlair = c[c.FindZip(u"dlair")];
        QCOMPARE(dlair.CHD, QString("dlair"));
        QVERIFY(dlair.CHDNoDump);
        QVERIFY(!dlair.Status);

        // 1942a is a clone of a parent that is not in this list.
        QCOMPARE(c[c.FindZip(u"1942a")].MasterID, kNoRecord);

        // Chip names go into catalogue-wide lists; "Speaker" is left out of the sound list as it
        // is from each machine's Sounds.
        QVERIFY(c.cpus.contains("Zilog Z80"));
        QVERIFY(c.sounds.contains("Namco"));
        QVERIFY(!c.sounds.contains("Speaker"));
        // The years line is in ascending order (an unknown "????" would come last).
        QStringList years = c.years;
        std::sort(years.begin(), years.end());
        QCOMPARE(c.years, years);
        QVERIFY(c.years.contains("1980") && c.years.contains("1984"));

        const QByteArray master = TestUtil::readFile(dir.filePath("softlists/_master.csv"));
        // Each _master.csv line is a machine name and then its software lists, tab-separated,
        // ending in CRLF, with no byte order mark.
        QVERIFY(master.startsWith("nes\tnes\tnes_ade\tnes_ntbrom"));
        QVERIFY(master.endsWith("\r\n"));
        QVERIFY(!master.startsWith("\xEF\xBB\xBF"));
    }

    // A machine needs only its disk image when none of its ROMs must be found
    // in an archive of its own.
    void chdOnlyMeansNoRomOfItsOwn_data()
    {
        // A merged ROM or a nodump ROM does not count as a ROM of its own; one plain ROM, before
        // or after a merged one, is enough to clear CHDOnly.
        QTest::addColumn<QByteArray>("roms");
        QTest::addColumn<bool>("chdOnly");
        QTest::newRow("no ROM") << QByteArray() << true;
        QTest::newRow("own ROM") << QByteArray("\t\t<rom name=\"a\" size=\"1\" crc=\"00000000\"/>\n") << false;
        QTest::newRow("merged from the parent")
            << QByteArray("\t\t<rom name=\"a\" merge=\"a\" size=\"1\" crc=\"00000000\"/>\n") << true;
        QTest::newRow("not dumped") << QByteArray("\t\t<rom name=\"a\" size=\"1\" status=\"nodump\"/>\n") << true;
        QTest::newRow("merged, then own")
            << QByteArray("\t\t<rom name=\"a\" merge=\"a\" size=\"1\"/>\n\t\t<rom name=\"b\" size=\"1\"/>\n")
            << false;
        QTest::newRow("own, then merged")
            << QByteArray("\t\t<rom name=\"b\" size=\"1\"/>\n\t\t<rom name=\"a\" merge=\"a\" size=\"1\"/>\n")
            << false;
    }
    void chdOnlyMeansNoRomOfItsOwn()
    {
        QFETCH(QByteArray, roms);
        QFETCH(bool, chdOnly);
        QTemporaryDir dir;
        // The disk line makes CHD "kinst" in every row; only the ROM lines vary.
        const Import i = importFile(dir.path(), listXml(machine("kinst", "\t\t<description>K</description>\n" + roms
                                                                        + "\t\t<disk name=\"kinst\" sha1=\"0\"/>\n")));
        QVERIFY2(i.outcome.ok, qPrintable(i.outcome.messages.join('\n')));
        const TRecordset &r = i.catalogue[i.catalogue.FindZip(u"kinst")];
        QCOMPARE(r.CHD, QString("kinst"));
        QCOMPARE(r.CHDOnly, chdOnly);
    }

    void readsEveryBodyTest()
    {
        QTemporaryDir dir;
        // One machine carries every body line the parser reads, so each field's mapping is checked
        // at once.
        const QByteArray body =
            "\t\t<description>Caf&amp;e\t&quot;Deluxe&quot;</description>\n"
            "\t\t<year>198?</year>\n"
            "\t\t<manufacturer>Sega &#233;</manufacturer>\n"
            "\t\t<rom name=\"a\" merge=\"b\" size=\"1\"/>\n"
            "\t\t<disk name=\"disc1\" merge=\"disc0\" region=\"laserdisc\" status=\"nodump\"/>\n"
            "\t\t<sample name=\"shot\"/>\n"
            "\t\t<chip type=\"cpu\" tag=\"audiocpu\" name=\"M6809\" clock=\"1500000\"/>\n"
            "\t\t<chip type=\"cpu\" tag=\"maincpu\" name=\"ARM7__little_\" clock=\"500\"/>\n"
            "\t\t<chip type=\"cpu\" tag=\" \" name=\"Z80\" clock=\"0\"/>\n"
            "\t\t<chip type=\"audio\" tag=\"ay1\" name=\"AY_8910\" clock=\"1500000\"/>\n"
            "\t\t<chip type=\"audio\" tag=\"ay2\" name=\"AY_8910\" clock=\"1500000\"/>\n"
            "\t\t<chip type=\"audio\" tag=\"dac\" name=\"DAC\"/>\n"
            "\t\t<chip type=\"audio\" tag=\"spk\" name=\"Speaker\"/>\n"
            "\t\t<display tag=\"s1\" type=\"raster\" rotate=\"270\" width=\"320\" height=\"240\" refresh=\"59.5\" />\n"
            "\t\t<display tag=\"s2\" type=\"raster\" rotate=\"0\" width=\"640\" height=\"480\" refresh=\"59.5\" />\n"
            "\t\t<sound channels=\"2\"/>\n"
            "\t\t<input players=\"1\">\n"
            "\t\t\t<control type=\"lightgun\"/>\n"
            "\t\t\t<control type=\"trackball\"/>\n"
            "\t\t</input>\n"
            "\t\t<driver status=\"good\" emulation=\"good\" color=\"imperfect\" sound=\"preliminary\" graphic=\"x\" "
            "protection=\"preliminary\" cocktail=\"preliminary\" savestate=\"unsupported\" palettesize=\"256\"/>\n"
            "\t\t<feature type=\"sound\" status=\"imperfect\"/>\n"
            "\t\t<feature type=\"palette\" status=\"unemulated\"/>\n"
            "\t\t<softwarelist tag=\"c\" name=\"list1\" status=\"original\"/>\n"
            "\t\t<softwarelist tag=\"d\" name=\"list2\" status=\"compatible\"/>\n";
        // zeta is written before alpha but records are sorted, so alpha is index 0 and zeta index
        // 1; six records are these two plus the four fillers.
        const Import i = importFile(dir.path(), listXml(machine("zeta", body, " ismechanical=\"yes\"")
                                                        + machine("alpha", "\t\t<description>A</description>\n")));
        QVERIFY2(i.outcome.ok, qPrintable(i.outcome.messages.join('\n')));
        QCOMPARE(i.catalogue.versionText, QString("0.261 "));
        QCOMPARE(i.catalogue.size(), 6);
        const TRecordset &r = i.catalogue[1];
        QCOMPARE(r.ZipName, QString("zeta"));
        // Entities are decoded and the tab inside the description becomes a blank.
        QCOMPARE(r.DescE, QString("Caf&e \"Deluxe\""));
        QCOMPARE(r.Year, QString("198?"));
        // The numeric entity comes out as a plain "e".
        QCOMPARE(r.Maker, QString("Sega e"));
        QVERIFY(r.CHDOnly); // its one ROM is merged from the parent
        QCOMPARE(r.CHD, QString("disc1"));
        // The disk's merge, laserdisc region and nodump status, the ismechanical attribute, the
        // lightgun and trackball controls and the good driver status each set one of these flags.
        QVERIFY(r.CHDMerge && r.LD && r.CHDNoDump && r.isMechanical && r.LightGun && r.Analog && r.Status);
        // A sample line without a sampleof attribute makes SampleOf the machine's own name.
        QCOMPARE(r.SampleOf, QString("zeta"));
        // Chips keep file order; "ARM7__little_" becomes "ARM7 (little)", tags lose "cpu", a blank
        // tag gives no parentheses, and clocks 1500000, 500 and 0 give "1.5 MHz", ".5 KHz" and an
        // empty number.
        QCOMPARE(r.CPUs, QString("M6809 @ 1.5 MHz (audio),ARM7 (little) @ .5 KHz (main),Z80 @  KHz"));
        // Two equal AY chips become "2 x AY 8910 @ 1.5 MHz", DAC has no clock so no "@", and
        // Speaker is dropped.
        QCOMPARE(r.Sounds, QString("2 x AY 8910 @ 1.5 MHz,DAC"));
        QCOMPARE(r.Screens, QStringLiteral("ラスタ，縦表示，256色，2画面,240x320 @ 59.5 Hz,640x480 @ 59.5 Hz"));
        // The first display is rotated by 270, so its 320x240 is stored as 240x320, and it
        // supplies ResX and ResY.
        QCOMPARE(r.ResX, quint16(240));
        QCOMPARE(r.ResY, quint16(320));
        QCOMPARE(r.Channels, quint8(2));
        QCOMPARE(r.Palettesize, 256);
        QCOMPARE(r.Color, TGameStatus::gsPreliminary); // the later feature line wins
        // The feature line's imperfect sound replaces the driver line's preliminary sound.
        QCOMPARE(r.Sound, TGameStatus::gsImperfect);
        QCOMPARE(r.GFX, TGameStatus::gsImperfect);
        QCOMPARE(r.Protect, TGameStatus::gsPreliminary);
        QCOMPARE(r.Cocktail, TGameStatus::gsPreliminary);
        QCOMPARE(r.SaveState, TGameStatus::gsPreliminary);
        QVERIFY(i.catalogue.cpus.contains("ARM7 (little)"));
        QVERIFY(i.catalogue.sounds.contains("AY 8910"));
        // Both lists are named, original and compatible alike.
        QCOMPARE(i.master, QString("zeta\tlist1\tlist2\r\n"));

        // The start values of a machine with nothing but a description.
        const TRecordset &a = i.catalogue[0];
        // Defaults of a machine whose body has only a description.
        QCOMPARE(a.Year, QString("????"));
        QCOMPARE(a.CPUs, QString());
        QCOMPARE(a.Sounds, QString("--"));
        QCOMPARE(a.Screens, QString("--"));
        QCOMPARE(a.NumScreens, 0);
        QCOMPARE(a.Color, TGameStatus::gsUnknown);
        QVERIFY(a.Master);
    }

    void skipsDevicesAndBiosAndKeepsTheVersion()
    {
        QTemporaryDir dir;
        // The BIOS and the non-runnable device are skipped, so the catalogue holds the game plus
        // four fillers and the device's chip never reaches cpus.
        const QByteArray xml =
            listXml(machine("bios", "\t\t<description>B</description>\n", " isbios=\"yes\"")
                        + machine("dev", "\t\t<chip type=\"cpu\" tag=\"x\" name=\"DevCPU\" clock=\"1\"/>\n",
                                  " runnable=\"no\"")
                        + machine("game", "\t\t<description>G</description>\n\t\t<manufacturer>Unknown</manufacturer>\n",
                                  " cloneof=\"gone\" romof=\"gone\" sampleof=\"snd\""),
                    "");
        QByteArray noBuild = xml;
        // Removes the empty build attribute, leaving a mame line without a build so versionText
        // falls back to "previous".
        noBuild.replace("<mame build=\"\"", "<mame");
        const Import i = importFile(dir.path(), noBuild);
        QVERIFY(i.outcome.ok);
        QCOMPARE(i.catalogue.size(), 5);
        QCOMPARE(i.catalogue.versionText, QString("previous"));
        QVERIFY(!i.catalogue.cpus.contains("DevCPU"));
        const TRecordset &g = i.catalogue[0];
        // "Unknown" as manufacturer is stored as "<unknown>".
        QCOMPARE(g.Maker, QString("<unknown>"));
        QCOMPARE(g.SampleOf, QString("snd"));
        QCOMPARE(g.RomOf, QString("gone"));
        QVERIFY(!g.Master);
        // The parent "gone" is not in the list, so the game is neither a master nor linked to one.
        QCOMPARE(g.MasterID, kNoRecord);
        QVERIFY(i.master.isEmpty());
    }

    void failuresLeaveThePreviousCatalogue_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("message");
        // Under 10 KB: refused before any machine is read.
        QTest::newRow("too small") << QByteArray("<mame>\n\t<machine name=\"a\">\n\t</machine>\n") << QString();
        QTest::newRow("no machine") << listXml("") << QString();
        // Rows with a message expect ParseListXml to throw a ReadError naming the bad attribute,
        // not to return a failed outcome.
        QTest::newRow("channels not a number")
            << listXml(machine("a", "\t\t<sound channels=\"two\"/>\n")) << QStringLiteral("channels");
        QTest::newRow("refresh not a number")
            << listXml(machine("a", "\t\t<display type=\"raster\" width=\"1\" height=\"1\" refresh=\"fast\"/>\n"))
            << QStringLiteral("refresh");
        QTest::newRow("clock not a number")
            << listXml(machine("a", "\t\t<chip type=\"cpu\" tag=\"m\" name=\"Z80\" clock=\"\"/>\n")) << QStringLiteral("clock");
        // Outputs cut off: a partial list must not replace a whole one.
        const QByteArray whole = listXml(machine("a", "\t\t<description>A</description>\n"));
        QByteArray unclosed = whole;
        unclosed.chop(QByteArray("</mame>\n").size());
        QTest::newRow("without the closing line") << unclosed << QString();
        QTest::newRow("cut inside a machine") << unclosed + "\t<machine name=\"b\">\n\t\t<description>B" << QString();
        // Drops the last three bytes, leaving "</mam" so the closing line is present but
        // incomplete.
        QTest::newRow("cut inside the last line") << QByteArray(whole).left(whole.size() - 3) << QString();
    }
    void failuresLeaveThePreviousCatalogue()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, message);
        QTemporaryDir dir;
        TestUtil::writeFile(dir.filePath("kestrelan.data"), "old catalogue");
        TestUtil::writeFile(dir.filePath("listxml.tmp"), xml);
        // An empty message marks rows that must return the generic failure; the others must throw.
        if (message.isEmpty()) {
            const auto out = ParseListXml(dir.filePath("listxml.tmp"), dir.path(), false, QString(), nullptr);
            QVERIFY(!out.ok);
            QCOMPARE(out.messages, QStringList{listXmlFailedMessage()});
        } else {
            try {
                ParseListXml(dir.filePath("listxml.tmp"), dir.path(), false, QString(), nullptr);
                QFAIL("a bad number must end the import");
            } catch (const TextFile::ReadError &e) {
                QVERIFY2(e.message().contains(message), qPrintable(e.message()));
            }
        }
        // Either way, the catalogue already on disk is untouched.
        QCOMPARE(TestUtil::readFile(dir.filePath("kestrelan.data")), QByteArray("old catalogue"));
    }

    void cutOutputKeepsTheSoftlistReferences()
    {
        QTemporaryDir dir;
        TestUtil::writeFile(dir.filePath("kestrelan.data"), "old catalogue");
        TestUtil::writeFile(dir.filePath("softlists/_master.csv"), "old references");
        // With references on, a cut list must leave _master.csv as it was, too.
        QByteArray xml = listXml(machine("a", "\t\t<softwarelist tag=\"c\" name=\"l\" status=\"original\"/>\n"));
        xml.chop(QByteArray("</mame>\n").size());
        TestUtil::writeFile(dir.filePath("listxml.tmp"), xml);
        const auto out = ParseListXml(dir.filePath("listxml.tmp"), dir.path(), true, QString(), nullptr);
        QVERIFY(!out.ok);
        QCOMPARE(out.messages, QStringList{listXmlFailedMessage()});
        QCOMPARE(TestUtil::readFile(dir.filePath("kestrelan.data")), QByteArray("old catalogue"));
        QCOMPARE(TestUtil::readFile(dir.filePath("softlists/_master.csv")), QByteArray("old references"));
    }

    // A catalogue file of fewer than ten lines is refused by the loader, so
    // an import that would write one is refused before it writes.
    void tooFewMachinesAreRefused_data()
    {
        QTest::addColumn<int>("machines");
        QTest::addColumn<bool>("withBuild");
        QTest::addColumn<bool>("ok");
        QTest::newRow("one") << 1 << true << false;
        QTest::newRow("three") << 3 << true << false;
        QTest::newRow("four with a build line") << 4 << true << true;
        QTest::newRow("four without a build line") << 4 << false << false;
        QTest::newRow("five without a build line") << 5 << false << true;
    }
    void tooFewMachinesAreRefused()
    {
        QFETCH(int, machines);
        QFETCH(bool, withBuild);
        QFETCH(bool, ok);
        QTemporaryDir dir;
        TestUtil::writeFile(dir.filePath("kestrelan.data"), "old catalogue");
        TestUtil::writeFile(dir.filePath("listxml.tmp"), listXmlOf(machines, withBuild));
        // No earlier version text to fall back on.
        const auto out = ParseListXml(dir.filePath("listxml.tmp"), dir.path(), false, QString(), nullptr);
        QCOMPARE(out.ok, ok);
        if (ok) {
            Catalogue c;
            // Accepted files must load back with exactly the machines written, no fillers.
            QCOMPARE(CatalogueFile::load(dir.filePath("kestrelan.data"), c), int(CatalogueFile::Loaded));
            QCOMPARE(c.size(), machines);
        } else {
            QCOMPARE(out.messages.size(), 2);
            QVERIFY2(out.messages[0].contains(QString::number(machines)), qPrintable(out.messages[0]));
            QCOMPARE(out.messages[1], listXmlFailedMessage());
            QCOMPARE(TestUtil::readFile(dir.filePath("kestrelan.data")), QByteArray("old catalogue"));
        }
    }

    // A TAB or a lone CR inside any value MAME prints must not split a line
    // of the catalogue or of _master.csv: each becomes a blank.
    void breaksInValuesBecomeBlanks_data()
    {
        QTest::addColumn<QByteArray>("brk");
        QTest::newRow("tab") << QByteArray("\t");
        QTest::newRow("lone cr") << QByteArray("\r");
    }
    void breaksInValuesBecomeBlanks()
    {
        QFETCH(QByteArray, brk);
        // The break sits inside every kind of value: element text, attributes, the machine name,
        // sourcefile and the build line.
        const QByteArray body = "\t\t<description>Desc" + brk + "A</description>\n"
                                "\t\t<year>19" + brk + "85</year>\n"
                                "\t\t<manufacturer>Acme" + brk + "Corp</manufacturer>\n"
                                "\t\t<chip type=\"cpu\" tag=\"main" + brk + "cpu\" name=\"Z" + brk + "80\" clock=\"1000000\"/>\n"
                                "\t\t<chip type=\"audio\" tag=\"ay\" name=\"AY" + brk + "8910\" clock=\"1000\"/>\n"
                                "\t\t<disk name=\"disc" + brk + "1\" region=\"x\"/>\n"
                                "\t\t<softwarelist tag=\"c\" name=\"list" + brk + "1\" status=\"original\"/>\n";
        QByteArray xml = listXml(machine("a" + brk + "1", body, " cloneof=\"p" + brk + "1\" romof=\"r" + brk + "1\""));
        xml.replace("sourcefile=\"test.cpp\"", "sourcefile=\"test" + brk + ".cpp\"");
        xml.replace("<mame build=\"0.261 (mame0261)\"", "<mame build=\"0." + brk + "261\"");
        QTemporaryDir dir;
        const Import i = importFile(dir.path(), xml);
        QVERIFY2(i.outcome.ok, qPrintable(i.outcome.messages.join('\n')));
        // Every machine reads back, each line whole.
        QCOMPARE(i.catalogue.size(), 5);
        const QStringList lines = TextFile::readLines(dir.filePath("kestrelan.data"));
        // Six header lines and one per machine; each machine line has exactly kFieldCount - 1
        // tabs, so no break split a field.
        QCOMPARE(lines.size(), 6 + 5);
        for (int l = 6; l < lines.size(); ++l)
            QCOMPARE(lines[l].count(u'\t'), CatalogueFile::kFieldCount - 1);
        // "0.\t261" has no part in parentheses, so no trailing blank is added as with the default
        // build.
        QCOMPARE(i.catalogue.versionText, QString("0. 261"));
        const TRecordset &r = i.catalogue[0];
        QCOMPARE(r.ZipName, QString("a 1"));
        QCOMPARE(r.DescE, QString("Desc A"));
        QCOMPARE(r.Year, QString("19 85"));
        QCOMPARE(r.Maker, QString("Acme Corp"));
        QCOMPARE(r.CloneOf, QString("p 1"));
        QCOMPARE(r.RomOf, QString("r 1"));
        // The tag "main\tcpu" becomes "main cpu" and 1000000 Hz reads "1 MHz".
        QCOMPARE(r.CPUs, QString("Z 80 @ 1 MHz (main cpu)"));
        QCOMPARE(r.Sounds, QString("AY 8910 @ 1 KHz"));
        QCOMPARE(r.Source, QString("test .cpp"));
        QCOMPARE(r.CHD, QString("disc 1"));
        QVERIFY(i.catalogue.years.contains("19 85"));
        QVERIFY(i.catalogue.cpus.contains("Z 80"));
        QVERIFY(i.catalogue.sounds.contains("AY 8910"));
        QCOMPARE(i.master, QString("a 1\tlist 1\r\n"));
    }

    // The writer holds to the same rule whatever the records carry.
    void writerTurnsBreaksIntoBlanks()
    {
        // Breaks are put straight into records and lists, bypassing the parser, to show the writer
        // replaces them itself.
        Catalogue c = TestUtil::catalogueOf({"a", "b", "c", "d"});
        c.versionText = "0.1\r\n";
        c.records[0].DescE = "x\ty\rz\nw";
        c.records[1].Maker = "m\tn";
        c.makers = QStringList{"m\tn", "k\rl"};
        c.sounds = QStringList{"s\n1"};
        QTemporaryDir dir;
        QVERIFY(CatalogueFile::write(dir.filePath("kestrelan.data"), c));
        Catalogue back;
        QCOMPARE(CatalogueFile::load(dir.filePath("kestrelan.data"), back), int(CatalogueFile::Loaded));
        QCOMPARE(back.size(), 4);
        // CR and LF each become one blank, so "0.1\r\n" reads back as "0.1" and two blanks; LF is
        // replaced too, as in DescE.
        QCOMPARE(back.versionText, QString("0.1  "));
        QCOMPARE(back[0].DescE, QString("x y z w"));
        QCOMPARE(back[1].Maker, QString("m n"));
        QCOMPARE(back.makers, (QStringList{"m n", "k l"}));
        QCOMPARE(back.sounds, QStringList{"s 1"});
    }

    void unwritableFilesFailTheImport_data()
    {
        // A full disk without references fails on the catalogue; with references, and with a plain
        // file named softlists blocking the folder, the first message names _master.csv.
        QTest::addColumn<bool>("fullDisk");
        QTest::addColumn<bool>("softlistRefs");
        QTest::addColumn<QString>("message");
        QTest::newRow("full disk") << true << false << QStringLiteral("リソースファイル書き込み失敗。");
        QTest::newRow("full disk, with references") << true << true << QStringLiteral("_master.csv");
        QTest::newRow("a file named softlists in the way") << false << true << QStringLiteral("_master.csv");
    }
    void unwritableFilesFailTheImport()
    {
        QFETCH(bool, fullDisk);
        QFETCH(bool, softlistRefs);
        QFETCH(QString, message);
        QTemporaryDir input;
        TestUtil::writeFile(input.filePath("listxml.tmp"),
                            listXml(machine("a", "\t\t<softwarelist tag=\"c\" name=\"l\" status=\"original\"/>\n")));
        // The small disk is set up in every row but used only when fullDisk is set.
        TestUtil::SmallDisk disk;
        QTemporaryDir plain;
        QString dir = plain.path();
        if (fullDisk) {
            if (!disk.mounted())
                QSKIP(qPrintable(disk.reason()));
            dir = disk.path();
        } else {
            // A plain file where the softlists folder must go, so that folder cannot be made.
            TestUtil::writeFile(QDir(dir).filePath("softlists"), "in the way");
        }
        TestUtil::writeFile(QDir(dir).filePath("kestrelan.data"), "old catalogue");
        // Filled only after the old catalogue is written, so that file exists before the import
        // runs out of space.
        if (fullDisk)
            disk.fill();
        const auto out = ParseListXml(input.filePath("listxml.tmp"), dir, softlistRefs, QString(), nullptr);
        QVERIFY(!out.ok);
        QCOMPARE(out.messages.size(), 2);
        QVERIFY2(out.messages[0].contains(message), qPrintable(out.messages[0]));
        QCOMPARE(out.messages[1], listXmlFailedMessage());
        QCOMPARE(TestUtil::readFile(QDir(dir).filePath("kestrelan.data")), QByteArray("old catalogue"));
    }

    // The controls are written after the catalogue: a failure there keeps the
    // new catalogue and says which file is missing.
    void unwritableControlsKeepTheCatalogue()
    {
        QTemporaryDir dir;
        TestUtil::writeFile(dir.filePath("listxml.tmp"), listXml(machine("a", "\t\t<description>A</description>\n")));
        // A directory with the controls file's name, so that one file cannot be written while the
        // catalogue can.
        QVERIFY(QDir(dir.path()).mkdir("kestrelan.inputs"));
        const auto out = ParseListXml(dir.filePath("listxml.tmp"), dir.path(), false, QString(), nullptr);
        QVERIFY(out.ok);
        QCOMPARE(out.messages.size(), 1);
        QVERIFY2(out.messages[0].contains("kestrelan.inputs"), qPrintable(out.messages[0]));
        QVERIFY(TestUtil::readFile(dir.filePath("kestrelan.data")).size() > 0);
    }

    void missingProgramFolderIsCreated()
    {
        QTemporaryDir base;
        // Two folder levels that do not exist yet; both are created.
        const QString dir = base.filePath("new/folder");
        TestUtil::writeFile(base.filePath("listxml.tmp"), listXml(machine("a", "\t\t<description>A</description>\n")));
        const auto out = ParseListXml(base.filePath("listxml.tmp"), dir, false, QString(), nullptr);
        QVERIFY2(out.ok, qPrintable(out.messages.join('\n')));
        QVERIFY(QFileInfo::exists(QDir(dir).filePath("kestrelan.data")));
    }

    void nonRegularOutputIsNotOpened()
    {
        QTemporaryDir dir;
        const QString fifo = dir.filePath("listxml.tmp");
        // A FIFO in place of the output file must be refused as not regular rather than opened.
        QVERIFY(::mkfifo(fifo.toLocal8Bit().constData(), 0600) == 0);
        // Opening the FIFO would wait for a writer that never comes.
        QVERIFY_THROWS_EXCEPTION(TextFile::ReadError, ListXmlParser::parse(fifo, nullptr, 0));
        // ParseListXml turns that refusal into the generic failure message.
        const auto out = ParseListXml(fifo, dir.path(), false, QString(), nullptr);
        QVERIFY(!out.ok);
        QCOMPARE(out.messages, QStringList{listXmlFailedMessage()});
    }

    void readingInTwoPartsGivesTheSameResult_data()
    {
        QTest::addColumn<bool>("broken");
        QTest::addColumn<bool>("closed");
        QTest::newRow("whole machines") << false << true;
        // Machines without their end lines up to the cut: one pass decides.
        QTest::newRow("machine without end line") << true << true;
        // The second part alone sees whether the output was closed.
        QTest::newRow("without the closing line") << false << false;
    }
    void readingInTwoPartsGivesTheSameResult()
    {
        QFETCH(bool, broken);
        QFETCH(bool, closed);
        QByteArray machines;
        for (int i = 0; i < 400; ++i) {
            const QByteArray n = QByteArray::number(i);
            // The first spelling of a chip name wins, also when the second part meets it first.
            const QByteArray cpu = i < 200 ? "Z80" : (i == 200 ? "z80" : "CPU" + QByteArray::number(i % 7));
            QByteArray m = machine("m" + n,
                                   "\t\t<description>Machine " + n + "</description>\n"
                                   "\t\t<chip type=\"cpu\" tag=\"maincpu\" name=\"" + cpu + "\" clock=\"1000000\"/>\n"
                                   "\t\t<softwarelist tag=\"c\" name=\"list" + QByteArray::number(i % 5) + "\" status=\"original\"/>\n");
            // In the broken rows the first 200 machines lose their end lines.
            if (broken && i < 200)
                m.replace("\t</machine>\n", "");
            machines += m;
        }
        QTemporaryDir dir;
        const QString path = dir.filePath("listxml.tmp");
        QByteArray xml = listXml(machines);
        if (!closed)
            xml.chop(QByteArray("</mame>\n").size());
        TestUtil::writeFile(path, xml);
        // The two calls differ only in the third argument; every record, chip list, software list
        // line, build and end flag must agree.
        const ListXmlParser::Result one = ListXmlParser::parse(path, nullptr, -1);
        const ListXmlParser::Result two = ListXmlParser::parse(path, nullptr, 0);
        QCOMPARE(two.records.size(), one.records.size());
        for (size_t i = 0; i < one.records.size(); ++i)
            QCOMPARE(recordFieldLines(two.records[i]), recordFieldLines(one.records[i]));
        QCOMPARE(two.cpuNames, one.cpuNames);
        QVERIFY(one.cpuNames.contains("Z80") && !one.cpuNames.contains("z80"));
        QCOMPARE(two.softlistLines, one.softlistLines);
        QCOMPARE(two.build, one.build);
        QCOMPARE(two.endedInsideMachine, one.endedInsideMachine);
        QCOMPARE(two.complete, one.complete);
        QCOMPARE(one.complete, closed);
        // Whole machines give 400 plus 4 fillers; without end lines the first 200 do not each
        // become a record, giving 1 + 199 + 4.
        QCOMPARE(one.records.size(), broken ? size_t(1 + 199 + 4) : size_t(404));
    }

    void fileEndingInsideAMachineStops()
    {
        QTemporaryDir dir;
        QByteArray xml = listXml(machine("a", "\t\t<description>A</description>\n"));
        xml.chop(QByteArray("</mame>\n").size());
        xml += "\t<machine name=\"b\">\n\t\t<description>B</description>\n";
        // (the four fillers stand after "a")
        const QString path = dir.filePath("listxml.tmp");
        TestUtil::writeFile(path, xml);
        // The file ends inside b: endedInsideMachine is set and b is dropped, leaving a and the
        // four fillers.
        const ListXmlParser::Result r = ListXmlParser::parse(path, nullptr);
        QVERIFY(r.endedInsideMachine);
        QCOMPARE(r.records.size(), size_t(5));
        QCOMPARE(r.records[0].ZipName, QString("a"));
    }

    void formatsNumbersAsThePatternSays_data()
    {
        QTest::addColumn<qint64>("hz");
        QTest::addColumn<QString>("text");
        // Clocks of 1 MHz and up are in MHz with up to six decimals and no trailing zeros; lower
        // clocks are in KHz with no leading zero; zero prints no number; and 4000000000, past 32
        // bits, stays in MHz.
        QTest::newRow("MHz") << qint64(3072000) << " @ 3.072 MHz";
        QTest::newRow("whole MHz") << qint64(4000000) << " @ 4 MHz";
        QTest::newRow("six decimals") << qint64(3579545) << " @ 3.579545 MHz";
        QTest::newRow("KHz") << qint64(96000) << " @ 96 KHz";
        QTest::newRow("below 1 KHz") << qint64(500) << " @ .5 KHz";
        QTest::newRow("zero") << qint64(0) << " @  KHz";
        QTest::newRow("above 32 bits") << qint64(4000000000) << " @ 4000 MHz";
    }
    void formatsNumbersAsThePatternSays()
    {
        QFETCH(qint64, hz);
        QFETCH(QString, text);
        QCOMPARE(ListXmlParser::clockText(hz), text);
    }

    void readsAttributesAndEntities()
    {
        using XmlText::GetXmlAttr;
        // GetXmlAttr returns the raw value without decoding entities, and the first "of=" wins
        // even inside "romof".
        QCOMPARE(GetXmlAttr("name", "\t\t<rom name=\"a.bin\" size=\"1\"/>"), QString("a.bin"));
        QCOMPARE(GetXmlAttr("tag", "<chip type=\"cpu\" name=\"Z80\"/>"), QString());
        QCOMPARE(GetXmlAttr("of", "<machine romof=\"x\" of=\"y\"/>"), QString("x")); // the first "of=" wins
        QCOMPARE(GetXmlAttr("name", "<name=\"v\">"), QString("v"));
        QCOMPARE(GetXmlAttr("value", "<info value=\"&amp;\"/>"), QString("&amp;"));
        // Entity names match in any case and are decoded once: "&AMP;lt;" gives "&lt;", not "<".
        QCOMPARE(XmlText::DecodeXmlEntities("&AMP;lt; &Quot;&gt;"), QString("&lt; \">"));
    }

    // The search tests sixteen places at a time and the rest in one block
    // that overlaps the last one: every place of every length is checked
    // against a plain search, near misses and repeats included.
    void findsTextsAtEveryPlace()
    {
        // For each needle, every haystack length from 0 to 70 and every place, with -1 meaning no
        // needle, is compared with QByteArrayView::indexOf.
        for (const QByteArray &needle : {QByteArray("ab"), QByteArray("name="), QByteArray("sample name")}) {
            QByteArray nearMiss = needle;
            // Replaces the middle byte, so "ab" becomes "a#" and "name=" becomes "na#e=", matching
            // only at the ends.
            nearMiss[nearMiss.size() / 2] = '#'; // first and last right, the middle wrong
            for (int len = 0; len <= 70; ++len) {
                for (int at = -1; at + needle.size() <= len; ++at) {
                    QByteArray hay(len, '.');
                    // Near misses every 7 bytes leave the haystack full of partial matches around
                    // the real one.
                    for (int p = 0; p + nearMiss.size() <= len; p += 7)
                        hay.replace(p, nearMiss.size(), nearMiss);
                    if (at >= 0) {
                        hay.replace(at, needle.size(), needle);
                        // A second copy 3 bytes after the first, when it fits, checks that the
                        // first place is returned.
                        if (at + 2 * needle.size() + 3 <= len)
                            hay.replace(at + needle.size() + 3, needle.size(), needle); // a later one too
                    }
                    const qsizetype want = QByteArrayView(hay).indexOf(needle);
                    QCOMPARE(XmlText::find(hay, needle), want);
                    QCOMPARE(XmlText::contains(hay, needle), want >= 0);
                }
            }
        }
        // An empty needle is found at 0; an empty haystack finds nothing.
        QCOMPARE(XmlText::find("abc", ""), qsizetype(0));
        QCOMPARE(XmlText::find("", "a"), qsizetype(-1));
        QCOMPARE(XmlText::find("xxa", "a"), qsizetype(2));
    }

    void readsAttributesAfterABlankOrATag_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("value");
        // The rows fix which occurrence of "name=" counts; a value without a closing quote runs to
        // the end of the line.
        QTest::newRow("after a blank") << QByteArray("<rom name=\"a\"/>") << QByteArray("a");
        QTest::newRow("after the tag") << QByteArray("<name=\"v\">") << QByteArray("v");
        QTest::newRow("only inside another name") << QByteArray("<rom xname=\"a\"/>") << QByteArray();
        QTest::newRow("the first one counts") << QByteArray("<m romname=\"x\" name=\"y\"/>") << QByteArray("x");
        QTest::newRow("at the line start") << QByteArray("name=\"a\"") << QByteArray();
        QTest::newRow("no quote after it") << QByteArray("<rom name=") << QByteArray();
        QTest::newRow("no closing quote") << QByteArray("<rom name=\"abc") << QByteArray("abc");
    }
    void readsAttributesAfterABlankOrATag()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, value);
        QCOMPARE(XmlText::attr(line, "name").toByteArray(), value);
    }

    // "sample name" and "<display " count anywhere in a body line; they are
    // looked for in one pass whose last block ends at the line's end.
    void findsBodyTextsAtEveryPlace()
    {
        QTemporaryDir dir;
        QByteArray machines;
        QList<int> expectSample, expectScreens;
        // Pads of 0 to 39 bytes move each text across every offset of the search blocks.
        for (int pad = 0; pad < 40; ++pad) {
            const QByteArray fill(pad, 'x');
            QByteArray body = "\t\t<description>D</description>\n";
            // The text last on its line, and cut short by one character on another.
            body += "\t\t\t<dipvalue name=\"" + fill + "sample name\n";
            body += "\t\t\t<dipvalue name=\"" + fill + "<display\n";
            body += "\t\t\t<x refresh=\"60\" width=\"4\" height=\"3\" " + fill + "<display \n";
            body += "\t\t<port tag=\"" + fill + "sample nam\n";
            machines += machine("m" + QByteArray::number(100 + pad), body);
            // n holds only texts that must not count, so it gets no SampleOf and no screens.
            machines += machine("n" + QByteArray::number(100 + pad), "\t\t<description>D</description>\n"
                                "\t\t<port tag=\"" + fill + "<display\"/>\n\t\t<dipswitch " + fill + "sample nam\n");
        }
        const Import i = importFile(dir.path(), listXml(machines));
        QVERIFY2(i.outcome.ok, qPrintable(i.outcome.messages.join('\n')));
        for (int pad = 0; pad < 40; ++pad) {
            const int m = i.catalogue.FindZip("m" + QString::number(100 + pad));
            const int n = i.catalogue.FindZip("n" + QString::number(100 + pad));
            QVERIFY(m >= 0 && n >= 0);
            QCOMPARE(i.catalogue[m].SampleOf, i.catalogue[m].ZipName);
            QCOMPARE(i.catalogue[m].NumScreens, 1);
            QCOMPARE(i.catalogue[n].SampleOf, QString());
            QCOMPARE(i.catalogue[n].NumScreens, 0);
        }
    }

    void splitsMakersIntoPieces_data()
    {
        QTest::addColumn<QString>("maker");
        QTest::addColumn<QStringList>("pieces");
        // Splits on licenses, slashes and "distributed by", strips question marks, and turns
        // "<unknown>" into "zzz<unknown>".
        QTest::newRow("license") << "Acme (Bolt license)" << QStringList{"Acme", "Bolt"};
        QTest::newRow("licensed from") << "Acme (licensed from Cobalt)" << QStringList{"Acme", "Cobalt"};
        QTest::newRow("question mark") << "Dyna?" << QStringList{"Dyna"};
        QTest::newRow("slash") << "Echo / Fable" << QStringList{"Echo", "Fable"};
        QTest::newRow("distributed") << "Acme, distributed by Bolt" << QStringList{"Acme", "Bolt"};
        QTest::newRow("unknown") << "<unknown>" << QStringList{"zzz<unknown>"};
        QTest::newRow("only question marks") << "???" << QStringList{""};
        QTest::newRow("short names") << "Ameri / Soft" << QStringList{"Ameri_", "Soft_"};
    }
    void splitsMakersIntoPieces()
    {
        QFETCH(QString, maker);
        QFETCH(QStringList, pieces);
        QStringList got = makerPieces(maker);
        got.removeAll(QString());
        pieces.removeAll(QString());
        QCOMPARE(got, pieces);
    }

    void countsAndAbsorbsMakers()
    {
        QStringList pieces;
        auto add = [&](const QString &p, int n) {
            for (int k = 0; k < n; ++k)
                pieces << p;
        };
        add("Acme", 5);
        add("Acme Industries", 5); // absorbed by Acme: 5 + 5 makes Acme listed
        add("Acmeware", 20);       // not absorbed: no blank after "Acme"
        add("Nine", 9);            // too few
        add("A", 30);              // one character: never listed
        add("A Team", 12);         // not absorbed by "A"
        add("zzz<unknown>", 10);
        add("Aardvark", 10);
        add("0Zero", 10);          // the first row of the table is listed too
        // makerLine lists, in table order, the names whose count after absorption reaches ten,
        // with the "zzz" prefix removed: Nine with 9 is out, Acme with 5 + 5 is in.
        const auto rows = makerTable(pieces);
        QCOMPARE(rows.front().Maker, QString("0Zero"));
        QCOMPARE(makerLine(rows), QString("0Zero\tA Team\tAardvark\tAcme\tAcmeware\t<unknown>"));
    }

    void absorbsAsTheRuleSays_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::newRow("nested names") << QStringList{"Acme", "Acme Corp", "Big Acme Corp", "Corp", "Acme Corporation",
                                                      "Big", "Bigger Acme", "B", "Acme Acme"};
        QTest::newRow("suffix of a name") << QStringList{"Acme Corp", "Corp", "orp", "Corp Ltd", "Ltd"};
        // One manufacturer text of 10,000 characters: every name inside it is
        // found without hashing each of its substrings.
        QString longName;
        // Every third word is "Acme", the others "Word" and their index, so short names occur many
        // times inside the long one.
        for (int k = 0; longName.size() < 10000; ++k)
            longName += (k % 3 == 0 ? QStringLiteral("Acme ") : QStringLiteral("Word%1 ").arg(k));
        longName.chop(1);
        QTest::newRow("10,000 characters") << QStringList{longName, "Acme", "Word1", "Word4 Acme", "Word", "Acme Word1"};
    }
    void absorbsAsTheRuleSays()
    {
        QFETCH(QStringList, names);
        QStringList pieces;
        // Name k is added k + 1 times, so each name has a distinct count and a wrong absorption
        // shows in the sums.
        for (int k = 0; k < names.size(); ++k) {
            for (int n = 0; n <= k; ++n)
                pieces << names[k];
        }
        const std::vector<MakerRow> rows = makerTable(pieces);
        // Rebuilds the raw counts with no Clone flags and applies the reference rule; order,
        // counts and flags must all match makerTable.
        std::vector<MakerRow> counted = rows;
        for (MakerRow &r : counted) {
            r.Count = static_cast<int>(pieces.count(r.Maker));
            r.Clone = false;
        }
        const std::vector<MakerRow> expected = absorbedByDefinition(counted);
        QCOMPARE(rows.size(), expected.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows[i].Maker, expected[i].Maker);
            QCOMPARE(rows[i].Count, expected[i].Count);
            QCOMPARE(rows[i].Clone, expected[i].Clone);
        }
    }

    void importsALongManufacturer()
    {
        QByteArray maker;
        // A manufacturer of at least 10,000 characters, built from one repeated phrase ending in a
        // blank.
        while (maker.size() < 10000)
            maker += "Acme Amusement Devices ";
        QTemporaryDir dir;
        const Import i = importFile(dir.path(), listXml(machine("a", "\t\t<manufacturer>" + maker + "</manufacturer>\n")));
        QVERIFY2(i.outcome.ok, qPrintable(i.outcome.messages.join('\n')));
        // The long name is kept whole in Maker, trailing blank included.
        QCOMPARE(i.catalogue[0].Maker, QString::fromLatin1(maker));
    }

    void buildsYearCpuAndSoundLines()
    {
        std::vector<TRecordset> records(3);
        records[0].Year = "1984";
        records[1].Year = "????";
        records[2].Year = "1980";
        QCOMPARE(yearLine(records), QString("1980\t1984\t????"));
        records[1].Year = "1981";
        QCOMPARE(yearLine(records), QString("1980\t1981\t1984"));
        // cpuLine turns "__" and "_" into " (", ")" and blanks, and decodes entities; soundLine
        // keeps "&amp;" as it stands.
        QCOMPARE(cpuLine({"ARM__big_", "Z_80 &amp; co"}), QString("ARM (big)\tZ 80 & co"));
        QCOMPARE(soundLine({"AY_8910", "A&amp;B"}), QString("AY 8910\tA&amp;B"));
        QCOMPARE(cpuLine({}), QString());
    }
};

// Runs the tests without a GUI application; the moc include builds the Q_OBJECT code of a class
// declared in this file.
QTEST_GUILESS_MAIN(TestListXml)
#include "tst_listxml.moc"
