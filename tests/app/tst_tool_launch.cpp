/*
 * Runs the tool's profiles and launch subcommands against a program folder whose saved settings
 * hold three profiles, all using a copy of the recorder helper. That copy sits at a path with a
 * space, and a work folder has a non-ASCII name. Most launches use --dry-run, which prints the
 * program, the working directory and one "arg:" line for each argument, and the expected text is
 * written with placeholders that expand fills in. The last test really starts the copy and reads
 * back what it wrote to the file named in RECORDER_OUT.
 */
#include "Common/Settings.h"
#include "TestUtil.h"

#include <QTemporaryDir>
#include <QTest>

class TestToolLaunch : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString m_dir;
    QString m_exe;
    QString m_work;

    // The placeholders are @E for the executable, @W for the work folder, @D for the program
    // folder and @T for the temporary root. Each replace works on the copy s and returns it for
    // the next replace.
    QString expand(QString s) const
    {
        return s.replace("@E", m_exe).replace("@W", m_work).replace("@D", m_dir).replace("@T", m_tmp.path());
    }

private slots:
    void initTestCase()
    {
        m_dir = m_tmp.filePath("prog");
        // The space and the non-ASCII characters in these two paths check that they reach the
        // process whole.
        m_work = m_tmp.filePath("作業 dir");
        m_exe = m_tmp.filePath("mame 0.251");
        QVERIFY(QDir().mkpath(m_dir + "/inp"));
        QVERIFY(QDir().mkpath(m_work));
        QVERIFY(QFile::copy(TestUtil::built(RECORDER), m_exe));
        Settings s;
        // The fields are the name, the executable, the work folder, the options, and whether the
        // options are used. "Two" has its options switched off, and "Gone" points at an executable
        // that does not exist.
        s.profiles.push_back({"MAME", m_exe, m_work, "-window -rompath \"a b\"", true});
        s.profiles.push_back({"Two", m_exe, "", "-nosound", false});
        s.profiles.push_back({"Gone", m_tmp.filePath("missing"), "", "", true});
        // The current profile is "Two", which the profiles output marks with "*".
        s.profileNo = 1;
        QVERIFY(SettingsFile::SaveSettings(m_dir, s, Catalogue()));
        // The recording has 20 filler bytes and then a 12-byte field holding the name, padded with
        // NUL bytes. The playback row expects galaga to come from it.
        QByteArray inp(20, 'x');
        inp += QByteArray("galaga\0\0\0\0\0\0", 12);
        TestUtil::writeFile(m_tmp.filePath("rec/galaga@MAME.inp"), inp);
    }

    void profiles()
    {
        const TestUtil::ToolRun r = TestUtil::runTool({"--dir", m_dir, "profiles"});
        QCOMPARE(r.exitCode, 0);
        // The columns are the index, the name, the executable, the work folder, the options
        // exactly as saved with their quotes, and the options flag as 1 or 0.
        QCOMPARE(r.out, expand("0\tMAME\t@E\t@W\t-window -rompath \"a b\"\t1\n"
                               "*1\tTwo\t@E\t\t-nosound\t0\n"
                               "2\tGone\t@T/missing\t\t\t1\n"));
    }

    void dryRun_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("out");
        // "Two" has no work folder, so the program folder is used. Its options are off, so
        // -nosound is left out.
        QTest::newRow("current profile, options off")
            << QStringList{"launch", "pacman"} << "program: @E\ndir: @D\narg: pacman\n";
        // The quoted "a b" stays one argument when the options are split.
        QTest::newRow("named profile, its options split")
            << QStringList{"launch", "pacman", "--profile", "MAME"}
            << "program: @E\ndir: @W\narg: pacman\narg: -window\narg: -rompath\narg: a b\n";
        QTest::newRow("named profile takes its option even when off")
            << QStringList{"--profile", "Two", "launch", "pacman"} << "program: @E\ndir: @D\narg: pacman\narg: -nosound\n";
        // The software item comes right after the machine and before the profile options.
        QTest::newRow("software item")
            << QStringList{"launch", "nes", "--soft", "smb", "--profile", "MAME"}
            << "program: @E\ndir: @W\narg: nes\narg: smb\narg: -window\narg: -rompath\narg: a b\n";
        // -record gets only the file name, and the folder goes through -input_directory.
        QTest::newRow("record, name with blanks")
            << QStringList{"launch", "pacman", "--record", "@T/rec/my run.inp"}
            << "program: @E\ndir: @D\narg: pacman\narg: -record\narg: my run.inp\narg: -input_directory\narg: @T/rec\n";
        // "MAME" after the "@" in the file name chooses the profile and so the work folder. The
        // options follow the current profile "Two", which are off, so none are added.
        QTest::newRow("playback: profile from the name, options of the current")
            << QStringList{"launch", "--playback", "@T/rec/galaga@MAME.inp"}
            << "program: @E\ndir: @W\narg: galaga\narg: -playback\narg: galaga@MAME.inp\narg: -input_directory\narg: @T/rec\n";
    }
    void dryRun()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, out);
        for (QString &a : args)
            a = expand(a);
        // --dry-run is appended last, after options that come both before and after the
        // subcommand.
        const TestUtil::ToolRun r = TestUtil::runTool(QStringList{"--dir", m_dir} + args + QStringList{"--dry-run"});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.out, expand(out));
        QCOMPARE(r.exitCode, 0);
    }

    void keepConsoleRunsATerminal()
    {
        QTemporaryDir bin;
        // A copy named x-terminal-emulator, placed first on PATH, is the terminal the tool finds.
        QVERIFY(QFile::copy(TestUtil::built(RECORDER), bin.filePath("x-terminal-emulator")));
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", bin.path().toLocal8Bit() + ':' + oldPath);
        const TestUtil::ToolRun r =
            TestUtil::runTool({"--dir", m_dir, "launch", "pacman", "--keep-console", "--dry-run"});
        // PATH is restored before any check, because a failing QCOMPARE returns from the test at
        // once.
        qputenv("PATH", oldPath);
        QCOMPARE(r.err, QString());
        // The terminal runs sh -c with "kestrelan" as $0. The script runs the MAME arguments and
        // then execs the user's shell, which keeps the window open.
        QCOMPARE(r.out, expand("program: " + bin.filePath("x-terminal-emulator")
                               + "\ndir: @D\narg: -e\narg: /bin/sh\narg: -c\n"
                                 "arg: \"$@\"; exec \"${SHELL:-/bin/sh}\"\narg: kestrelan\narg: @E\narg: pacman\n"));
    }

    void failures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("err");
        QTest::newRow("unknown profile") << QStringList{"launch", "pacman", "--profile", "Nobody"}
                                         << "プロファイル「Nobody」がありません。\n";
        QTest::newRow("missing executable") << QStringList{"launch", "pacman", "--profile", "Gone"}
                                            << "MAME実行ファイルが見つかりません。\n";
        // none.inp does not exist.
        QTest::newRow("bad recording") << QStringList{"launch", "--playback", "@T/rec/none.inp"}
                                       << "INPファイルが正しくありません。\n";
    }
    void failures()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, err);
        for (QString &a : args)
            a = expand(a);
        // Here --dry-run comes before the subcommand. Every case must fail without printing
        // anything on stdout.
        const TestUtil::ToolRun r = TestUtil::runTool(QStringList{"--dir", m_dir, "--dry-run"} + args);
        QCOMPARE(r.out, QString());
        QCOMPARE(r.err, err);
        QVERIFY(r.exitCode != 0);
    }

    void launchStartsMame()
    {
        const QString out = m_tmp.filePath("recorded.txt");
        // The recorder writes its working directory and then each argument, one per line, to the
        // file named by this variable.
        qputenv("RECORDER_OUT", out.toLocal8Bit());
        const TestUtil::ToolRun r = TestUtil::runTool({"--dir", m_dir, "launch", "pacman", "--profile", "MAME"});
        QCOMPARE(r.exitCode, 0);
        // The file may appear only after the tool has returned, so it is polled for up to 30
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(out), 30000);
        QCOMPARE(QString::fromUtf8(TestUtil::readFile(out)),
                 expand("@W\npacman\n-window\n-rompath\na b\n"));
    }
};

QTEST_GUILESS_MAIN(TestToolLaunch)
#include "tst_tool_launch.moc"
