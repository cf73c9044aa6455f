#include "Common/MameOrigin.h"
#include "Common/Settings.h"
#include "TestUtil.h"
#include "support/MameStandIn.h"

#include <QTemporaryDir>
#include <QTest>

using Run = TestUtil::ToolRun;
const auto tool = TestUtil::runTool;

class TestToolStatus : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_mame;
    QString m_program;

private slots:
    void initTestCase()
    {
        qunsetenv("FAKE_MAME_VERSION_HANG");
        qunsetenv("FAKE_MAME_LOG");
        m_mame = m_dir.filePath("mame/mame");
        m_program = m_dir.filePath("program");
        QVERIFY(MameStandIn::make(m_mame));
        MameStandIn::listsFrom(m_dir.filePath("list.xml"), "0.251 (a)");
    }

    void importRecordsTheMameItRan()
    {
        const Run r = tool({"--dir", m_program, "import", "--mame", m_mame, "--no-softlist"});
        QCOMPARE(r.exitCode, 0);
        const std::optional<MameOrigin::Record> record = MameOrigin::read(m_program);
        QVERIFY(record);
        // The record stores the executable's stamp and the build it reported.
        QCOMPARE(record->exe, MameOrigin::stampOf(m_mame));
        QCOMPARE(record->build, QString("0.251 (a)"));
    }

    // Each row goes on from the state the one before left.
    void status_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("mameLine");
        QTest::addColumn<QString>("verdict");
        // While the file is unchanged, the answer 0.999 shows neither in the profile line nor in
        // the verdict.
        QTest::newRow("the same file") << "" << QByteArray("0.999") << 0 << "0.251 (a)" << "agree";
        QTest::newRow("rebuilt, same version") << "rebuild" << QByteArray("0.251 (a)") << 0 << "0.251 (a)" << "agree";
        // A rebuilt file that reports a new build is stale: exit code 3, and the message names the
        // new build.
        QTest::newRow("upgraded") << "rebuild" << QByteArray("0.252 (b)") << 3 << "0.252 (b)" << "stale";
        // No answer, or a missing executable, exits with 1 and prints "-" as the build.
        QTest::newRow("no answer") << "" << QByteArray() << 1 << "-" << "no answer";
        QTest::newRow("missing") << "remove" << QByteArray("0.252 (b)") << 1 << "-" << "missing";
    }
    void status()
    {
        QFETCH(QString, change);
        QFETCH(QByteArray, answer);
        QFETCH(int, exitCode);
        QFETCH(QString, mameLine);
        QFETCH(QString, verdict);
        if (change == "rebuild")
            QVERIFY(MameStandIn::rebuild(m_mame));
        else if (change == "remove")
            QVERIFY(QFile::remove(m_mame));
        if (answer.isEmpty())
            qunsetenv("FAKE_MAME_VERSION");
        else
            qputenv("FAKE_MAME_VERSION", answer);
        const Run r = tool({"--dir", m_program, "status"});
        QCOMPARE(r.exitCode, exitCode);
        const QString exe = QFileInfo(m_mame).absoluteFilePath();
        // The output has three lines: the catalogue's build and executable, the profile's current
        // build and executable, and the verdict.
        QCOMPARE(r.out, QStringLiteral("catalogue\t0.251 (a)\t%1\nprofile\t%2\t%1\n%3\n").arg(exe, mameLine, verdict));
        // stderr is empty exactly when the exit code is 0.
        QCOMPARE(r.err.isEmpty(), exitCode == 0);
        if (verdict == "stale")
            QVERIFY(r.err.contains("0.252 (b)"));
    }

    void errors()
    {
        QTemporaryDir empty;
        // A folder with no catalogue fails with 1, prints nothing on stdout, and names
        // kestrelan.data.
        Run r = tool({"--dir", empty.path(), "status"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.out.isEmpty());
        QVERIFY(r.err.contains("kestrelan.data"));
        r = tool({"--dir", m_program, "status", "extra"});
        QCOMPARE(r.exitCode, 64);
        // A catalogue without profiles: nothing to compare it with.
        QVERIFY(TestUtil::makeProgramFolder(empty.path(), {TestUtil::catalogueOf({"a", "b", "c", "d", "e", "f"}), {}}));
        r = tool({"--dir", empty.path(), "status"});
        QCOMPARE(r.exitCode, 1);
        // Even this failure prints to stdout, and the verdict line is "no profile".
        QVERIFY(r.out.endsWith("no profile\n"));
    }
};

QTEST_GUILESS_MAIN(TestToolStatus)
#include "tst_tool_status.moc"
