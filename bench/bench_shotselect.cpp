// Key press to painted picture: Down in the game list selects the next game,
// whose 640x480 snapshot is decoded, scaled with the Lanczos filter and
// painted. The floor is the same walk on a folder without snapshots.
#include "Common/CatalogueFile.h"
#include "Unit1/Form1.h"
#include "Unit1/GameTableView.h"
#include "Unit1/ScreenshotController.h"
#include "Unit1/ScreenshotView.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kGames = 80;

void makeFolder(const QString &dir, bool shots)
{
    Catalogue c;
    QRandomGenerator rng(7);
    for (int i = 0; i < kGames; ++i) {
        TRecordset r;
        r.ZipName = QStringLiteral("game%1").arg(i, 3, 10, QChar(u'0'));
        r.DescE = r.DescJ = r.Kana = QStringLiteral("Game %1").arg(i, 3, 10, QChar(u'0'));
        r.Maker = QStringLiteral("Namco");
        r.Year = QStringLiteral("1980");
        r.Master = true;
        r.ID = r.MasterID = quint16(i);
        r.IDString = QString::number(i);
        r.Status = true;
        r.NumScreens = 1;
        r.ResX = 640;
        r.ResY = 480;
        c.records.push_back(r);
        if (!shots)
            continue;
        // A picture like a game's: flat areas, edges and some noise.
        QImage image(640, 480, QImage::Format_RGB32);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                image.setPixel(x, y, ((x / 16 + y / 16 + i) % 3) ? qRgb(20, 20, 80) : qRgb(250, rng.bounded(256), 40));
        QDir().mkpath(dir + "/snap");
        image.save(dir + "/snap/" + r.ZipName + ".png");
    }
    c.makers = QStringList{"Namco"};
    c.years = QStringList{"1980"};
    CatalogueFile::write(dir + "/kestrelan.data", c);
}

std::vector<double> walk(const QString &dir)
{
    TForm1 f(dir);
    f.resize(1100, 800);
    f.show();
    f.FormShow();
    if (!QTest::qWaitForWindowExposed(&f))
        std::fprintf(stderr, "the window was not shown\n");
    f.action("actVFLanczos")->trigger();
    f.ListView1->setFocus();
    QApplication::processEvents();
    std::vector<double> ms;
    for (int i = 1; i < kGames; ++i) {
        QElapsedTimer t;
        t.start();
        QTest::keyClick(f.ListView1, Qt::Key_Down);
        f.Image1->repaint();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    if (f.screenshots()->finder().currentPath().isEmpty() != !QDir(dir + "/snap").exists())
        std::fprintf(stderr, "unexpected picture state\n");
    f.close();
    return ms;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double worst(const std::vector<double> &v)
{
    return *std::max_element(v.begin(), v.end());
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir withShots, without;
    makeFolder(withShots.path(), true);
    makeFolder(without.path(), false);
    const std::vector<double> floor = walk(without.path());
    const std::vector<double> shots = walk(withShots.path());
    std::printf("next game, no snapshot (floor): median %.2f ms, worst %.2f ms\n", median(floor), worst(floor));
    std::printf("next game, 640x480 snapshot, Lanczos: median %.2f ms, worst %.2f ms (target: under 16 ms)\n",
                median(shots), worst(shots));
    return median(shots) < 16.0 ? 0 : 2;
}
