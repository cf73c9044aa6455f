// kestrelan-tool audit against Debian's MAME: real machines, ROM files the
// test writes on purpose (right length and CRC with other contents, a wrong
// CRC, a cut file, none), and the two programs' output compared line for line.
#include "Common/AuditVerdicts.h"
#include "Common/MameOrigin.h"
#include "Common/RomFixtures.h"
#include "Common/RomTable.h"
#include "PictureArchiveWriter.h"
#include "TestUtil.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace RomFixtures;

namespace {

// Checks the kestrelan-tool audit against the MAME installed at kMame by building ROM folders for
// chosen machines and comparing the two programs' reports line for line. initTestCase asks MAME
// for the list of kMachines, reads it into m_table and saves it where the tool looks for its
// table. Each row of printsWhatMamePrints takes one entry of cases(), whose files callback uses
// Env to write archives, plain files and disk images into a fresh rompath. MAME and the tool then
// audit the same set, at quick depth and again with --full. Further slots cover a whole-list
// audit, the stored verdicts, rompaths from the settings file and a missing or damaged table.
const QString kMame = QStringLiteral("/usr/games/mame");

// The machines of the cases, with their parents, BIOS sets and devices (MAME lists a machine's devices with it).
const QStringList kMachines{"galaxian", "puckman", "pacman",  "ng_mv1",  "neogeo",     "705p5prg",
                            "m68705p5", "mmd1",    "indy800", "bhead2k", "4d30",       "kc_d004",
                            "popn1",    "popn1k",  "area51",  "area51t", "a2000kbd_us", "a500kbd_de",
                            "a2000",    "a2000n",  "a500"};

// How Env writes one ROM: Missing writes nothing, and the other three are built by contents.
enum class Content { Right, WrongCrc, Short, Missing };

// Contents for ROM: its length and CRC (MAME's -verifyroms looks no further), a CRC off by one, half its length.
QByteArray contents(const RomTable::Rom &rom, Content c)
{
    // The length never drops below 8 bytes. A 4-byte ROM gets 8 bytes, and a 2048-byte ROM gets
    // 2048 (Short then gives 1024).
    const qsizetype size = qMax<qint64>(rom.size, 8);
    switch (c) {
    case Content::Right:
        // A ROM with no CRC in the list falls back to a CRC of 0.
        return withCrc(size, rom.crc.value_or(0));
    case Content::WrongCrc:
        // XOR with 1 flips only the lowest bit, so the CRC is always one value off the listed one
        // while the length stays right.
        return withCrc(size, rom.crc.value_or(0) ^ 1, 'w');
    case Content::Short:
        // Half the length with a fixed CRC, so both the length and the CRC are wrong.
        return withCrc(size / 2, 0x12345678);
    case Content::Missing:
        break;
    }
    // Only Content::Missing gets here. Env::members leaves that ROM out before it would write
    // these empty bytes.
    return {};
}

// The helper the case callbacks use to write files for a set. It holds the list read from MAME and
// the first rompath folder, whose "2" subfolder is the second one.
struct Env {
    const RomTable::Table *table;
    QString root; // the rompath folder; "root/2" the second one
    // The members for SET's ROMs: all right, except those named in CHANGES.
    PictureArchiveWriter::Members members(const QString &set, const QHash<QString, Content> &changes = {}) const
    {
        // Each entry pairs a member name with its bytes.
        PictureArchiveWriter::Members out;
        const RomTable::Set *s = table->find(set);
        // An unknown set gives an empty member list.
        if (!s)
            return out;
        for (const RomTable::Rom &r : s->roms) {
            // Disks go in their own .chd files, entries without a dump have nothing to write, and
            // an entry with a merge name comes from the parent's set, so none of these goes into
            // this set's archive.
            if (r.disk || r.status == RomTable::DumpStatus::NoDump || !r.merge.isEmpty())
                continue;
            // CHANGES is keyed by ROM name. Any name it does not give is written right.
            const Content c = changes.value(r.name, Content::Right);
            // A name the list gives twice (the same ROM in two regions) is one file.
            const bool again = std::any_of(out.begin(), out.end(), [&r](const auto &m) { return m.first == r.name; });
            if (c != Content::Missing && !again)
                out.append({r.name, contents(r, c)});
        }
        return out;
    }
    // Writes SET.zip into FOLDER, or into root when FOLDER is empty. QVERIFY only returns from
    // this function, so callers check QTest::currentTestFailed afterwards.
    void zip(const QString &set, const QHash<QString, Content> &changes = {}, const QString &folder = {}) const
    {
        QVERIFY(PictureArchiveWriter::writeZip((folder.isEmpty() ? root : folder) + u'/' + set + ".zip", members(set, changes)));
    }
    // SET's first disk as an image of SHA1 (its own when empty), under NAME in FOLDER (a set's folder).
    void disk(const QString &set, const QString &name, const QString &folder, const QByteArray &sha1 = {},
              const QByteArray &parentSha1 = {}) const
    {
        // The image is written as root/FOLDER/NAME.chd. With a non-empty parentSha1 it is passed
        // on as the SHA-1 of the parent image, which is what the area51t cases use.
        QVERIFY(write(root + u'/' + folder + u'/' + name + ".chd",
                      chdV5(sha1.isEmpty() ? diskOf(set).sha1 : sha1, QByteArray(4096, '\x11'), parentSha1)));
    }
    const RomTable::Rom &diskOf(const QString &set) const
    {
        // Returns the first entry marked as a disk. A set without one ends the whole run.
        for (const RomTable::Rom &r : table->find(set)->roms)
            if (r.disk)
                return r;
        qFatal("no disk");
    }
    // The ROM named NAME of SET (index: the first ones of the list, for the cases that change them).
    QString romName(const QString &set, int index) const
    {
        const RomTable::Set *s = table->find(set);
        int i = 0;
        // The index counts entries that are not disks and not merged, and unlike members it also
        // counts entries without a dump. An index past the end gives an empty name.
        for (const RomTable::Rom &r : s->roms) {
            if (r.disk || !r.merge.isEmpty())
                continue;
            if (i++ == index)
                return r.name;
        }
        return {};
    }
};

// One row of printsWhatMamePrints: a tag for the row name, the set that both programs audit, and
// the callback that writes its files.
struct Case {
    const char *tag;
    const char *set;
    std::function<void(const Env &)> files;
    // When true, the files pass MAME's length and CRC check but not a SHA-1 check. Full depth is
    // then expected to call the set bad, and its output is not compared.
    bool onlyLengthAndCrcRight = false; // contents MAME takes for good whose SHA-1 is another
};

const std::vector<Case> &cases()
{
    // Built once, so the indexes handed out in printsWhatMamePrints_data pick out the same cases
    // in printsWhatMamePrints.
    static const std::vector<Case> all = {
        {"good", "galaxian", [](const Env &e) { e.zip("galaxian"); }, true},
        {"missing, wrong CRC, wrong length", "galaxian",
         [](const Env &e) {
             // The first three ROMs as listed: the first is left out, the second is cut to half
             // its length, and the third gets a wrong CRC.
             e.zip("galaxian", {{e.romName("galaxian", 0), Content::Missing},
                                {e.romName("galaxian", 1), Content::Short},
                                {e.romName("galaxian", 2), Content::WrongCrc}});
         },
         true},
        {"plain folder", "galaxian",
         [](const Env &e) {
             for (const auto &[name, bytes] : e.members("galaxian"))
                 QVERIFY(write(e.root + "/galaxian/" + name, bytes));
         },
         true},
        {"7z", "galaxian",
         [](const Env &e) { QVERIFY(PictureArchiveWriter::write7z(e.root + "/galaxian.7z", e.members("galaxian"))); }, true},
        {"split over two rompath folders", "galaxian",
         [](const Env &e) {
             PictureArchiveWriter::Members m = e.members("galaxian");
             // The first three members go into the first rompath and the rest into the second, so
             // galaxian is only complete across both.
             QVERIFY(PictureArchiveWriter::writeZip(e.root + "/galaxian.zip", m.mid(0, 3)));
             QVERIFY(PictureArchiveWriter::writeZip(e.root + "/2/galaxian.zip", m.mid(3)));
         },
         true},
        {"member under another name", "galaxian",
         [](const Env &e) {
             PictureArchiveWriter::Members m = e.members("galaxian");
             // The bytes stay right, but the first member no longer has a name the list gives.
             m[0].first = "renamed.bin";
             QVERIFY(PictureArchiveWriter::writeZip(e.root + "/galaxian.zip", m));
         },
         true},
        {"nothing", "galaxian", [](const Env &) {}, false},
        {"clone with its parent", "pacman",
         [](const Env &e) {
             e.zip("puckman");
             e.zip("pacman");
         },
         true},
        {"clone without its parent", "pacman", [](const Env &e) { e.zip("pacman"); }, true},
        {"parent without the clone", "pacman", [](const Env &e) { e.zip("puckman"); }, true},
        {"clone with a wrong ROM of its own", "pacman",
         [](const Env &e) {
             e.zip("puckman");
             e.zip("pacman", {{e.romName("pacman", 0), Content::WrongCrc}});
         },
         true},
        {"BIOS set missing", "ng_mv1", [](const Env &) {}, false},
        {"BIOS set present", "ng_mv1", [](const Env &e) { e.zip("neogeo"); }, true},
        {"BIOS set with a wrong ROM", "ng_mv1",
         [](const Env &e) { e.zip("neogeo", {{e.romName("neogeo", 0), Content::WrongCrc}}); }, true},
        {"BIOS set itself", "neogeo", [](const Env &e) { e.zip("neogeo", {{e.romName("neogeo", 3), Content::Short}}); },
         true},
        {"device ROM in the device's set", "705p5prg", [](const Env &e) { e.zip("m68705p5"); }, true},
        {"device ROM in the machine's set", "705p5prg",
         [](const Env &e) {
             // The device's ROMs are placed in an archive named after the machine instead of the
             // device.
             QVERIFY(PictureArchiveWriter::writeZip(e.root + "/705p5prg.zip", e.members("m68705p5")));
         },
         true},
        {"device ROM wrong", "705p5prg",
         [](const Env &e) { e.zip("m68705p5", {{"bootstrap.bin", Content::WrongCrc}}); }, false},
        {"device ROM cut short", "705p5prg", [](const Env &e) { e.zip("m68705p5", {{"bootstrap.bin", Content::Short}}); },
         false},
        {"device ROM missing", "705p5prg", [](const Env &) {}, false},
        {"clone without its own ROMs, a wrong copy in the parent", "pacman",
         [](const Env &e) {
             QHash<QString, Content> wrong;
             // Marks each parent ROM that pacman merges, under the parent's name for it. pacman's
             // own archive is not written.
             for (const RomTable::Rom &r : e.table->find("pacman")->roms)
                 if (!r.merge.isEmpty())
                     wrong.insert(r.merge, Content::WrongCrc);
             e.zip("puckman", wrong);
         },
         true},
        {"device alone", "m68705p5", [](const Env &e) { e.zip("m68705p5"); }, true},
        {"bad dump", "mmd1", [](const Env &e) { e.zip("mmd1"); }, true},
        {"bad dump with a wrong CRC", "mmd1", [](const Env &e) { e.zip("mmd1", {{"prom1.ic16", Content::WrongCrc}}); },
         true},
        {"no good dump known", "indy800", [](const Env &e) { e.zip("indy800"); }, true},
        {"only entries without a dump", "4d30", [](const Env &) {}, false},
        {"optional ROM missing", "kc_d004", [](const Env &) {}, false},
        {"disk missing", "bhead2k", [](const Env &) {}, false},
        {"disk of other contents", "bhead2k",
         [](const Env &e) {
             // The image is named after the set's first list entry, and its contents have an SHA-1
             // other than the listed one.
             QVERIFY(write(e.root + "/bhead2k/" + e.table->find("bhead2k")->roms[0].name + ".chd",
                           chdV5(QCryptographicHash::hash("other", QCryptographicHash::Sha1))));
         },
         false},
        // A clone's disk: MAME looks for it by its own name in the clone's and the
        // parent's folders, then by the name the parent's disk of the same SHA-1 has.
        {"disk under the parent's name in the parent's folder", "popn1k",
         [](const Env &e) {
             e.zip("popn1");
             e.zip("popn1k");
             e.disk("popn1", "803_ta_hdd", "popn1");
         },
         true},
        {"disk under the parent's name in the clone's folder", "popn1k",
         [](const Env &e) {
             e.zip("popn1");
             e.zip("popn1k");
             e.disk("popn1", "803_ta_hdd", "popn1k");
         },
         true},
        {"disk under its own name in the parent's folder", "popn1k",
         [](const Env &e) {
             e.zip("popn1");
             e.zip("popn1k");
             e.disk("popn1k", "803kaa11", "popn1");
         },
         true},
        {"disk of a clone missing", "popn1k",
         [](const Env &e) {
             e.zip("popn1");
             e.zip("popn1k");
         },
         true},
        {"parent's disk in the clone's folder", "popn1",
         [](const Env &e) {
             e.zip("popn1");
             e.disk("popn1", "803_ta_hdd", "popn1k");
         },
         true},
        {"an image it cannot open ends the search for its name", "popn1k",
         [](const Env &e) {
             e.zip("popn1");
             e.zip("popn1k");
             // A file of 400 'j' bytes under the clone's own disk name, which is not a disk image.
             QVERIFY(write(e.root + "/popn1k/803kaa11.chd", QByteArray(400, 'j')));
             e.disk("popn1k", "803kaa11", "popn1");
         },
         true},
        {"an image it cannot open, then the parent's name", "popn1k",
         [](const Env &e) {
             e.zip("popn1");
             e.zip("popn1k");
             QVERIFY(write(e.root + "/popn1k/803kaa11.chd", QByteArray(400, 'j')));
             e.disk("popn1", "803_ta_hdd", "popn1");
         },
         true},
        {"an image it cannot open in the first folder, a good one in the second", "popn1k",
         [](const Env &e) {
             e.zip("popn1");
             e.zip("popn1k");
             QVERIFY(write(e.root + "/popn1k/803kaa11.chd", QByteArray(400, 'j')));
             // "2/popn1k" puts the good image in the second rompath folder.
             e.disk("popn1k", "803kaa11", "2/popn1k");
         },
         true},
        {"an image of its name in the clone's archive ends the search for the name", "popn1k",
         [](const Env &e) {
             e.zip("popn1");
             PictureArchiveWriter::Members m = e.members("popn1k");
             // The image goes inside the clone's archive next to its ROMs, with the clone's listed
             // SHA-1.
             m.append({"803kaa11.chd", chdV5(e.diskOf("popn1k").sha1)});
             QVERIFY(PictureArchiveWriter::writeZip(e.root + "/popn1k.zip", m));
             e.disk("popn1k", "803kaa11", "2/popn1k");
         },
         true},
        {"an image of its name in the clone's 7z archive ends the search for the name", "popn1k",
         [](const Env &e) {
             e.zip("popn1");
             PictureArchiveWriter::Members m = e.members("popn1k");
             m.append({"803kaa11.chd", chdV5(e.diskOf("popn1k").sha1)});
             QVERIFY(PictureArchiveWriter::write7z(e.root + "/popn1k.7z", m));
             e.disk("popn1k", "803kaa11", "2/popn1k");
         },
         true},
        {"an image of its name in the clone's archive, then the parent's name", "popn1k",
         [](const Env &e) {
             e.zip("popn1");
             PictureArchiveWriter::Members m = e.members("popn1k");
             m.append({"803kaa11.chd", chdV5(e.diskOf("popn1k").sha1)});
             QVERIFY(PictureArchiveWriter::writeZip(e.root + "/popn1k.zip", m));
             e.disk("popn1", "803_ta_hdd", "popn1");
         },
         true},
        {"a wrong image under its own name, the right one under the parent's", "popn1k",
         [](const Env &e) {
             e.zip("popn1");
             e.zip("popn1k");
             // The clone's own name holds an image of other contents, and the parent's name holds
             // the right image.
             e.disk("popn1k", "803kaa11", "popn1k", QCryptographicHash::hash("other", QCryptographicHash::Sha1));
             e.disk("popn1", "803_ta_hdd", "popn1");
         },
         true},
        // A difference image: MAME goes by the SHA-1 in its header, parent image or none.
        {"difference image, its parent image present", "area51t",
         [](const Env &e) {
             e.zip("area51");
             e.zip("area51t");
             // The clone's image records the parent disk's SHA-1 as its parent, and the next line
             // writes that parent image.
             e.disk("area51t", "area51t", "area51t", {}, e.diskOf("area51").sha1);
             e.disk("area51", "area51", "area51");
         },
         true},
        {"difference image, its parent image absent", "area51t",
         [](const Env &e) {
             e.zip("area51");
             e.zip("area51t");
             e.disk("area51t", "area51t", "area51t", {}, e.diskOf("area51").sha1);
         },
         true},
        {"difference image, the parent's image of other contents", "area51t",
         [](const Env &e) {
             e.zip("area51");
             e.zip("area51t");
             e.disk("area51t", "area51t", "area51t", {}, e.diskOf("area51").sha1);
             // The parent image is present but has an SHA-1 other than the one the clone's image
             // records.
             e.disk("area51", "area51", "area51", QCryptographicHash::hash("other", QCryptographicHash::Sha1));
         },
         true},
        {"difference image of other contents", "area51t",
         [](const Env &e) {
             e.zip("area51");
             e.zip("area51t");
             e.disk("area51t", "area51t", "area51t", QCryptographicHash::hash("other", QCryptographicHash::Sha1),
                    e.diskOf("area51").sha1);
             e.disk("area51", "area51", "area51");
         },
         true},
        // A device that takes its ROMs from another device's set.
        {"device's ROMs in the set of the device it takes them from", "a500kbd_de",
         [](const Env &e) { e.zip("a2000kbd_us"); }, true},
        {"device's ROM wrong in its own set", "a500kbd_de",
         [](const Env &e) {
             e.zip("a2000kbd_us");
             const RomTable::Rom &r = e.table->find("a500kbd_de")->roms[0];
             // a500kbd_de.zip holds only its first list entry, with a wrong CRC. The device it
             // takes its ROMs from is written right.
             QVERIFY(PictureArchiveWriter::writeZip(e.root + "/a500kbd_de.zip", {{r.name, contents(r, Content::WrongCrc)}}));
         },
         false},
        {"device and the one it takes its ROMs from missing", "a500kbd_de", [](const Env &) {}, false},
        {"machine whose device takes its ROM from another device's set", "a500",
         [](const Env &e) {
             e.zip("a500");
             e.zip("a2000kbd_us");
         },
         true},
        {"machine whose device's ROM is missing", "a500", [](const Env &e) { e.zip("a500"); }, true},
        {"clone with only its device's ROM found", "a2000n", [](const Env &e) { e.zip("a2000kbd_us"); }, false},
        {"clone with its device's ROM and its parent", "a2000n",
         [](const Env &e) {
             e.zip("a2000kbd_us");
             e.zip("a2000");
         },
         true},
        {"disk image cut short", "bhead2k",
         [](const Env &e) {
             // A valid image header with another SHA-1, cut to its first 124 bytes.
             QVERIFY(write(e.root + "/bhead2k/" + e.table->find("bhead2k")->roms[0].name + ".chd",
                           chdV5(QCryptographicHash::hash("other", QCryptographicHash::Sha1)).left(124)));
         },
         false},
    };
    return all;
}

struct Output {
    // Stays -1 only if it is never filled in. mameVerify always sets it.
    int exitCode = -1;
    QStringList lines;
};

QStringList linesOf(const QByteArray &text)
{
    // Trailing empty lines are removed, so "a\nb\n" gives ["a", "b"] and an empty text gives an
    // empty list.
    QStringList out = QString::fromUtf8(text).split(u'\n');
    while (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

// MAME's report: its standard output, then the closing line it writes to its error output when a set is bad.
Output mameVerify(const QString &set, const QStringList &romPaths, const QString &iniDir)
{
    QProcess p;
    // Points MAME at the test's own ini folder, and joins the rompath folders with ';' in the
    // order given.
    p.start(kMame, {"-inipath", iniDir, "-rompath", romPaths.join(u';'), "-verifyroms", set});
    // Two minutes at most. A hang ends the whole test run instead of one row.
    if (!p.waitForFinished(120000))
        qFatal("mame -verifyroms did not finish");
    // Standard output comes first, then the error output, to match the one stream the tool prints.
    return {p.exitCode(), linesOf(p.readAllStandardOutput()) + linesOf(p.readAllStandardError())};
}

// What full depth shows where quick depth shows a CRC: the same lines with the SHA-1 found beside it.
QStringList withoutFoundSha1(QStringList lines)
{
    // For example "   FOUND: CRC(0123abcd) SHA1(" followed by 40 hex digits and ")" becomes "
    // FOUND: CRC(0123abcd)". Lines that do not match exactly are left as they are.
    static const QRegularExpression sha1(QStringLiteral("^(   FOUND: CRC\\([0-9a-f]{8}\\)) SHA1\\([0-9a-f]{40}\\)$"));
    for (QString &l : lines)
        l.replace(sha1, QStringLiteral("\\1"));
    return lines;
}

} // namespace

class TestToolAudit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Without that MAME binary there is nothing to compare against, so every test is skipped.
        if (!QFileInfo(kMame).isExecutable())
            QSKIP("Debian's MAME is not installed");
        QVERIFY(m_dir.isValid());
        // The "ini" folder stays empty and is passed to MAME's -inipath. The "program" folder is
        // the tool's --dir.
        QDir(m_dir.path()).mkpath("ini");
        QDir(m_dir.path()).mkpath("program");
        QProcess p;
        p.setStandardOutputFile(m_dir.filePath("list.xml"));
        // Only the listed machines are asked for, which keeps the list small. MAME lists each
        // machine's devices with it.
        p.start(kMame, QStringList{"-listxml"} + kMachines);
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), 0);
        m_table = RomTable::readListXml(m_dir.filePath("list.xml"));
        // Every machine the cases name must be in the table, or the cases would fail in setup
        // instead of in the comparison.
        for (const QString &m : kMachines)
            QVERIFY2(m_table.find(m), qPrintable(m));
        // Saved under the tool's own table file name, so that "--dir program" finds it.
        QVERIFY(RomTable::save(m_table, m_dir.filePath("program/" + RomTable::fileName())));
    }

    void printsWhatMamePrints_data()
    {
        QTest::addColumn<int>("index");
        // One row per case, named "set: tag", with the case's index as the only column.
        for (int i = 0; i < int(cases().size()); ++i)
            QTest::addRow("%s: %s", cases()[size_t(i)].set, cases()[size_t(i)].tag) << i;
    }
    void printsWhatMamePrints()
    {
        QFETCH(int, index);
        const Case &c = cases()[size_t(index)];
        // A fresh rompath for each row, removed when the row ends. Its "2" subfolder is the second
        // rompath folder.
        QTemporaryDir roms;
        QVERIFY(QDir(roms.path()).mkpath("2"));
        c.files(Env{&m_table, roms.path()});
        // A QVERIFY inside the callback fails the row but returns only from the callback, so the
        // row stops here.
        if (QTest::currentTestFailed())
            return;
        const QStringList paths{roms.path(), roms.filePath("2")};
        const Output mame = mameVerify(c.set, paths, m_dir.filePath("ini"));
        // MAME prints something for every case, even a set it cannot find.
        QVERIFY(!mame.lines.isEmpty());

        // The tool gets the same folders as MAME, in the same order and joined the same way.
        const QStringList common{"--dir", m_dir.filePath("program"), "audit", c.set, "--rompath", paths.join(u';')};
        const TestUtil::ToolRun quick = TestUtil::runTool(common);
        QCOMPARE(linesOf(quick.out.toUtf8()), mame.lines);
        // Only success (zero) or failure (non-zero) is compared, not the exit codes themselves.
        QCOMPARE(quick.exitCode == 0, mame.exitCode == 0);

        // Full depth reads the SHA-1 as well: where only the SHA-1 differs, it alone calls the set bad.
        const TestUtil::ToolRun full = TestUtil::runTool(common + QStringList{"--full"});
        QCOMPARE(full.exitCode == 0, mame.exitCode == 0 && !c.onlyLengthAndCrcRight);
        // The full report is compared only where it can match MAME: after the SHA-1 shown beside
        // each found CRC is removed.
        if (!c.onlyLengthAndCrcRight)
            QCOMPARE(withoutFoundSha1(linesOf(full.out.toUtf8())), mame.lines);
    }

    // With no set named, MAME goes through the machines by name and then its
    // devices in the order they are built into it (not by name), leaving out
    // what it does not find; the tool prints the same, line for line.
    void wholeListInMamesOrder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString program = dir.filePath("program");
        QVERIFY(QDir().mkpath(program) && QDir().mkpath(dir.filePath("roms")));
        QProcess p;
        p.setStandardOutputFile(dir.filePath("list.xml"));
        // The whole list this time, so the timeout is longer than in initTestCase.
        p.start(kMame, {"-listxml"});
        QVERIFY(p.waitForFinished(300000));
        QCOMPARE(p.exitCode(), 0);
        const RomTable::Table whole = RomTable::readListXml(dir.filePath("list.xml"));
        QVERIFY(RomTable::save(whole, program + u'/' + RomTable::fileName()));
        // The MAME the catalogue came from, as an import records it.
        QVERIFY(write(program + "/kestrelan.data", "catalogue"));
        // Records the import for the tool from MAME's binary and the list it wrote, before
        // list.xml is removed.
        QVERIFY(MameOrigin::recordImport(program, MameOrigin::stampOf(kMame), MameOrigin::listBuild(dir.filePath("list.xml"))));
        QFile::remove(dir.filePath("list.xml"));

        const Env e{&whole, dir.filePath("roms")};
        for (const char *set : {"galaxian", "puckman", "pacman", "popn1", "popn1k", "m68705p5", "mulcd", "x820kb",
                                "wangpckb", "a2000kbd_us"})
            e.zip(set);
        e.disk("popn1", "803_ta_hdd", "popn1");
        // cchip gets a wrong CRC on its first counted ROM, so the report also holds a bad set.
        e.zip("cchip", {{e.romName("cchip", 0), Content::WrongCrc}});
        if (QTest::currentTestFailed())
            return;

        QProcess m;
        // No set is named, so MAME audits everything it finds in the one rompath folder.
        m.start(kMame, {"-inipath", m_dir.filePath("ini"), "-rompath", e.root, "-verifyroms"});
        QVERIFY(m.waitForFinished(300000));
        const QStringList mame = linesOf(m.readAllStandardOutput()) + linesOf(m.readAllStandardError());
        // What makes this case: MAME's devices out of name order.
        QVERIFY(mame.indexOf("romset x820kb is good") >= 0);
        // Both lines must be present, and x820kb must come first even though it sorts after
        // wangpckb by name.
        QVERIFY(mame.indexOf("romset x820kb is good") < mame.indexOf("romset wangpckb is good"));

        const QStringList args{"--dir", program, "audit", "--rompath", e.root};
        const TestUtil::ToolRun first = TestUtil::runTool(args);
        QCOMPARE(linesOf(first.out.toUtf8()), mame);
        QCOMPARE(first.exitCode == 0, m.exitCode() == 0);
        // The first run leaves this file in the program folder, and the second run has it.
        QVERIFY(QFileInfo::exists(program + "/kestrelan.devices"));
        // The order kept from the first run gives the same.
        const TestUtil::ToolRun again = TestUtil::runTool(args);
        QCOMPARE(linesOf(again.out.toUtf8()), mame);
    }

    // The verdicts the tool found are there for the window afterwards.
    void keepsTheVerdicts()
    {
        QTemporaryDir roms;
        // The third counted ROM of galaxian gets a wrong CRC. pacman is never written, so it is
        // not found.
        Env{&m_table, roms.path()}.zip("galaxian", {{Env{&m_table, roms.path()}.romName("galaxian", 2), Content::WrongCrc}});
        const TestUtil::ToolRun run =
            TestUtil::runTool({"--dir", m_dir.filePath("program"), "audit", "galaxian", "pacman", "--rompath", roms.path()});
        // The tool exits with 2 here, with one set bad and one not found. The tail of its output
        // shows that it quotes the name of a set it cannot find.
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.out.endsWith("romset galaxian is bad\nromset \"pacman\" not found!\n1 romsets found, 0 were OK.\n"));
        RomAudit::StoredVerdicts v;
        // The verdicts are read from the file the tool wrote into the shared program folder.
        QVERIFY(v.load(m_dir.filePath("program/" + RomAudit::StoredVerdicts::fileName())));
        QCOMPARE(v.find("galaxian")->verdict, RomAudit::SetVerdict::Bad);
        // One ROM entry is expected for galaxian, where only one ROM was made wrong.
        QCOMPARE(v.find("galaxian")->roms.size(), size_t(1));
        QCOMPARE(v.find("pacman")->verdict, RomAudit::SetVerdict::NotFound);
    }

    void looksInTheRomFoldersOfTheSettings()
    {
        QTemporaryDir dir;
        QVERIFY(QFile::copy(m_dir.filePath("program/" + RomTable::fileName()), dir.filePath(RomTable::fileName())));
        // The settings file names "roms" and "more", separated by a tab, with a CRLF line ending.
        // No --rompath is given, so the tool must find galaxian in "more" through this setting
        // alone.
        QVERIFY(write(dir.filePath("kestrelan.ini"), "rompath roms\tmore\r\n"));
        QVERIFY(QDir(dir.path()).mkpath("roms") && QDir(dir.path()).mkpath("more"));
        Env{&m_table, dir.filePath("more")}.zip("galaxian");
        const TestUtil::ToolRun run = TestUtil::runTool({"--dir", dir.path(), "audit", "galaxian"});
        // The whole output is compared exactly, not only its last lines.
        QCOMPARE(run.out, QString("romset galaxian is good\n1 romsets found, 1 were OK.\n"));
        QCOMPARE(run.exitCode, 0);
    }

    void reportsAMissingOrDamagedTable()
    {
        QTemporaryDir dir;
        // An empty folder with no table: the tool exits with 1 and its error output names the
        // table file.
        TestUtil::ToolRun run = TestUtil::runTool({"--dir", dir.path(), "audit", "galaxian"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.err.contains(RomTable::fileName()));
        // A file that starts with the text "KSTROMS" but is not a table must give the exact
        // damaged-table message, with nothing on standard output.
        QVERIFY(write(dir.filePath(RomTable::fileName()), "KSTROMS\nnot a table"));
        run = TestUtil::runTool({"--dir", dir.path(), "audit", "galaxian"});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err.trimmed(), RomTable::damagedMessage(dir.filePath(RomTable::fileName())));
        QVERIFY(run.out.isEmpty());
    }

private:
    // Lives as long as the test object: it holds the ini folder, list.xml and the program folder
    // that every slot shares.
    QTemporaryDir m_dir;
    // The list MAME gave for kMachines, read once in initTestCase and used by every Env made from
    // it.
    RomTable::Table m_table;
};

QTEST_GUILESS_MAIN(TestToolAudit)
#include "tst_tool_audit.moc"
