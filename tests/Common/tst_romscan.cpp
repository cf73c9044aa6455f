/*
 * Checks the ROM scan end to end: machines() builds a small catalogue whose records carry the
 * RomOf, clone, disk-image and SampleOf shapes the scan treats specially, and makeFiles lays empty
 * files into a temporary folder. RomScan::run then looks for them in two ROM folders and a sample
 * folder, in merged or split mode. Each test passes the result to RomScan::apply before reading
 * flags or RomScan::counts. Further tests show that a stopped run leaves the catalogue alone, that
 * FolderIndex answers like direct existence checks, and that relative folders resolve under the
 * program folder.
 */
#include "Common/Progress.h"
#include "Common/RomScan.h"
#include "TestUtil.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Machines shaped like the sets that need the scans' special rules.
Catalogue machines()
{
    Catalogue c = TestUtil::catalogueOf({"chdonly", "galaga", "gpgame", "invaders", "jojo", "jojoalt", "kinst",
                                         "kinsta", "mslug", "mspacman", "nodump", "pacman", "sys1game"});
    auto at = [&](const char *zip) -> TRecordset & { return c[c.FindZip(QString::fromLatin1(zip))]; };
    // Built before the first call of at, so each FindZip below runs against the finished index.
    c.BuildZipIndex();
    // Turns a record into a clone: it stops being a master, names the master in both CloneOf and
    // RomOf, and takes the master's ID as MasterID.
    auto cloneOf = [&](const char *clone, const char *master) {
        TRecordset &r = at(clone);
        r.Master = false;
        r.CloneOf = r.RomOf = QLatin1String(master);
        r.MasterID = at(master).ID;
    };
    at("chdonly").CHD = "disc";
    at("chdonly").CHDOnly = true;
    // gp_110, neogeo and gts1s are RomOf names with no record of their own here; only their
    // archives take part in the scan.
    at("gpgame").RomOf = "gp_110";
    at("invaders").SampleOf = "invaders";
    cloneOf("jojoalt", "jojo");
    at("kinst").CHD = "kinst";
    cloneOf("kinsta", "kinst");
    at("kinsta").CHD = "kinsta";
    // The split rows expect this merged image under the master's kinst folder, not under the
    // clone's own.
    at("kinsta").CHDMerge = true;
    at("mslug").RomOf = "neogeo";
    cloneOf("mspacman", "pacman");
    at("nodump").CHD = "nodump";
    // The split rows expect nodump to be found with its archive alone, without the image.
    at("nodump").CHDNoDump = true;
    at("sys1game").RomOf = "gts1s";
    return c;
}

// Empty files under DIR: "1/…" and "2/…" are the two ROM folders, "s/…" the sample folder.
void makeFiles(const QString &dir, const QStringList &files)
{
    for (const QString &f : files)
        TestUtil::writeFile(QDir(dir).filePath(f), {});
}

// Asks to stop at every check, so a run given it reports complete as false.
class StopAtOnce : public Progress {
public:
    bool stopRequested() const override { return true; }
};

} // namespace

