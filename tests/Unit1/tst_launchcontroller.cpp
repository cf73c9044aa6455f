/*
 * Tests LaunchController, which finds its actions by object name, fills a profile selector and
 * starts MAME with arguments built from the chosen profile and machine. Each slot gets a fresh Rig
 * from rig(): a main window with the seven named actions, a combo box, three profiles and a
 * two-machine catalogue. showMessage is replaced so that messages are collected, not shown. The
 * MAME executable is a copy of RECORDER, whose output lines, as the expectations show, start with
 * the working folder and then the arguments. recorded() waits for that file, reads it and deletes
 * it, so each start needs one recorded() call before the next start.
 */
#include "Common/PlayRecorder.h"
#include "Unit1/LaunchController.h"
#include "TestUtil.h"

#include <QAction>
#include <QComboBox>
#include <QMainWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every action starts disabled in rig(), so any action enabled afterwards was enabled by the
// controller.
const char *const kActions[] = {"actPlay", "actFRec", "actFReplay", "actOUseAltExe", "actRCPlayEx", "actOSelMAME",
                                "actORomDir"};

// Holds one call of the controller's showMessage, kept in Rig::shown so tests can check the icon,
// caption and text.
struct Shown {
    QMessageBox::Icon icon;
    QString caption;
    QString text;
};

} // namespace

// The controller on a plain main window with actions of the names it binds.
class TestLaunchController : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString m_exe;
    QString m_work;
    QString m_out;

    // Members are destroyed in reverse order, so the controller goes before the catalogue,
    // settings, selector and window it was given.
    struct Rig {
        QMainWindow window;
        QHash<QString, QAction *> actions;
        QComboBox *selector = nullptr;
        Settings settings;
        Catalogue catalogue = TestUtil::catalogueOf({"galaga", "pacman"});
        std::unique_ptr<LaunchController> c;
        QList<Shown> shown;

        QAction *a(const char *name) { return actions.value(name); }
    };

    // The Rig lives on the heap because the showMessage lambda keeps a raw Rig pointer and
    // QMainWindow cannot be moved. The profiles are MAME (work folder, -window, options on), Plain
    // (no work folder, -nosound, options off) and Broken (a path that never exists). profileNo may
    // be out of range.
    std::unique_ptr<Rig> rig(int profileNo = 0)
    {
        auto r = std::make_unique<Rig>();
        for (const char *name : kActions) {
            auto *a = new QAction(QStringLiteral("x"), &r->window);
            a->setObjectName(name);
            a->setEnabled(false);
            r->actions.insert(name, a);
        }
        r->selector = new QComboBox(&r->window);
        r->settings.profiles.push_back({"MAME", m_exe, m_work, "-window", true});
        r->settings.profiles.push_back({"Plain", m_exe, "", "-nosound", false});
        r->settings.profiles.push_back({"Broken", m_tmp.filePath("gone"), "", "", true});
        r->settings.profileNo = profileNo;
        r->c = std::make_unique<LaunchController>(&r->window, r->settings, m_tmp.path(), r->actions, r->selector);
        r->catalogue.BuildZipIndex();
        r->c->setCatalogue(&r->catalogue);
        Rig *raw = r.get();
        r->c->showMessage = [raw](QMessageBox::Icon icon, const QString &caption, const QString &text) {
            raw->shown.append({icon, caption, text});
        };
        return r;
    }

    QStringList recorded()
    {
        // On timeout a one-line list comes back, so the QCOMPARE that follows fails with a
        // readable difference. The file is removed after reading, so the next wait succeeds only
        // on a new start.
        if (!QTest::qWaitFor([&] { return QFileInfo::exists(m_out); }, 30000))
            return {"the recorder wrote nothing"};
        const QStringList lines = QString::fromUtf8(TestUtil::readFile(m_out)).split(u'\n', Qt::SkipEmptyParts);
        QFile::remove(m_out);
        return lines;
    }

