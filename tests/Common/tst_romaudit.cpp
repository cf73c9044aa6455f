/*
 * Tests reading MAME's XML machine list into a RomTable, auditing rom sets against generated
 * archives and folders in MAME's verifyroms wording, and storing audit verdicts. initTestCase
 * writes the list from machineList once and reads it into m_table, which every later test shares.
 * Each audit case builds its files in two rompath folders of a fresh temporary directory;
 * RomAudit::run audits one set at quick or full depth, and verifyLines turns the result into
 * lines. Further tests cover saving and loading the table file, refusal of damaged inputs, hash
 * parsing, the fingerprints that make stored verdicts stale, and the stored verdicts file.
 */
#include "Common/AuditVerdicts.h"
#include "Common/Progress.h"
#include "Common/RomAudit.h"
#include "Common/RomTable.h"
#include "Common/TextFile.h"
#include "Common/RomFixtures.h"
#include "PictureArchiveWriter.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace RomFixtures;
using Members = PictureArchiveWriter::Members;

namespace {

// Makes n bytes cycling through 13 values that start at c; for example, bytes('a', 3) gives "abc".
// Another first char gives other contents, and so other checksums, for the same size.
QByteArray bytes(char c, int n)
{
    QByteArray b(n, c);
    for (int i = 0; i < n; ++i)
        b[i] = char(c + i % 13);
    return b;
}

// One content per ROM in the list, sized as the list states; the wrong copies in the cases use the
// same sizes with another first char.
const QByteArray A = bytes('a', 1024), B = bytes('b', 512), C = bytes('c', 256), D = bytes('d', 256);
const QByteArray P1 = bytes('p', 300), P2 = bytes('q', 200), C1 = bytes('k', 100);
const QByteArray BIOSROM = bytes('s', 128), G = bytes('g', 96), DEV = bytes('v', 64), GG = bytes('h', 80);
const QByteArray N1 = bytes('n', 50), BD = bytes('z', 64), O1 = bytes('o', 40), O2 = bytes('O', 40), DG = bytes('e', 70);
// The disk's expected SHA-1; the cases build disk images carrying it with chdV5.
const QByteArray DISKSHA1 = QCryptographicHash::hash("disk contents", QCryptographicHash::Sha1);

// The machine list of the generated sets: every shape whose rules differ.
QString machineList()
{
    // Fourteen machines. clone merges p1.bin from parent, and biosgame takes bios.rom from bios.
    // devgame refers to dev and to nodev, which has no ROMs. nodumps, baddumps and optionals hold
    // ROMs with those statuses, diskgame adds a disk, and noroms has only a device reference.
    return list({
        machine("good", {}, {rom("a.bin", A), rom("b.bin", B)}),
        machine("wrongone", {}, {rom("c.bin", C), rom("d.bin", D)}),
        machine("parent", {}, {rom("p1.bin", P1), rom("p2.bin", P2)}),
        machine("clone", "cloneof=\"parent\" romof=\"parent\"", {rom("c1.bin", C1), rom("p1.bin", P1, "merge=\"p1.bin\"")}),
        machine("bios", "isbios=\"yes\"", {"\t\t<biosset name=\"v1\" description=\"v1\" default=\"yes\"/>", rom("bios.rom", BIOSROM, "bios=\"v1\"")}),
        machine("biosgame", "romof=\"bios\"", {rom("bios.rom", BIOSROM, "merge=\"bios.rom\" bios=\"v1\""), rom("g.bin", G)}),
        machine("dev", "isdevice=\"yes\" runnable=\"no\"", {rom("dev.rom", DEV)}),
        machine("devgame", {}, {rom("gg.bin", GG), "\t\t<device_ref name=\"dev\"/>", "\t\t<device_ref name=\"nodev\"/>"}),
        machine("nodev", "isdevice=\"yes\" runnable=\"no\"", {}),
        machine("nodumps", {}, {rom("n1.bin", N1), nodumpRom("n2.bin", 128)}),
        machine("baddumps", {}, {rom("bd.bin", BD, "status=\"baddump\"")}),
        machine("optionals", {}, {rom("o1.bin", O1), rom("o2.bin", O2, "optional=\"yes\"")}),
        machine("diskgame", {}, {rom("dg.bin", DG), disk("dg", DISKSHA1)}),
        machine("noroms", {}, {"\t\t<device_ref name=\"nodev\"/>"}),
    });
}

// One audit case: the set to audit, the files laid out for it, and the verdict and lines expected
// at quick depth, with overrides for full depth.
struct Case {
    const char *tag;
    const char *set;
    std::function<void(const QString &root)> files; // root/1 and root/2 are the rompath folders
    RomAudit::SetVerdict verdict;
    QStringList lines;                              // quick depth
    // Empty where full depth gives the same verdict as quick.
    std::optional<RomAudit::SetVerdict> fullVerdict; // where full depth differs
    // Empty where full depth gives the same lines; auditsLikeMame picks between the two lists.
    QStringList fullLines;
};

void zipSet(const QString &path, const Members &m)
{
    // A failing QVERIFY here returns only from this helper, so callers check
    // QTest::currentTestFailed.
    QVERIFY(PictureArchiveWriter::writeZip(path, m));
}

QString expected(const QByteArray &b)
{
    // The EXPECTED line of a checksum mismatch, with the CRC in hex followed by the SHA-1.
    return QStringLiteral("EXPECTED: CRC(%1) SHA1(%2)").arg(hex(crcOf(b)), sha1Of(b));
}

const std::vector<Case> &cases()
{
    using V = RomAudit::SetVerdict;
    // Data of A's length with A's CRC but other contents: quick depth, comparing CRCs, calls the
    // set good, and full depth's SHA-1 finds it wrong.
    static const QByteArray sameCrc = withCrc(A.size(), crcOf(A));
    // d.bin's size with other contents.
    static const QByteArray wrongD = bytes('D', 256);
    // Built once and shared by every data row; the lambdas use only their root argument and static
    // data.
    static const std::vector<Case> all = {
        {"zip", "good", [](const QString &r) { zipSet(r + "/1/good.zip", {{"a.bin", A}, {"b.bin", B}}); }, V::Good,
         {"romset good is good"}, {}, {}},
        {"7z", "good",
         [](const QString &r) { QVERIFY(PictureArchiveWriter::write7z(r + "/1/good.7z", {{"b.bin", B}, {"a.bin", A}})); },
         V::Good, {"romset good is good"}, {}, {}},
        {"folder", "good",
         [](const QString &r) {
             write(r + "/1/good/a.bin", A);
             write(r + "/1/good/b.bin", B);
         },
         V::Good, {"romset good is good"}, {}, {}},
        {"member found by its CRC under another name", "good",
         [](const QString &r) { zipSet(r + "/1/good.zip", {{"renamed", A}, {"sub/B.BIN", B}}); }, V::Good,
         {"romset good is good"}, {}, {}},
        {"a ROM in each rompath folder", "good",
         [](const QString &r) {
             // One set's ROMs may be split across folders; each ROM is searched for in both.
             zipSet(r + "/1/good.zip", {{"a.bin", A}});
             zipSet(r + "/2/good.zip", {{"b.bin", B}});
         },
         V::Good, {"romset good is good"}, {}, {}},
        {"the first folder's wrong copy is the one found", "good",
         [](const QString &r) {
             // Folder 1 is searched first, so its wrong b.bin is reported even though folder 2
             // holds the right one; only full depth adds the SHA-1 to the FOUND line.
             zipSet(r + "/1/good.zip", {{"a.bin", A}, {"b.bin", bytes('B', 512)}});
             zipSet(r + "/2/good.zip", {{"b.bin", B}});
         },
         V::Bad,
         {"good        : b.bin (512 bytes) - INCORRECT CHECKSUM:", expected(B),
          "   FOUND: CRC(" + hex(crcOf(bytes('B', 512))) + ")", "romset good is bad"},
         V::Bad,
         {"good        : b.bin (512 bytes) - INCORRECT CHECKSUM:", expected(B),
          "   FOUND: CRC(" + hex(crcOf(bytes('B', 512))) + ") SHA1(" + sha1Of(bytes('B', 512)) + ")", "romset good is bad"}},
        {"same CRC, other contents", "good", [](const QString &r) { zipSet(r + "/1/good.zip", {{"a.bin", sameCrc}, {"b.bin", B}}); },
         V::Good, {"romset good is good"}, V::Bad,
         {"good        : a.bin (1024 bytes) - INCORRECT CHECKSUM:", expected(A),
          "   FOUND: CRC(" + hex(crcOf(A)) + ") SHA1(" + sha1Of(sameCrc) + ")", "romset good is bad"}},
        {"wrong checksum", "wrongone", [](const QString &r) { zipSet(r + "/1/wrongone.zip", {{"c.bin", C}, {"d.bin", wrongD}}); },
         V::Bad,
         {"wrongone    : d.bin (256 bytes) - INCORRECT CHECKSUM:", expected(D),
          "   FOUND: CRC(" + hex(crcOf(wrongD)) + ")", "romset wrongone is bad"},
         V::Bad,
         {"wrongone    : d.bin (256 bytes) - INCORRECT CHECKSUM:", expected(D),
          "   FOUND: CRC(" + hex(crcOf(wrongD)) + ") SHA1(" + sha1Of(wrongD) + ")", "romset wrongone is bad"}},
        {"wrong length", "wrongone", [](const QString &r) { zipSet(r + "/1/wrongone.zip", {{"c.bin", C}, {"d.bin", D.left(100)}}); },
         V::Bad, {"wrongone    : d.bin (256 bytes) - INCORRECT LENGTH: 100 bytes", "romset wrongone is bad"}, {}, {}},
        {"missing ROM", "wrongone", [](const QString &r) { zipSet(r + "/1/wrongone.zip", {{"c.bin", C}}); }, V::Bad,
         {"wrongone    : d.bin (256 bytes) - NOT FOUND", "romset wrongone is bad"}, {}, {}},
        {"empty file counts as missing", "wrongone",
         [](const QString &r) {
             write(r + "/1/wrongone/c.bin", C);
             // An empty d.bin is reported NOT FOUND, not as a wrong length.
             write(r + "/1/wrongone/d.bin", {});
         },
         V::Bad, {"wrongone    : d.bin (256 bytes) - NOT FOUND", "romset wrongone is bad"}, {}, {}},
        {"nothing at all", "wrongone", [](const QString &) {}, V::NotFound, {"romset \"wrongone\" not found!"}, {}, {}},
        {"clone with its parent", "clone",
         [](const QString &r) {
             // p1.bin is merged, so it is looked for in parent's archive; clone.zip holds only
             // c1.bin.
             zipSet(r + "/1/parent.zip", {{"p1.bin", P1}, {"p2.bin", P2}});
             zipSet(r + "/1/clone.zip", {{"c1.bin", C1}});
         },
         V::Good, {"romset clone [parent] is good"}, {}, {}},
        {"clone without its parent", "clone", [](const QString &r) { zipSet(r + "/1/clone.zip", {{"c1.bin", C1}}); }, V::Bad,
         {"clone       : p1.bin (300 bytes) - NOT FOUND (parent)", "romset clone [parent] is bad"}, {}, {}},
        {"parent without the clone", "clone", [](const QString &r) { zipSet(r + "/1/parent.zip", {{"p1.bin", P1}, {"p2.bin", P2}}); },
         V::NotFound, {"romset \"clone\" not found!"}, {}, {}},
        {"BIOS missing", "biosgame", [](const QString &r) { zipSet(r + "/1/biosgame.zip", {{"g.bin", G}}); }, V::Bad,
         {"biosgame    : bios.rom (128 bytes) - NOT FOUND (bios)", "romset biosgame [bios] is bad"}, {}, {}},
        {"BIOS present", "biosgame",
         [](const QString &r) {
             zipSet(r + "/1/biosgame.zip", {{"g.bin", G}});
             // The BIOS ROM is found in the bios set's archive in the other folder.
             zipSet(r + "/2/bios.zip", {{"bios.rom", BIOSROM}});
         },
         V::Good, {"romset biosgame [bios] is good"}, {}, {}},
        {"device ROM in the device's set", "devgame",
         [](const QString &r) {
             zipSet(r + "/1/devgame.zip", {{"gg.bin", GG}});
             // The device ROM is found in the device's own set; the next case puts it in the
             // machine's set instead.
             zipSet(r + "/1/dev.zip", {{"dev.rom", DEV}});
         },
         V::Good, {"romset devgame is good"}, {}, {}},
        {"device ROM in the machine's set", "devgame",
         [](const QString &r) { zipSet(r + "/1/devgame.zip", {{"gg.bin", GG}, {"dev.rom", DEV}}); }, V::Good,
         {"romset devgame is good"}, {}, {}},
        {"device ROM missing", "devgame", [](const QString &r) { zipSet(r + "/1/devgame.zip", {{"gg.bin", GG}}); }, V::Bad,
         {"devgame     : dev.rom (64 bytes) - NOT FOUND (dev)", "romset devgame is bad"}, {}, {}},
        {"only the device's set", "devgame", [](const QString &r) { zipSet(r + "/1/dev.zip", {{"dev.rom", DEV}}); },
         V::NotFound, {"romset \"devgame\" not found!"}, {}, {}},
        {"only the device's set, with a wrong ROM", "devgame",
         [](const QString &r) { zipSet(r + "/1/dev.zip", {{"dev.rom", bytes('V', 64)}}); }, V::NotFound,
         {"romset \"devgame\" not found!"}, {}, {}},
        {"clone's own ROM right, the parent's copy wrong", "clone",
         [](const QString &r) {
             // The clone's own ROM is right, so the set is found; the wrong merged p1.bin makes it
             // bad, with the same mismatch lines as for a ROM of its own.
             zipSet(r + "/1/parent.zip", {{"p1.bin", bytes('P', 300)}, {"p2.bin", P2}});
             zipSet(r + "/1/clone.zip", {{"c1.bin", C1}});
         },
         V::Bad,
         {"clone       : p1.bin (300 bytes) - INCORRECT CHECKSUM:", expected(P1),
          "   FOUND: CRC(" + hex(crcOf(bytes('P', 300))) + ")", "romset clone [parent] is bad"},
         V::Bad,
         {"clone       : p1.bin (300 bytes) - INCORRECT CHECKSUM:", expected(P1),
          "   FOUND: CRC(" + hex(crcOf(bytes('P', 300))) + ") SHA1(" + sha1Of(bytes('P', 300)) + ")",
          "romset clone [parent] is bad"}},
        {"clone's own ROM missing, the parent's copy wrong", "clone",
         [](const QString &r) { zipSet(r + "/1/parent.zip", {{"p1.bin", bytes('P', 300)}, {"p2.bin", P2}}); }, V::NotFound,
         {"romset \"clone\" not found!"}, {}, {}},
        {"device audited alone", "dev", [](const QString &r) { zipSet(r + "/1/dev.zip", {{"dev.rom", DEV}}); }, V::Good,
         {"romset dev is good"}, {}, {}},
        {"device without ROMs", "nodev", [](const QString &) {}, V::NoRoms, {"romset \"nodev\" has no roms!"}, {}, {}},
        {"machine without ROMs", "noroms", [](const QString &) {}, V::BestAvailable, {"romset noroms is best available"}, {}, {}},
        {"no good dump known and nothing else", "nodumps", [](const QString &) {}, V::NotFound,
         {"romset \"nodumps\" not found!"}, {}, {}},
        {"no good dump known, missing", "nodumps", [](const QString &r) { zipSet(r + "/1/nodumps.zip", {{"n1.bin", N1}}); },
         V::BestAvailable,
         {"nodumps     : n2.bin (128 bytes) - NOT FOUND - NO GOOD DUMP KNOWN", "romset nodumps is best available"}, {}, {}},
        {"no good dump known, found", "nodumps",
         [](const QString &r) { zipSet(r + "/1/nodumps.zip", {{"n1.bin", N1}, {"n2.bin", bytes('N', 128)}}); }, V::BestAvailable,
         {"nodumps     : n2.bin (128 bytes) - NO GOOD DUMP KNOWN", "romset nodumps is best available"}, {}, {}},
        {"bad dump matching", "baddumps", [](const QString &r) { zipSet(r + "/1/baddumps.zip", {{"bd.bin", BD}}); },
         V::BestAvailable, {"baddumps    : bd.bin (64 bytes) - NEEDS REDUMP", "romset baddumps is best available"}, {}, {}},
        {"optional ROM missing", "optionals", [](const QString &r) { zipSet(r + "/1/optionals.zip", {{"o1.bin", O1}}); },
         V::BestAvailable, {"optionals   : o2.bin (40 bytes) - NOT FOUND BUT OPTIONAL", "romset optionals is best available"},
         {}, {}},
        {"disk good", "diskgame",
         [](const QString &r) {
             zipSet(r + "/1/diskgame.zip", {{"dg.bin", DG}});
             // The image sits in folder 2, in a folder named after the set, while the archive is
             // in folder 1.
             write(r + "/2/diskgame/dg.chd", chdV5(DISKSHA1));
         },
         V::Good, {"romset diskgame is good"}, {}, {}},
        {"disk image MAME cannot open (its map cut off)", "diskgame",
         [](const QString &r) {
             zipSet(r + "/1/diskgame.zip", {{"dg.bin", DG}});
             // The image is cut to 124 bytes and is reported NOT FOUND rather than as a checksum
             // error.
             write(r + "/1/diskgame/dg.chd", chdV5(DISKSHA1).left(124));
         },
         V::Bad, {"diskgame    : dg - NOT FOUND", "romset diskgame is bad"}, {}, {}},
        {"disk missing", "diskgame", [](const QString &r) { zipSet(r + "/1/diskgame.zip", {{"dg.bin", DG}}); }, V::Bad,
         {"diskgame    : dg - NOT FOUND", "romset diskgame is bad"}, {}, {}},
        {"disk of other contents", "diskgame",
         [](const QString &r) {
             zipSet(r + "/1/diskgame.zip", {{"dg.bin", DG}});
             // A readable image with another SHA-1: the FOUND line shows that hash, and both
             // depths give the same lines for disks.
             write(r + "/1/diskgame/dg.chd", chdV5(QCryptographicHash::hash("other", QCryptographicHash::Sha1)));
         },
         V::Bad,
         {"diskgame    : dg - INCORRECT CHECKSUM:", "EXPECTED: SHA1(" + QString::fromLatin1(DISKSHA1.toHex()) + ")",
          "   FOUND: SHA1(" + sha1Of("other") + ")", "romset diskgame is bad"},
         {}, {}},
        {"unknown set", "nosuchset", [](const QString &) {}, V::NotFound, {"romset \"nosuchset\" not found!"}, {}, {}},
    };
    return all;
}

// A Progress that asks to stop once it has been asked more than calls times.
class StopAfter : public Progress {
public:
    explicit StopAfter(int calls) : m_left(calls) {}
    // With calls = 0, the first call takes m_left to -1 and asks to stop.
    bool stopRequested() const override { return --m_left < 0; }

private:
    // mutable because stopRequested is const.
    mutable int m_left;
};

} // namespace