class TestRomScan : public QObject {
    Q_OBJECT

private slots:
    // Expected zip names are listed in catalogue order, because found is collected by walking the
    // records and compared as a list.
    void marksExactlyTheGamesFound_data()
    {
        QTest::addColumn<bool>("merged");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("present");
        auto row = [](const char *name, bool merged, QStringList files, QStringList present) {
            QTest::newRow(name) << merged << files << present;
        };
        // In merged mode a RomOf archive stands for the game: neogeo.zip alone marks mslug, and
        // mslug.zip alone marks nothing. In the same way, pacman.zip marks pacman and its clone
        // mspacman, while mspacman.zip alone marks neither.
        row("merged: RomOf archive stands for the master", true, {"1/neogeo.zip"}, {"mslug"});
        row("merged: own archive without RomOf archive", true, {"1/mslug.zip"}, {});
        row("merged: clone with only its own archive", true, {"1/mspacman.zip"}, {});
        row("merged: clone follows its master", true, {"1/pacman.zip"}, {"mspacman", "pacman"});
        // sys1game's gts1s is looked up as gts1.zip, so gts1.zip alone is enough and gts1s.zip is
        // not.
        row("merged: gts1s is looked up as gts1", true, {"1/gts1.zip"}, {"sys1game"});
        row("merged: gts1s archive itself does not count", true, {"1/gts1s.zip", "1/sys1game.zip"}, {});
        // kinst.zip in folder 1 plus kinst/kinst.chd in folder 2 marks kinst and its merged clone
        // kinsta; the image alone marks nothing.
        row("merged: archive in 1, disk image in 2", true, {"1/kinst.zip", "2/kinst/kinst.chd"}, {"kinst", "kinsta"});
        row("merged: disk image alone", true, {"2/kinst/kinst.chd"}, {});
        row("merged: CHDOnly needs only the image", true, {"1/chdonly/disc.chd"}, {"chdonly"});
        row("merged: .7z counts", true, {"2/galaga.7z"}, {"galaga"});
        // Names match with their letter case, so GALAGA.ZIP and Pacman.zip mark nothing.
        row("merged: letter case counts", true, {"1/GALAGA.ZIP", "1/Pacman.zip"}, {});
        // In split mode jojo.zip marks both jojo and jojoalt, and jojoalt's own archive is not
        // enough, yet mspacman.zip alone does mark mspacman.
        row("split: jojoalt stands for its CloneOf", false, {"1/jojo.zip"}, {"jojo", "jojoalt"});
        row("split: jojoalt's own archive does not", false, {"1/jojoalt.zip"}, {});
        row("split: gp_110 in the same folder (.7z)", false, {"2/gp_110.7z"}, {"gpgame"});
        row("split: own archive without gp_110", false, {"1/gpgame.zip"}, {});
        row("split: clone on its own", false, {"1/mspacman.zip"}, {"mspacman"});
        row("split: other RomOf is not needed", false, {"1/mslug.zip"}, {"mslug"});
        row("split: no-dump image needs only the archive", false, {"1/nodump.zip"}, {"nodump"});
        row("split: archive in 1, image in 2", false, {"1/kinst.zip", "2/kinst/kinst.chd"}, {"kinst"});
        // kinsta needs its own archive and the master's kinst/kinst.chd. The pair fails when the
        // image sits in an earlier folder than the archive, and the clone's own kinsta/kinsta.chd
        // does not count.
        row("split: merged image beside the clone's archive", false, {"1/kinsta.zip", "2/kinst/kinst.chd"}, {"kinsta"});
        row("split: merged image in an earlier folder than the archive", false,
            {"1/kinst/kinst.chd", "2/kinsta.zip"}, {});
        row("split: clone's own image without the merged one", false, {"1/kinsta.zip", "1/kinsta/kinsta.chd"}, {});
        row("split: CHDOnly", false, {"2/chdonly/disc.chd"}, {"chdonly"});
    }

    void marksExactlyTheGamesFound()
    {
        QFETCH(bool, merged);
        QFETCH(QStringList, files);
        QFETCH(QStringList, present);
        QTemporaryDir dir;
        makeFiles(dir.path(), files);
        Catalogue c = machines();
        for (TRecordset &r : c.records)
            r.ROM = true; // every flag is the scan's own afterwards
        const RomScan::Result result = RomScan::run(c, merged ? RomScan::Mode::Merged : RomScan::Mode::Split,
                                                    {dir.filePath("1"), dir.filePath("2")}, dir.filePath("s"), true);
        QVERIFY(result.complete);
        RomScan::apply(c, result);
        QStringList found;
        for (const TRecordset &r : c.records)
            if (r.ROM)
                found << r.ZipName;
        QCOMPARE(found, present);
        // Only merged mode rewrites sys1game's RomOf from gts1s to gts1.
        QCOMPARE(c[c.FindZip(u"sys1game")].RomOf, merged ? QStringLiteral("gts1") : QStringLiteral("gts1s"));
    }