private slots:
    void initTestCase()
    {
        // The work folder's name is outside ASCII, so the expectations check that such a path
        // reaches the recorder unchanged.
        m_work = m_tmp.filePath("作業");
        QVERIFY(QDir().mkpath(m_work));
        QVERIFY(QDir().mkpath(m_tmp.filePath("inp")));
        m_exe = m_tmp.filePath("mame");
        // RECORDER is copied under the name mame and becomes the executable of the MAME and Plain
        // profiles.
        QVERIFY(QFile::copy(RECORDER, m_exe));
        m_out = m_tmp.filePath("recorded.txt");
        qputenv("RECORDER_OUT", m_out.toLocal8Bit());
    }

    // stored is the profileNo given to rig. -1 and 7 lie outside the three profiles and fall back
    // to index 0. Plain's options are off, so its caption shows only the executable. MAME's are
    // on, so -window follows the path. @E is replaced with m_exe.
    void startStep_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("caption");
        QTest::newRow("stored profile") << 1 << 1 << "Kestrelan - Plain (@E) - 0.251";
        QTest::newRow("none stored: the first") << -1 << 0 << "Kestrelan - MAME (@E -window) - 0.251";
        QTest::newRow("past the end: the first") << 7 << 0 << "Kestrelan - MAME (@E -window) - 0.251";
    }
    void startStep()
    {
        QFETCH(int, stored);
        QFETCH(int, selected);
        QFETCH(QString, caption);
        auto r = rig(stored);
        r->c->setVersionText("0.251");
        QSignalSpy captions(r->c.get(), &LaunchController::captionChanged);
        r->c->fillProfileSelector();
        QCOMPARE(r->selector->count(), 3);
        QCOMPARE(r->selector->itemText(2), QString("Broken"));
        QCOMPARE(r->selector->currentIndex(), selected);
        QCOMPARE(r->settings.profileNo, selected);
        QCOMPARE(captions.size(), 1); // the change handler ran once
        QCOMPARE(captions[0][0].toString(), caption.replace("@E", m_exe));
        // A change of the selector sets the profile and the caption.
        r->selector->setCurrentIndex(2);
        QCOMPARE(r->settings.profileNo, 2);
        // Broken has empty options, so its brackets hold only the path.
        QCOMPARE(captions.last()[0].toString(), "Kestrelan - Broken (" + m_tmp.filePath("gone") + ") - 0.251");
    }

    // play covers actPlay, actFRec and actFReplay. playEx covers actRCPlayEx, which stays enabled
    // with a missing executable or no profile as long as a machine is selected. An empty zip gives
    // the caption without a name and disables both.
    void updateRule_data()
    {
        QTest::addColumn<int>("profileNo");
        QTest::addColumn<QString>("zip");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("play");
        QTest::addColumn<bool>("playEx");
        QTest::newRow("nothing selected") << 0 << "" << "起動(&P)" << false << false;
        QTest::newRow("usable profile") << 0 << "pacman" << "「pacman」を起動(&P)" << true << true;
        QTest::newRow("missing executable") << 2 << "pacman" << "「pacman」を起動(&P)" << false << true;
        QTest::newRow("no profile") << -1 << "pacman" << "「pacman」を起動(&P)" << false << true;
    }
    void updateRule()
    {
        QFETCH(int, profileNo);
        QFETCH(QString, zip);
        QFETCH(QString, caption);
        QFETCH(bool, play);
        QFETCH(bool, playEx);
        auto r = rig(profileNo);
        r->c->setCurrentZip(zip, true);
        QCOMPARE(r->a("actPlay")->text(), caption);
        QCOMPARE(r->a("actPlay")->isEnabled(), play);
        QCOMPARE(r->a("actFRec")->isEnabled(), play);
        QCOMPARE(r->a("actFReplay")->isEnabled(), play);
        QCOMPARE(r->a("actRCPlayEx")->isEnabled(), playEx);
        // These three are enabled whatever the selection or profile.
        QVERIFY(r->a("actOSelMAME")->isEnabled());
        QVERIFY(r->a("actORomDir")->isEnabled());
        QVERIFY(r->a("actOUseAltExe")->isEnabled());
    }

    void playRecordAndPlayback()
    {
        auto r = rig(0);
        r->c->setCurrentZip("pacman", true);
        r->a("actPlay")->trigger();
        // The work folder comes first, then the machine, then the MAME profile's options.
        QCOMPARE(recorded(), (QStringList{m_work, "pacman", "-window"}));

        QString proposed;
        // Takes the place of the save dialog: it records the proposed path and returns a name with
        // a space in it.
        r->c->chooseRecordFile = [&](const QString &p) {
            proposed = p;
            return m_tmp.filePath("inp/my game.inp");
        };
        r->a("actFRec")->trigger();
        // The proposed name is inp/<machine>@<profile>.inp.
        QCOMPARE(proposed, m_tmp.filePath("inp/pacman@MAME.inp"));
        // Only the file name goes after -record; its folder is passed with -input_directory.
        QCOMPARE(recorded(), (QStringList{m_work, "pacman", "-window", "-record", "my game.inp", "-input_directory",
                                          m_tmp.filePath("inp")}));

        // The header is 20 filler bytes and then a zero-padded 12-byte machine name. The replay
        // runs galaga from this header, not the selected pacman.
        QByteArray header(20, 'x');
        header += QByteArray("galaga\0\0\0\0\0\0", 12);
        TestUtil::writeFile(m_tmp.filePath("inp/galaga@Plain.inp"), header);
        QString start;
        r->c->chooseReplayFile = [&](const QString &s) {
            start = s;
            return m_tmp.filePath("inp/galaga@Plain.inp");
        };
        r->a("actFReplay")->trigger();
        QCOMPARE(start, m_tmp.filePath("inp"));
        // The working folder expected here is the program folder, not the MAME profile's work
        // folder.
        QCOMPARE(recorded(), (QStringList{m_tmp.path(), "galaga", "-window", "-playback", "galaga@Plain.inp",
                                          "-input_directory", m_tmp.filePath("inp")}));

        // A recording without a machine name, and one whose name carries an option.
        TestUtil::writeFile(m_tmp.filePath("inp/empty.inp"), QByteArray(10, '\0'));
        // Ten zero bytes carry no machine name, and the file is refused with a Critical error.
        r->c->chooseReplayFile = [&](const QString &) { return m_tmp.filePath("inp/empty.inp"); };
        r->a("actFReplay")->trigger();
        QCOMPARE(r->shown.size(), 1);
        QCOMPARE(r->shown[0].icon, QMessageBox::Critical);
        QCOMPARE(r->shown[0].caption, QString("エラー"));
        QCOMPARE(r->shown[0].text, QString("INPファイルが正しくありません。"));
        // A name that holds spaces and an option is refused with the same message.
        TestUtil::writeFile(m_tmp.filePath("inp/inject.inp"), QByteArray(20, 'x') + QByteArray("x -script a\0", 12));
        r->c->chooseReplayFile = [&](const QString &) { return m_tmp.filePath("inp/inject.inp"); };
        r->a("actFReplay")->trigger();
        QCOMPARE(r->shown.size(), 2);
        QCOMPARE(r->shown[1].text, QString("INPファイルが正しくありません。"));
        // No recorder file means neither refused replay started anything.
        QVERIFY(!QFileInfo::exists(m_out));

        // Cancelled dialogs start nothing.
        r->c->chooseRecordFile = [](const QString &) { return QString(); };
        r->a("actFRec")->trigger();
        QVERIFY(!QFileInfo::exists(m_out));
        QCOMPARE(r->shown.size(), 2);

        // A software item goes right after the machine and before the profile's options.
        r->c->RunSoft("smb");
        QCOMPARE(recorded(), (QStringList{m_work, "pacman", "smb", "-window"}));
    }

    // Every way of starting MAME leaves its run in the play history: machine,
    // software item, profile; the end is seen unless MAME runs in a terminal.
    void everyStartIsRecorded()
    {
        auto r = rig(0);
        QTemporaryDir folder;
        PlayRecorder recorder(folder.path());
        r->c->setRecorder(&recorder);
        r->c->fillProfileSelector();
        r->c->setCurrentZip("pacman", true);
        QStringList runs;
        // Joins the machine, software item and profile of the newest history entry; an empty soft
        // gives two bars in a row.
        auto lastRun = [&] {
            const PlayEntry &e = recorder.history().entries().back();
            return e.machine + '|' + e.soft + '|' + e.profile;
        };
        // watching() counts runs whose end is still awaited; zero means every run here was seen
        // ending.
        auto ended = [&] { return QTest::qWaitFor([&] { return recorder.watching() == 0; }, 30000); };

        r->a("actPlay")->trigger();
        recorded();
        runs << lastRun();
        QMenu menu;
        r->c->populateOtherProfileMenu(&menu);
        // Index 1 is Plain, so this start is recorded under Plain while profileNo stays 0.
        menu.actions()[1]->trigger();
        recorded();
        runs << lastRun();
        r->c->RunSoft("smb");
        recorded();
        runs << lastRun();
        r->c->chooseRecordFile = [&](const QString &) { return m_tmp.filePath("inp/rec.inp"); };
        r->a("actFRec")->trigger();
        recorded();
        runs << lastRun();
        QByteArray header(20, 'x');
        header += QByteArray("galaga\0\0\0\0\0\0", 12);
        TestUtil::writeFile(m_tmp.filePath("inp/galaga@Plain.inp"), header);
        r->c->chooseReplayFile = [&](const QString &) { return m_tmp.filePath("inp/galaga@Plain.inp"); };
        r->a("actFReplay")->trigger();
        recorded();
        runs << lastRun();
        // The replay is recorded under Plain although the selected profile is MAME.
        QCOMPARE(runs, (QStringList{"pacman||MAME", "pacman||Plain", "pacman|smb|MAME", "pacman||MAME",
                                    "galaga||Plain"}));
        QVERIFY(ended());
        for (const PlayEntry &e : recorder.history().entries())
            QVERIFY(e.seconds >= 0);

        // No start, no run; MAME in a terminal has no known length.
        r->settings.profiles[0].ExePath = m_tmp.filePath("inp");
        r->a("actPlay")->trigger();
        QCOMPARE(recorder.history().entries().size(), size_t(5));
        QCOMPARE(r->shown.size(), 0);
        r->settings.profiles[0].ExePath = m_exe;
        // Called after the path is put back, so the actions are judged again against a usable
        // executable.
        r->c->updateActions();
        QTemporaryDir bin;
        // A copy of RECORDER named x-terminal-emulator is put first on PATH. The file it writes to
        // RECORDER_TERMINAL_OUT proves the terminal route was taken.
        QVERIFY(QFile::copy(RECORDER, bin.filePath("x-terminal-emulator")));
        const QByteArray oldPath = qgetenv("PATH"), oldShell = qgetenv("SHELL");
        qputenv("PATH", bin.path().toLocal8Bit() + ':' + oldPath);
        qputenv("SHELL", "/bin/true"); // the shell that keeps the window open ends at once here
        qputenv("RECORDER_TERMINAL_OUT", bin.filePath("terminal.txt").toLocal8Bit());
        // userAltExe sends this start through the terminal.
        r->settings.userAltExe = true;
        r->a("actPlay")->trigger();
        recorded();
        r->settings.userAltExe = false;
        qputenv("PATH", oldPath);
        qputenv("SHELL", oldShell);
        qunsetenv("RECORDER_TERMINAL_OUT");
        QVERIFY(QFileInfo::exists(bin.filePath("terminal.txt")));
        QCOMPARE(recorder.history().entries().size(), size_t(6));
        // A terminal start gets PlayEntry::Unknown and is not watched, so watching() is zero at
        // once.
        QCOMPARE(recorder.history().entries().back().seconds, PlayEntry::Unknown);
        QCOMPARE(recorder.watching(), 0);
    }

    void otherProfileMenu()
    {
        auto r = rig(0);
        r->c->fillProfileSelector();
        r->c->setCurrentZip("pacman", true);
        QSignalSpy captions(r->c.get(), &LaunchController::captionChanged);
        QMenu menu;
        r->c->populateOtherProfileMenu(&menu);
        r->c->populateOtherProfileMenu(&menu); // each showing starts afresh
        const QList<QAction *> items = menu.actions();
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[1]->text(), QString("Plain"));
        // Item 0 is MAME, the current profile, and is checked. Broken is disabled because its
        // executable does not exist.
        QVERIFY(items[0]->isChecked() && !items[1]->isChecked());
        QVERIFY(items[0]->isEnabled() && items[1]->isEnabled() && !items[2]->isEnabled());
        items[1]->trigger();
        // The chosen profile's options go along although they are off; the current profile stays.
        QCOMPARE(recorded(), (QStringList{m_tmp.path(), "pacman", "-nosound"}));
        QCOMPARE(r->settings.profileNo, 0);
        QCOMPARE(r->selector->currentIndex(), 0);
        // No captionChanged: a start from the menu leaves the selector and profileNo alone.
        QCOMPARE(captions.size(), 0);

        // With no profile at all the submenu is enabled and empty.
        auto none = rig(0);
        // The profiles are cleared before fillProfileSelector, so both the selector and the menu
        // see none.
        none->settings.profiles.clear();
        none->c->fillProfileSelector();
        none->c->setCurrentZip("pacman", true);
        QMenu empty;
        none->c->populateOtherProfileMenu(&empty);
        QVERIFY(empty.actions().isEmpty());
        QVERIFY(empty.isEnabled());
        // With no profile actPlay is disabled, but its caption still names the selected machine.
        QVERIFY(!none->a("actPlay")->isEnabled());
        QCOMPARE(none->a("actPlay")->text(), QString("「pacman」を起動(&P)"));
    }

    void keepConsoleToggle()
    {
        auto r = rig(0);
        // actOUseAltExe is checkable, and each trigger flips both its check and
        // settings.userAltExe.
        QAction *alt = r->a("actOUseAltExe");
        QVERIFY(alt->isCheckable());
        QVERIFY(!alt->isChecked());
        alt->trigger();
        QVERIFY(r->settings.userAltExe);
        QVERIFY(alt->isChecked());
        alt->trigger();
        QVERIFY(!r->settings.userAltExe);
        QVERIFY(!alt->isChecked());
    }

    void failuresReachTheUser()
    {
        auto r = rig(0);
        // An executable that is there but cannot be started.
        const QString notExec = m_tmp.filePath("not executable");
        TestUtil::writeFile(notExec, "text");
        // A file without execute permission fails to start, and a Critical message names its path.
        r->settings.profiles[0].ExePath = notExec;
        r->c->setCurrentZip("pacman", true);
        r->a("actPlay")->trigger();
        QCOMPARE(r->shown.size(), 1);
        QCOMPARE(r->shown[0].icon, QMessageBox::Critical);
        QVERIFY(r->shown[0].text.contains(notExec));
        // A working folder that is gone.
        r->settings.profiles[0] = {"MAME", m_exe, m_tmp.filePath("no folder"), "", true};
        r->c->RunGame("pacman");
        QCOMPARE(r->shown.size(), 2);
        QCOMPARE(r->shown[1].text, QString("ファイルが見つかりません。"));
        // A missing executable is silent.
        r->settings.profiles[0].ExePath = m_tmp.filePath("gone");
        r->c->RunGame("pacman");
        QCOMPARE(r->shown.size(), 2);
    }
};

QTEST_MAIN(TestLaunchController)
#include "tst_launchcontroller.moc"
