#include "Common/CatalogueFile.h"
#include "TestUtil.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>


using Run = TestUtil::ToolRun;
const auto tool = TestUtil::runTool;

class TestToolImport : public QObject {
    Q_OBJECT

private slots:
    void importsFromMame()
    {
        QTemporaryDir fixtures;
        QByteArray xml = "<?xml version=\"1.0\"?>\n";
        while (xml.size() < 11 * 1024)
            xml += "\t\t<!ATTLIST padding name CDATA #IMPLIED>\n";
        xml += "<mame build=\"0.251 (x)\">\n";
        for (const char *name : {"a", "b", "c", "d"})
            xml += QByteArray("\t<machine name=\"") + name + "\">\n\t\t<description>D</description>\n\t</machine>\n";
        TestUtil::writeFile(fixtures.filePath("list.xml"), xml + "</mame>\n");
        qputenv("FAKE_MAME_XML", fixtures.filePath("list.xml").toUtf8());

        QTemporaryDir dir;
        Run r = tool({"--dir", dir.path(), "import", "--mame", FAKE_MAME, "--no-softlist"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.err.contains(QStringLiteral("listxml出力中...")));
        QVERIFY(r.err.contains("4 machines"));
        Catalogue c;
        QCOMPARE(CatalogueFile::load(dir.filePath("kestrelan.data"), c), 0);
        QCOMPARE(c.size(), 4);

        // A saved dump that is not a machine list fails with the import's message.
        TestUtil::writeFile(dir.filePath("bad.xml"), "nothing");
        r = tool({"--dir", dir.path(), "parse-listxml", dir.filePath("bad.xml")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.err.contains(QStringLiteral("listxmlファイルが正しく出力されていません。")));
        r = tool({"--dir", dir.path(), "parse-listsoftware", dir.filePath("bad.xml")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.err.contains(QStringLiteral("listsoftwareファイルが正しく出力されていません。")));
        QCOMPARE(CatalogueFile::load(dir.filePath("kestrelan.data"), c), 0);
        QCOMPARE(c.size(), 4);

        r = tool({"--dir", dir.path(), "import", "--mame", dir.filePath("none")});
        QCOMPARE(r.exitCode, 1);

        // A program folder that does not exist yet is made for the outputs.
        const QString fresh = dir.filePath("fresh/folder");
        r = tool({"--dir", fresh, "import", "--mame", FAKE_MAME, "--no-softlist"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(CatalogueFile::load(QDir(fresh).filePath("kestrelan.data"), c), 0);

        // A saved dump cut off before its closing line fails and keeps the catalogue.
        QByteArray cut = TestUtil::readFile(fixtures.filePath("list.xml"));
        cut.chop(QByteArray("</mame>\n").size());
        TestUtil::writeFile(dir.filePath("cut.xml"), cut);
        r = tool({"--dir", dir.path(), "parse-listxml", dir.filePath("cut.xml"), "--no-softlist"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.err.contains(QStringLiteral("listxmlファイルが正しく出力されていません。")));
        QCOMPARE(CatalogueFile::load(dir.filePath("kestrelan.data"), c), 0);
        QCOMPARE(c.size(), 4);
    }

    // As after the window's first import, the MAME that built the catalogue
    // becomes the first profile, and a launch works at once; later imports
    // leave the profiles alone.
    void firstImportMakesTheFirstProfile()
    {
        QTemporaryDir fixtures;
        QByteArray xml = "<?xml version=\"1.0\"?>\n";
        while (xml.size() < 11 * 1024)
            xml += "\t\t<!ATTLIST padding name CDATA #IMPLIED>\n";
        xml += "<mame build=\"0.251 (x)\">\n";
        for (const char *name : {"pong", "b", "c", "d"})
            xml += QByteArray("\t<machine name=\"") + name + "\">\n\t\t<description>D</description>\n\t</machine>\n";
        TestUtil::writeFile(fixtures.filePath("list.xml"), xml + "</mame>\n");
        qputenv("FAKE_MAME_XML", fixtures.filePath("list.xml").toUtf8());

        QTemporaryDir dir;
        const QString mame = QFileInfo(FAKE_MAME).absoluteFilePath();
        QCOMPARE(tool({"--dir", dir.path(), "launch", "pong", "--dry-run"}).err, QStringLiteral("プロファイルがありません。\n"));
        Run r = tool({"--dir", dir.path(), "import", "--mame", mame, "--no-softlist"});
        QCOMPARE(r.exitCode, 0);
        const QString profiles = "*0\tmame_01\t" + mame + "\t" + QFileInfo(mame).absolutePath() + "/\t\t1\n";
        QCOMPARE(tool({"--dir", dir.path(), "profiles"}).out, profiles);
        r = tool({"--dir", dir.path(), "launch", "pong", "--dry-run"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.startsWith("program: " + mame + "\n"), qPrintable(r.out));
        QVERIFY(r.out.endsWith("arg: pong\n"));

        // A second import with another MAME keeps the profiles as they are.
        QVERIFY(QFile::copy(mame, dir.filePath("other-mame")));
        QVERIFY(QFile::setPermissions(dir.filePath("other-mame"), QFile::permissions(mame)));
        r = tool({"--dir", dir.path(), "import", "--mame", dir.filePath("other-mame"), "--no-softlist"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(tool({"--dir", dir.path(), "profiles"}).out, profiles);
    }

#if defined(Q_OS_LINUX)
    // A process that has ended is gone or a zombie waiting to be reaped.
    static bool running(const QByteArray &pid)
    {
        const QByteArray stat = TestUtil::readFile("/proc/" + QString::fromLatin1(pid) + "/stat");
        const qsizetype paren = stat.lastIndexOf(')');
        return paren > 0 && stat.size() > paren + 2 && stat[paren + 2] != 'Z';
    }

    // A tool killed halfway through an import takes its MAME runs with it.
    void killedImportLeavesNoMame()
    {
        QTemporaryDir dir;
        const QString pids = dir.filePath("pids.txt");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("FAKE_MAME_SLEEP", "1");
        env.insert("FAKE_MAME_PIDS", pids);
        p.setProcessEnvironment(env);
        p.start(KESTRELAN_TOOL, {"--dir", dir.filePath("program"), "import", "--mame", FAKE_MAME});
        QVERIFY(p.waitForStarted());
        // -showconfig, -listxml and, as the stand-in names no hash folder, -listsoftware.
        QTRY_COMPARE_WITH_TIMEOUT(TestUtil::readFile(pids).count('\n'), qsizetype(3), 20000);
        p.kill();
        QVERIFY(p.waitForFinished());
        for (const QByteArray &pid : TestUtil::readFile(pids).split('\n')) {
            if (!pid.isEmpty())
                QTRY_VERIFY_WITH_TIMEOUT(!running(pid), 20000);
        }
    }
#endif
};

QTEST_GUILESS_MAIN(TestToolImport)
#include "tst_tool_import.moc"