    // invaders.7z leaves invaders' Sample false, and galaga, with no SampleOf, keeps the true set
    // by hand. invaders.zip then sets invaders' flag.
    void samplesCountOnlyAsZip()
    {
        QTemporaryDir dir;
        Catalogue c = machines();
        c[c.FindZip(u"galaga")].Sample = true; // no SampleOf: left as it is
        makeFiles(dir.path(), {"s/invaders.7z"});
        RomScan::apply(c, RomScan::runSamples(c, dir.filePath("s")));
        QCOMPARE(c[c.FindZip(u"invaders")].Sample, false);
        QCOMPARE(c[c.FindZip(u"galaga")].Sample, true);
        makeFiles(dir.path(), {"s/invaders.zip"});
        // Folder 1 was never created in this test, so romFound stays 0.
        RomScan::apply(c, RomScan::run(c, RomScan::Mode::Split, {dir.filePath("1")}, dir.filePath("s"), true));
        QCOMPARE(c[c.FindZip(u"invaders")].Sample, true);
        // galaga's Sample is still true, yet both sample counts are 1: only invaders, the one
        // record with a SampleOf, is counted.
        const RomScan::Counts n = RomScan::counts(c);
        QCOMPARE(n.sampleFound, 1);
        QCOMPARE(n.sampleRecords, 1);
        QCOMPARE(n.romFound, 0);
        QCOMPARE(n.records, c.size());
    }

    void aStoppedScanChangesNothing()
    {
        QTemporaryDir dir;
        makeFiles(dir.path(), {"1/pacman.zip", "s/invaders.zip"});
        Catalogue c = machines();
        c[c.FindZip(u"galaga")].ROM = true;
        StopAtOnce stop;
        // apply of the incomplete result must keep galaga's hand-set ROM and leave pacman and
        // invaders unflagged, although their files exist.
        const RomScan::Result r = RomScan::run(c, RomScan::Mode::Merged, {dir.filePath("1")}, dir.filePath("s"), true, &stop);
        QVERIFY(!r.complete);
        RomScan::apply(c, r);
        QCOMPARE(c[c.FindZip(u"galaga")].ROM, true);
        QCOMPARE(c[c.FindZip(u"pacman")].ROM, false);
        QCOMPARE(c[c.FindZip(u"invaders")].Sample, false);
    }

    // The listing answers as an existence test of the same path would.
    void theListingAnswersAsTheFileSystem()
    {
        // Each expected answer is whatever QFileInfo::exists says for NAME.zip or NAME.7z. Case
        // variants, the hidden .h, the directory e.zip and both links are therefore judged as the
        // file system at hand judges them.
        QTemporaryDir dir;
        const QString d = dir.filePath("roms");
        makeFiles(dir.path(), {"roms/a.zip", "roms/B.zip", "roms/c.7z", "roms/.h.zip", "roms/d.zip.txt",
                               "roms/set/img.chd", "roms/set/IMG2.CHD", "roms/e.zip/inner"});
        QVERIFY(QFile::link(dir.filePath("roms/nowhere"), dir.filePath("roms/dangling.zip")));
        QVERIFY(QFile::link(dir.filePath("roms/a.zip"), dir.filePath("roms/linked.zip")));
        RomScan::FolderIndex index(d);
        // "d" must not match d.zip.txt, and "d.zip" and "set" have no archive of those exact
        // names.
        for (const char *name : {"a", "A", "b", "B", "c", ".h", "d", "d.zip", "e", "dangling", "linked", "set", "none"}) {
            const QString n = QString::fromLatin1(name);
            const bool direct = QFileInfo::exists(d + "/" + n + ".zip") || QFileInfo::exists(d + "/" + n + ".7z");
            QVERIFY2(index.archive(n) == direct, name);
        }
        for (const char *image : {"img", "IMG", "IMG2", "img2", "none"}) {
            const QString n = QString::fromLatin1(image);
            QVERIFY2(index.diskImage("set", n) == QFileInfo::exists(d + "/set/" + n + ".chd"), image);
        }
        QVERIFY(!index.diskImage("noset", "img"));
        QVERIFY(!RomScan::FolderIndex(dir.filePath("missing")).archive("a"));
    }

    void relativeFoldersAreUnderTheProgramFolder()
    {
        // Relative entries are joined to the program folder and normalised, so a/../b becomes
        // /prog/b; absolute ones are kept.
        QCOMPARE(RomScan::resolvedFolders({"roms", "/abs/roms", "a/../b"}, "/prog"),
                 (QStringList{"/prog/roms", "/abs/roms", "/prog/b"}));
    }
};

QTEST_GUILESS_MAIN(TestRomScan)
#include "tst_romscan.moc"
