#include "Common/CatalogueFile.h"
#include "TestUtil.h"
#include "unitCommandViewer/CommandDat.h"
#include "unitCommandViewer/CommandRenderer.h"

#include <QTemporaryDir>
#include <QTest>

using Run = TestUtil::ToolRun;
const auto tool = TestUtil::runTool;

// kestrelan-tool command: the move lists of command.dat without the window.
class TestToolCommand : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QStringList args(const QStringList &rest) const
    {
        return QStringList{"--dir", m_dir.path(), "command"} + rest;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(m_dir.filePath("dats")));
        QVERIFY(QFile::copy(KESTRELAN_SHARED_DATA "/command.dat", m_dir.filePath("dats/command.dat")));
        // A clone without an entry of its own: the tool finds its master in the catalogue.
        Catalogue c = TestUtil::catalogueOf({"galaga", "sf2", "sf2ua", "xevious"});
        c.versionText = "0.251";
        c[2].Master = false;
        c[2].CloneOf = "sf2";
        c[2].MasterID = 1;
        QVERIFY(CatalogueFile::write(m_dir.filePath("kestrelan.data"), c));
    }

    void titles()
    {
        const Run r = tool(args({"sf2"}));
        QCOMPARE(r.exitCode, 0);
        const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0), QString("0\t*---INFO---*"));
        QCOMPARE(lines.value(3), QString("3\tBlanka"));
        QCOMPARE(tool(args({"sf2ua"})).out, r.out);
        const Run none = tool(args({"galaga"}));
        QCOMPARE(none.exitCode, 2);
        QVERIFY(none.out.isEmpty());
        QVERIFY(none.err.contains("galaga"));
    }

    void sectionText()
    {
        const Run r = tool(args({"sf2", "--section", "1"}));
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.startsWith(QStringLiteral("«Buttons»\n")));
        QVERIFY(r.out.contains("^E: Weak Punch\n"));
        QVERIFY(!r.out.contains('\r'));
        // Bad section numbers are named, and nothing is printed.
        for (const char *bad : {"x", "-1", "99", ""}) {
            const Run b = tool(args({"sf2", "--section", bad}));
            QCOMPARE(b.exitCode, 1);
            QVERIFY(b.out.isEmpty());
            QVERIFY2(b.err.contains("--section"), qPrintable(b.err));
        }
        QCOMPARE(tool(args({"sf2", "--png", "x.png"})).exitCode, 64); // a picture is of one section
        QCOMPARE(tool(args({})).exitCode, 64);
        // Another command's option values are not taken for this command's name.
        QCOMPARE(tool({"--dir", m_dir.path(), "--search", "command", "list"}).exitCode, 0);
    }

    void longNamesAndFullWidth()
    {
        QTemporaryDir dir;
        TestUtil::writeFile(dir.filePath("command.dat"),
                            QStringLiteral("$info=a\n$cmd\nT\n@hcb @2-punch ＡＢ１\n$end\n").toUtf8());
        const QStringList base{"--dir", dir.path(), "command", "a", "--section", "0"};
        QCOMPARE(tool(base).out, QStringLiteral("T\n_k ^W ＡＢ１\n"));
        QCOMPARE(tool(base + QStringList{"--zentohan"}).out, QStringLiteral("T\n_k ^W AB1\n"));
        // An empty section has no picture: said so, and no file is written.
        TestUtil::writeFile(dir.filePath("command.dat"), "$info=a\n$cmd\n$end\n");
        const Run blank = tool({"--dir", dir.path(), "command", "a", "--section", "0", "--png", dir.filePath("e.png")});
        QCOMPARE(blank.exitCode, 1);
        QVERIFY(!QFileInfo::exists(dir.filePath("e.png")));
        // No catalogue and no command.dat: a clear message.
        QTemporaryDir empty;
        const Run r = tool({"--dir", empty.path(), "command", "a"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.err.contains("command.dat"));
    }

    void picture()
    {
        const QString png = m_dir.filePath("blanka.png");
        const Run r = tool(args({"sf2ua", "--section", "3", "--mirror", "--png", png}));
        QCOMPARE(r.exitCode, 0);
        const QImage image(png);
        QVERIFY(!image.isNull());
        // The picture is the section drawn as the viewer draws it at 96 pixels per inch.
        CommandDat d;
        QVERIFY(d.load(m_dir.filePath("dats/command.dat")));
        CommandRenderer::Options o;
        o.mirror = true;
        QImage expected;
        CommandRenderer::RenderCommandText(expected, CommandDat::splitSections(d.entry(d.find("sf2"))).texts[3], o);
        QCOMPARE(image.convertToFormat(QImage::Format_RGB32), expected);
        // A picture that cannot be written is reported.
        const Run bad = tool(args({"sf2", "--section", "3", "--png", m_dir.filePath("no/such/dir/x.png")}));
        QCOMPARE(bad.exitCode, 1);
        QVERIFY(!bad.err.isEmpty());
    }
};

QTEST_MAIN(TestToolCommand)
#include "tst_tool_command.moc"
