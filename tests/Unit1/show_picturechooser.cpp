// Shows the main window with a snapshot folder, flyers.zip and a titles
// folder, walks the picture kind chooser and saves a picture of the screen at
// each step, to look at it under a real window manager:
// show_picturechooser OUTDIR (not a test).
#include "Common/CatalogueFile.h"
#include "PictureArchiveWriter.h"
#include "Unit1/Form1.h"
#include "Unit1/GameTableView.h"
#include "Unit1/PictureKindChooser.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using PictureArchiveWriter::encoded;

namespace {

// Fills the whole image with COLOUR, draws a white frame inset 4 pixels from each edge and centres
// TEXT in a font one eighth of the image height (a 224×288 snap gets a 36-pixel font), then
// encodes it as FORMAT through PictureArchiveWriter.
QByteArray art(QSize size, QColor colour, const QString &text, const char *format = "PNG")
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QPainter p(&image);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("Noto Sans CJK JP"));
    f.setPixelSize(size.height() / 8);
    p.setFont(f);
    p.drawRect(image.rect().adjusted(4, 4, -5, -5));
    p.drawText(image.rect(), Qt::AlignCenter, text);
    p.end();
    return encoded(image, format);
}

// Makes the parent folders first; when the file cannot be opened it writes nothing and the run
// goes on without a message.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// Builds a five-game catalogue in which every game is a vertical 224×288 single-screen 1980 Namco
// title, then lays pictures beside it: galaga has a snap, a flyer inside flyers.zip and a titles
// folder, and puckman has only a flyer in the zip.
void makeProgramFolder(const QString &dir)
{
    Catalogue c;
    // The two arrays are read by the same index, so a title and its zip name must stay in the same
    // position.
    const char *titles[] = {"Galaga", "Pac-Man (Midway)", "Puck Man", "Xevious", "Zaxxon"};
    const char *zips[] = {"galaga", "pacman", "puckman", "xevious", "zaxxon"};
    for (int i = 0; i < 5; ++i) {
        TRecordset r;
        r.ZipName = QString::fromLatin1(zips[i]);
        r.Year = QStringLiteral("1980");
        r.Maker = QStringLiteral("Namco");
        r.Master = true;
        r.Sounds = r.Screens = QStringLiteral("--");
        // Each game starts as its own master, with ID and MasterID equal to its index, until the
        // lines below turn one of them into a clone.
        r.ID = r.MasterID = quint16(i);
        r.IDString = QString::number(i);
        c.records.push_back(r);
    }
    for (int i = 0; i < 5; ++i) {
        c[i].DescE = c[i].DescJ = c[i].Kana = QString::fromLatin1(titles[i]);
        c[i].Status = true;
        c[i].NumScreens = 1;
        c[i].ResX = 224;
        c[i].ResY = 288;
        c[i].Vertical = true;
    }
    // Index 1 (pacman) becomes a clone of puckman, and MasterID 2 is puckman's index in the arrays
    // above.
    c[1].Master = false;
    c[1].CloneOf = "puckman";
    c[1].MasterID = 2;
    c.makers = QStringList{"Namco"};
    c.years = QStringList{"1980"};
    CatalogueFile::write(QDir(dir).filePath("kestrelan.data"), c);
    // The command viewer would stand over the picture.
    writeFile(QDir(dir).filePath("kestrelan.ini"), "### interface ###\r\n\r\ncv_visible 0\r\n");
    writeFile(QDir(dir).filePath("snap/galaga.png"), art(QSize(224, 288), QColor(20, 60, 20), "snap"));
    PictureArchiveWriter::writeZip(QDir(dir).filePath("flyers.zip"),
                                   {{"galaga.jpg", art(QSize(400, 600), QColor(150, 20, 20), "flyers.zip", "JPEG")},
                                    {"puckman.png", art(QSize(600, 400), QColor(20, 20, 150), "puckman flyer")}});
    writeFile(QDir(dir).filePath("titles/galaga/0000.png"), art(QSize(224, 288), QColor(120, 100, 0), "title"));
}

} // namespace

// Maps the Japanese interface font name to Noto Sans CJK JP and uses the Fusion style, so the
// pictures come out the same on any desktop.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QFont::insertSubstitutions(QStringLiteral("メイリオ"), {QStringLiteral("Noto Sans CJK JP")});
    QFont ui(QStringLiteral("メイリオ"));
    ui.setPixelSize(12);
    QApplication::setFont(ui);
    QApplication::setStyle(QStringLiteral("Fusion"));
    const QString out = app.arguments().value(1, QStringLiteral("."));
    QTemporaryDir dir;
    makeProgramFolder(dir.path());
    TForm1 f(dir.path());
    f.resize(1000, 760);
    f.show();
    f.FormShow();
    // Selects the first list row before the steps start, so the first picture already shows a
    // game's snap.
    f.ListView1->setCurrentIndex(f.ListView1->model()->index(0, 0));
    // grabWindow(0) takes the whole screen rather than the form, so an open popup is in the
    // picture too.
    auto grab = [&](const char *name) {
        QGuiApplication::primaryScreen()->grabWindow(0).save(out + u'/' + QLatin1String(name));
    };
    // Expects the popup to be open; moves its current item one arrow key at a time until ROW is
    // reached, then presses Return to choose it.
    auto pick = [&](int row) {
        QAbstractItemView *view = f.cmbPictureKind->view();
        while (view->currentIndex().row() != row)
            QTest::keyClick(view, view->currentIndex().row() < row ? Qt::Key_Down : Qt::Key_Up);
        QTest::keyClick(view, Qt::Key_Return);
    };
    // The timer runs one step per second, which gives each change time to be painted. Each step
    // takes its picture before it acts, so a picture shows what the step before it did. The fifth
    // step takes no picture.
    std::vector<std::function<void()>> steps{
        [&] { grab("1-snap.png"); f.cmbPictureKind->showPopup(); },
        [&] { grab("2-popup.png"); pick(2); },
        [&] { grab("3-flyers.png"); f.ListView1->setCurrentIndex(f.ListView1->model()->index(1, 0)); },
        [&] { grab("4-clone-flyer.png"); f.cmbPictureKind->showPopup(); },
        [&] { pick(1); f.ListView1->setCurrentIndex(f.ListView1->model()->index(0, 0)); },
        [&] { grab("5-titles.png"); app.quit(); },
    };
    // After the last step has run, the timer keeps firing but does nothing, and the quit in that
    // last step ends exec().
    size_t next = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (next < steps.size())
            steps[next++]();
    });
    timer.start(1000);
    return app.exec();
}
