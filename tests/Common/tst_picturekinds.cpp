/*
 * Tests how each picture kind finds, loads and sizes a game's picture from a folder or from a zip
 * or 7z archive beside it, using a small catalogue where one game is a clone of another. Each
 * lookup case builds its folder and archives in a temporary directory from a compact layout
 * string. It then asks ScreenshotFinder for a picture and checks the path it reports, whether the
 * source is an archive, and the colour at the picture's centre. Further cases damage archives,
 * check the per-member size limit, the caching of archive directories and decoded pictures, the
 * size and filter each kind gets, and how folders and the chosen kind go through the settings
 * file.
 */
#include "Common/PictureArchive.h"
#include "Common/PictureKinds.h"
#include "Common/Screenshot.h"
#include "Common/Settings.h"
#include "PictureArchiveWriter.h"
#include "TestUtil.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace PictureKinds;
using PictureArchiveWriter::Members;
using PictureArchiveWriter::picture;

namespace {

// pacman is a clone of puckman; puckman is vertical, 224 x 288.
Catalogue games()
{
    // Indices follow the list order: 0 galaga, 1 pacman, 2 puckman, 3 xevious; the edits below
    // refer to entries by these indices.
    Catalogue c = TestUtil::catalogueOf({"galaga", "pacman", "puckman", "xevious"});
    // Makes pacman a clone of puckman, so a lookup for pacman can fall back to puckman's pictures
    // and never the other way round.
    c[1].Master = false;
    c[1].CloneOf = "puckman";
    c[1].MasterID = 2;
    // The 224 x 288 vertical screen gives the 3:4 ratio that title screens and snapshots take in
    // sizesOfEachKind and theSameMemberIsNotReloaded.
    c[2].ResX = 224;
    c[2].ResY = 288;
    c[2].Vertical = true;
    c[2].NumScreens = 1;
    // Built only after every field is set, since callers look entries up with FindZip on the
    // returned catalogue.
    c.BuildZipIndex();
    return c;
}

// Samples only the centre pixel, which is enough because every test picture is one flat colour. A
// null image yields an invalid QColor, which near() always rejects.
QColor colourAt(const QImage &image)
{
    return image.isNull() ? QColor() : QColor(image.pixel(image.width() / 2, image.height() / 2));
}

// Requires both colours to be valid and each channel to differ by less than 12, so an expected
// invalid colour never matches anything.
bool near(QColor a, QColor b)
{
    // JPEG moves a flat colour by a few steps.
    return a.isValid() && b.isValid() && qAbs(a.red() - b.red()) < 12 && qAbs(a.green() - b.green()) < 12
        && qAbs(a.blue() - b.blue()) < 12;
}

} // namespace

// Each slot builds its files in a fresh QTemporaryDir, so no case sees another case's archives or
// folders.
class TestPictureKinds : public QObject {
    Q_OBJECT

private slots:
    // Where each kind finds a game's picture: the game's own before its
    // master's, the folder before the archives beside it, zip before 7z.
    void lookup_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("layout"); // place|member|format|colour
        QTest::addColumn<QString>("zip");
        QTest::addColumn<QString>("found");      // place|member, empty for none
        QTest::addColumn<QColor>("colour");

