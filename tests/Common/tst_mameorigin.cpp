/*
 * Tests MameOrigin, which records which executable built a program folder's catalogue and later
 * decides whether that catalogue still matches the configured executable. Each test makes a Folder
 * whose catalogue was built by an ImportRun from an executable generated by MameStandIn. It then
 * changes the executable, the record file kestrelan.mame or the catalogue. checks runs every case
 * two ways, and both must reach the same verdict: checkNow waits for the version answer, while
 * plan, MameVersionQuery and finish get it in the background. The generated executable is steered
 * through FAKE_MAME_VERSION, FAKE_MAME_VERSION_HANG and FAKE_MAME_LOG.
 */
#include "Common/CatalogueFile.h"
#include "Common/MameOrigin.h"
#include "TestUtil.h"
#include "Unit2/ImportRun.h"
#include "support/MameStandIn.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using MameOrigin::Verdict;

namespace {

// A program folder whose catalogue an import by its own stand-in MAME built.
struct Folder {
    // Owns every file of the test; the folder and all it holds are removed when the Folder is
    // destroyed.
    QTemporaryDir dir;
    QString mame;
    // The executable writes its invocations here through FAKE_MAME_LOG, and versionRuns counts
    // them.
    QString log;

    // Makes the executable, has it serve a machine list whose build attribute is BUILD, then runs
    // an import without software lists. It returns false at once if the executable cannot be made,
    // and otherwise returns the import's ok flag.
    bool import(const QByteArray &build)
    {
        mame = dir.filePath("mame/mame");
        log = dir.filePath("log.txt");
        if (!MameStandIn::make(mame))
            return false;
        MameStandIn::listsFrom(dir.filePath("list.xml"), build);
        // Set for the whole process, so later runs within the same test append to the same log.
        qputenv("FAKE_MAME_LOG", log.toUtf8());
        ImportRun::Options o;
        o.mameExe = mame;
        o.programDir = dir.filePath("program");
        o.softlist = false;
        o.previousMachines = 5;
        return ImportRun::run(o, nullptr).ok;
    }
    QString program() const { return dir.filePath("program"); }
    // Reloads the catalogue on each call. The stored text keeps only the version part of the
    // build: "0.251 (a)" becomes "0.251 " with its trailing blank.
    QString catalogueVersion() const
    {
        Catalogue c;
        CatalogueFile::load(QDir(program()).filePath(CatalogueFile::fileName()), c);
        return c.versionText;
    }
    int versionRuns() const
    {
        // Counts log lines containing -version, that is, how many times the executable was asked
        // for its version.
        return int(QString::fromUtf8(TestUtil::readFile(log)).split('\n').filter(QStringLiteral("-version")).size());
    }
};

} // namespace

