#include "Common/CatalogueFile.h"
#include "Common/PictureKinds.h"
#include "PictureArchiveWriter.h"
#include "TestUtil.h"
#include "support/WindowTestUtil.h"
#include "Unit1/Form1.h"
#include "Unit1/GameTableView.h"
#include "Unit1/LaunchController.h"
#include "Unit1/PictureKindChooser.h"
#include "Unit1/ScreenshotController.h"
#include "Unit1/ScreenshotView.h"
#include "unitSetting/SettingCopies.h"
#include "unitSetting/frmSetting.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using PictureArchiveWriter::picture;

namespace {

// galaga (horizontal, 256 x 224), puckman (vertical) and its clone pacman;
// snapshots in the folder, flyers in flyers.zip, title screens in titles/.
void makeProgramFolder(const QString &dir)
{
    // Five records: a shorter catalogue file is refused.
    Catalogue c = TestUtil::catalogueOf({"galaga", "pacman", "puckman", "xevious", "zaxxon"});
    for (int i = 0; i < 5; ++i) {
        c[i].Status = true;
        c[i].NumScreens = 1;
        c[i].ResX = i == 0 ? 256 : 224;
        c[i].ResY = i == 0 ? 224 : 288;
        c[i].Vertical = i != 0;
    }
    c[1].Master = false;
    c[1].CloneOf = "puckman";
    c[1].MasterID = 2;
    c.makers = QStringList{"Namco"};
    c.years = QStringList{"1980"};
    QVERIFY(CatalogueFile::write(QDir(dir).filePath("kestrelan.data"), c));
    TestUtil::writeFile(QDir(dir).filePath("snap/galaga.png"), picture(QSize(256, 224), Qt::green));
    QVERIFY(PictureArchiveWriter::writeZip(QDir(dir).filePath("flyers.zip"),
                                           {{"galaga.png", picture(QSize(200, 300), Qt::red)},
                                            {"puckman.jpg", picture(QSize(300, 200), Qt::blue, "JPEG")}}));
    TestUtil::writeFile(QDir(dir).filePath("titles/galaga/0000.png"), picture(QSize(256, 224), Qt::yellow));
}

void select(TForm1 &f, const QString &zip)
{
    const int row = f.gameList().rowOfZip(zip);
    QVERIFY(row >= 0);
    f.ListView1->setCurrentIndex(f.ListView1->model()->index(row, 0));
    QCOMPARE(f.CurrentZip, zip);
}

QStringList entries(const QComboBox *combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

// Opens the list and takes CAPTION with the arrow keys and Enter, as a user does.
void choose(TForm1 &f, const QString &caption)
{
    QComboBox *combo = f.cmbPictureKind;
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    QTRY_VERIFY(view->isVisible());
    const int row = combo->findText(caption);
    QVERIFY2(row >= 0, qPrintable(caption));
    for (int guard = 0; view->currentIndex().row() != row && guard < 40; ++guard)
        QTest::keyClick(view, view->currentIndex().row() < row ? Qt::Key_Down : Qt::Key_Up);
    QTest::keyClick(view, Qt::Key_Return);
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(combo->currentText(), caption);
}

// The colour in the middle of the drawn picture.
QColor shown(const TForm1 &f)
{
    const QImage &p = f.Image1->picture();
    return p.isNull() ? QColor() : QColor(p.pixel(p.width() / 2, p.height() / 2));
}

bool near(QColor a, QColor b)
{
    return a.isValid() && qAbs(a.red() - b.red()) < 16 && qAbs(a.green() - b.green()) < 16
        && qAbs(a.blue() - b.blue()) < 16;
}

using WindowTestUtil::onModal;

} // namespace

class TestPictureChooser : public QObject {
    Q_OBJECT

private slots:
    // As a new user: flyers.zip and a titles folder in place, フライヤー and
    // タイトル show the game's pictures, and the choice is back after a restart.
    void flyersAndTitlesThenARestart()
    {
        QTemporaryDir dir;
        makeProgramFolder(dir.path());
        {
            TForm1 f(dir.path());
            f.show();
            QVERIFY(f.FormShow());
            QVERIFY(QTest::qWaitForWindowExposed(&f));
            QCOMPARE(entries(f.cmbPictureKind), (QStringList{"スナップショット", "タイトル", "フライヤー"}));
            QCOMPARE(f.cmbPictureKind->currentText(), QString("スナップショット"));
            select(f, "galaga");
            QVERIFY(near(shown(f), Qt::green));

            choose(f, "フライヤー");
            const ScreenshotFinder &finder = f.screenshots()->finder();
            QCOMPARE(finder.currentPath(), QDir::cleanPath(dir.filePath("flyers.zip")) + "/galaga.png");
            QVERIFY(near(shown(f), Qt::red));
            // A flyer keeps its own 2:3, fitted into the view, whatever the aspect setting says.
            const QSize view = f.Image1->size();
            QCOMPARE(f.Image1->picture().size(), Screenshot::targetSize(view, QSize(200, 300), true, {2, 3}));
            f.action("actKeepAspect")->trigger();
            QCOMPARE(f.Image1->picture().size(), Screenshot::targetSize(view, QSize(200, 300), true, {2, 3}));
            f.action("actKeepAspect")->trigger();
            // The archive is the collection's own: nothing in it is deleted or moved.
            QVERIFY(!f.action("actDelScreenShot")->isEnabled());
            QVERIFY(!f.action("actVTakeOut")->isEnabled());

            // A clone without a flyer of its own shows its master's, a JPEG.
            select(f, "pacman");
            QCOMPARE(finder.currentPath(), QDir::cleanPath(dir.filePath("flyers.zip")) + "/puckman.jpg");
            QVERIFY(near(shown(f), Qt::blue));

            choose(f, "タイトル");
            QVERIFY(f.Image1->picture().isNull()); // no title screen for pacman or puckman
            select(f, "galaga");
            QCOMPARE(finder.currentPath(), QDir::cleanPath(dir.filePath("titles/galaga/0000.png")));
            QVERIFY(near(shown(f), Qt::yellow));
            // A title screen is a screen: the snapshot's 4:3 of a horizontal game.
            QCOMPARE(f.Image1->picture().size(), Screenshot::targetSize(f.Image1->size(), QSize(256, 224), true, {4, 3}));
            QVERIFY(f.action("actDelScreenShot")->isEnabled());
            QVERIFY(f.action("actVTakeOut")->isEnabled());
            f.close();
        }
        QVERIFY(TestUtil::readFile(dir.filePath("kestrelan.ini")).contains("\r\npicture_kind titles\r\n"));
        TForm1 g(dir.path());
        g.show();
        QVERIFY(g.FormShow());
        QCOMPARE(g.cmbPictureKind->currentText(), QString("タイトル"));
        QCOMPARE(g.CurrentZip, QString("galaga"));
        QTRY_VERIFY(near(shown(g), Qt::yellow));
    }

