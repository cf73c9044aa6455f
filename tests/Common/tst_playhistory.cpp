/*
 * Tests the play history file and the PlayRecorder that writes it. It covers how runs become
 * tab-separated lines and back, and how a damaged file is read, repaired and kept aside. It also
 * covers the per-machine figures, rankings and duration texts built from the runs. The process
 * tests start the PLAY_FOR and PLAY_HOST programs through PlayRecorder, steer them with
 * environment variables set just before each start, and use the Linux /proc tree to tell whether a
 * launched process still runs. Each test works in its own QTemporaryDir, so no history file is
 * shared between tests.
 */
#include "Common/PlayHistory.h"
#include "Common/PlayRecorder.h"
#include "TestUtil.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/types.h>

namespace {

// Builds a run for the tests. The start is parsed as ISO 8601 and turned into UTC, so it compares
// equal with entries read back from a file. Soft defaults to empty and profile to "MAME".
PlayEntry playEntry(const QString &id, const QString &machine, const QString &start, qint64 seconds,
                    const QString &soft = QString(), const QString &profile = QStringLiteral("MAME"))
{
    PlayEntry e;
    e.id = id;
    e.machine = machine;
    e.soft = soft;
    e.profile = profile;
    e.start = QDateTime::fromString(start, Qt::ISODate).toUTC();
    e.seconds = seconds;
    return e;
}

// A pid counts as alive only when its /proc entry exists and its stat line does not show state Z.
// An exited child nobody has reaped stays in /proc as a zombie, so the existence check alone would
// call it alive. The state letter follows the command name's closing parenthesis, hence the ") Z "
// match.
bool processAlive(qint64 pid)
{
    return QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid))
        && !TestUtil::readFile(QStringLiteral("/proc/%1/stat").arg(pid)).contains(") Z ");
}

} // namespace

class TestPlayHistory : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;