class TestMameOrigin : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function and data row, so one row's answer or hang cannot leak into
    // the next.
    void init()
    {
        qunsetenv("FAKE_MAME_VERSION");
        qunsetenv("FAKE_MAME_VERSION_HANG");
    }

    void importRecordsTheMameItRan()
    {
        Folder f;
        QVERIFY(f.import("0.251 (a)"));
        // read gives nullopt when no valid record belongs to the catalogue.
        const std::optional<MameOrigin::Record> r = MameOrigin::read(f.program());
        QVERIFY(r);
        const QFileInfo exe(f.mame);
        QCOMPARE(r->exe.path, exe.canonicalFilePath());
        QCOMPARE(r->exe.size, exe.size());
        // The stamp is the path, the size and the modification time in ms since the epoch, so
        // rebuilding the file changes it.
        QCOMPARE(r->exe.modified, exe.lastModified().toMSecsSinceEpoch());
        QCOMPARE(r->build, QString("0.251 (a)"));
        // A fresh import has no put-off stamp in later.
        QVERIFY(r->later.path.isEmpty());
        // A file of its own beside the catalogue, in the program's own text form.
        const QByteArray bytes = TestUtil::readFile(QDir(f.program()).filePath("kestrelan.mame"));
        QVERIFY(bytes.startsWith("\xEF\xBB\xBFKestrelan MAME origin\t1\r\n"));
        // The catalogue itself keeps the version only.
        QCOMPARE(f.catalogueVersion(), QString("0.251 "));
    }

    void recordBelongsToItsCatalogue_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<bool>("otherCatalogue");
        QTest::addColumn<bool>("kept");
        // Only an intact version-1 record beside the catalogue it was written with is kept. A
        // rewritten catalogue, unreadable bytes, another format number or a non-numeric field such
        // as "big" all make read return nothing.
        QTest::newRow("as written") << QByteArray() << false << true;
        QTest::newRow("catalogue rewritten without it") << QByteArray() << true << false;
        QTest::newRow("damaged") << QByteArray("\x01\x02garbage\n") << false << false;
        QTest::newRow("newer format") << QByteArray("Kestrelan MAME origin\t2\r\n") << false << false;
        QTest::newRow("bad number") << QByteArray("Kestrelan MAME origin\t1\r\nexe\t/x\tbig\t1\r\n") << false << false;
    }
    void recordBelongsToItsCatalogue()
    {
        QFETCH(QByteArray, record);
        QFETCH(bool, otherCatalogue);
        QFETCH(bool, kept);
        Folder f;
        QVERIFY(f.import("0.251 (a)"));
        if (!record.isEmpty())
            TestUtil::writeFile(QDir(f.program()).filePath("kestrelan.mame"), record);
        if (otherCatalogue) {
            // A catalogue built from a saved list, or a crash between the two writes.
            Catalogue c = TestUtil::catalogueOf({"one", "two", "three", "four", "five", "six"});
            c.versionText = QStringLiteral("0.300");
            QVERIFY(CatalogueFile::write(QDir(f.program()).filePath("kestrelan.data"), c));
        }
        QCOMPARE(MameOrigin::read(f.program()).has_value(), kept);
    }

    void checks_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QByteArray>("answer"); // what -version prints; "HANG": nothing, ever
        QTest::addColumn<int>("verdict");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("mameBuild");
        // An unchanged stamp agrees without running the executable, so the answer is never read
        // and mameBuild is the recorded build.
        QTest::newRow("same file") << "" << QByteArray("0.252 (b)") << int(Verdict::Agree) << false << "0.251 (a)";
        QTest::newRow("new version") << "rebuild" << QByteArray("0.252 (b)") << int(Verdict::Stale) << true << "0.252 (b)";
        // A changed stamp makes the check ask for the version; an answer equal to the recorded
        // build still agrees.
        QTest::newRow("rebuilt, same version") << "rebuild" << QByteArray("0.251 (a)") << int(Verdict::Agree) << true
                                               << "0.251 (a)";
        QTest::newRow("another copy, same version") << "copy" << QByteArray("0.251 (a)") << int(Verdict::Agree) << true
                                                    << "0.251 (a)";
        // A missing executable is reported without being asked, and has no build.
        QTest::newRow("missing executable") << "remove" << QByteArray() << int(Verdict::Missing) << false << "";
        QTest::newRow("prints nothing") << "rebuild" << QByteArray() << int(Verdict::NoAnswer) << true << "";
        QTest::newRow("hangs") << "rebuild" << QByteArray("HANG") << int(Verdict::NoAnswer) << true << "";
        // Without a record, the catalogue's trimmed version 0.251 is matched against the answer,
        // so "0.251 (a)" agrees and "0.252 (b)" is stale.
        QTest::newRow("no record, same version") << "drop record" << QByteArray("0.251 (a)") << int(Verdict::Agree)
                                                 << true << "0.251 (a)";
        QTest::newRow("no record, other version") << "drop record" << QByteArray("0.252 (b)") << int(Verdict::Stale)
                                                  << true << "0.252 (b)";
        // With neither a record nor a version there is nothing to compare, so the executable is
        // not asked.
        QTest::newRow("no record, no version") << "drop record and version" << QByteArray("0.252 (b)")
                                               << int(Verdict::Unknown) << false << "";
        QTest::newRow("no profile") << "no profile" << QByteArray("0.252 (b)") << int(Verdict::NoProfile) << false << "";
    }
    void checks()
    {
        QFETCH(QString, change);
        QFETCH(QByteArray, answer);
        QFETCH(int, verdict);
        QFETCH(bool, asked);
        QFETCH(QString, mameBuild);
        Folder f;
        QVERIFY(f.import("0.251 (a)"));
        QString exe = f.mame;
        QString catalogueVersion = f.catalogueVersion();
        // Each change puts the executable, the record or the profile into the state its row names.
        // "copy" points exe at a second, new executable while the record still names the first.
        if (change == "rebuild")
            QVERIFY(MameStandIn::rebuild(f.mame));
        else if (change == "copy")
            QVERIFY(MameStandIn::make(exe = f.dir.filePath("other/mame")));
        else if (change == "remove")
            QVERIFY(QFile::remove(f.mame));
        else if (change.startsWith("drop record"))
            QVERIFY(QFile::remove(QDir(f.program()).filePath("kestrelan.mame")));
        else if (change == "no profile")
            exe.clear();
        // Also empties the catalogue version, leaving nothing at all to compare.
        if (change == "drop record and version")
            catalogueVersion.clear();
        // The environment tells the executable to hang or to print the given text for -version; an
        // empty answer sets neither.
        if (answer == "HANG")
            qputenv("FAKE_MAME_VERSION_HANG", "1");
        else if (!answer.isEmpty())
            qputenv("FAKE_MAME_VERSION", answer);
        // A hanging run is given 1 s instead of kVersionTimeoutMs, which keeps the test short.
        const int timeout = answer == "HANG" ? 1000 : MameOrigin::kVersionTimeoutMs;

        // The tool's way: waiting for MAME.
        QElapsedTimer t;
        t.start();
        const MameOrigin::Check c = MameOrigin::checkNow(f.program(), exe, catalogueVersion, timeout);
        QCOMPARE(int(c.verdict), verdict);
        QCOMPARE(c.mameBuild, mameBuild);
        // The log proves that -version ran exactly once, or not at all.
        QCOMPARE(f.versionRuns(), asked ? 1 : 0);
        if (answer == "HANG")
            QVERIFY2(t.elapsed() < 30000, "a MAME that hangs is given up at the time-out");
        // With the record present, catalogueBuild is the recorded full build; without it, it is
        // the trimmed catalogue version.
        QCOMPARE(c.catalogueBuild, change.startsWith("drop record") ? catalogueVersion.trimmed() : QString("0.251 (a)"));

        // The window's way: in the background, to the same verdict.
        MameOrigin::Check planned = MameOrigin::plan(f.program(), exe, catalogueVersion);
        // plan settles the cases that need no answer and sets askMame for the rest.
        QCOMPARE(planned.askMame, asked);
        if (planned.askMame) {
            MameVersionQuery query;
            QSignalSpy answered(&query, &MameVersionQuery::answered);
            // The query runs the executable at the stamp's path in the background and emits
            // answered(ok, text).
            query.start(planned.stamp.path, timeout);
            QVERIFY(query.running());
            QVERIFY(answered.wait(30000));
            QVERIFY(!query.running());
            const bool ok = answered.at(0).at(0).toBool();
            // finish takes the text, or nullopt when the query reported failure or a time-out, and
            // gives the final verdict.
            planned = MameOrigin::finish(planned, ok ? std::optional<QString>(answered.at(0).at(1).toString()) : std::nullopt);
        }
        QCOMPARE(int(planned.verdict), verdict);
        QCOMPARE(planned.mameBuild, mameBuild);
        // An import is offered only for Stale and Missing; the status text is empty only for Agree
        // and NoProfile.
        QCOMPARE(MameOrigin::offersImport(planned), verdict == int(Verdict::Stale) || verdict == int(Verdict::Missing));
        QCOMPARE(MameOrigin::statusText(planned).isEmpty(), verdict == int(Verdict::Agree) || verdict == int(Verdict::NoProfile));
    }

    void laterLastsUntilTheExecutableChanges()
    {
        Folder f;
        QVERIFY(f.import("0.251 (a)"));
        QVERIFY(MameStandIn::rebuild(f.mame));
        MameOrigin::Check c = MameOrigin::plan(f.program(), f.mame, f.catalogueVersion());
        QVERIFY(c.askMame);
        QVERIFY(!c.putOff);
        c = MameOrigin::finish(c, QStringLiteral("0.252 (b)"));
        QVERIFY(MameOrigin::offersImport(c));
        // putOff stores the current stamp, so the same executable answering the same newer build
        // no longer offers an import.
        QVERIFY(MameOrigin::putOff(f.program(), c.stamp));
        c = MameOrigin::finish(MameOrigin::plan(f.program(), f.mame, f.catalogueVersion()), QStringLiteral("0.252 (b)"));
        QVERIFY(c.putOff);
        QVERIFY(!MameOrigin::offersImport(c));
        // The import's own record is kept beside it.
        QCOMPARE(MameOrigin::read(f.program())->build, QString("0.251 (a)"));
        // Rebuilding changes the stamp, which ends the put-off, and a new import clears the later
        // stamp altogether.
        QVERIFY(MameStandIn::rebuild(f.mame));
        c = MameOrigin::plan(f.program(), f.mame, f.catalogueVersion());
        QVERIFY(!c.putOff);
        // The next import starts afresh.
        QVERIFY(f.import("0.252 (b)"));
        QVERIFY(MameOrigin::read(f.program())->later.path.isEmpty());
    }

    void laterWithoutARecord()
    {
        Folder f;
        QVERIFY(f.import("0.251 (a)"));
        QVERIFY(QFile::remove(QDir(f.program()).filePath("kestrelan.mame")));
        const QString version = f.catalogueVersion();
        // With no record, catalogue version 0.251 against an answer of 0.252 is Stale.
        MameOrigin::Check c = MameOrigin::finish(MameOrigin::plan(f.program(), f.mame, version), QStringLiteral("0.252"));
        QCOMPARE(int(c.verdict), int(Verdict::Stale));
        // putOff must create a new record to hold the stamp when none exists.
        QVERIFY(MameOrigin::putOff(f.program(), c.stamp));
        // The record made for it names no executable: the catalogue's own version still decides.
        c = MameOrigin::plan(f.program(), f.mame, version);
        QVERIFY(c.askMame);
        QVERIFY(c.putOff);
        QVERIFY(c.catalogueExe.isEmpty());
        QCOMPARE(c.catalogueBuild, QString("0.251"));
    }

    void missingExecutableIsPutOffByItsPath()
    {
        Folder f;
        QVERIFY(f.import("0.251 (a)"));
        const QString gone = f.dir.filePath("gone/mame");
        // The executable does not exist, so the verdict is reached without asking, and the stamp
        // can only carry the path.
        MameOrigin::Check c = MameOrigin::plan(f.program(), gone, f.catalogueVersion());
        QCOMPARE(int(c.verdict), int(Verdict::Missing));
        // The status text names the missing path using native separators.
        QVERIFY(MameOrigin::statusText(c).contains(QDir::toNativeSeparators(gone)));
        QVERIFY(MameOrigin::putOff(f.program(), c.stamp));
        QVERIFY(MameOrigin::plan(f.program(), gone, f.catalogueVersion()).putOff);
        // A put-off applies only to the exact path that was put off; another missing path is not
        // covered.
        QVERIFY(!MameOrigin::plan(f.program(), f.dir.filePath("elsewhere/mame"), f.catalogueVersion()).putOff);
    }

    void versionAnswer_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QString>("version"); // "-": none
        // The first non-blank line, trimmed, is the version; output with no such line gives
        // nullopt.
        QTest::newRow("MAME's own, no line end") << QByteArray("0.251 (unknown)") << "0.251 (unknown)";
        QTest::newRow("blank lines first") << QByteArray("\n \r\n 0.252 (mame0252)\r\nmore\n") << "0.252 (mame0252)";
        QTest::newRow("nothing") << QByteArray() << "-";
        QTest::newRow("blanks only") << QByteArray(" \n\t\n") << "-";
    }
    void versionAnswer()
    {
        QFETCH(QByteArray, output);
        QFETCH(QString, version);
        QCOMPARE(MameOrigin::versionAnswer(output).value_or(QStringLiteral("-")), version);
    }

    void listBuild_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QString>("build");
        // The build attribute of the mame element is read with XML entities decoded.
        QTest::newRow("whole text") << MameStandIn::listXml("0.251 (unknown)") << "0.251 (unknown)";
        QTest::newRow("entities") << QByteArray("<?xml?>\n<mame build=\"0.252 (a&amp;b)\" debug=\"no\">\n</mame>\n")
                                  << "0.252 (a&b)";
        // No build attribute, text that is not a list, or a missing file each give an empty
        // string.
        QTest::newRow("no build") << QByteArray("<mame>\n<machine name=\"a\">\n</mame>\n") << "";
        QTest::newRow("not a list") << QByteArray("Unknown option -listxml\n") << "";
    }
    void listBuild()
    {
        QFETCH(QByteArray, list);
        QFETCH(QString, build);
        QTemporaryDir dir;
        TestUtil::writeFile(dir.filePath("list.xml"), list);
        QCOMPARE(MameOrigin::listBuild(dir.filePath("list.xml")), build);
        QCOMPARE(MameOrigin::listBuild(dir.filePath("none.xml")), QString());
    }

    void realMameAnswersLikeItsList()
    {
        if (!QFileInfo::exists("/usr/games/mame"))
            QSKIP("Debian's MAME is not installed");
        QProcess p;
        // Standard error is discarded, so only the XML output lands in the file.
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start("/usr/games/mame", {"-listxml", "pong"});
        QVERIFY(p.waitForFinished(60000));
        QTemporaryDir dir;
        TestUtil::writeFile(dir.filePath("list.xml"), p.readAllStandardOutput());
        const QString build = MameOrigin::listBuild(dir.filePath("list.xml"));
        QVERIFY(!build.isEmpty());
        MameVersionQuery query;
        QSignalSpy answered(&query, &MameVersionQuery::answered);
        // Uses the default time-out; the answer must equal the build attribute from the same
        // executable's -listxml output.
        query.start("/usr/games/mame");
        QVERIFY(answered.wait(30000));
        QCOMPARE(answered.at(0).at(0).toBool(), true);
        QCOMPARE(answered.at(0).at(1).toString(), build);
    }
};

QTEST_GUILESS_MAIN(TestMameOrigin)
#include "tst_mameorigin.moc"
