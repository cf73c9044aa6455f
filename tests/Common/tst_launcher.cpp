/*
 * Tests how Launcher plans and starts emulator runs. Settings with three profiles produce Plans,
 * and runAndRead starts each plan through a recorder program copied as "mame". It then reads back
 * the working folder and arguments that the recorder wrote to the file named by RECORDER_OUT.
 * initTestCase must run first, because every later test shares the folders, the copied executable
 * and the environment variable it sets up. The remaining tests cover parameter text, inp options,
 * profile usability, captions, inp header names, the profile picked from a recording's file name,
 * and one run of an installed MAME that is skipped when none is present.
 */
#include "Common/Launcher.h"
#include "TestUtil.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using Launcher::Plan;

namespace {

// Sets only the five fields the tests vary. The launches rows show that OptEnbld decides whether
// playPlan passes the current profile's Option.
TMameExe profile(const QString &title, const QString &exe, const QString &workDir, const QString &option = QString(),
                 bool enabled = true)
{
    TMameExe p;
    p.Title = title;
    p.ExePath = exe;
    p.WorkDir = workDir;
    p.Option = option;
    p.OptEnbld = enabled;
    return p;
}

// A recording whose header holds NAME at offset 20.
QByteArray inpHeader(const QByteArray &name)
{
    // Twenty filler bytes, so the name begins at offset 20. The forty zero bytes end the name and
    // pad the header past the twelve characters ReadInpGameName reads.
    QByteArray b(20, 'x');
    b += name;
    b += QByteArray(40, '\0');
    return b;
}

} // namespace

class TestLauncher : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString m_programDir; // "プログラム dir"
    QString m_exe;        // the recorder, copied under a path with blanks and Japanese characters
    // Working folder of profile 0, whose name also holds a blank and Japanese characters.
    QString m_workDir;
    // The folder "inp" under the program folder, matching the "inp" that settings() puts in
    // inputDirectory.
    QString m_inpDir;
    // Output file of the recorder; its path reaches the recorder through the RECORDER_OUT
    // environment variable.
    QString m_out;

    // Profile 0 is current, has its options enabled and has its own working folder. Profiles 1 and
    // 2 have their options disabled and an empty working folder, which resolves to the program
    // folder.
    Settings settings() const
    {
        Settings s;
        s.profiles.push_back(profile("MAME", m_exe, m_workDir, "-window -nomax", true));
        s.profiles.push_back(profile("Other", m_exe, "", "-skip_gameinfo", false));
        s.profiles.push_back(profile("Off", m_exe, "", "-nosound", false));
        s.profileNo = 0;
        s.inputDirectory = "inp";
        return s;
    }

    // Starts the plan and reads back what the recorder saw: its working folder, then its arguments.
    QStringList runAndRead(const Plan &plan)
    {
        // Removed first, so the wait below cannot pick up the previous row's output.
        QFile::remove(m_out);
        // A plan that is not Start yields a one-entry list, so the QCOMPARE failure shows the
        // plan's message and nothing is started.
        if (plan.kind != Plan::Start)
            return {QStringLiteral("no start: ") + plan.message};
        qint64 pid = 0;
        // An empty string means the start succeeded and pid was filled in.
        const QString error = Launcher::start(plan.process, &pid);
        if (!error.isEmpty())
            return {error};
        // The recorder runs as its own process, so the file is polled for up to 30 s.
        if (!QTest::qWaitFor([&] { return QFileInfo::exists(m_out); }, 30000))
            return {QStringLiteral("the recorder wrote nothing")};
        // One entry per line with blank lines dropped: the working folder first, then each
        // argument.
        return QString::fromUtf8(TestUtil::readFile(m_out)).split(u'\n', Qt::SkipEmptyParts);
    }

