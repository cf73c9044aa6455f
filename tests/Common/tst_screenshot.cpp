/*
 * Exercises the screenshot helpers on real PNG files in temporary folders. aspectRatio chooses a
 * display ratio from picture size, per-screen resolution, screen count and orientation, and
 * targetSize fits a picture into a view, with or without keeping that ratio. scaled resamples with
 * a numbered filter. ScreenshotFinder loads a machine's picture or its master's and reports
 * whether the shown picture changed, and takeOut moves a picture out of a per-machine folder.
 */
#include "Common/Screenshot.h"
#include "TestUtil.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace Screenshot;

namespace {

// The parent folder is made first, since QImage::save does not create folders. A failing QVERIFY
// here returns only from this helper, but the test is still marked failed.
void writePng(const QString &path, QSize size, QColor colour = Qt::red)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(image.save(path, "PNG"));
}

} // namespace

class TestScreenshot : public QObject {
    Q_OBJECT

private slots:
    void aspectTable_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("screens");
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        // Each row gives the picture size w×h, one screen's x×y, the screen count, the orientation
        // and the expected a:b. With x×y known, screens side by side multiply the width: three
        // 256×224 screens in 768 pixels give 12:3. A few extra border pixels, as in 772 or 515,
        // give the same answer.
        QTest::newRow("vertical single screen") << 224 << 288 << 224 << 288 << 1 << true << 3 << 4;
        QTest::newRow("plain") << 320 << 240 << 320 << 240 << 1 << false << 4 << 3;
        QTest::newRow("three side by side") << 768 << 224 << 256 << 224 << 3 << false << 12 << 3;
        QTest::newRow("three side by side, 3X+4") << 772 << 224 << 256 << 224 << 3 << false << 12 << 3;
        QTest::newRow("two side by side") << 512 << 224 << 256 << 224 << 2 << false << 8 << 3;
        QTest::newRow("two side by side, 2X+2") << 514 << 224 << 256 << 224 << 2 << false << 8 << 3;
        QTest::newRow("two side by side, 2X+3") << 515 << 224 << 256 << 224 << 2 << false << 8 << 3;
        QTest::newRow("two stacked") << 256 << 448 << 256 << 224 << 2 << false << 2 << 3;
        QTest::newRow("two stacked, 2Y+2") << 256 << 450 << 256 << 224 << 2 << false << 2 << 3;
        // With x and y of 1 the screen size tells nothing, so the answer rests on picture size and
        // screen count. 950×1243 and 906×1197 come back as the size itself, and 300×300 over two
        // screens matches no rule and falls back to 3:4 for a vertical game.
        QTest::newRow("three, 512x704") << 512 << 704 << 1 << 1 << 3 << false << 28 << 33;
        QTest::newRow("two, in the wide band") << 640 << 240 << 1 << 1 << 2 << false << 8 << 3;
        QTest::newRow("two, 1156x224") << 1156 << 224 << 1 << 1 << 2 << false << 8 << 3;
        QTest::newRow("three, 1544x384") << 1544 << 384 << 1 << 1 << 3 << false << 12 << 3;
        QTest::newRow("512x128 whatever the screens") << 512 << 128 << 1 << 1 << 1 << true << 4 << 1;
        QTest::newRow("950x1243") << 950 << 1243 << 1 << 1 << 1 << false << 950 << 1243;
        QTest::newRow("906x1197") << 906 << 1197 << 1 << 1 << 1 << false << 906 << 1197;
        QTest::newRow("two, 320x416") << 320 << 416 << 1 << 1 << 2 << false << 4 << 6;
        QTest::newRow("two screens but no rule, vertical") << 300 << 300 << 1 << 1 << 2 << true << 3 << 4;
    }

    void aspectTable()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, screens);
        QFETCH(bool, vertical);
        QFETCH(int, a);
        QFETCH(int, b);
        const Ratio r = aspectRatio(w, h, x, y, screens, vertical);
        QCOMPARE(r.a, a);
        QCOMPARE(r.b, b);
    }

    void targetSizes_data()
    {
        QTest::addColumn<QSize>("view");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<QSize>("target");
        // With keep on, the largest a:b box inside the view is used: a 244×320 view gives width
        // 244 and height 244·3/4 = 183.
        QTest::newRow("keep, view wider than 4:3") << QSize(324, 240) << QSize(320, 240) << true << 4 << 3 << QSize(320, 240);
        QTest::newRow("keep, view taller") << QSize(244, 320) << QSize(320, 240) << true << 4 << 3 << QSize(244, 183);
        QTest::newRow("keep, 3:4 in the normal view") << QSize(324, 240) << QSize(224, 288) << true << 3 << 4 << QSize(180, 240);
        // 4/3 * 243 = 324 exactly; 3 * 325 / 4 = 243.75 rounds up.
        QTest::newRow("keep, rounding up") << QSize(325, 400) << QSize(1, 1) << true << 4 << 3 << QSize(325, 244);
        // Halves go to even: 3 * 2 / 4 = 1.5 -> 2, 3 * 6 / 4 = 4.5 -> 4.
        QTest::newRow("keep, half to even up") << QSize(2, 100) << QSize(1, 1) << true << 4 << 3 << QSize(2, 2);
        QTest::newRow("keep, half to even down") << QSize(6, 100) << QSize(1, 1) << true << 4 << 3 << QSize(6, 4);
        // With keep off, the picture is never enlarged, only shrunk by one factor to fit. 224×480
        // in a 324×240 view is halved to 112×240, and 200×5 in 100×100 gives height 2.5, rounded
        // to even as 2.
        QTest::newRow("off, not enlarged") << QSize(324, 240) << QSize(320, 240) << false << 4 << 3 << QSize(320, 240);
        QTest::newRow("off, vertical preset") << QSize(244, 320) << QSize(320, 240) << false << 4 << 3 << QSize(244, 183);
        QTest::newRow("off, too tall") << QSize(324, 240) << QSize(224, 480) << false << 4 << 3 << QSize(112, 240);
        QTest::newRow("off, half to even") << QSize(100, 100) << QSize(200, 5) << false << 4 << 3 << QSize(100, 2);
        // An empty view yields an invalid QSize, meaning nothing is drawn.
        QTest::newRow("an empty view draws nothing") << QSize(0, 240) << QSize(320, 240) << true << 4 << 3 << QSize();
    }

    void targetSizes()
    {
        QFETCH(QSize, view);
        QFETCH(QSize, picture);
        QFETCH(bool, keep);
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(QSize, target);
        QCOMPARE(targetSize(view, picture, keep, Ratio{a, b}), target);
    }

    void filtersResampleDifferently()
    {
        // A checkerboard: nearest keeps hard edges, the others blend.
        QImage board(64, 64, QImage::Format_RGB32);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                board.setPixel(x, y, ((x / 4 + y / 4) % 2) ? 0xFFFFFFFF : 0xFF000000);
        // Each filter scales 64 to 45 pixels, where the 4-pixel squares cannot land on whole
        // pixels, so any blending shows.
        QList<QImage> outs;
        for (int f : {0, 1, 2, 5}) {
            const QImage out = scaled(board, QSize(45, 45), f);
            QCOMPARE(out.size(), QSize(45, 45));
            outs << out;
        }
        // Counts pixels neither near black nor near white; only blending at square edges produces
        // them.
        auto grey = [](const QImage &img) {
            int n = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const int g = qGray(img.pixel(x, y));
                    n += (g > 16 && g < 240);
                }
            return n;
        };
        // Filter 0 must leave no such pixel, each other filter must leave some, and the three
        // blended results must differ from one another.
        QCOMPARE(grey(outs[0]), 0);
        for (int i = 1; i < 4; ++i)
            QVERIFY2(grey(outs[i]) > 0, qPrintable(QString::number(i)));
        QVERIFY(outs[1] != outs[2] && outs[2] != outs[3] && outs[1] != outs[3]);
        // An unknown filter number, here 3, maps to 1.
        QCOMPARE(validFilter(3), 1);
        // Filter 5 at the picture's own size returns it unchanged.
        QCOMPARE(scaled(board, QSize(64, 64), 5), board);
    }

    void findsTheOwnPictureThenTheMastersWithoutReloading()
    {
        QTemporaryDir tmp;
        const QString snap = tmp.filePath("snap");
        Catalogue c = TestUtil::catalogueOf({"pacman", "puckman", "galaga", "broken"});
        // pacman becomes a clone with MasterID 1, and only puckman carries screen data: 224×288,
        // vertical, one screen.
        c[0].Master = false;
        c[0].MasterID = 1;
        c[1].ResX = 224;
        c[1].ResY = 288;
        c[1].Vertical = true;
        c[1].NumScreens = 1;
        writePng(snap + "/puckman.png", QSize(224, 288));
        writePng(snap + "/puckman/0000.png", QSize(10, 10));
        writePng(snap + "/galaga/0000.png", QSize(20, 20));
        // These 16 bytes are not a loadable picture.
        TestUtil::writeFile(snap + "/broken.png", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));

        ScreenshotFinder f;
        // pacman has no picture of its own, so puckman.png is shown, taken before
        // puckman/0000.png, with the ratio from puckman's screen data.
        QVERIFY(f.ShowScreenshot(c, 0, snap)); // the clone shows its master's picture, with its screen data
        QCOMPARE(f.currentPath(), snap + "/puckman.png");
        QCOMPARE(f.ratio(), (Ratio{3, 4}));
        const qint64 key = f.picture().cacheKey();
        // puckman resolves to the same file, so nothing changes: false is returned and the image
        // keeps its cache key.
        QVERIFY(!f.ShowScreenshot(c, 1, snap)); // the same file: nothing reloaded
        QCOMPARE(f.picture().cacheKey(), key);
        // galaga has no flat picture, so the one inside its folder is used.
        QVERIFY(f.ShowScreenshot(c, 2, snap));
        QCOMPARE(f.currentPath(), snap + "/galaga/0000.png");
        // Going from a picture to none counts as a change; asking again for the same broken set
        // does not.
        QVERIFY(f.ShowScreenshot(c, 3, snap)); // a corrupt PNG counts as missing
        QVERIFY(f.currentPath().isEmpty());
        QVERIFY(f.picture().isNull());
        QVERIFY(!f.ShowScreenshot(c, 3, snap)); // still none: nothing to redraw
        // A real picture cut short counts as missing as well.
        QImage noise(200, 200, QImage::Format_RGB32);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                noise.setPixel(x, y, qRgb((x * 7 + y) % 256, (x * y) % 256, (y * 13) % 256));
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        noise.save(&buffer, "PNG");
        // Only the first half of a valid PNG is written, and loadPng must return a null image for
        // it.
        TestUtil::writeFile(snap + "/broken.png", buffer.data().left(buffer.data().size() / 2));
        QVERIFY(loadPng(snap + "/broken.png").isNull());
    }

    void takeOutMovesThePictureOutOfItsFolder()
    {
        QTemporaryDir tmp;
        const QString snap = tmp.filePath("snap");
        writePng(snap + "/galaga/0000.png", QSize(8, 8));
        // FOLDER/0000.png moves to FOLDER.png beside the folder, the emptied folder is removed,
        // and the new path is returned.
        QCOMPARE(takeOut(snap, snap + "/galaga/0000.png"), snap + "/galaga.png");
        QVERIFY(QFileInfo::exists(snap + "/galaga.png"));
        QVERIFY(!QFileInfo::exists(snap + "/galaga"));
        // The target exists: nothing moves.
        writePng(snap + "/xevious/0000.png", QSize(8, 8));
        writePng(snap + "/xevious/0001.png", QSize(8, 8));
        // Another picture remains in xevious, so the move happens but the folder stays.
        QCOMPARE(takeOut(snap, snap + "/xevious/0000.png"), snap + "/xevious.png");
        QVERIFY(QFileInfo::exists(snap + "/xevious")); // not empty: kept
        writePng(snap + "/dkong.png", QSize(8, 8));
        writePng(snap + "/dkong/0000.png", QSize(8, 8));
        // With dkong.png already present nothing moves and an empty string comes back; a picture
        // outside any machine folder also gives an empty string.
        QCOMPARE(takeOut(snap, snap + "/dkong/0000.png"), QString());
        QVERIFY(QFileInfo::exists(snap + "/dkong/0000.png"));
        QCOMPARE(takeOut(snap, snap + "/dkong.png"), QString());
    }
};

QTEST_GUILESS_MAIN(TestScreenshot)
#include "tst_screenshot.moc"
