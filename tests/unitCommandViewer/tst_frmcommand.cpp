#include "Common/Settings.h"
#include "TestUtil.h"
#include "unitCommandViewer/CommandFixture.h"
#include "unitCommandViewer/CommandRenderer.h"
#include "unitCommandViewer/CommandViewerRules.h"
#include "unitCommandViewer/frmCommand.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace {

int screenWidth()
{
    const QRect g = QGuiApplication::primaryScreen()->geometry();
    return g.x() + g.width();
}

// A move list whose sections are long (they scroll) and of chosen widths.
QByteArray fixture()
{
    QByteArray long1 = "$cmd\nLong\n";
    for (int i = 0; i < 120; ++i)
        long1 += "line " + QByteArray::number(i) + " _2_3_6_P\n";
    long1 += "$end\n";
    QByteArray wide = "$cmd\nWide\n" + QByteArray(60, 'w') + "\n$end\n";
    QByteArray widest = "$cmd\nWidest\n" + QByteArray(172, 'x') + "\n$end\n";
    return "$info=longgame\n" + long1 + long1 + wide + widest + "$info=pacman,puckman\n$cmd\nP\n$end\n";
}

} // namespace

class TstFrmCommand : public QObject {
    Q_OBJECT

private slots:
    void fixtureFileSections();
    void scrollAndOptions();
    void wheel();
    void autoResize_data();
    void autoResize();
    void startPlacement_data();
    void startPlacement();
    void settingsRoundTrip();
    void toggleAction();
    void noFile();
    void readsAfterTheFirstPaint();
};

void TstFrmCommand::fixtureFileSections()
{
    QTemporaryDir program;
    QVERIFY(CommandFixture::write(program.filePath("dats/command.dat")));
    TfrmCommand v(program.path());
    QVERIFY(!v.isVisible());
    QCOMPARE(v.windowTitle(), QStringLiteral("コマンドビューア"));
    v.LoadCommandDat(program.filePath("dats"));
    QVERIFY(v.datLoaded());
    v.setInitialIndex(2);
    v.LoadCommand("skyraid", "skyraid");
    // skyraid has two sections: the stored section waits for an entry that has it.
    QCOMPARE(v.cmbCommandType->count(), 2);
    QCOMPARE(v.cmbCommandType->currentIndex(), 0);
    QCOMPARE(v.initialIndex(), 2);
    QVERIFY(v.cmbCommandType->isEnabled());
    QCOMPARE(v.cmbCommandType->itemText(0), QString("[Controls]"));
    QCOMPARE(v.Image1->size(), v.picture().size());
    QVERIFY(v.picture().width() > 0);
    v.LoadCommand("brawlers", "brawlers");
    QCOMPARE(v.cmbCommandType->currentIndex(), 2);
    QCOMPARE(v.cmbCommandType->currentText(), QStringLiteral("«Specials»"));
    QCOMPARE(v.initialIndex(), -1);
    v.LoadCommand("brawlersh", "brawlers");
    QCOMPARE(v.cmbCommandType->currentIndex(), 0);
    QCOMPARE(v.cmbCommandType->itemText(1), QString("Hack Moves"));
    // The picture is the section drawn as the renderer draws it.
    QImage expected;
    CommandRenderer::RenderCommandText(expected, v.commands()[0], CommandRenderer::Options{});
    QCOMPARE(v.picture(), expected);
    // A clone named after ", " has a blank in the file and matches nothing: its master's entry shows.
    v.LoadCommand("brawlersu", "brawlers");
    QCOMPARE(v.cmbCommandType->itemText(3), QString("Ranger"));
}

