/*
 * Checks the tool's info subcommand, which prints every field of the named machines as "Name:
 * value" lines, with a blank line between machines. initTestCase writes one shared folder holding
 * a catalogue, a Japanese name list and a settings file. The tests read from that folder, except
 * the unloadable-catalogue cases, which each build their own temporary folder. Exit status 2 marks
 * a name not in the catalogue, and status 1 marks a catalogue that cannot be loaded.
 */
#include "Common/CatalogueFile.h"
#include "TestUtil.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using Run = TestUtil::ToolRun;
const auto tool = TestUtil::runTool;

class TestToolInfo : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // Fewer than ten lines would be a catalogue too short to load.
        Catalogue c = TestUtil::catalogueOf({"galaga", "pacman", "puckman", "xevious"});
        // In the sorted list, galaga is index 0, pacman 1, puckman 2 and xevious 3. So c[1] is
        // pacman, and MasterID 2 points at puckman.
        c.versionText = "0.251";
        c[1].Master = false;
        c[1].CloneOf = "puckman";
        c[1].MasterID = 2;
        c[1].CPUs = "Z80 @ 3.072 MHz";
        c[1].SampleOf = "pacman";
        c[1].GFX = TGameStatus::gsPreliminary;
        c[1].Channels = 1;
        QVERIFY(CatalogueFile::write(m_dir.filePath("kestrelan.data"), c));
        // The list is UTF-8 with a byte-order mark. Each line holds a zip name, its Japanese title
        // and its kana reading, separated by tabs.
        TestUtil::writeFile(m_dir.filePath("mame32j.lst"),
                            QByteArray("\xEF\xBB\xBF") + QStringLiteral("pacman\tパックマン\tぱっくまん\r\n").toUtf8());
        // The r* and s* lines for pacman are the settings that go with the ROM and Sample fields,
        // which printsEveryFieldInDeclaredOrder expects to be true for pacman.
        TestUtil::writeFile(m_dir.filePath("kestrelan.ini"),
                            "### interface ###\r\n### game variables ###\r\nr*galaga 0\r\nr*pacman -1\r\ns*pacman -1\r\n");
    }

    void printsEveryFieldInDeclaredOrder()
    {
        const Run r = tool({"--dir", m_dir.path(), "info", "pacman", "galaga"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        // Two names give two blocks, in the order they were asked for, not in catalogue order.
        const QStringList blocks = r.out.split("\n\n");
        QCOMPARE(blocks.size(), 2);
        const QStringList lines = blocks[0].split('\n');
        QCOMPARE(lines.size(), 42);
        QCOMPARE(lines[0], QString("ZipName: pacman"));
        QCOMPARE(lines[2], QStringLiteral("DescJ: パックマン"));
        QCOMPARE(lines[3], QStringLiteral("Kana: ぱっくまん"));
        QCOMPARE(lines[6], QString("Master: false"));
        QCOMPARE(lines[10], QString("ID: 1"));
        QCOMPARE(lines[12], QString("MasterID: 2"));
        QCOMPARE(lines[20], QString("CPUs: Z80 @ 3.072 MHz"));
        // The status enum is printed as its number, not as a name.
        QCOMPARE(lines[29], QString("GFX: 2"));
        QCOMPARE(lines[37], QString("ROM: true"));
        QCOMPARE(lines[38], QString("Sample: true"));
        QCOMPARE(lines[41], QString("isMechanical: false"));
        // galaga has no entry in the Japanese list, so DescJ falls back to the English
        // description.
        QVERIFY(blocks[1].startsWith("ZipName: galaga\nDescE: galaga\nDescJ: galaga\n"));
    }

    void unknownNameGivesStatus2()
    {
        // The unknown name is reported on stderr, and the known one is still printed.
        const Run r = tool({"--dir", m_dir.path(), "info", "nosuch", "pacman"});
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.contains("nosuch"));
        QVERIFY(r.out.startsWith("ZipName: pacman\n"));
    }

    void unloadableCatalogueGivesStatus1_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        // The first row is a single line, too short to load. The next two have twelve lines each
        // but an old format number or one that is not a number.
        QTest::newRow("too short") << QByteArray("ResVersion=275\r\n")
                                   << QStringLiteral("データファイル「kestrelan.data」の読み込みに失敗しました。");
        QTest::newRow("old format") << QByteArray("ResVersion=263\r\n").repeated(12)
                                    << QStringLiteral("データファイルのフォーマットが更新されました。");
        QTest::newRow("format not a number") << QByteArray("ResVersion=x\r\n").repeated(12) << QStringLiteral("'x'");
        // Empty content means that no file is written at all.
        QTest::newRow("missing") << QByteArray() << QStringLiteral("kestrelan.data");
        // Neither is opened: the FIFO would block the tool, the folder is no catalogue.
        QTest::newRow("a FIFO") << QByteArray("fifo") << QStringLiteral("を開けません");
        QTest::newRow("a folder") << QByteArray("folder") << QStringLiteral("を開けません");
    }
    void unloadableCatalogueGivesStatus1()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath("kestrelan.data");
        // The values "fifo" and "folder" are markers: they create a named pipe or a directory at
        // the catalogue's path instead of a file.
        if (content == "fifo")
            QVERIFY(::mkfifo(path.toLocal8Bit().constData(), 0600) == 0);
        else if (content == "folder")
            QVERIFY(QDir().mkpath(path));
        else if (!content.isEmpty())
            TestUtil::writeFile(path, content);
        const Run r = tool({"info", "pacman", "--dir", dir.path()});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // A failed load prints nothing on stdout.
        QVERIFY(r.out.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestToolInfo)
#include "tst_tool_info.moc"
