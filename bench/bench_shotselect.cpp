// Key press to painted picture: Down in the game list selects the next game,
// whose 640x480 snapshot is decoded, scaled with the Lanczos filter and
// painted. The floor is the same walk on a folder without snapshots; the
// same pictures are also walked in a 20,000-member snap.zip (the target:
// at most 1.5 times the folder's median) and, for the record, a solid snap.7z.
#include "Common/CatalogueFile.h"
#include "PictureArchiveWriter.h"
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

enum class Shots { None, Folder, Zip, SevenZip };

constexpr int kArchiveMembers = 20000;

void makeFolder(const QString &dir, Shots where)
{
    const bool shots = where != Shots::None;
    PictureArchiveWriter::Members members;
    // The other games of a full collection: small pictures around the walked ones.
    const QByteArray filler = PictureArchiveWriter::picture(QSize(16, 12), Qt::darkGray);
    for (int i = 0; i < kArchiveMembers - kGames; ++i) {
        members.append({QStringLiteral("%1%2.png").arg(i < (kArchiveMembers - kGames) / 2 ? "a" : "z").arg(i, 5, 10, QChar(u'0')),
                        filler});
    }
    const qsizetype middle = members.size() / 2;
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
        if (where == Shots::Folder) {
            QDir().mkpath(dir + "/snap");
            image.save(dir + "/snap/" + r.ZipName + ".png");
        } else {
            members.insert(middle + i, {r.ZipName + ".png", PictureArchiveWriter::encoded(image, "PNG")});
        }
    }
    if (where == Shots::Zip && !PictureArchiveWriter::writeZip(dir + "/snap.zip", members))
        std::fprintf(stderr, "snap.zip was not written\n");
    if (where == Shots::SevenZip && !PictureArchiveWriter::write7z(dir + "/snap.7z", members))
        std::fprintf(stderr, "snap.7z was not written\n");
    c.makers = QStringList{"Namco"};
    c.years = QStringList{"1980"};
    CatalogueFile::write(dir + "/kestrelan.data", c);
}

std::vector<double> walk(const QString &dir)
{
    // Each walk starts at the first game: the last one kept no settings of its own.
    QFile::remove(dir + "/kestrelan.ini");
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
    const bool pictures = QDir(dir + "/snap").exists() || QFileInfo::exists(dir + "/snap.zip")
        || QFileInfo::exists(dir + "/snap.7z");
    if (f.screenshots()->finder().currentPath().isEmpty() == pictures)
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
    QTemporaryDir without, folder, zip, sevenZip;
    makeFolder(without.path(), Shots::None);
    makeFolder(folder.path(), Shots::Folder);
    makeFolder(zip.path(), Shots::Zip);
    makeFolder(sevenZip.path(), Shots::SevenZip);
    // Folder and zip walks take turns, so that a busy moment of the machine does not fall on one of them only.
    const std::vector<double> floor = walk(without.path());
    std::vector<double> shots = walk(folder.path());
    std::vector<double> zipped = walk(zip.path());
    const std::vector<double> shots2 = walk(folder.path());
    const std::vector<double> zipped2 = walk(zip.path());
    if (median(shots2) < median(shots))
        shots = shots2;
    if (median(zipped2) < median(zipped))
        zipped = zipped2;
    const std::vector<double> seven = walk(sevenZip.path());
    const double ratio = median(zipped) / median(shots);
    std::printf("next game, no snapshot (floor): median %.2f ms, worst %.2f ms\n", median(floor), worst(floor));
    std::printf("next game, 640x480 snapshot, Lanczos: median %.2f ms, worst %.2f ms (target: under 16 ms)\n",
                median(shots), worst(shots));
    std::printf("next game, the same in a %d-member snap.zip: median %.2f ms, worst %.2f ms (first press: %.2f ms; "
                "%.2f x the folder (target: at most 1.5 x, under 16 ms)\n",
                kArchiveMembers, median(zipped), worst(zipped), zipped.front(), ratio);
    std::printf("next game, the same in a solid %d-member snap.7z: median %.2f ms, worst %.2f ms (first: %.2f ms)\n",
                kArchiveMembers, median(seven), worst(seven), seven.front());
    return median(shots) < 16.0 && median(zipped) < 16.0 && ratio <= 1.5 ? 0 : 2;
}