void TstFrmCommand::scrollAndOptions()
{
    QTemporaryDir program;
    TestUtil::writeFile(program.filePath("command.dat"), fixture());
    TfrmCommand v(program.path());
    v.resize(360, 500);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    v.LoadCommandDat(QString());
    v.LoadCommand("longgame", "longgame");
    QCOMPARE(v.cmbCommandType->count(), 4);
    QScrollBar *bar = v.ScrollBox1->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 500);
    bar->setValue(400);
    const QImage plain = v.picture();
    // Ticking 2P redraws the same section at the same place, mirrored.
    v.chkP2->setChecked(true);
    QCOMPARE(bar->value(), 400);
    QVERIFY(v.picture() != plain);
    QCOMPARE(v.picture().size(), plain.size());
    v.chkZentoHan->setChecked(true);
    QCOMPARE(bar->value(), 400);
    // Another section starts at the top.
    v.cmbCommandType->setCurrentIndex(1);
    QCOMPARE(bar->value(), 0);
    bar->setValue(300);
    // A clone that shares the entry does not redraw; another entry does.
    v.LoadCommand("longgame", "longgame");
    QCOMPARE(v.cmbCommandType->currentIndex(), 1);
    QCOMPARE(bar->value(), 300);
    v.LoadCommand("pacman", "puckman");
    QCOMPARE(v.cmbCommandType->count(), 1);
    QCOMPARE(bar->value(), 0);
    v.LoadCommand("dkong", "dkong");
    QCOMPARE(v.cmbCommandType->count(), 0);
    QVERIFY(!v.cmbCommandType->isEnabled());
    QCOMPARE(v.Image1->size(), QSize(0, 0));
}

void TstFrmCommand::wheel()
{
    QTemporaryDir program;
    TestUtil::writeFile(program.filePath("command.dat"), fixture());
    TfrmCommand v(program.path());
    v.resize(360, 500);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    v.LoadCommandDat(QString());
    v.LoadCommand("longgame", "longgame");
    QScrollBar *bar = v.ScrollBox1->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 500);
    auto wheelOn = [](QWidget *w, int delta) {
        const QPoint at(w->width() / 2, qMin(10, w->height() / 2));
        QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
    };
    wheelOn(v.Image1, -120);
    QCOMPARE(bar->value(), 36);
    wheelOn(v.Image1, -480); // once per event, whatever the delta
    QCOMPARE(bar->value(), 72);
    wheelOn(v.ScrollBox1->viewport(), 120);
    QCOMPARE(bar->value(), 36);
    wheelOn(bar, -120); // the scroll bar is part of the box
    QCOMPARE(bar->value(), 72);
    wheelOn(bar, 120);
    QCOMPARE(bar->value(), 36);
    // Over the section list the wheel is the list's (at its first row, up changes nothing).
    wheelOn(v.cmbCommandType, 120);
    QCOMPARE(v.cmbCommandType->currentIndex(), 0);
    QCOMPARE(bar->value(), 36);
    // A click on the picture gives the scroll box the keyboard.
    QTest::mouseClick(v.Image1, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTRY_VERIFY(v.ScrollBox1->hasFocus());
}

void TstFrmCommand::autoResize_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<bool>("docked");
    QTest::addColumn<int>("left");
    QTest::newRow("docked widens leftwards") << 2 << true << 0;
    QTest::newRow("undocked grows rightwards") << 2 << false << 10;
    QTest::newRow("undocked pushed back at the edge") << 2 << false << -1;
    QTest::newRow("widest picture is limited") << 3 << false << 0;
}

void TstFrmCommand::autoResize()
{
    QFETCH(int, section);
    QFETCH(bool, docked);
    QFETCH(int, left);
    QTemporaryDir program;
    TestUtil::writeFile(program.filePath("command.dat"), fixture());
    TfrmCommand v(program.path());
    v.resize(330, 500);
    const int sw = screenWidth();
    const int startLeft = docked ? sw - v.frameGeometry().width() : left >= 0 ? left : sw - 340;
    v.move(startLeft, 30);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    QTRY_COMPARE(v.pos().x(), startLeft);
    v.LoadCommandDat(QString());
    v.LoadCommand("longgame", "longgame");
    v.chkAutoResize->setChecked(true);
    v.cmbCommandType->setCurrentIndex(section);
    const int scrollBar = v.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, v.ScrollBox1);
    const int asked = CommandViewerRules::resizeWidth(v.picture().width(), scrollBar);
    const int expected = qMin(asked, CommandViewerRules::kMaxWidth);
    QTRY_COMPARE(v.width(), expected);
    const int frameWidth = v.frameGeometry().width();
    if (docked)
        QTRY_COMPARE(v.pos().x() + frameWidth, sw);
    else if (startLeft + frameWidth > sw)
        QTRY_COMPARE(v.pos().x(), qMax(0, sw - frameWidth)); // a window wider than the screen shows its left edge
    else
        QCOMPARE(v.pos().x(), startLeft);
    if (section == 3) {
        QVERIFY(v.picture().width() > 1200);
        QCOMPARE(asked, 1000 + scrollBar + 4);
    }
}