class TestRomAudit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(write(m_dir.filePath("list.xml"), machineList().toUtf8()));
        // Every test reads this table; readListXml throws TextFile::ReadError on a list that is
        // not whole, as refusesAListThatIsNotWhole shows.
        m_table = RomTable::readListXml(m_dir.filePath("list.xml"));
    }

    void readsEverySetWithItsEntries()
    {
        // All fourteen machines are in the table, nodev included.
        QCOMPARE(int(m_table.sets().size()), 14);
        const RomTable::Set *clone = m_table.find("clone");
        QVERIFY(clone);
        QCOMPARE(clone->cloneOf, QString("parent"));
        QCOMPARE(clone->romOf, QString("parent"));
        QCOMPARE(int(clone->roms.size()), 2);
        // The second entry is the merged p1.bin, with the same size and hashes as the parent's
        // copy.
        QCOMPARE(clone->roms[1].merge, QString("p1.bin"));
        QCOMPARE(clone->roms[1].size, qint64(P1.size()));
        // crc is optional; dereferencing it relies on the list giving a CRC.
        QCOMPARE(*clone->roms[1].crc, crcOf(P1));
        QCOMPARE(clone->roms[1].sha1, QCryptographicHash::hash(P1, QCryptographicHash::Sha1));
        const RomTable::Set *bios = m_table.find("bios");
        QVERIFY(bios && bios->isBios && !bios->isDevice);
        QCOMPARE(bios->biosSets, QStringList{"v1"});
        QCOMPARE(bios->defaultBios, QString("v1"));
        QCOMPARE(bios->roms[0].bios, QString("v1"));
        const RomTable::Set *dev = m_table.find("dev");
        QVERIFY(dev && dev->isDevice && !dev->runnable);
        // nodev is referred to but left out because it has no ROMs.
        QCOMPARE(m_table.find("devgame")->deviceRefs, QStringList{"dev"}); // a device without entries left out
        const RomTable::Set *nodumps = m_table.find("nodumps");
        QCOMPARE(nodumps->roms[1].status, RomTable::DumpStatus::NoDump);
        // A nodump ROM has no CRC.
        QVERIFY(!nodumps->roms[1].crc);
        QCOMPARE(m_table.find("baddumps")->roms[0].status, RomTable::DumpStatus::BadDump);
        QVERIFY(m_table.find("optionals")->roms[1].optional);
        const RomTable::Rom &d = m_table.find("diskgame")->roms[1];
        // Disks sit among the ROMs and carry only their SHA-1.
        QVERIFY(d.disk);
        QCOMPARE(d.sha1, DISKSHA1);
        QCOMPARE(m_table.build, QString("0.251"));
    }

    void auditsLikeMame_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("full");
        // Each case runs twice, at quick and at full depth, tagged with the case's name.
        for (int i = 0; i < int(cases().size()); ++i) {
            QTest::addRow("quick: %s", cases()[size_t(i)].tag) << i << false;
            QTest::addRow("full: %s", cases()[size_t(i)].tag) << i << true;
        }
    }
    void auditsLikeMame()
    {
        QFETCH(int, index);
        QFETCH(bool, full);
        const Case &c = cases()[size_t(index)];
        QTemporaryDir roms;
        // Both rompath folders exist even when a case leaves them empty.
        QVERIFY(QDir().mkpath(roms.filePath("1")) && QDir().mkpath(roms.filePath("2")));
        c.files(roms.path());
        // A QVERIFY failing inside the files callback only left the lambda, so the test stops
        // here.
        if (QTest::currentTestFailed())
            return;
        RomAudit::Options o;
        o.depth = full ? RomAudit::Depth::Full : RomAudit::Depth::Quick;
        o.romPaths = {roms.filePath("1"), roms.filePath("2")};
        // Auditing one named set gives one result, even when nothing is found.
        const std::vector<RomAudit::SetResult> results = RomAudit::run(m_table, {QString::fromLatin1(c.set)}, o);
        QCOMPARE(int(results.size()), 1);
        const bool differs = full && c.fullVerdict;
        QCOMPARE(results[0].verdict, differs ? *c.fullVerdict : c.verdict);
        // Full lines apply at full depth when the case gives a full verdict or full lines;
        // otherwise both depths expect the quick lines. For example, "wrong length" has neither,
        // so its quick lines also serve at full depth.
        QCOMPARE(RomAudit::verifyLines(results[0]), differs || (full && !c.fullLines.isEmpty()) ? c.fullLines : c.lines);
    }

    void countsAndReasonsPerRom()
    {
        QTemporaryDir roms;
        zipSet(roms.filePath("wrongone.zip"), {{"c.bin", C}, {"d.bin", bytes('D', 256)}});
        RomAudit::Options o;
        o.romPaths = {roms.path()};
        const auto results = RomAudit::run(m_table, {"wrongone"}, o);
        const RomAudit::SetResult &r = results.at(0);
        // ok and bad count ROMs: c.bin is right and d.bin is wrong.
        QCOMPARE(r.ok, 1);
        QCOMPARE(r.bad, 1);
        QCOMPARE(r.roms.size(), size_t(2));
        QCOMPARE(r.roms[0].verdict, RomAudit::RomVerdict::Ok);
        QCOMPARE(r.roms[1].verdict, RomAudit::RomVerdict::WrongChecksum);
        // Each ROM result points back to its table entry.
        QCOMPARE(r.roms[1].rom->name, QString("d.bin"));
        QCOMPARE(*r.roms[1].foundCrc, crcOf(bytes('D', 256)));
        // where names the archive the ROM was read from.
        QCOMPARE(r.roms[1].where, roms.filePath("wrongone.zip"));
    }

    void wholeTableInMameOrder()
    {
        QTemporaryDir roms;
        zipSet(roms.filePath("good.zip"), {{"a.bin", A}, {"b.bin", B}});
        zipSet(roms.filePath("dev.zip"), {{"dev.rom", DEV}});
        RomAudit::Options o;
        o.romPaths = {roms.path()};
        // An empty set list audits the whole table.
        const auto results = RomAudit::run(m_table, {}, o);
        QStringList names;
        for (const auto &r : results)
            names << r.name;
        // Machines by name, then devices; devices without entries left out.
        QCOMPARE(names, (QStringList{"baddumps", "bios", "biosgame", "clone", "devgame", "diskgame", "good", "nodumps",
                                     "noroms", "optionals", "parent", "wrongone", "dev"}));
        QCOMPARE(RomAudit::closingLine(results), QString("3 romsets found, 3 were OK."));
    }

    void stopsOnRequest()
    {
        RomAudit::Options o;
        StopAfter stop(0);
        // Stop is requested from the first check on, so not one set is reported.
        const auto results = RomAudit::run(m_table, {}, o, &stop);
        QVERIFY(results.empty());
    }

    void tableFileRoundTrip()
    {
        const QString path = m_dir.filePath(RomTable::fileName());
        QVERIFY(RomTable::save(m_table, path));
        // load gives an optional that is empty when the file is missing.
        const std::optional<RomTable::Table> back = RomTable::load(path);
        QVERIFY(back);
        QCOMPARE(back->build, m_table.build);
        QCOMPARE(back->sets().size(), m_table.sets().size());
        for (const RomTable::Set &s : m_table.sets()) {
            const RomTable::Set *t = back->find(s.name);
            QVERIFY(t);
            // The fingerprint covers what the audit reads; the fields compared below are the ones
            // it leaves out.
            QCOMPARE(RomTable::fingerprint(*back, *t), RomTable::fingerprint(m_table, s));
            QCOMPARE(t->description, s.description);
            QCOMPARE(t->isBios, s.isBios);
            QCOMPARE(t->isDevice, s.isDevice);
            QCOMPARE(t->runnable, s.runnable);
            QCOMPARE(t->biosSets, s.biosSets);
            QCOMPARE(t->defaultBios, s.defaultBios);
            QCOMPARE(t->deviceRefs, s.deviceRefs);
            QCOMPARE(t->sourceFile, s.sourceFile);
            for (size_t i = 0; i < s.roms.size(); ++i) {
                QCOMPARE(t->roms[i].region, s.roms[i].region);
                QCOMPARE(t->roms[i].optional, s.roms[i].optional);
                QCOMPARE(t->roms[i].status, s.roms[i].status);
                QCOMPARE(t->roms[i].crc, s.roms[i].crc);
            }
        }
    }

    void damagedOrMissingTableFile_data()
    {
        // cut is the number of bytes chopped from the end; flip is the offset of a byte whose 0x20
        // bit is toggled, or -1 for none.
        QTest::addColumn<int>("cut");
        QTest::addColumn<int>("flip");
        QTest::newRow("cut short") << 40 << -1;
        // The length stays the same, with one byte at offset 60 changed.
        QTest::newRow("one byte changed") << 0 << 60;
        QTest::newRow("header only") << 12 << -1;
        // 100000 exceeds the file's size, so the qMin below chops the file to empty.
        QTest::newRow("empty") << 100000 << -1;
    }
    void damagedOrMissingTableFile()
    {
        QFETCH(int, cut);
        QFETCH(int, flip);
        QTemporaryDir dir;
        const QString path = dir.filePath(RomTable::fileName());
        // A missing file gives nullopt with no exception, unlike the damaged files below.
        QVERIFY(!RomTable::load(path)); // missing: nothing, no error
        QVERIFY(RomTable::save(m_table, path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray b = f.readAll();
        f.close();
        b.chop(qMin<int>(cut, b.size()));
        if (flip >= 0)
            b[flip] = char(b[flip] ^ 0x20);
        QVERIFY(write(path, b));
        // Every kind of damage must throw instead of giving a partial table.
        QVERIFY_THROWS_EXCEPTION(TextFile::ReadError, RomTable::load(path));
    }

    void refusesAListThatIsNotWhole_data()
    {
        QTest::addColumn<QByteArray>("text");
        const QByteArray whole = machineList().toUtf8();
        // The text stops three bytes before the first machine's end tag.
        QTest::newRow("cut inside a machine") << whole.left(whole.indexOf("</machine>") - 3);
        // The list is whole except for its closing </mame>.
        QTest::newRow("no closing line") << whole.left(whole.lastIndexOf("</mame>"));
        QTest::newRow("not a list") << QByteArray("hello\n");
    }
    void refusesAListThatIsNotWhole()
    {
        QFETCH(QByteArray, text);
        QTemporaryDir dir;
        QVERIFY(write(dir.filePath("cut.xml"), text));
        QVERIFY_THROWS_EXCEPTION(TextFile::ReadError, RomTable::readListXml(dir.filePath("cut.xml")));
        // A missing list throws as well, unlike a missing table file.
        QVERIFY_THROWS_EXCEPTION(TextFile::ReadError, RomTable::readListXml(dir.filePath("missing.xml")));
    }

    // A hash is kept only when it is one: the right number of hex digits, either case.
    void readsHashesOnlyWhereTheyAreHex_data()
    {
        QTest::addColumn<QByteArray>("crc");
        QTest::addColumn<QByteArray>("sha1");
        QTest::addColumn<qint64>("expectedCrc"); // -1: none
        QTest::addColumn<QByteArray>("expectedSha1");
        // 40 hex digits in mixed case; raw holds the 20 bytes they give.
        const QByteArray sha1 = "0123456789abcdef0123456789ABCDEF01234567";
        const QByteArray raw = QByteArray::fromHex(sha1);
        QTest::newRow("lower and upper case") << QByteArray("deadBEEF") << sha1 << qint64(0xDEADBEEF) << raw;
        // Each row from here on breaks both hashes, and neither a CRC nor a SHA-1 is kept.
        QTest::newRow("a letter past f") << QByteArray("0000000g") << QByteArray(sha1).replace(39, 1, "g")
                                         << qint64(-1) << QByteArray();
        QTest::newRow("a sign or a blank") << QByteArray("-1234567") << QByteArray(sha1).replace(0, 1, " ")
                                           << qint64(-1) << QByteArray();
        QTest::newRow("a byte past ASCII") << QByteArray("1234567\xC3") << QByteArray(sha1).replace(10, 1, "\xB0")
                                           << qint64(-1) << QByteArray();
        // 7 and 39 digits here, 9 and 41 in the next row.
        QTest::newRow("too short") << QByteArray("1234567") << sha1.left(39) << qint64(-1) << QByteArray();
        QTest::newRow("too long") << QByteArray("123456789") << (sha1 + "0") << qint64(-1) << QByteArray();
    }
    void readsHashesOnlyWhereTheyAreHex()
    {
        QFETCH(QByteArray, crc);
        QFETCH(QByteArray, sha1);
        QFETCH(qint64, expectedCrc);
        QFETCH(QByteArray, expectedSha1);
        QTemporaryDir dir;
        // A minimal list with one 16-byte ROM whose crc and sha1 attributes come from the row.
        const QByteArray list = "<?xml version=\"1.0\"?>\n<mame build=\"0.251\">\n"
                                "\t<machine name=\"game\">\n\t\t<description>Game</description>\n"
                                "\t\t<rom name=\"a.bin\" size=\"16\" crc=\"" + crc + "\" sha1=\"" + sha1 + "\"/>\n"
                                "\t</machine>\n</mame>\n";
        QVERIFY(write(dir.filePath("l.xml"), list));
        const RomTable::Table t = RomTable::readListXml(dir.filePath("l.xml"));
        const RomTable::Rom &r = t.find("game")->roms.at(0);
        // An expectedCrc of -1 means the ROM has no CRC.
        QCOMPARE(r.crc.has_value(), expectedCrc >= 0);
        if (r.crc)
            QCOMPARE(qint64(*r.crc), expectedCrc);
        QCOMPARE(r.sha1, expectedSha1);
    }

    void fingerprintFollowsWhatTheAuditReads()
    {
        // Reads a list and fingerprints one of its sets, each call in a temporary folder of its
        // own.
        auto printOf = [](const QString &xml, const char *set) {
            QTemporaryDir dir;
            write(dir.filePath("l.xml"), xml.toUtf8());
            const RomTable::Table t = RomTable::readListXml(dir.filePath("l.xml"));
            return RomTable::fingerprint(t, *t.find(set));
        };
        const QString base = machineList();
        QString otherDevice = base;
        otherDevice.replace(rom("dev.rom", DEV), rom("dev.rom", bytes('w', 64)));
        QString otherParent = base;
        otherParent.replace(rom("p2.bin", P2), rom("p2.bin", bytes('r', 200)));
        QString otherGame = base;
        otherGame.replace(rom("a.bin", A), rom("a.bin", bytes('A', 1024)));
        // A device's ROM enters the fingerprint of the machine that refers to the device.
        QVERIFY(printOf(base, "devgame") != printOf(otherDevice, "devgame"));
        // The parent's p2.bin, which the clone does not merge, still changes the clone's
        // fingerprint.
        QVERIFY(printOf(base, "clone") != printOf(otherParent, "clone"));
        // good's ROMs do not enter the clone's fingerprint.
        QCOMPARE(printOf(base, "clone"), printOf(otherGame, "clone"));
        QVERIFY(printOf(base, "good") != printOf(otherGame, "good"));
    }

    void storedVerdictsSurviveAndTurnStale()
    {
        QTemporaryDir roms;
        zipSet(roms.filePath("wrongone.zip"), {{"c.bin", C}, {"d.bin", bytes('D', 256)}});
        zipSet(roms.filePath("good.zip"), {{"a.bin", A}, {"b.bin", B}});
        zipSet(roms.filePath("clone.zip"), {{"c1.bin", C1}});
        RomAudit::Options o;
        o.romPaths = {roms.path()};
        // parent has no archive here, and clone.zip lacks the merged p1.bin.
        const auto results = RomAudit::run(m_table, {"wrongone", "good", "clone", "parent"}, o);
        RomAudit::StoredVerdicts stored;
        const QDateTime when = QDateTime::fromString("2026-12-16T05:00:00Z", Qt::ISODate);
        stored.store(results, m_table, RomAudit::Depth::Quick, when);
        const QString path = m_dir.filePath(RomAudit::StoredVerdicts::fileName());
        QVERIFY(stored.save(path));

        RomAudit::StoredVerdicts back;
        QString error;
        QVERIFY(back.load(path, &error));
        // names come back sorted by name, not in the order the sets were audited.
        QCOMPARE(back.names(), (QStringList{"clone", "good", "parent", "wrongone"}));
        const RomAudit::StoredVerdict *w = back.find("wrongone");
        QVERIFY(w);
        QCOMPARE(w->verdict, RomAudit::SetVerdict::Bad);
        QCOMPARE(w->ok, 1);
        QCOMPARE(w->bad, 1);
        QCOMPARE(w->when, when);
        QVERIFY(!w->stale);
        // Only the wrong ROM is stored; the right c.bin is not.
        QCOMPARE(w->roms.size(), size_t(1));
        QCOMPARE(w->roms[0].name, QString("d.bin"));
        QCOMPARE(w->roms[0].verdict, RomAudit::RomVerdict::WrongChecksum);
        // Both checksums are kept: the one the list gives and the one found.
        QCOMPARE(*w->roms[0].expectedCrc, crcOf(D));
        QCOMPARE(*w->roms[0].foundCrc, crcOf(bytes('D', 256)));
        // The clone's missing p1.bin is stored as shared with parent.
        QCOMPARE(back.find("clone")->roms[0].sharedWith, QString("parent"));
        // With no parent.zip, parent was not found.
        QCOMPARE(back.find("parent")->verdict, RomAudit::SetVerdict::NotFound);

        // A new list where the parent's second ROM changed: the parent and its clone need a new audit.
        QString changed = machineList();
        changed.replace(rom("p2.bin", P2), rom("p2.bin", bytes('r', 200)));
        QTemporaryDir dir;
        QVERIFY(write(dir.filePath("l.xml"), changed.toUtf8()));
        const RomTable::Table now = RomTable::readListXml(dir.filePath("l.xml"));
        // The changed p2.bin alters the fingerprints of parent and clone only, so 2 sets turn
        // stale.
        QCOMPARE(back.markStale(now), 2);
        QVERIFY(back.find("clone")->stale && back.find("parent")->stale);
        QVERIFY(!back.find("good")->stale && !back.find("wrongone")->stale);
        QVERIFY(back.save(path));
        RomAudit::StoredVerdicts again;
        // Staleness is saved and read back.
        QVERIFY(again.load(path));
        QVERIFY(again.find("clone")->stale);
        // A new audit of the set makes it fresh.
        again.store(RomAudit::run(now, {"clone"}, o), now, RomAudit::Depth::Full);
        // Storing a new result clears stale and records the depth of that audit.
        QVERIFY(!again.find("clone")->stale);
        QCOMPARE(again.find("clone")->depth, RomAudit::Depth::Full);
        // Every stored set now matches the new table.
        QCOMPARE(again.markStale(now), 0);
    }

    void damagedStoredVerdicts_data()
    {
        QTest::addColumn<QByteArray>("text");
        // Each row is a file that load must refuse, from one with another first line to one with a
        // cut line.
        QTest::newRow("another file") << QByteArray("hello\n");
        QTest::newRow("bad verdict") << QByteArray("KESTRELAN-AUDIT\t1\nS\tx\t9\t0\t0\tquick\t2026-01-01T00:00:00Z\t0\t\n");
        QTest::newRow("ROM before any set") << QByteArray("KESTRELAN-AUDIT\t1\nR\ta\t0\t1\t1\t\t\t1\t0\t\n");
        QTest::newRow("cut line") << QByteArray("KESTRELAN-AUDIT\t1\nS\tx\t0\t0\n");
    }
    void damagedStoredVerdicts()
    {
        QFETCH(QByteArray, text);
        QTemporaryDir dir;
        const QString path = dir.filePath(RomAudit::StoredVerdicts::fileName());
        RomAudit::StoredVerdicts v;
        QString error;
        // A missing file loads as empty, with no error.
        QVERIFY(v.load(path, &error)); // missing: none, and fine
        QVERIFY(error.isEmpty());
        QVERIFY(write(path, text));
        // A refused file leaves v empty, and the error names the file with native separators.
        QVERIFY(!v.load(path, &error));
        QVERIFY(v.isEmpty());
        QVERIFY(error.contains(QDir::toNativeSeparators(path)));
    }

private:
    // Holds list.xml and the files the table and verdict tests save; it lasts for the whole test
    // run.
    QTemporaryDir m_dir;
    // Read once in initTestCase; later tests only read it.
    RomTable::Table m_table;
};

QTEST_GUILESS_MAIN(TestRomAudit)
#include "tst_romaudit.moc"
