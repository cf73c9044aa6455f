#include "Common/CatalogueFile.h"
#include "TestUtil.h"
#include "Unit1/Form1.h"
#include "Unit1/JoystickPoller.h"
#include "unitAbout/Form5.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <SDL.h>

namespace {

void makeProgramFolder(const QString &dir, const QString &recorderOut)
{
    Catalogue c = TestUtil::catalogueOf({"dkong", "galaga", "mspacman", "pacman", "puckman", "xevious"});
    c.versionText = "0.251";
    QVERIFY(CatalogueFile::write(QDir(dir).filePath("kestrelan.data"), c));
    TestUtil::writeFile(QDir(dir).filePath("kestrelan.ini"),
                        "### profiles and directories ###\r\n\r\nprofile Recorder\t" + TestUtil::built(RECORDER).toUtf8()
                            + "\t\t\t0\r\n"
                              "profile_no 0\r\n### interface ###\r\ndefault_game dkong\r\n");
    qputenv("RECORDER_OUT", recorderOut.toLocal8Bit());
}

} // namespace

class TestJoystick : public QObject {
    Q_OBJECT

private slots:
    // SDL's virtual pad drives the window's real poll: the stick moves the
    // selection, button 1 plays the selected game.
    void aVirtualPadMovesTheListAndPlays()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath("args.txt");
        makeProgramFolder(dir.path(), out);
        TForm1 f(dir.path());
        f.show();
        QVERIFY(f.FormShow());
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QCOMPARE(f.CurrentZip, QString("dkong"));
        QVERIFY(f.action("actJoySelect")->isChecked());
        QVERIFY(!f.action("actOJoyPOV")->isChecked());

        QVERIFY2(SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0, SDL_GetError());
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 1);
        QVERIFY2(index >= 0, SDL_GetError());
        SDL_Joystick *pad = SDL_JoystickOpen(index);
        QVERIFY(pad);
        // The pad plugged in while the window runs is picked up.
        QTRY_VERIFY_WITH_TIMEOUT(f.joystick()->joystickOpen(), 10000);

        SDL_JoystickSetVirtualAxis(pad, 1, 32767); // down
        QTRY_COMPARE_WITH_TIMEOUT(f.CurrentZip, QString("galaga"), 10000);
        SDL_JoystickSetVirtualAxis(pad, 1, 0);
        QCOMPARE(f.CurrentZip, QString("galaga")); // no repeat while centred

        SDL_JoystickSetVirtualButton(pad, 0, 1);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(out), 20000);
        SDL_JoystickSetVirtualButton(pad, 0, 0);
        QCOMPARE(QString::fromLocal8Bit(TestUtil::readFile(out)).split('\n', Qt::SkipEmptyParts).mid(1),
                 QStringList{"galaga"});

        // The hat moves the selection only when asked to.
        f.action("actOJoyPOV")->trigger();
        QVERIFY(f.settings().usePov);
        SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_DOWN);
        QTRY_COMPARE_WITH_TIMEOUT(f.CurrentZip, QString("mspacman"), 10000);
        SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_CENTERED);

        // Switched off, the pad does nothing.
        f.action("actJoySelect")->trigger();
        QVERIFY(!f.settings().joystickInInterface);
        QVERIFY(!f.action("actJoySelect")->isChecked());
        SDL_JoystickSetVirtualAxis(pad, 1, 32767);
        for (int i = 0; i < 5; ++i)
            f.joystick()->poll();
        QCOMPARE(f.CurrentZip, QString("mspacman"));
        SDL_JoystickSetVirtualAxis(pad, 1, 0);

        // Pulled out: the poll lets it go without an error.
        SDL_JoystickClose(pad);
        SDL_JoystickDetachVirtual(index);
        QTRY_VERIFY_WITH_TIMEOUT(!f.joystick()->joystickOpen(), 10000);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        qunsetenv("RECORDER_OUT");
    }

    void theAboutBoxOpensCentredAndClosesOnAClick()
    {
        QTemporaryDir dir;
        makeProgramFolder(dir.path(), dir.filePath("unused"));
        TForm1 f(dir.path());
        f.show();
        QVERIFY(f.FormShow());
        TForm5 *about = f.aboutBox();
        QCOMPARE(about->windowTitle(), QStringLiteral("このソフトについて"));
        QCOMPARE(about->Label2->text(), QString("Kestrelan"));
        QCOMPARE(about->Label1->text(), QString("Build No. 275"));
        QCOMPARE(about->size(), QSize(400, 389));
        QCOMPARE(TForm5::centredOver(QRect(100, 50, 1001, 800), QSize(400, 389)), QPoint(100 + 300, 50 + 205));
        QVERIFY(f.action("actOAbout")->isEnabled());
        bool shown = false;
        QTimer::singleShot(0, about, [&] {
            QTRY_VERIFY(about->isVisible());
            shown = true;
            QTest::mouseClick(about->Label7, Qt::LeftButton);
        });
        f.action("actOAbout")->trigger();
        QVERIFY(shown);
        QVERIFY(!about->isVisible());
    }

    void versionIsPrinted()
    {
        const TestUtil::ToolRun r = TestUtil::runTool({"--version"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QString("kestrelan-tool (Kestrelan) Build No. 275\n"));
    }
};

QTEST_MAIN(TestJoystick)
#include "tst_joystick.moc"