void TstFrmCommand::startPlacement_data()
{
    QTest::addColumn<int>("storedLeft");
    QTest::addColumn<int>("storedTop");
    QTest::addColumn<QPoint>("expected"); // -1: the screen's right edge minus the width; -2: the main window's top
    QTest::newRow("kept") << 100 << 60 << QPoint(100, 60);
    QTest::newRow("left beyond the screen") << 100000 << 60 << QPoint(-1, 60);
    // Kept by the rule, then moved back onto the screen: it would stand 339 pixels past its edge.
    QTest::newRow("just inside the rule") << -11 << 60 << QPoint(-1, 60);
    QTest::newRow("above the screen") << 100 << -40 << QPoint(100, 0);
    QTest::newRow("top below the work area") << 100 << 100000 << QPoint(100, -2);
}

void TstFrmCommand::startPlacement()
{
    QFETCH(int, storedLeft);
    QFETCH(int, storedTop);
    QFETCH(QPoint, expected);
    const int sw = screenWidth();
    Settings s;
    s.cvLeft = storedLeft == -11 ? sw - 11 : storedLeft;
    s.cvTop = storedTop;
    s.cvWidth = 350;
    s.cvHeight = 420;
    QTemporaryDir program;
    TfrmCommand v(program.path());
    v.applySettings(s, 77);
    const int x = expected.x() == -1 ? sw - 350 : expected.x() == -11 ? sw - 11 : expected.x();
    const int y = expected.y() == -2 ? 77 : expected.y();
    QCOMPARE(v.pos(), QPoint(x, y));
    QCOMPARE(v.size(), QSize(350, 420));
}

void TstFrmCommand::settingsRoundTrip()
{
    QTemporaryDir program;
    TestUtil::writeFile(program.filePath("command.dat"), fixture());
    Settings s; // the defaults: no stored left, always on top
    TfrmCommand v(program.path());
    v.applySettings(s, 0);
    QCOMPARE(v.pos().x(), screenWidth() - 366);
    QCOMPARE(v.pos().y(), 30);
    QCOMPARE(v.size(), QSize(366, 600));
    QVERIFY(v.chkAlwaysOnTop->isChecked());
    QVERIFY(v.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!v.chkP2->isChecked() && !v.chkZentoHan->isChecked() && !v.chkAutoResize->isChecked());

    s.cvP2 = s.cvZenToHan = s.cvAutoResize = true;
    s.cvAlwaysOnTop = false;
    s.cvIndex = 1;
    s.cvLeft = 12;
    s.cvTop = 34;
    v.applySettings(s, 0);
    QVERIFY(!(v.windowFlags() & Qt::WindowStaysOnTopHint));
    v.LoadCommandDat(QString());
    v.LoadCommand("longgame", "longgame");
    QCOMPARE(v.cmbCommandType->currentIndex(), 1);
    Settings out;
    v.gatherSettings(out);
    QCOMPARE(out.cvVisible, false);
    QCOMPARE(out.cvLeft, std::optional<int>(12));
    QCOMPARE(out.cvTop, 34);
    QVERIFY(out.cvP2 && out.cvZenToHan && out.cvAutoResize && !out.cvAlwaysOnTop);
    QCOMPARE(out.cvIndex, 1);
    v.LoadCommand("dkong", "dkong");
    v.gatherSettings(out);
    QCOMPARE(out.cvIndex, -1);
}