    // A folder put in place while the window is open is offered when the list opens;
    // a chosen kind whose folder has gone shows the snapshots, and the choice waits for it.
    void theOfferFollowsTheFolders()
    {
        QTemporaryDir dir;
        makeProgramFolder(dir.path());
        TForm1 f(dir.path());
        f.show();
        QVERIFY(f.FormShow());
        select(f, "galaga");
        TestUtil::writeFile(dir.filePath("marquees/galaga.png"), picture(QSize(400, 100), Qt::magenta));
        choose(f, "マーキー");
        QVERIFY(near(shown(f), Qt::magenta));
        QCOMPARE(f.Image1->picture().size(), Screenshot::targetSize(f.Image1->size(), QSize(400, 100), true, {4, 1}));

        QVERIFY(QDir(dir.filePath("marquees")).removeRecursively());
        f.cmbPictureKind->showPopup();
        QTRY_VERIFY(f.cmbPictureKind->view()->isVisible());
        f.cmbPictureKind->hidePopup();
        QCOMPARE(entries(f.cmbPictureKind), (QStringList{"スナップショット", "タイトル", "フライヤー"}));
        QCOMPARE(f.cmbPictureKind->currentText(), QString("スナップショット"));
        QVERIFY(near(shown(f), Qt::green));
        QCOMPARE(f.settings().pictureKind, QString("marquees"));
    }

    // The folder page of the settings dialog holds each kind's folder; OK shows the new folder's picture.
    void theSettingsDialogMovesAFolder()
    {
        QTemporaryDir dir;
        makeProgramFolder(dir.path());
        QVERIFY(PictureArchiveWriter::write7z(dir.filePath("art/flyers.7z"),
                                              {{"galaga/0000.png", picture(QSize(200, 300), Qt::cyan)}}));
        TForm1 f(dir.path());
        f.show();
        QVERIFY(f.FormShow());
        select(f, "galaga");
        choose(f, "フライヤー");
        QVERIFY(near(shown(f), Qt::red));

        TfrmSetting *d = f.launcher()->settingsDialog();
        d->chooseFolder = [&](const QString &caption, const QString &) {
            return caption == QStringLiteral("フォルダを選択 (フライヤー)") ? dir.filePath("art/flyers") : QString();
        };
        QStringList before;
        onModal([&](QWidget *w) {
            QCOMPARE(w, d);
            const int flyers = SettingCopies::kFirstPictureKind + PictureKinds::Flyers - 1;
            QCOMPARE(d->ComboBox1->itemText(flyers), QString("フライヤー"));
            QCOMPARE(d->ComboBox1->itemText(SettingCopies::kKinds - 1), QString("アートワーク"));
            d->ComboBox1->setCurrentIndex(flyers);
            before << d->ListView1->item(0)->text();
            d->Button1->click();
            d->btnOK->click();
        });
        f.action("actORomDir")->trigger();
        QCOMPARE(before, QStringList{"flyers"});
        QCOMPARE(f.settings().flyersDirectory, dir.filePath("art/flyers"));
        QCOMPARE(f.screenshots()->finder().currentPath(), QDir::cleanPath(dir.filePath("art/flyers.7z")) + "/galaga/0000.png");
        QVERIFY(near(shown(f), Qt::cyan));
    }
};

QTEST_MAIN(TestPictureChooser)
#include "tst_picturechooser.moc"