private slots:
    // Runs once before all the tests; everything below relies on the folders, the copied
    // executable and RECORDER_OUT created here.
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        m_programDir = m_tmp.filePath(QStringLiteral("プログラム dir"));
        m_workDir = m_tmp.filePath(QStringLiteral("作業 folder"));
        m_inpDir = QDir(m_programDir).filePath("inp");
        QVERIFY(QDir().mkpath(m_inpDir));
        QVERIFY(QDir().mkpath(m_workDir));
        QVERIFY(QDir().mkpath(m_tmp.filePath("MAME 実行")));
        m_exe = m_tmp.filePath(QStringLiteral("MAME 実行/mame"));
        // The recorder built with the tests is copied to a path holding blanks and Japanese
        // characters, so every launch must pass that path through unbroken.
        QVERIFY(QFile::copy(TestUtil::built(RECORDER), m_exe));
        m_out = m_tmp.filePath("recorded.txt");
        // Set in this process's environment so that each started process inherits it.
        qputenv("RECORDER_OUT", m_out.toLocal8Bit());
    }

    void parameterText_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("split");
        // Empty options still leave the separating blank after the game name, and splitCommand
        // drops it, so the argument list is unaffected.
        QTest::newRow("empty options keep the blank") << "pacman" << "" << "pacman " << QStringList{"pacman"};
        QTest::newRow("options") << "pacman" << "-window -nomax" << "pacman -window -nomax"
                                 << QStringList{"pacman", "-window", "-nomax"};
        // Quotes inside the options pass through unchanged, and splitCommand keeps "a b" as one
        // argument.
        QTest::newRow("quoted option") << "pacman" << "-rompath \"a b\"" << "pacman -rompath \"a b\""
                                       << QStringList{"pacman", "-rompath", "a b"};
        QTest::newRow("software item") << "nes smb" << "" << "nes smb " << QStringList{"nes", "smb"};
    }
    // The second compare checks that the text parses back into exactly the expected argument list.
    void parameterText()
    {
        QFETCH(QString, arguments);
        QFETCH(QString, options);
        QFETCH(QString, text);
        QFETCH(QStringList, split);
        QCOMPARE(Launcher::parameters(arguments, options), text);
        QCOMPARE(QProcess::splitCommand(Launcher::parameters(arguments, options)), split);
    }

    void inpOptionsKeepTheirSpacing()
    {
        // inpOptions appends to the options it is given, so empty options leave a leading blank
        // before -record. The file name and the folder are both quoted.
        QCOMPARE(Launcher::inpOptions("record", "", "pacman@MAME.inp", "/x/inp"),
                 QString(" -record \"pacman@MAME.inp\" -input_directory \"/x/inp\""));
        // A name with blanks or quotes stays one argument.
        const QString text = Launcher::parameters("pacman", Launcher::inpOptions("playback", "-v", "a \"b\" c.inp", "/d e"));
        // "pacman -v" shows that the given options come first, separated from the game name by a
        // single blank.
        QCOMPARE(text.left(9), QString("pacman -v"));
        // A name holding quotes and blanks survives splitCommand as one argument, so the quoting
        // escapes its inner quotes.
        QCOMPARE(QProcess::splitCommand(text),
                 (QStringList{"pacman", "-v", "-playback", "a \"b\" c.inp", "-input_directory", "/d e"}));
    }

    // Each launch, through the real recorder: the working folder, then the arguments.
    void launches_data()
    {
        QTest::addColumn<QString>("launch");
        QTest::addColumn<QStringList>("expected"); // working folder, then arguments; "@W" work dir, "@P" program dir, "@I" inp dir
        QTest::newRow("play") << "play" << QStringList{"@W", "pacman", "-window", "-nomax"};
        // Profile 2 has OptEnbld false, so its -nosound is dropped, and its empty working folder
        // becomes the program folder.
        QTest::newRow("play, options off") << "play off" << QStringList{"@P", "pacman"};
        // Profile 1's options are also disabled, yet otherProfilePlan still passes them, unlike
        // playPlan.
        QTest::newRow("other profile passes its option always") << "other" << QStringList{"@P", "pacman", "-skip_gameinfo"};
        QTest::newRow("software item") << "soft" << QStringList{"@W", "nes", "smb", "-window", "-nomax"};
        // The proposed name is game@profile-title.inp, and the folder argument is the canonical
        // inp folder.
        QTest::newRow("record") << "record" << QStringList{"@W", "pacman", "-window", "-nomax", "-record", "pacman@MAME.inp", "-input_directory", "@I"};
        QTest::newRow("record, blanks in the name") << "record blanks" << QStringList{"@W", "pacman", "-window", "-nomax", "-record", "my pac man.inp", "-input_directory", "@I"};
        // The profile comes from the text after @ ("Other"), which gives the program folder as
        // working folder. The options, however, are those of the current profile 0.
        QTest::newRow("playback, profile by name, current options") << "playback other" << QStringList{"@P", "galaga", "-window", "-nomax", "-playback", "galaga@Other.inp", "-input_directory", "@I"};
        // A name without @ falls back to the current profile, so its own working folder is used.
        QTest::newRow("playback, no profile in the name") << "playback plain" << QStringList{"@W", "dkong", "-window", "-nomax", "-playback", "dkong.inp", "-input_directory", "@I"};
    }
    void launches()
    {
        QFETCH(QString, launch);
        QFETCH(QStringList, expected);
        // A fresh copy for each row, because some rows change profileNo.
        Settings s = settings();
        // Expected paths are canonical, matching what the recorder reports as its working folder.
        const QString inp = QDir(m_inpDir).canonicalPath();
        Plan plan;
        if (launch == "play") {
            plan = Launcher::playPlan(s, "pacman", m_programDir);
        } else if (launch == "play off") {
            s.profileNo = 2;
            plan = Launcher::playPlan(s, "pacman", m_programDir);
        } else if (launch == "other") {
            plan = Launcher::otherProfilePlan(s, 1, "pacman", m_programDir);
        } else if (launch == "soft") {
            plan = Launcher::softPlan(s, "nes", "smb", m_programDir);
        } else if (launch == "record") {
            const auto proposal = Launcher::proposedRecordName(s, "pacman", m_programDir);
            QVERIFY(proposal.inputFolderExists);
            QCOMPARE(proposal.path, QDir(m_inpDir).filePath("pacman@MAME.inp"));
            // The proposed path is handed straight to recordPlan, so the recorded name is the one
            // just checked.
            plan = Launcher::recordPlan(s, "pacman", proposal.path, m_programDir);
        } else if (launch == "record blanks") {
            plan = Launcher::recordPlan(s, "pacman", QDir(m_inpDir).filePath("my pac man.inp"), m_programDir);
        } else {
            const QString name = launch == "playback other" ? "galaga@Other.inp" : "dkong.inp";
            const QString file = QDir(m_inpDir).filePath(name);
            // The game argument comes from the header name at offset 20, not from the file name;
            // the file name only chooses the profile.
            TestUtil::writeFile(file, inpHeader(launch == "playback other" ? "galaga" : "dkong"));
            plan = Launcher::playbackPlan(s, file, m_programDir);
        }
        QCOMPARE(plan.kind, Plan::Start);
        // The program is the canonical path of the copied executable, whatever path the profile
        // stored.
        QCOMPARE(plan.process.program, QFileInfo(m_exe).canonicalFilePath());
        for (QString &e : expected) {
            e.replace("@W", QDir(m_workDir).canonicalPath());
            e.replace("@P", QDir(m_programDir).canonicalPath());
            e.replace("@I", inp);
        }
        QCOMPARE(runAndRead(plan), expected);
    }

    void launchFailures_data()
    {
        QTest::addColumn<QString>("exe");
        QTest::addColumn<QString>("workDir");
        QTest::addColumn<bool>("keepConsole");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        // A missing executable gives Plan::Nothing with no message, with or without the console. A
        // missing working folder gives Fail, with a message that depends on keepConsole.
        QTest::newRow("missing executable: nothing, silently") << "nothere" << "" << false << int(Plan::Nothing) << "";
        QTest::newRow("missing executable, console") << "nothere" << "" << true << int(Plan::Nothing) << "";
        QTest::newRow("missing working folder") << "@E" << "no such folder" << false << int(Plan::Fail)
                                                << Launcher::fileNotFoundMessage();
        QTest::newRow("missing working folder, console") << "@E" << "no such folder" << true << int(Plan::Fail)
                                                         << Launcher::consoleFailedMessage();
    }
    void launchFailures()
    {
        QFETCH(QString, exe);
        QFETCH(QString, workDir);
        QFETCH(bool, keepConsole);
        QFETCH(int, kind);
        QFETCH(QString, message);
        // @E becomes the real copied executable, so the rows that use it can fail only on the
        // working folder.
        exe.replace("@E", m_exe);
        const Plan plan = Launcher::RunMame("pacman", exe, workDir, "", keepConsole, m_programDir);
        QCOMPARE(int(plan.kind), kind);
        QCOMPARE(plan.message, message);
    }

    void emptyWorkDirIsTheProgramFolder()
    {
        // Both the direct and the console launch resolve an empty working folder to the program
        // folder; both sides are compared canonically.
        for (bool console : {false, true}) {
            const Plan plan = Launcher::RunMame("pacman", m_exe, "", "", console, m_programDir);
            QCOMPARE(plan.kind, Plan::Start);
            QCOMPARE(QFileInfo(plan.process.workDir).canonicalFilePath(), QDir(m_programDir).canonicalPath());
        }
    }

    void startThatFailsTellsTheUser()
    {
        // The executable vanished between the check and the start.
        const QString gone = m_tmp.filePath("gone/mame");
        // The executable is checked only inside start, so a missing file turns into the returned
        // error text. No pid pointer is passed here.
        const QString error = Launcher::start({gone, {"pacman"}, m_programDir});
        // The error names the executable using native separators.
        QVERIFY(error.contains(QDir::toNativeSeparators(gone)));
    }

    // The console launch through a stand-in terminal that really runs the fixed wrapper.
    void consoleLaunchRunsMameInATerminal()
    {
        // The recorder is copied as x-terminal-emulator into a folder that is put first on PATH,
        // so the console plan picks it up as the terminal.
        QTemporaryDir bin;
        QVERIFY(QFile::copy(TestUtil::built(RECORDER), bin.filePath("x-terminal-emulator")));
        const QByteArray oldPath = qgetenv("PATH");
        const QByteArray oldShell = qgetenv("SHELL");
        qputenv("PATH", bin.path().toLocal8Bit() + ':' + oldPath);
        qputenv("SHELL", "/bin/true"); // the shell that keeps the window open ends at once here
        const QString termOut = m_tmp.filePath("terminal.txt");
        // Tells the copy acting as the terminal where to write its own working folder and
        // arguments.
        qputenv("RECORDER_TERMINAL_OUT", termOut.toLocal8Bit());
        Settings s = settings();
        // userAltExe set to true selects the console launch through the terminal.
        s.userAltExe = true;
        const Plan plan = Launcher::playPlan(s, "pacman", m_programDir);
        // PATH is restored right after planning, because the plan already holds the terminal's
        // full path.
        qputenv("PATH", oldPath);
        const QStringList ran = runAndRead(plan);
        // SHELL is restored only after the run, because the wrapper inside the terminal reads it
        // while running.
        qputenv("SHELL", oldShell);
        qunsetenv("RECORDER_TERMINAL_OUT");
        QCOMPARE(plan.process.program, bin.filePath("x-terminal-emulator"));
        QCOMPARE(ran, (QStringList{QDir(m_workDir).canonicalPath(), "pacman", "-window", "-nomax"}));
        const QStringList term = QString::fromUtf8(TestUtil::readFile(termOut)).split(u'\n', Qt::SkipEmptyParts);
        // The first line of the terminal's file is its working folder, so the second line is its
        // first argument, -e.
        QCOMPARE(term.value(1), QString("-e"));
        // The last four arguments are the emulator run itself, using the path exactly as the
        // profile stored it, not in canonical form.
        QCOMPARE(term.mid(term.size() - 4), (QStringList{m_exe, "pacman", "-window", "-nomax"}));
    }

    void usability_data()
    {
        QTest::addColumn<QString>("exe");
        QTest::addColumn<QString>("workDir");
        QTest::addColumn<bool>("usable");
        // A profile is usable only with an existing executable file and, if a working folder is
        // set, an existing folder. A relative folder is looked up under the program folder, as
        // "inp" shows.
        QTest::newRow("exe, no folder") << "@E" << "" << true;
        QTest::newRow("exe and folder") << "@E" << "@W" << true;
        QTest::newRow("relative folder under the program folder") << "@E" << "inp" << true;
        QTest::newRow("missing folder") << "@E" << "nope" << false;
        QTest::newRow("folder as exe") << "@W" << "" << false;
        QTest::newRow("no exe") << "" << "" << false;
    }
    void usability()
    {
        QFETCH(QString, exe);
        QFETCH(QString, workDir);
        QFETCH(bool, usable);
        exe.replace("@E", m_exe).replace("@W", m_workDir);
        workDir.replace("@W", m_workDir);
        QCOMPARE(Launcher::usable(profile("p", exe, workDir), m_programDir), usable);
    }

    void captionAndPlayState_data()
    {
        QTest::addColumn<int>("profileNo");
        QTest::addColumn<QString>("zip");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("playCaption");
        QTest::addColumn<bool>("play");
        QTest::addColumn<bool>("playEx");
        // With options enabled, the caption shows the title, the executable with its options, and
        // the version. Profile 1 has its options disabled, so they are left out, and an empty
        // version drops its part.
        QTest::newRow("options on") << 0 << "pacman" << "0.251" << "Kestrelan - MAME (@E -window -nomax) - 0.251"
                                    << "「pacman」を起動(&P)" << true << true;
        // With no zip name, the play caption has no game name in it and both play actions are
        // disabled.
        QTest::newRow("options off") << 1 << "" << "" << "Kestrelan - Other (@E)" << "起動(&P)" << false << false;
        // Play needs a usable current profile, while the other play action needs only a game name.
        QTest::newRow("no profile") << -1 << "pacman" << "0.251" << "Kestrelan - 0.251" << "「pacman」を起動(&P)"
                                    << false << true;
        QTest::newRow("unusable profile") << 3 << "pacman" << "" << "Kestrelan - Broken (/no/mame)"
                                          << "「pacman」を起動(&P)" << false << true;
        // A profile with an empty executable adds no profile part to the caption at all, not even
        // its title.
        QTest::newRow("empty exe: no profile part") << 4 << "pacman" << "" << "Kestrelan" << "「pacman」を起動(&P)"
                                                    << false << true;
    }
    void captionAndPlayState()
    {
        QFETCH(int, profileNo);
        QFETCH(QString, zip);
        QFETCH(QString, version);
        QFETCH(QString, caption);
        QFETCH(QString, playCaption);
        QFETCH(bool, play);
        QFETCH(bool, playEx);
        Settings s = settings();
        // Profiles 3 and 4 are added after the three from settings(), so the rows can pick them by
        // index.
        s.profiles.push_back(profile("Broken", "/no/mame", ""));
        s.profiles.push_back(profile("Empty", "", "", "-x"));
        s.profileNo = profileNo;
        // replace changes the expected caption in place, putting in the copied executable's path
        // for @E.
        QCOMPARE(Launcher::caption(s, version), caption.replace("@E", m_exe));
        const Launcher::PlayState st = Launcher::playState(s, zip, m_programDir);
        QCOMPARE(st.caption, playCaption);
        QCOMPARE(st.playEnabled, play);
        QCOMPARE(st.playExEnabled, playEx);
    }

    void inpGameName_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::newRow("zero-terminated") << inpHeader("pacman") << "pacman";
        // At most twelve bytes are read after offset 20, so sixteen letters give abcdefghijkl.
        QTest::newRow("12 characters, no zero") << QByteArray(20, 'x') + "abcdefghijklmnop" << "abcdefghijkl";
        QTest::newRow("blanks trimmed") << inpHeader("  dkong ") << "dkong";
        // The name bytes are decoded as CP932.
        QTest::newRow("CP932") << inpHeader("\x83\x65\x83\x58\x83\x67") << QStringLiteral("テスト");
        // Twenty bytes end right where the name would start, so the result is empty.
        QTest::newRow("header too short") << QByteArray(20, 'x') << "";
        QTest::newRow("empty name") << inpHeader("") << "";
    }
    void inpGameName()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        const QString file = m_tmp.filePath("header.inp");
        QFile::remove(file);
        TestUtil::writeFile(file, bytes);
        QCOMPARE(Launcher::ReadInpGameName(file), name);
        // A file that does not exist also gives an empty string.
        QCOMPARE(Launcher::ReadInpGameName(m_tmp.filePath("missing.inp")), QString());
    }

    void playbackProfileByName_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("profile");
        // The title is the text between the first @ and the first ".inp"; with no @ it is the base
        // name before ".inp". A title that matches no profile falls back to the current profile 0.
        QTest::newRow("named") << "pacman@Other.inp" << "Other" << 1;
        QTest::newRow("no @: the current") << "pacman.inp" << "pacman" << 0;
        QTest::newRow("unknown title: the current") << "pacman@Nobody.inp" << "Nobody" << 0;
        QTest::newRow("first @, first .inp") << "a@Off.inp@x.inp" << "Off" << 2;
        // ".INP" does not match ".inp", so the whole rest of the name becomes the title and no
        // profile matches it.
        QTest::newRow("case-sensitive .inp") << "a@Other.INP" << "Other.INP" << 0;
    }
    void playbackProfileByName()
    {
        QFETCH(QString, file);
        QFETCH(QString, title);
        QFETCH(int, profile);
        QCOMPARE(Launcher::inpProfileTitle(file), title);
        // Only the file name decides; the folder part is ignored.
        QCOMPARE(Launcher::playbackProfile(settings(), "/some/dir/" + file), profile);
    }

    void badRecordingIsRefused()
    {
        const QString file = QDir(m_inpDir).filePath("bad@MAME.inp");
        // Five bytes are shorter than the header, so playbackPlan fails with badInpMessage and
        // starts nothing.
        TestUtil::writeFile(file, "short");
        const Plan plan = Launcher::playbackPlan(settings(), file, m_programDir);
        QCOMPARE(plan.kind, Plan::Fail);
        QCOMPARE(plan.message, Launcher::badInpMessage());
    }

    void proposalWithoutInputFolder()
    {
        Settings s = settings();
        s.inputDirectory = "no inp here";
        // With the input folder missing, the proposal falls back to the program folder and reports
        // inputFolderExists as false.
        const auto p = Launcher::proposedRecordName(s, "pacman", m_programDir);
        QVERIFY(!p.inputFolderExists);
        QCOMPARE(p.path, QDir(m_programDir).filePath("pacman@MAME.inp"));
        // playbackStartFolder likewise falls back to the program folder, in cleaned form.
        QCOMPARE(Launcher::playbackStartFolder(s, m_programDir), QDir::cleanPath(m_programDir));
        // With the folder present, it returns the inp folder path as built, without making it
        // canonical.
        QCOMPARE(Launcher::playbackStartFolder(settings(), m_programDir), m_inpDir);
    }

    void firstStartProfile()
    {
        Settings s;
        // A path that does not exist adds nothing and returns false.
        QVERIFY(!Launcher::addFirstProfile(s, m_tmp.filePath("no mame")));
        QVERIFY(Launcher::addFirstProfile(s, m_exe));
        QCOMPARE(s.profiles.size(), size_t(1));
        // The new profile is titled mame_01. Its working folder is the executable's folder with a
        // trailing slash, it has empty options, it is enabled, and it becomes current.
        QCOMPARE(s.profiles[0], profile("mame_01", m_exe, m_tmp.filePath("MAME 実行") + "/", ""));
        QCOMPARE(s.profileNo, 0);
        QVERIFY(Launcher::playState(s, "pacman", m_programDir).playEnabled);
        QVERIFY(!Launcher::addFirstProfile(s, m_exe)); // only while there is none
        QCOMPARE(s.profiles.size(), size_t(1));
    }

    // Debian's MAME on pong, which needs no ROM files.
    void realMameRunsPong()
    {
        const QString mame = QStringLiteral("/usr/games/mame");
        if (!QFileInfo(mame).isExecutable())
            QSKIP("no /usr/games/mame");
        QTemporaryDir dir;
        const QString cfg = dir.filePath("cfg");
        QVERIFY(QDir().mkpath(dir.filePath("roms")));
        Settings s;
        // These options make the run silent and headless, end it after one second, and keep its
        // files inside the temporary folder. The cfg path is passed through Launcher::quoted.
        s.profiles.push_back(profile("MAME", mame, dir.path(),
                                     "-video none -sound none -seconds_to_run 1 -nothrottle -skip_gameinfo "
                                     "-rompath roms -homepath . -cfg_directory " + Launcher::quoted(cfg)));
        s.profileNo = 0;
        const Plan plan = Launcher::playPlan(s, "pong", m_programDir);
        QCOMPARE(plan.kind, Plan::Start);
        qint64 pid = 0;
        QCOMPARE(Launcher::start(plan.process, &pid), QString());
        // MAME ends by itself after its second; it is stopped only if it did not.
        const QString proc = QStringLiteral("/proc/%1").arg(pid);
        // pong.cfg appearing in the cfg folder shows that the run got far enough to write its
        // configuration.
        const bool ran = QTest::qWaitFor([&] { return QFileInfo::exists(QDir(cfg).filePath("pong.cfg")); }, 60000);
        // The end of the process is seen by its /proc entry vanishing, which ties this check to
        // Linux.
        const bool ended = QTest::qWaitFor([&] { return !QFileInfo::exists(proc); }, 60000);
        // Killed only after the 60 s wait, so a run that never ends does not outlive the test.
        if (!ended)
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        QVERIFY(ran);
        QVERIFY(ended);
    }
};

QTEST_GUILESS_MAIN(TestLauncher)
#include "tst_launcher.moc"