void TstFrmCommand::toggleAction()
{
    QTemporaryDir program;
    QWidget owner;
    QAction act(QStringLiteral("コマンドビューアを開く"), &owner);
    act.setEnabled(false);
    TfrmCommand v(program.path());
    v.bindAction(&act);
    QVERIFY(act.isEnabled());
    QCOMPARE(act.text(), QStringLiteral("コマンドビューアを開く"));
    act.trigger();
    QTRY_VERIFY(v.isVisible());
    QCOMPARE(act.text(), QStringLiteral("コマンドビューアを閉じる"));
    // The close box hides it; the caption follows.
    v.close();
    QTRY_VERIFY(!v.isVisible());
    QCOMPARE(act.text(), QStringLiteral("コマンドビューアを開く"));
    // Ticking "always on top" while it shows keeps it showing.
    act.trigger();
    QTRY_VERIFY(v.isVisible());
    v.chkAlwaysOnTop->setChecked(true);
    QTRY_VERIFY(v.isVisible());
    QVERIFY(v.windowFlags() & Qt::WindowStaysOnTopHint);
}

void TstFrmCommand::noFile()
{
    QTemporaryDir program;
    TestUtil::writeFile(program.filePath("command.dat"), fixture());
    TfrmCommand v(program.path());
    v.LoadCommandDat(QString());
    v.LoadCommand("longgame", "longgame");
    QVERIFY(v.cmbCommandType->count() > 0);
    QVERIFY(QFile::remove(program.filePath("command.dat")));
    // Nothing found: the viewer is cleared at once and stays idle.
    v.LoadCommandDat(program.filePath("dats"));
    QVERIFY(!v.datLoaded());
    QCOMPARE(v.cmbCommandType->count(), 0);
    QCOMPARE(v.Image1->size(), QSize(0, 0));
    v.LoadCommand("pacman", "puckman");
    QCOMPARE(v.cmbCommandType->count(), 0);
    QCOMPARE(v.currentIndex(), -1);
}


// At the program's start command.dat is read once the main window has been
// painted, on a thread of its own: the game chosen meanwhile gets its entry
// when the file is in, and a reading begun later wins over it.
void TstFrmCommand::readsAfterTheFirstPaint()
{
    QTemporaryDir program, other;
    QVERIFY(CommandFixture::write(program.filePath("dats/command.dat")));
    TestUtil::writeFile(other.filePath("dats/command.dat"), "$info=skyraid\n$cmd\nOnly\n$end\n");
    {
        QWidget main;
        main.resize(200, 100);
        TfrmCommand v(program.path());
        v.LoadCommandDatAfterFirstPaint(program.filePath("dats"), &main);
        QVERIFY(v.loadingDat());
        v.setInitialIndex(2);
        v.LoadCommand("brawlersh", "brawlers");
        QCoreApplication::processEvents();
        // Closed now, the stored section would stay.
        Settings early;
        v.gatherSettings(early);
        QCOMPARE(early.cvIndex, 2);
        // Nothing is read before the paint.
        QVERIFY(v.loadingDat());
        QVERIFY(!v.datLoaded());
        QCOMPARE(v.cmbCommandType->count(), 0);
        main.show();
        QTRY_VERIFY(!v.loadingDat());
        QVERIFY(v.datLoaded());
        QCOMPARE(v.cmbCommandType->itemText(1), QString("Hack Moves"));
        QVERIFY(v.picture().width() > 0);
    }
    {
        QWidget main;
        TfrmCommand v(program.path());
        v.LoadCommandDatAfterFirstPaint(program.filePath("dats"), &main);
        v.LoadCommandDat(other.filePath("dats"));
        QVERIFY(!v.loadingDat());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        v.LoadCommand("skyraid", "skyraid");
        QCOMPARE(v.cmbCommandType->count(), 1);
        QCOMPARE(v.cmbCommandType->itemText(0), QString("Only"));
    }
    {
        // No file: the viewer stays empty; the window may go while it waits.
        QTemporaryDir empty;
        QWidget main;
        TfrmCommand v(empty.path());
        v.LoadCommandDatAfterFirstPaint(empty.filePath("dats"), &main);
        main.show();
        QTRY_VERIFY(!v.loadingDat());
        QVERIFY(!v.datLoaded());
        TfrmCommand gone(program.path());
        gone.LoadCommandDatAfterFirstPaint(program.filePath("dats"), &main);
    }
}

QTEST_MAIN(TstFrmCommand)
#include "tst_frmcommand.moc"
