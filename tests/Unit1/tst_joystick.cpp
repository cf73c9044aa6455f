/*
 * Drives the main window TForm1 and its helpers over a temporary program folder, and checks
 * joystick handling, the about box, the stick's repeat delay and the tool's version line. Each
 * slot builds its own folder with programFolder, whose ini file names one profile that runs
 * RECORDER and makes dkong the first selection. Starts are seen through the file named by
 * RECORDER_OUT. The joystick slot starts SDL's joystick subsystem before it attaches the virtual
 * pad and quits it at the end. The repeat slot puts back the X server keyboard rate it changes.
 */
#include "Common/CatalogueFile.h"
#include "TestUtil.h"
#include "Unit1/Form1.h"
#include "Common/PlayRecorder.h"
#include "Unit1/JoystickPoller.h"
#include "Unit1/KeyboardRepeat.h"
#include "unitAbout/Form5.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <SDL.h>

#ifdef KESTRELAN_HAVE_X11
#include <X11/XKBlib.h>
#endif

namespace {

// Six machines in name order, so one step down from dkong is galaga and a second step is mspacman.
// The ini file's single profile runs RECORDER, profile_no 0 selects it, and default_game dkong is
// what the window shows first.
TestUtil::FolderContents programFolder()
{
    Catalogue c = TestUtil::catalogueOf({"dkong", "galaga", "mspacman", "pacman", "puckman", "xevious"});
    c.versionText = "0.251";
    TestUtil::FolderContents folder{c, {}};
    folder.files.push_back({"kestrelan.ini",
                        "### profiles and directories ###\r\n\r\nprofile Recorder\t" + RECORDER.toUtf8()
                            + "\t\t\t0\r\n"
                              "profile_no 0\r\n### interface ###\r\ndefault_game dkong\r\n"});
    return folder;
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
        QVERIFY(TestUtil::makeProgramFolder(dir.path(), programFolder()));
        qputenv("RECORDER_OUT", out.toLocal8Bit());
        TForm1 f(dir.path());
        f.show();
        QVERIFY(f.FormShow());
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QCOMPARE(f.CurrentZip, QString("dkong"));
        QVERIFY(f.action("actJoySelect")->isChecked());
        QVERIFY(!f.action("actOJoyPOV")->isChecked());

        QVERIFY2(SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0, SDL_GetError());
        // The pad has two axes, four buttons and one hat. Axis 1 is the vertical one pushed below,
        // button 0 plays, and hat 0 counts only once the POV option is on.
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
        // The recorder's first line is skipped, and what is left must be galaga alone.
        QCOMPARE(QString::fromLocal8Bit(TestUtil::readFile(out)).split('\n', Qt::SkipEmptyParts).mid(1),
                 QStringList{"galaga"});
        // The pad's start is in the play history like every other.
        QCOMPARE(f.playRecorder()->history().figuresOf("galaga").count, 1);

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
        // poll is called directly, so no waiting is needed to show that a deflected stick changes
        // nothing once the switch is off.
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
        QVERIFY(TestUtil::makeProgramFolder(dir.path(), programFolder()));
        qputenv("RECORDER_OUT", dir.filePath("unused").toLocal8Bit());
        TForm1 f(dir.path());
        f.show();
        QVERIFY(f.FormShow());
        TForm5 *about = f.aboutBox();
        QCOMPARE(about->windowTitle(), QStringLiteral("このソフトについて"));
        QCOMPARE(about->Label2->text(), QString("Kestrelan"));
        QCOMPARE(about->Label1->text(), QString("Build No. 275"));
        QCOMPARE(about->size(), QSize(400, 389));
        // The expected corner is offset by half the spare room, rounded down: (1001 - 400) / 2 =
        // 300 across and (800 - 389) / 2 = 205 down.
        QCOMPARE(TForm5::centredOver(QRect(100, 50, 1001, 800), QSize(400, 389)), QPoint(100 + 300, 50 + 205));
        QVERIFY(f.action("actOAbout")->isEnabled());
        bool shown = false;
        // The click is queued before the trigger, so it runs from the event loop that is active
        // while the box is open; shown being true right after the trigger proves the box was
        // visible before it closed.
        QTimer::singleShot(0, about, [&] {
            QTRY_VERIFY(about->isVisible());
            shown = true;
            QTest::mouseClick(about->Label7, Qt::LeftButton);
        });
        f.action("actOAbout")->trigger();
        QVERIFY(shown);
        QVERIFY(!about->isVisible());
    }

    // A held stick repeats after the keyboard's auto-repeat delay, read from
    // the X server; without one, after 500 ms.
    void theRepeatDelayIsTheKeyboards()
    {
        QWidget window;
        Settings settings;
        QTableView list, family;
        QAction play(nullptr);
        // Off X11 there is no server to ask, so both the helper and the poller must fall back to
        // 500 ms.
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            QCOMPARE(KeyboardRepeat::delay(), 500);
            QCOMPARE(JoystickPoller(&window, settings, &list, &family, &play).repeatDelay(), 500);
            return;
        }
#ifdef KESTRELAN_HAVE_X11
        Display *display = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display();
        unsigned int oldDelay = 0, oldInterval = 0;
        QVERIFY(XkbGetAutoRepeatRate(display, XkbUseCoreKbd, &oldDelay, &oldInterval));
        for (unsigned int ms : {300u, 660u}) {
            QVERIFY(XkbSetAutoRepeatRate(display, XkbUseCoreKbd, ms, 40));
            // XSync makes the server apply the new rate before KeyboardRepeat reads it back.
            XSync(display, False);
            QCOMPARE(KeyboardRepeat::delay(), int(ms));
            QCOMPARE(JoystickPoller(&window, settings, &list, &family, &play).repeatDelay(), int(ms));
        }
        // The saved delay and interval are put back so the tester's keyboard is left as it was.
        XkbSetAutoRepeatRate(display, XkbUseCoreKbd, oldDelay, oldInterval);
        XSync(display, False);
#else
        QSKIP("built without Xlib");
#endif
    }

    void versionIsPrinted()
    {
        const TestUtil::ToolRun r = TestUtil::runTool({"--version"});
        QCOMPARE(r.exitCode, 0);
        // The whole line is compared, newline included, so any change to the name or build text
        // fails here.
        QCOMPARE(r.out, QString("kestrelan-tool (Kestrelan) Build No. 275\n"));
    }
};

QTEST_MAIN(TestJoystick)
#include "tst_joystick.moc"