private slots:
    // Clearing PLAY_FOR_WATCH here keeps a value inherited from the calling environment out of
    // every start; only one test sets it, and only around its own start.
    void initTestCase() { qunsetenv("PLAY_FOR_WATCH"); }

    void fileRoundTrip()
    {
        const std::vector<PlayEntry> entries{
            playEntry("a", "pacman", "2026-01-02T03:04:05Z", 65),
            playEntry("b", "nes", "2026-01-02T04:00:00Z", PlayEntry::Open, "smb", "MAME 0.251"),
            playEntry("c", "galaga", "2026-01-03T00:00:00Z", PlayEntry::Unknown, QString(), "プロファイル"),
        };
        // Four lines for three runs: the format line first, then one line per run.
        const QStringList lines = PlayHistory::toLines(entries);
        QCOMPARE(lines.size(), 4);
        // A run's line holds id, start, seconds, machine, soft and profile, separated by tabs; the
        // empty soft leaves two tabs in a row.
        QCOMPARE(lines[1], QString("a\t2026-01-02T03:04:05Z\t65\tpacman\t\tMAME"));
        QStringList problems;
        // Open and Unknown lengths and a non-ASCII profile must all come back unchanged, with no
        // problem reported.
        QCOMPARE(PlayHistory::fromLines(lines, &problems), entries);
        QVERIFY(problems.isEmpty());

        // A tab in a profile's title cannot split its line.
        auto tabbed = entries;
        tabbed[0].profile = "a\tb";
        const auto back = PlayHistory::fromLines(PlayHistory::toLines(tabbed), &problems);
        QVERIFY(problems.isEmpty());
        // The tab is written as a space, so "a\tb" reads back as "a b" and the line keeps its six
        // fields.
        QCOMPARE(back[0].profile, QString("a b"));
    }

    // A damaged file is reported, what can be read is kept, and the file as it
    // was is kept aside before it is replaced.
    void damagedFile_data()
    {
        // Each row gives the file's bytes, the problems load should report, and the ids of the
        // runs it keeps; lines end in CRLF as the file is written.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("problems");
        QTest::addColumn<QStringList>("kept");
        const QByteArray head = "kestrelan-plays\t1\r\n";
        const QByteArray good = "a\t2026-01-02T03:04:05Z\t65\tpacman\t\tMAME\r\n";
        QTest::newRow("fine") << head + good << QStringList{} << QStringList{"a"};
        QTest::newRow("no format line") << good << QStringList{"1行目"} << QStringList{"a"};
        // The third line stops inside its seconds field with no line end, so only run a is kept.
        QTest::newRow("cut short") << head + good + "b\t2026-01-02T03:04:05Z\t6" << QStringList{"3行目"}
                                   << QStringList{"a"};
        // Five broken lines around one good one: an unparsable start, negative seconds, an empty
        // machine, an empty id, and seconds with a trailing letter; each is reported and only a
        // survives.
        QTest::newRow("bad fields") << head + "x\tnot a date\t1\tpacman\t\tMAME\r\n" + good
                                           + "y\t2026-01-02T03:04:05Z\t-5\tpacman\t\tMAME\r\n"
                                           + "z\t2026-01-02T03:04:05Z\t5\t\t\tMAME\r\n"
                                           + "\t2026-01-02T03:04:05Z\t5\tpacman\t\tMAME\r\n"
                                           + "w\t2026-01-02T03:04:05Z\t5x\tpacman\t\tMAME\r\n"
                                    << QStringList{"2行目", "4行目", "5行目", "6行目", "7行目"} << QStringList{"a"};
        // Bytes that are not text: the first line is reported and no run is kept, yet load still
        // succeeds.
        QTest::newRow("binary") << QByteArray("\x00\x01\x02\xff\xfe", 5) << QStringList{"1行目"} << QStringList{};
    }
    void damagedFile()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, problems);
        QFETCH(QStringList, kept);
        QTemporaryDir dir;
        const QString path = dir.filePath(PlayHistory::fileName());
        TestUtil::writeFile(path, text);
        PlayHistory h(dir.path());
        // load returns true even for damaged lines; only a file that cannot be read makes it fail,
        // as unreadableFileIsAFailure shows.
        QVERIFY(h.load());
        QCOMPARE(h.problems(), problems);
        QStringList ids;
        for (const PlayEntry &e : h.entries())
            ids << e.id;
        QCOMPARE(ids, kept);

        // repairDamage works from the problems and entries that load found, so it must come after
        // load.
        const QString message = h.repairDamage();
        // An undamaged file gives an empty message and is neither copied aside nor changed.
        if (problems.isEmpty()) {
            QCOMPARE(message, QString());
            QVERIFY(!QFileInfo::exists(dir.filePath(PlayHistory::damagedFileName())));
            QCOMPARE(TestUtil::readFile(path), text);
            return;
        }
        // The message lists the problems joined with 、 and names the file the damaged copy went
        // to.
        QVERIFY2(message.contains(problems.join("、")) && message.contains(PlayHistory::damagedFileName()),
                 qPrintable(message));
        // The copy kept aside holds the original bytes, not the repaired ones.
        QCOMPARE(TestUtil::readFile(dir.filePath(PlayHistory::damagedFileName())), text);
        // A fresh load finds no problems and the same runs, so the repair rewrote the file from
        // the entries that were kept.
        PlayHistory again(dir.path());
        QVERIFY(again.load());
        QVERIFY(again.problems().isEmpty());
        QCOMPARE(again.entries(), h.entries());
    }

    void unreadableFileIsAFailure()
    {
        QTemporaryDir dir;
        // A folder where the file should be makes reading fail instead of reading as an empty
        // history.
        QVERIFY(QDir().mkpath(dir.filePath(PlayHistory::fileName()))); // a folder in its place
        PlayHistory h(dir.path());
        QVERIFY(!h.load());
        QVERIFY(!h.error().isEmpty());
        // With the history unreadable, begin records nothing and returns an empty id, and the
        // recorder's open returns an error text.
        QVERIFY(h.begin("pacman", {}, "MAME").isEmpty());
        PlayRecorder recorder(dir.path());
        QVERIFY(!recorder.open().isEmpty());
    }

    void figures()
    {
        QTemporaryDir dir;
        // Each figure has a case: pacman has two timed runs and one Unknown, galaga one 100-second
        // run, and dkong one Open run.
        std::vector<PlayEntry> entries{
            playEntry("1", "pacman", "2026-01-01T10:00:00Z", 30),
            playEntry("2", "galaga", "2026-01-01T11:00:00Z", 100),
            playEntry("3", "pacman", "2026-01-01T12:00:00Z", 45),
            playEntry("4", "pacman", "2026-01-01T13:00:00Z", PlayEntry::Unknown),
            playEntry("5", "dkong", "2026-01-01T14:00:00Z", PlayEntry::Open),
        };
        // Twenty-five more machines, one run each, later than the above.
        for (int i = 0; i < 25; ++i)
            entries.push_back(playEntry(QString("m%1").arg(i), QString("m%1").arg(i, 2, 10, QChar('0')),
                                        QDateTime(QDate(2026, 2, 1), QTime(0, i), Qt::UTC).toString(Qt::ISODate), 1));
        // The file is written the way toLines gives it, with CRLF endings, and then read through
        // load.
        TestUtil::writeFile(dir.filePath(PlayHistory::fileName()),
                            PlayHistory::toLines(entries).join("\r\n").toUtf8() + "\r\n");
        PlayHistory h(dir.path());
        QVERIFY(h.load());
        const PlayHistory::Figures pac = h.figuresOf("pacman");
        // count takes every run, Unknown included, while seconds adds only known lengths: 30 + 45
        // = 75.
        QCOMPARE(pac.count, 3);
        QCOMPARE(pac.seconds, qint64(75));
        QCOMPARE(pac.unknown, 1);
        // last is the start of the latest run, 13:00, even though that run's length is unknown.
        QCOMPARE(pac.last, QDateTime(QDate(2026, 1, 1), QTime(13, 0), Qt::UTC));
        QCOMPARE(h.figuresOf("dkong").unknown, 1);
        // An Open run counts both as unknown and as running, and its summary marks it as under
        // way.
        QCOMPARE(h.figuresOf("dkong").running, 1);
        QCOMPARE(PlayHistory::summary(h.figuresOf("dkong")), QString("1回 / 0:00:00（プレイ中）"));
        QCOMPARE(h.figuresOf("never").count, 0);
        // pacman's three runs rank above galaga's single 100-second run, so the number of runs
        // decides before time played; m00 comes third.
        QCOMPARE(h.top(3), (QStringList{"pacman", "galaga", "m00"}));

        // Machines are ordered by their latest run, newest first; the February runs start at m24,
        // and the twentieth is m05 (24 down to 5).
        const QStringList recent = h.recentMachines(20);
        QCOMPARE(recent.size(), 20);
        QCOMPARE(recent.first(), QString("m24"));
        QCOMPARE(recent.last(), QString("m05"));
        // -1 means no limit: all 28 machines, ending with the January ones by latest start, dkong
        // 14:00, pacman 13:00, galaga 11:00.
        QCOMPARE(h.recentMachines(-1).mid(25), (QStringList{"dkong", "pacman", "galaga"}));
        // recentRuns lists runs, newest first; run ids lack the zero padding of the machine names,
        // so the second newest is m23.
        QCOMPARE(h.recentRuns(2)[1].id, QString("m23"));

        QCOMPARE(PlayHistory::duration(0), QString("0:00:00"));
        // 3725 seconds = 1 h 2 min 5 s; hours are not padded.
        QCOMPARE(PlayHistory::duration(3725), QString("1:02:05"));
        // 75 seconds shows as 0:01:15, followed by the count of runs of unknown length.
        QCOMPARE(PlayHistory::summary(pac), QString("3回 / 0:01:15（時間不明 1回）"));
        QCOMPARE(PlayHistory::summary(h.figuresOf("galaga")), QString("1回 / 0:01:40"));
        // Default Figures, with no runs, give the text for none.
        QCOMPARE(PlayHistory::summary({}), QString("なし"));
    }

    // Every change reads the file afresh: two writers keep each other's runs.
    void twoWritersKeepEachOthersRuns()
    {
        QTemporaryDir dir;
        PlayHistory window(dir.path()), tool(dir.path());
        // Two objects on one folder, as two programs would hold it; neither reloads before its
        // change, so each begin and finish must read the file itself.
        const QString a = window.begin("pacman", {}, "MAME");
        const QString b = tool.begin("galaga", {}, "MAME");
        QVERIFY(!a.isEmpty() && !b.isEmpty());
        // The first writer's finish must keep the run the second writer added after the first
        // begin.
        QVERIFY(window.finish(a, 12));
        PlayHistory reader(dir.path());
        QVERIFY(reader.load());
        QCOMPARE(reader.entries().size(), size_t(2));
        QCOMPARE(reader.figuresOf("pacman").seconds, qint64(12));
        // The galaga run was begun but never finished, so it counts as unknown.
        QCOMPARE(reader.figuresOf("galaga").unknown, 1);
        // The lock taken around each change is removed once the change is done.
        QVERIFY(!QFileInfo::exists(dir.filePath(PlayHistory::fileName() + ".lock")));
    }

    // The start is on disk before the stand-in runs; its end is recorded
    // with the time it ran; nothing waits for it meanwhile.
    void aRunIsRecordedAtItsStartAndItsEnd()
    {
        QTemporaryDir dir;
        const QString seen = dir.filePath("seen");
        // Set before start so the launched PLAY_FOR process inherits them: a 1500 ms run, the
        // history file to watch, and where to copy what it saw.
        qputenv("PLAY_FOR_MS", "1500");
        qputenv("PLAY_FOR_WATCH", dir.filePath(PlayHistory::fileName()).toUtf8());
        qputenv("PLAY_FOR_SEEN", seen.toUtf8());
        PlayRecorder recorder(dir.path());
        // An empty result from open means the history was read.
        QCOMPARE(recorder.open(), QString());
        QSignalSpy ended(&recorder, &PlayRecorder::ended);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(recorder.start({PLAY_FOR, {"pacman"}, dir.path()}, {"pacman", "", "MAME"}), QString());
        QVERIFY(clock.elapsed() < 1500); // it did not wait for the run
        QCOMPARE(recorder.watching(), 1);
        QCOMPARE(recorder.history().figuresOf("pacman").count, 1);
        // ended carries the machine and the measured seconds; the long wait keeps a slow machine
        // from failing the test.
        QVERIFY(ended.wait(30000));
        const qint64 ran = clock.elapsed();
        // Unset at once, so later starts in this process do not copy the file.
        qunsetenv("PLAY_FOR_WATCH");
        // The copy must hold pacman's line with "-" as its seconds, so the run was on disk as open
        // while the launched program ran.
        QVERIFY2(TestUtil::readFile(seen).contains("\t-\tpacman\t\tMAME"), TestUtil::readFile(seen).constData());
        QCOMPARE(ended[0][0].toString(), QString("pacman"));
        const qint64 seconds = ended[0][1].toLongLong();
        // The seconds lie between 1 and the elapsed time rounded up to whole seconds; for example,
        // ran = 1620 ms gives (1620 + 999) / 1000 = 2.
        QVERIFY2(seconds >= 1 && seconds <= (ran + 999) / 1000, qPrintable(QString::number(seconds)));
        QCOMPARE(recorder.watching(), 0);
        PlayHistory h(dir.path());
        QVERIFY(h.load());
        QCOMPARE(h.entries().size(), size_t(1));
        // The length in the file is the one ended reported.
        QCOMPARE(h.entries()[0].seconds, seconds);
    }

    void startsThatAreNotWatched()
    {
        QTemporaryDir dir;
        // Runs end at once, so nothing started here outlives the test.
        qputenv("PLAY_FOR_MS", "0");
        PlayRecorder recorder(dir.path());
        QSignalSpy failed(&recorder, &PlayRecorder::failed);
        // A start that fails leaves no run behind.
        QVERIFY(!recorder.start({dir.filePath("no such mame"), {}, dir.path()}, {"pacman", "", "MAME"}).isEmpty());
        QCOMPARE(recorder.history().entries().size(), size_t(0));
        // MAME inside a terminal: its end cannot be seen.
        QCOMPARE(recorder.start({PLAY_FOR, {}, dir.path()}, {"galaga", "", "MAME"}, false), QString());
        QCOMPARE(recorder.watching(), 0);
        QCOMPARE(recorder.history().figuresOf("galaga").unknown, 1);
        QCOMPARE(failed.size(), 0);
    }

    // The window closed while MAME runs: MAME goes on, its run stays open.
    void aClosedWindowLeavesMameRunning()
    {
        QTemporaryDir dir;
        const QString pidFile = dir.filePath("pid");
        qputenv("PLAY_FOR_MS", "3000");
        // The launched program writes its pid here, so the process can be found after the recorder
        // is gone.
        qputenv("PLAY_FOR_PID", pidFile.toUtf8());
        {
            // The recorder lives only in this block; destroying it plays the part of the closing
            // window.
            PlayRecorder recorder(dir.path());
            QCOMPARE(recorder.start({PLAY_FOR, {}, dir.path()}, {"pacman", "", "MAME"}), QString());
            // Waiting for the pid file makes sure the process started before the recorder is
            // destroyed.
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(pidFile), 30000);
        }
        qunsetenv("PLAY_FOR_PID");
        const qint64 mame = TestUtil::readFile(pidFile).toLongLong();
        // Destroying the recorder did not end the process.
        QVERIFY(processAlive(mame));
        PlayHistory h(dir.path());
        QVERIFY(h.load());
        // No recorder is left to see the end, so the run stays Open on disk.
        QCOMPARE(h.entries()[0].seconds, PlayEntry::Open);
        // Waits for the 3000 ms run to end, so no process outlives the test.
        QTRY_VERIFY_WITH_TIMEOUT(!processAlive(mame), 30000);
    }

    // The window killed while MAME runs: MAME goes on, the start is on disk,
    // and the next start records the run as of unknown length.
    void aKilledWindowLeavesARunOfUnknownLength()
    {
        QTemporaryDir dir;
        const QString pidFile = dir.filePath("pid");
        qputenv("PLAY_FOR_MS", "4000");
        qputenv("PLAY_FOR_PID", pidFile.toUtf8());
        QProcess host;
        // PLAY_HOST records a run in a process of its own; its arguments are the folder, the
        // program to start and the machine.
        host.start(PLAY_HOST, {dir.path(), PLAY_FOR, "pacman"});
        QVERIFY(host.waitForStarted());
        QByteArray said;
        // Output can arrive in pieces, so it is gathered in said until "started" appears or the
        // host stops; the next check tells the two apart.
        QTRY_VERIFY_WITH_TIMEOUT((said += host.readAllStandardOutput()).contains("started")
                                     || host.state() != QProcess::Running,
                                 30000);
        QCOMPARE(host.state(), QProcess::Running);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(pidFile), 30000);
        const qint64 mame = TestUtil::readFile(pidFile).toLongLong();
        qunsetenv("PLAY_FOR_PID");
        QVERIFY(mame > 0);
        ::kill(static_cast<pid_t>(host.processId()), SIGKILL);
        QVERIFY(host.waitForFinished());
        QVERIFY(processAlive(mame));

        PlayHistory onDisk(dir.path());
        QVERIFY(onDisk.load());
        QCOMPARE(onDisk.entries().size(), size_t(1));
        // The start was written at once, so the run is on disk, still Open.
        QCOMPARE(onDisk.entries()[0].seconds, PlayEntry::Open);

        PlayRecorder next(dir.path());
        QCOMPARE(next.open(), QString());
        // A new recorder's open finds an Open run with nobody left to watch it and turns it into
        // Unknown.
        QCOMPARE(next.history().entries()[0].seconds, PlayEntry::Unknown);
        // The end of the process is not recorded by anyone, so the run keeps its unknown length.
        QTRY_VERIFY_WITH_TIMEOUT(!processAlive(mame), 30000);
        PlayHistory after(dir.path());
        QVERIFY(after.load());
        QCOMPARE(after.figuresOf("pacman").count, 1);
        QCOMPARE(after.figuresOf("pacman").unknown, 1);
    }

    // Debian's MAME on pong, which needs no ROM files, for two emulated seconds.
    void realMameOnPong()
    {
        const QString mame = QStringLiteral("/usr/games/mame");
        // The test is skipped where that executable is absent.
        if (!QFileInfo(mame).isExecutable())
            QSKIP("no /usr/games/mame");
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath("roms")));
        // pong runs with no video and no sound for two emulated seconds; roms and the home path
        // are relative, so they resolve inside dir, the working folder passed to start.
        const QStringList args{"pong", "-video", "none", "-sound", "none", "-seconds_to_run", "2", "-skip_gameinfo",
                               "-rompath", "roms", "-homepath", ".", "-cfg_directory", dir.filePath("cfg")};
        PlayRecorder recorder(dir.path());
        QSignalSpy ended(&recorder, &PlayRecorder::ended);
        QCOMPARE(recorder.start({mame, args, dir.path()}, {"pong", "", "MAME"}), QString());
        // MAME gets up to two minutes to start, run and exit.
        QVERIFY(ended.wait(120000));
        // MAME throttles to real time: two emulated seconds take two seconds at least.
        QVERIFY2(ended[0][1].toLongLong() >= 2, qPrintable(ended[0][1].toString()));
        // The cfg file shows MAME took the given cfg folder.
        QVERIFY(QFileInfo::exists(dir.filePath("cfg/pong.cfg")));
        PlayHistory h(dir.path());
        QVERIFY(h.load());
        QCOMPARE(h.figuresOf("pong").count, 1);
        // The length in the file matches the one ended reported.
        QCOMPARE(h.figuresOf("pong").seconds, ended[0][1].toLongLong());
    }
};

QTEST_GUILESS_MAIN(TestPlayHistory)
#include "tst_playhistory.moc"
