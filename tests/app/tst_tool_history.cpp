/*
 * Checks the tool's history subcommand against a play history file, first with hand-written
 * records and then with records made by the tool's own launches. The file holds a header line and
 * one tab-separated record per run: an id, a UTC start time, the length in seconds ("?" or "-"
 * when not known), the zip name, the software item and the profile. The first test checks the
 * summary, the recent list, usage errors, a damaged line and a missing file. The second imports a
 * catalogue through the fake MAME, launches from it, and checks that the records are kept across a
 * later import and across a damaged file.
 */
#include "Common/PlayHistory.h"
#include "TestUtil.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

const auto tool = TestUtil::runTool;

// The tool prints times in local time, so each expected UTC instant is converted the same way
// before it is compared.
QString local(const char *utc)
{
    return QDateTime::fromString(QString::fromLatin1(utc), Qt::ISODate).toLocalTime().toString("yyyy-MM-dd HH:mm:ss");
}

// The description is the name upper-cased, which lets a test see a catalogue title, such as PONG
// for pong, come through in the tool's output.
void writeListXml(const QString &path, const QStringList &machines)
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n";
    // The header is padded with attribute declarations until it passes 11 KiB, and only then does
    // the root element begin.
    while (xml.size() < 11 * 1024)
        xml += "\t\t<!ATTLIST padding name CDATA #IMPLIED>\n";
    xml += "<mame build=\"0.251 (x)\">\n";
    for (const QString &name : machines)
        xml += "\t<machine name=\"" + name.toUtf8() + "\">\n\t\t<description>" + name.toUpper().toUtf8()
            + "</description>\n\t</machine>\n";
    TestUtil::writeFile(path, xml + "</mame>\n");
}

} // namespace