        const QColor red("red"), blue("blue"), green("green"); // as the layout names them
        QTest::newRow("flyer in flyers.zip") << int(Flyers) << QStringList{"zip|galaga.png|PNG|red"} << "galaga"
                                             << "zip|galaga.png" << red;
        QTest::newRow("flyer as JPEG in flyers.7z") << int(Flyers) << QStringList{"7z|galaga.jpg|JPEG|blue"} << "galaga"
                                                    << "7z|galaga.jpg" << blue;
        QTest::newRow("member in the game's subfolder") << int(Titles) << QStringList{"zip|galaga/0000.png|PNG|green"}
                                                        << "galaga" << "zip|galaga/0000.png" << green;
        QTest::newRow("ZIP.png before ZIP/0000.png") << int(Titles)
                                                     << QStringList{"zip|galaga/0000.png|PNG|green", "zip|galaga.png|PNG|red"}
                                                     << "galaga" << "zip|galaga.png" << red;
        QTest::newRow("the archive's own top folder") << int(Marquees) << QStringList{"zip|marquees/galaga.png|PNG|red"}
                                                      << "galaga" << "zip|galaga.png" << red;
        QTest::newRow("names in another case, with backslashes") << int(Flyers) << QStringList{"zip|GALAGA\\0000.PNG|PNG|red"}
                                                                 << "galaga" << "zip|galaga/0000.png" << red;
        QTest::newRow("the folder before the archive") << int(Flyers)
                                                       << QStringList{"zip|galaga.png|PNG|red", "dir|galaga.png|PNG|blue"}
                                                       << "galaga" << "dir|galaga.png" << blue;
        QTest::newRow("zip before 7z") << int(Flyers)
                                       << QStringList{"7z|galaga.png|PNG|blue", "zip|galaga.png|PNG|red"} << "galaga"
                                       << "zip|galaga.png" << red;
        QTest::newRow("JPEG in the folder") << int(Cabinets) << QStringList{"dir|galaga.jpg|JPEG|green"} << "galaga"
                                            << "dir|galaga.jpg" << green;
        QTest::newRow("a clone shows its master's") << int(Flyers) << QStringList{"7z|puckman.png|PNG|red"} << "pacman"
                                                    << "7z|puckman.png" << red;
        QTest::newRow("a clone's own in the archive before its master's in the folder")
            << int(Flyers) << QStringList{"dir|puckman.png|PNG|red", "zip|pacman.png|PNG|blue"} << "pacman"
            << "zip|pacman.png" << blue;
        QTest::newRow("a master never shows its clone's") << int(Flyers) << QStringList{"zip|pacman.png|PNG|red"} << "puckman"
                                                          << "" << QColor();
        QTest::newRow("a snapshot in snap.zip") << int(Snap) << QStringList{"zip|galaga.png|PNG|red"} << "galaga"
                                                << "zip|galaga.png" << red;
        QTest::newRow("a snapshot in snap.7z's subfolder") << int(Snap) << QStringList{"7z|galaga/0000.png|PNG|blue"}
                                                           << "galaga" << "7z|galaga/0000.png" << blue;
        // The snapshot folder holds MAME's PNGs; the screenshot cleaner takes anything else out of it.
        QTest::newRow("snapshots are PNG only") << int(Snap)
                                                << QStringList{"dir|galaga.jpg|JPEG|red", "zip|galaga.jpg|JPEG|red"}
                                                << "galaga" << "" << QColor();
        QTest::newRow("a JPEG named .png is no snapshot") << int(Snap) << QStringList{"zip|galaga.png|JPEG|red"} << "galaga"
                                                          << "" << QColor();
        QTest::newRow("a flyer named .png that is a JPEG") << int(Flyers) << QStringList{"zip|galaga.png|JPEG|red"}
                                                           << "galaga" << "zip|galaga.png" << red;
        QTest::newRow("another format is no picture") << int(Flyers) << QStringList{"zip|galaga.png|BMP|red"} << "galaga"
                                                      << "" << QColor();
        QTest::newRow("another game's member") << int(Flyers) << QStringList{"zip|xevious.png|PNG|red"} << "galaga" << ""
                                               << QColor();
        QTest::newRow("a member that climbs out of the archive") << int(Flyers) << QStringList{"zip|../galaga.png|PNG|red"}
                                                                 << "galaga" << "" << QColor();
    }

    // Every layout picture is 64 x 48 and encoded in the format the row names, so a JPEG can sit
    // under a .png name to check that the content, not the extension, is judged.
    void lookup()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, layout);
        QFETCH(QString, zip);
        QFETCH(QString, found);
        QFETCH(QColor, colour);
        QTemporaryDir tmp;
        // The folder is named after the kind, for example "flyers", and archives are written
        // beside it as "flyers.zip" and "flyers.7z".
        const QString dir = tmp.filePath(name(kind));
        QHash<QString, Members> archives;
        for (const QString &item : layout) {
            const QStringList f = item.split(u'|');
            // Splits an item such as "zip|galaga.png|PNG|red" into place, member, format and
            // colour; "dir" items go into the folder as files and all other items are grouped per
            // archive.
            const QByteArray bytes = picture(QSize(64, 48), QColor(f[3]), f[2].toLatin1().constData());
            if (f[0] == "dir")
                TestUtil::writeFile(dir + u'/' + f[1], bytes);
            else
                archives[f[0]].append({f[1], bytes});
        }
        // All members bound for one archive are written in a single call, which keeps the layout's
        // order inside the archive.
        if (archives.contains("zip"))
            QVERIFY(PictureArchiveWriter::writeZip(dir + ".zip", archives["zip"]));
        if (archives.contains("7z"))
            QVERIFY(PictureArchiveWriter::write7z(dir + ".7z", archives["7z"]));

        const Catalogue c = games();
        ScreenshotFinder finder;
        const bool changed = finder.ShowPicture(c, c.FindZip(zip), kind, dir);
        // ShowPicture's result is true here exactly when a picture is expected, so an empty
        // "found" must also return false.
        QCOMPARE(changed, !found.isEmpty());
        QString expected;
        if (!found.isEmpty()) {
            const QString place = found.section(u'|', 0, 0), member = found.section(u'|', 1);
            // Worked example: found "zip|galaga.png" with dir ".../flyers" gives
            // ".../flyers.zip/galaga.png", while "dir|galaga.png" gives ".../flyers/galaga.png";
            // when nothing is found the expected path stays empty.
            expected = place == "dir" ? dir + u'/' + member : dir + u'.' + place + u'/' + member;
        }
        QCOMPARE(finder.currentPath(), expected);
        QCOMPARE(finder.source().inArchive(), found.startsWith("zip") || found.startsWith("7z"));
        // Either the centre colour matches within JPEG tolerance, or no colour is expected and the
        // picture must be null.
        QVERIFY(near(colourAt(finder.picture()), colour) || (!colour.isValid() && finder.picture().isNull()));
    }

    // Hostile archives count as no picture, and a good member beside a bad one still shows.
    void hostileArchives_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("harm");
        QTest::newRow("zip, member claiming gigabytes") << "zip" << "claims 4 GB";
        QTest::newRow("zip, member claiming less than it holds") << "zip" << "claims 1000 bytes";
        QTest::newRow("zip, cut") << "zip" << "cut";
        QTest::newRow("zip, a byte of the member changed") << "zip" << "damaged";
        QTest::newRow("zip, member beyond the picture limit") << "zip" << "too large";
        QTest::newRow("7z, cut") << "7z" << "cut";
        QTest::newRow("7z, member beyond the picture limit") << "7z" << "too large";
    }

    // galaga.png is the harmed member and xevious.png a small good one, so one archive tests both
    // refusal and that a neighbour still loads.
    void hostileArchives()
    {
        QFETCH(QString, archive);
        QFETCH(QString, harm);
        QTemporaryDir tmp;
        const QString dir = tmp.filePath("flyers");
        const QString path = dir + u'.' + archive;
        // A 300 x 200 picture is large enough to have real picture data for the "cut" and "claims
        // 1000 bytes" cases to interfere with.
        QByteArray bad = picture(QSize(300, 200), Qt::red);
        if (harm == "too large")
            bad += QByteArray(PictureArchive::kPictureLimit, '\0'); // PNG decoders stop at IEND: only the size tells
        if (harm == "damaged") {
            // Stored, so that the changed byte is the picture's own; only the checksum tells.
            QImage noise(300, 200, QImage::Format_RGB32);
            // The pattern varies per pixel, so the encoded PNG has varied bytes rather than a flat
            // fill.
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 300; ++x)
                    noise.setPixel(x, y, qRgb(x * 7 % 256, y * 3 % 256, (x ^ y) % 256));
            bad = PictureArchiveWriter::encoded(noise, "PNG");
        }
        const Members members{{"galaga.png", bad}, {"xevious.png", picture(QSize(30, 20), Qt::blue)}};
        // The third argument for zip turns on storing for the damaged case; 7z is written with
        // "deflate".
        QVERIFY(archive == "zip" ? PictureArchiveWriter::writeZip(path, members, harm == "damaged")
                                 : PictureArchiveWriter::write7z(path, members, "deflate"));
        // The member's recorded size is rewritten after writing, so the directory lies while the
        // data is unchanged.
        if (harm == "claims 4 GB")
            QVERIFY(PictureArchiveWriter::claimSize(path, "galaga.png", 0xFFFFFFF0u));
        if (harm == "claims 1000 bytes")
            QVERIFY(PictureArchiveWriter::claimSize(path, "galaga.png", 1000));
        if (harm == "cut")
            QVERIFY(PictureArchiveWriter::cut(path));
        if (harm == "damaged") {
            QByteArray bytes = TestUtil::readFile(path);
            // Changes the byte 40 past the first "IDAT" marker in the file by XOR with 0x55, then
            // writes the file back.
            const qsizetype at = bytes.indexOf("IDAT") + 40;
            bytes[at] = char(bytes[at] ^ 0x55);
            TestUtil::writeFile(path, bytes);
        }

        const Catalogue c = games();
        PictureArchives archives;
        // Loading the member directly through load() must also give a null image, not only the
        // finder's lookup.
        QVERIFY(load(Flyers, {path, "galaga.png"}, archives).isNull());
        ScreenshotFinder finder;
        finder.ShowPicture(c, c.FindZip(u"galaga"), Flyers, dir);
        QCOMPARE(finder.currentPath(), QString());
        QVERIFY(finder.picture().isNull());
        // Cutting the file leaves the whole archive unreadable, so xevious is also missing; every
        // other harm leaves xevious.png readable at "<archive>/xevious.png".
        const bool whole = harm != "cut";
        QCOMPARE(finder.ShowPicture(c, c.FindZip(u"xevious"), Flyers, dir), whole);
        QCOMPARE(finder.currentPath(), whole ? path + "/xevious.png" : QString());
    }

    // The limit is a member's size, whatever the directory claims and whatever reads first.
    void theLimitHoldsForEveryMember()
    {
        QTemporaryDir tmp;
        const QByteArray small = picture(QSize(8, 8), Qt::red);
        // Adding 5000 bytes makes b.png larger than the 4096 limit but smaller than the 8192 one
        // used by "roomy".
        const QByteArray large = picture(QSize(8, 8), Qt::red) + QByteArray(5000, 'x');
        for (const QString ext : {".zip", ".7z"}) {
            const QString path = tmp.filePath("titles" + ext);
            const Members members{{"a.png", small}, {"b.png", large}};
            QVERIFY(ext == ".zip" ? PictureArchiveWriter::writeZip(path, members) : PictureArchiveWriter::write7z(path, members));
            // The second argument is the per-member size limit; a member over it reads as an empty
            // QByteArray instead of failing the archive.
            PictureArchive a(path, 4096);
            QVERIFY(a.isOpen());
            QCOMPARE(a.read("a.png"), small);
            QCOMPARE(a.read("b.png"), QByteArray());
            // Member lookup ignores case; for a 7z this read also has to go back to the start
            // after b.png.
            QCOMPARE(a.read("A.PNG"), small); // read again, from the start of a 7z
            PictureArchive roomy(path, 8192);
            QCOMPARE(roomy.read("b.png"), large);
        }
    }

    // A 7z is read front to back: members are found in any order, forwards and backwards.
    void sevenZipMembersInAnyOrder()
    {
        QTemporaryDir tmp;
        const QString path = tmp.filePath("snap.7z");
        Members members;
        // Each member's width is 10 + i, so the decoded width shows which member was actually
        // returned.
        for (int i = 0; i < 40; ++i)
            members.append({QStringLiteral("g%1.png").arg(i), picture(QSize(10 + i, 10), QColor(i * 6, 0, 0))});
        QVERIFY(PictureArchiveWriter::write7z(path, members));
        PictureArchive a(path);
        QCOMPARE(a.memberCount(), 40);
        // The order goes forwards, back to an earlier member, to the last one and back again, and
        // repeats member 39 to check repeated reads.
        for (int i : {3, 4, 30, 2, 39, 0, 39}) {
            const QImage image = QImage::fromData(a.read(QStringLiteral("g%1.png").arg(i)));
            QCOMPARE(image.width(), 10 + i);
        }
    }

    // The directory is read once and kept; a changed file is read again.
    void theDirectoryIsKeptUntilTheFileChanges()
    {
        QTemporaryDir tmp;
        const QString path = tmp.filePath("flyers.zip");
        QVERIFY(PictureArchiveWriter::writeZip(path, {{"galaga.png", picture(QSize(8, 8), Qt::red)}}));
        PictureArchives archives;
        // PictureArchives keeps one shared PictureArchive per path; as long as the file is
        // unchanged the same pointer comes back.
        const std::shared_ptr<PictureArchive> first = archives.archive(path);
        QVERIFY(first);
        QVERIFY(archives.archive(path) == first);
        QVERIFY(archives.archive(path) == first);

        // Replaced by another archive (a new download of the collection).
        const QString next = tmp.filePath("next.zip");
        QVERIFY(PictureArchiveWriter::writeZip(next, {{"galaga.png", picture(QSize(8, 8), Qt::red)},
                                                      {"xevious.png", picture(QSize(8, 8), Qt::blue)}}));
        // Replacing the file at the same path must make the cache read the new directory, while
        // the old object keeps its own directory.
        QVERIFY(QFile::remove(path) && QFile::rename(next, path));
        const std::shared_ptr<PictureArchive> second = archives.archive(path);
        QVERIFY(second && second != first);
        QVERIFY(second->contains("xevious.png"));
        QVERIFY(!first->contains("xevious.png"));

        // Gone, then a damaged one in its place: none; the damaged one is not read at every look.
        QVERIFY(QFile::remove(path));
        // A removed file gives no archive rather than the stale cached one.
        QVERIFY(!archives.archive(path));
        // A file that starts like a zip but holds no archive also gives none, on each of the
        // following looks.
        TestUtil::writeFile(path, "PK\x03\x04 not an archive");
        QVERIFY(!archives.archive(path));
        QVERIFY(!archives.archive(path));
    }

    // Going from a clone to its master with the picture in an archive neither reads nor decodes again.
    void theSameMemberIsNotReloaded()
    {
        QTemporaryDir tmp;
        const QString dir = tmp.filePath("titles");
        QVERIFY(PictureArchiveWriter::writeZip(dir + ".zip", {{"puckman.png", picture(QSize(224, 288), Qt::red)}}));
        const Catalogue c = games();
        ScreenshotFinder f;
        // Index 1 is pacman, which has no title of its own, so its master puckman's titles.zip
        // member is shown and the call reports a change.
        QVERIFY(f.ShowPicture(c, 1, Titles, dir));
        // Worked example: puckman's 224 x 288 screen reduces to 3:4.
        QCOMPARE(f.ratio(), (Screenshot::Ratio{3, 4})); // a title screen takes the snapshot's ratio
        const qint64 key = f.picture().cacheKey();
        // Index 2 is puckman, whose picture is the same member, so nothing changes and the finder
        // keeps the decoded image, as the unchanged cacheKey shows.
        QVERIFY(!f.ShowPicture(c, 2, Titles, dir));
        QCOMPARE(f.picture().cacheKey(), key);
        // The same member as another kind is drawn again: its rules differ.
        QVERIFY(f.ShowPicture(c, 2, Flyers, dir));
        // As a flyer the picture keeps its own proportions: 224 x 288 reduces to 7:9.
        QCOMPARE(f.ratio(), (Screenshot::Ratio{7, 9}));
    }

    void sizesOfEachKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QSize>("target");
        // Every row passes 5 as the chosen filter; snapshots and title screens keep it and the
        // other kinds give 1.
        QTest::addColumn<int>("filter"); // with Lanczos chosen
        // A vertical game's screen in a 324 x 240 view.
        QTest::newRow("snapshot, kept at 3:4") << int(Snap) << QSize(224, 288) << true << QSize(180, 240) << 5;
        QTest::newRow("title screen, kept at 3:4") << int(Titles) << QSize(448, 576) << true << QSize(180, 240) << 5;
        // Without aspect a 160 x 200 title screen already fits the view, so it keeps its own size.
        QTest::newRow("title screen, not enlarged without aspect") << int(Titles) << QSize(160, 200) << false
                                                                   << QSize(160, 200) << 5;
        // Flyer 1000 x 1500 shrinks by its own proportions to fill 240 in height: 1500 / 240 =
        // 6.25, and 1000 / 6.25 = 160.
        QTest::newRow("flyer, shrunk in its own proportions") << int(Flyers) << QSize(1000, 1500) << true << QSize(160, 240) << 1;
        // Marquee 1280 x 320 fills the 324 width: 324 * 320 / 1280 = 81.
        QTest::newRow("marquee, wide") << int(Marquees) << QSize(1280, 320) << false << QSize(324, 81) << 1;
        // Logo 100 x 50 is enlarged to fit the view's 324 width: 324 * 50 / 100 = 162, within 240.
        QTest::newRow("logo, enlarged to fit") << int(Logo) << QSize(100, 50) << true << QSize(324, 162) << 1;
    }

    void sizesOfEachKind()
    {
        QFETCH(int, kind);
        QFETCH(QSize, picture);
        QFETCH(bool, keep);
        QFETCH(QSize, target);
        QFETCH(int, filter);
        // Entry 2 is puckman, the vertical 224 x 288 game, so snapshot and title ratios come out
        // as 3:4.
        TRecordset r = games()[2];
        const Screenshot::Ratio q = ratio(kind, picture, r);
        QCOMPARE(PictureKinds::targetSize(kind, QSize(324, 240), picture, keep, q), target);
        QCOMPARE(PictureKinds::filter(kind, 5), filter);
    }

    void kindsOnOfferAndTheirFolders()
    {
        QTemporaryDir tmp;
        Settings s;
        // With nothing in the base folder only the snapshot kind is on offer.
        QCOMPARE(offered(s, tmp.path()), QList<int>{Snap});
        QVERIFY(QDir().mkpath(tmp.filePath("titles")));
        QVERIFY(PictureArchiveWriter::writeZip(tmp.filePath("flyers.zip"), {{"a.png", picture(QSize(2, 2), Qt::red)}}));
        QVERIFY(PictureArchiveWriter::write7z(tmp.filePath("pcb.7z"), {{"a.png", picture(QSize(2, 2), Qt::red)}}));
        // A folder holding only a non-picture file still puts bosses on offer, and Pcb is offered
        // from a 7z with no folder at all.
        TestUtil::writeFile(tmp.filePath("bosses/readme.txt"), "x");
        QVERIFY(QDir().mkpath(tmp.filePath("elsewhere/my marquees")));
        // A directory set in the settings overrides the default folder under the base path, and
        // that directory's existence puts marquees on offer.
        s.marqueesDirectory = tmp.filePath("elsewhere/my marquees");
        QCOMPARE(offered(s, tmp.path()), (QList<int>{Snap, Titles, Flyers, Marquees, Pcb, Bosses}));
        QCOMPARE(folder(s, tmp.path(), Flyers), QDir::cleanPath(tmp.filePath("flyers")));
        QCOMPARE(folder(s, tmp.path(), Marquees), QDir::cleanPath(tmp.filePath("elsewhere/my marquees")));
        // Every kind's name converts back to the same kind; a name that is no kind, like "flyer",
        // gives -1.
        for (int k = 0; k < kCount; ++k)
            QCOMPARE(fromName(name(k)), k);
        QCOMPARE(fromName(u"flyer"), -1);
        QCOMPARE(caption(Flyers), QStringLiteral("フライヤー"));
        QCOMPARE(caption(Titles), QStringLiteral("タイトル"));
    }

    // The folders are rows of the settings file beside the snapshot folder, under MAME's names; the choice too.
    void foldersAndChoiceInTheSettingsFile()
    {
        Settings s;
        // Lines come from default Settings with an empty catalogue; each row is "<key> <value>"
        // with the default folder name, and the chosen kind defaults to "snap".
        const QStringList defaults = SettingsFile::lines(s, Catalogue());
        for (const char *line : {"titles_directory titles", "flyers_directory flyers", "cpanels_directory cpanel",
                                 "pcbs_directory pcb", "logos_directory logo", "artwork_preview_directory artpreview",
                                 "picture_kind snap"})
            QVERIFY2(defaults.contains(QString::fromLatin1(line)), line);
        s.flyersDirectory = "/media/art/flyers";
        s.selectDirectory = "select screens";
        s.pictureKind = "flyers";
        Settings r;
        // Written then parsed into fresh Settings, so changed folders and the chosen kind
        // round-trip while untouched ones stay at defaults.
        SettingsFile::parse(SettingsFile::lines(s, Catalogue()), r);
        QCOMPARE(r.flyersDirectory, s.flyersDirectory);
        QCOMPARE(r.selectDirectory, s.selectDirectory);
        QCOMPARE(r.pictureKind, QString("flyers"));
        QCOMPARE(r.titlesDirectory, QString("titles"));
        // A file from before these rows keeps the defaults.
        Settings old;
        // A file without the picture rows leaves the defaults in place instead of clearing them.
        SettingsFile::parse({"snapshot_directory shots", "### interface ###", "keep_aspect 1"}, old);
        QCOMPARE(old.flyersDirectory, QString("flyers"));
        QCOMPARE(old.pictureKind, QString("snap"));
    }
};

// Runs the tests with a core application only, with no GUI application.
QTEST_GUILESS_MAIN(TestPictureKinds)
#include "tst_picturekinds.moc"