class TestToolHistory : public QObject {
    Q_OBJECT

private slots:
    void printsTheFigures()
    {
        QTemporaryDir dir;
        // Start seconds: pong 5 and 7, galaga unknown, nes still running. Only pong and nes on
        // MAME use the soft column, and nes alone has an item.
        TestUtil::writeFile(dir.filePath(PlayHistory::fileName()),
                            "kestrelan-plays\t1\r\n"
                            "a\t2026-03-01T10:00:00Z\t5\tpong\t\tMAME\r\n"
                            "b\t2026-03-01T11:00:00Z\t?\tgalaga\t\tMAME\r\n"
                            "c\t2026-03-01T12:00:00Z\t7\tpong\t\tOther\r\n"
                            "d\t2026-03-01T13:00:00Z\t-\tnes\tsmb\tMAME\r\n");
        // No catalogue exists in this folder, so every title column is empty, and each line ends
        // with a tab.
        TestUtil::ToolRun r = tool({"--dir", dir.path(), "history"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, QString());
        // The columns are: runs, total time, runs of unknown length, and last start. pong totals
        // 5+7 = 0:00:12 with nothing unknown. galaga's "?" and nes's "-" each count as one
        // unknown. pong leads with two runs, and the tie then keeps galaga before nes.
        QCOMPARE(r.out, "pong\t2\t0:00:12\t0\t" + local("2026-03-01T12:00:00Z") + "\t\n"
                            + "galaga\t1\t0:00:00\t1\t" + local("2026-03-01T11:00:00Z") + "\t\n"
                            + "nes\t1\t0:00:00\t1\t" + local("2026-03-01T13:00:00Z") + "\t\n");
        // Options may come before or after the subcommand.
        r = tool({"history", "--top", "1", "--dir", dir.path()});
        QCOMPARE(r.out, "pong\t2\t0:00:12\t0\t" + local("2026-03-01T12:00:00Z") + "\t\n");
        r = tool({"--dir", dir.path(), "history", "--recent", "2"});
        // Recent runs are newest first. The columns are start, length, zip, soft, profile and
        // title, and a "-" length is shown as "running".
        QCOMPARE(r.out, local("2026-03-01T13:00:00Z") + "\trunning\tnes\tsmb\tMAME\t\n" + local("2026-03-01T12:00:00Z")
                            + "\t0:00:07\tpong\t\tOther\t\n");
        r = tool({"--dir", dir.path(), "history", "--top", "1", "--recent", "1"});
        // Both sections together: one top line, a blank separator line and one recent line give
        // three newlines.
        QCOMPARE(r.out.count('\n'), 3);
        QVERIFY(r.out.contains("\n\n" + local("2026-03-01T13:00:00Z")));

        // Usage errors give status 64: a non-numeric --top, a negative --recent, or a stray
        // argument.
        for (const QStringList &bad : {QStringList{"--top", "x"}, QStringList{"--recent", "-1"}, QStringList{"extra"}}) {
            r = tool(QStringList{"--dir", dir.path(), "history"} + bad);
            QCOMPARE(r.exitCode, 64);
        }

        // A damaged line is reported; the rest is printed and the file left as it is.
        const QByteArray before = TestUtil::readFile(dir.filePath(PlayHistory::fileName())) + "oops\r\n";
        TestUtil::writeFile(dir.filePath(PlayHistory::fileName()), before);
        r = tool({"--dir", dir.path(), "history", "--top", "1"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, QString("kestrelan.plays: 6行目が読めません。\n"));
        QVERIFY(r.out.startsWith("pong\t2\t"));
        // Reading the history leaves the file byte for byte as it was, damaged line included.
        QCOMPARE(TestUtil::readFile(dir.filePath(PlayHistory::fileName())), before);

        // No history yet: nothing to print.
        QTemporaryDir empty;
        // With no history file, the status is 0 and nothing is printed.
        r = tool({"--dir", empty.path(), "history"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QString());
    }

    // The tool's own start is recorded (its length unknown, as the tool ends
    // at once), and an import that drops a machine keeps its runs.
    void launchRecordsAndImportKeeps()
    {
        QTemporaryDir dir;
        // "gone" is in this first catalogue only, so that the second import can drop it.
        writeListXml(dir.filePath("first.xml"), {"pong", "gone", "c", "d"});
        // The fake MAME prints the file named by this variable as its -listxml output.
        qputenv("FAKE_MAME_XML", dir.filePath("first.xml").toUtf8());
        const QString mame = QFileInfo(FAKE_MAME).absoluteFilePath();
        // The first import creates the profile mame_01, which the launches below record.
        QCOMPARE(tool({"--dir", dir.path(), "import", "--mame", mame, "--no-softlist"}).exitCode, 0);
        QCOMPARE(tool({"--dir", dir.path(), "launch", "pong", "--dry-run"}).exitCode, 0);
        QVERIFY(!QFileInfo::exists(dir.filePath(PlayHistory::fileName()))); // a dry run starts nothing
        // Each launch is written with an unknown length, so pong shows 2 runs, 0:00:00 and 2
        // unknown.
        for (const char *zip : {"pong", "gone", "pong"})
            QCOMPARE(tool({"--dir", dir.path(), "launch", zip}).exitCode, 0);
        TestUtil::ToolRun r = tool({"--dir", dir.path(), "history"});
        QVERIFY2(r.out.startsWith("pong\t2\t0:00:00\t2\t"), qPrintable(r.out));
        QVERIFY(r.out.contains("\tPONG\n"));
        QVERIFY(r.out.contains("gone\t1\t0:00:00\t1\t"));
        const QByteArray history = TestUtil::readFile(dir.filePath(PlayHistory::fileName()));
        // A stored record ends with the zip, an empty software field and the profile name.
        QVERIFY(history.contains("\tpong\t\tmame_01\r\n"));

        writeListXml(dir.filePath("second.xml"), {"pong", "c", "d", "e"});
        qputenv("FAKE_MAME_XML", dir.filePath("second.xml").toUtf8());
        QCOMPARE(tool({"--dir", dir.path(), "import", "--mame", mame, "--no-softlist"}).exitCode, 0);
        // The second catalogue drops "gone" and adds "e", yet the history file must stay
        // byte-identical.
        QCOMPARE(TestUtil::readFile(dir.filePath(PlayHistory::fileName())), history);
        // A launch on a damaged file says so, keeps the file aside and records the run.
        TestUtil::writeFile(dir.filePath(PlayHistory::fileName()), history + "oops\r\n");
        r = tool({"--dir", dir.path(), "launch", "pong"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.contains("5行目") && r.err.contains(PlayHistory::damagedFileName()), qPrintable(r.err));
        // The damaged file is moved aside unchanged under its own name.
        QCOMPARE(TestUtil::readFile(dir.filePath(PlayHistory::damagedFileName())), history + "oops\r\n");
        r = tool({"--dir", dir.path(), "history"});
        // pong now has three runs: the two good old records and the new launch were carried into a
        // fresh file, and the fresh file reads without error.
        QVERIFY2(r.out.startsWith("pong\t3\t"), qPrintable(r.out));
        QCOMPARE(r.err, QString());
        QVERIFY(r.out.contains("gone\t1\t0:00:00\t1\t"));
        // gone has the fewest runs and so comes last. Its title is empty because the current
        // catalogue no longer lists it.
        QVERIFY(r.out.endsWith("\t\n")); // gone has no title now
        // The variable is cleared so that it does not reach other tests in this process.
        qunsetenv("FAKE_MAME_XML");
    }
};

QTEST_GUILESS_MAIN(TestToolHistory)
#include "tst_tool_history.moc"
