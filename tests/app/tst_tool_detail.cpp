/*
 * Tests the filters of kestrelan-tool list that depend on players, buttons, controls, years and
 * categories. initTestCase imports a fixture -listxml into m_dir through the fake MAME program,
 * then adds catver.ini and category.ini. The table-driven tests compare the sorted ZIP names from
 * zipsOf with the expected names, or the status and start of stderr with the expected message. The
 * other tests build their own folders with InputsFixture::makeFolder, or run their own imports.
 * FAKE_MAME_XML is process-wide and inherited by each tool run, so cutImportKeepsBothFiles points
 * it back at m_fixtures' file when it ends.
 */
#include "Common/InputsFixture.h"
#include "Common/MachineInputs.h"
#include "TestUtil.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs "--dir DIR list" with the options appended after the command word.
TestUtil::ToolRun list(const QString &dir, const QStringList &options)
{
    return TestUtil::runTool(QStringList{"--dir", dir, "list"} + options);
}

// Turns list output into its sorted ZIP names joined by spaces: "b\t…\na\t…\n2 / 13\n" gives "a
// b", and empty output gives an empty string.
QString zipsOf(const QString &out)
{
    QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    // The last line is the count line, not a game, and it is removed only when there is some
    // output.
    if (!lines.isEmpty())
        lines.removeLast(); // "N / M"
    QStringList zips;
    for (const QString &l : lines)
        zips << l.section('\t', 0, 0);
    // Sorting makes the comparison independent of the list's own sort order.
    zips.sort();
    return zips.join(' ');
}

} // namespace

class TestToolDetail : public QObject {
    Q_OBJECT

    QTemporaryDir m_fixtures;
    // The program folder filled by initTestCase's import and shared by every test that does not
    // make its own folder.
    QTemporaryDir m_dir;

private slots:
    // The tool's import writes the controls beside the catalogue, from the same -listxml run.
    void initTestCase()
    {
        // m_fixtures outlives the test case, so the XML stays in place for later tests that use
        // FAKE_MAME.
        TestUtil::writeFile(m_fixtures.filePath("list.xml"), InputsFixture::listXml());
        // Set in the test's environment, which the tool and the fake MAME it starts both inherit.
        qputenv("FAKE_MAME_XML", m_fixtures.filePath("list.xml").toUtf8());
        // A failed import stops the whole test case, with the tool's stderr as the message.
        const TestUtil::ToolRun r = TestUtil::runTool({"--dir", m_dir.path(), "import", "--mame", FAKE_MAME, "--no-softlist"});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const auto t = MachineInputs::load(m_dir.filePath("kestrelan.inputs"));
        QVERIFY(t);
        // The import wrote the controls of 13 machines, and fighter has 2 players.
        QCOMPARE(t->size(), 13);
        QCOMPARE(t->find("fighter")->players, 2);
        // The category files are written after the import and are read only by list, for
        // --category and sort key 7.
        TestUtil::writeFile(m_dir.filePath("folders/catver.ini"), InputsFixture::catverIni());
        TestUtil::writeFile(m_dir.filePath("folders/category.ini"), InputsFixture::categoryIni());
    }

    void optionsNarrowTheList_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("expected");
        QTest::newRow("players") << QStringList{"--players", "2"} << "fighter fighterj fighteru mj pong2 shooter";
        QTest::newRow("more players") << QStringList{"--players", "more"} << "six";
        QTest::newRow("buttons") << QStringList{"--buttons", "6"} << "fighter fighterj fighteru";
        QTest::newRow("control") << QStringList{"--control", "joy4"} << "quad";
        // A value in MAME's own type name is not refused but matches nothing.
        QTest::newRow("MAME's type name") << QStringList{"--control", "only_buttons"} << "";
        QTest::newRow("years") << QStringList{"--years", "1990-1999"}
                               << "fighter fighterj fighteru hanafuda nocontrol shooter six slot";
        // "199?" works as a decade, so this row gives the same games as 1990-1999.
        QTest::newRow("decade") << QStringList{"--years", "199?-199?"}
                                << "fighter fighterj fighteru hanafuda nocontrol shooter six slot";
        QTest::newRow("category") << QStringList{"--category", "shooter"} << "shooter six";
        // A full "main / sub" category selects only that subcategory; "shooter" alone matches both
        // shooter and six.
        QTest::newRow("full category") << QStringList{"--category", "Shooter / Flying Vertical"} << "shooter";
        QTest::newRow("all of them")
            << QStringList{"--players", "2", "--buttons", "6", "--category", "Fighter", "--years", "1991-1995"}
            << "fighter fighterj fighteru";
        QTest::newRow("with the search") << QStringList{"--players", "2", "--search", "fighteru"} << "fighteru";
        // These options combine with list's other filters, such as --year.
        QTest::newRow("with a filter") << QStringList{"--control", "joy8", "--year", "1993"} << "six";
    }
    void optionsNarrowTheList()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, expected);
        const TestUtil::ToolRun r = list(m_dir.path(), options);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(zipsOf(r.out), expected);
        QCOMPARE(r.err, QString());
    }

    void badValuesAreRefused_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        // 7 is none of the accepted values, and neither is "1sim", so both are usage errors.
        QTest::newRow("players") << QStringList{"--players", "7"} << 64 << "--players: 1, 2, 3-4 or more (";
        QTest::newRow("one at once") << QStringList{"--players", "1sim"} << 64 << "--players: 1, 2, 3-4 or more (";
        QTest::newRow("buttons") << QStringList{"--buttons", "six"} << 64 << "--buttons: a number of at least 1\n";
        QTest::newRow("no buttons") << QStringList{"--buttons", "0"} << 64 << "--buttons: a number of at least 1\n";
        QTest::newRow("control") << QStringList{"--control", "wheel"} << 64 << "--control: one of joy, joy2";
        QTest::newRow("years") << QStringList{"--years", "1991"} << 64 << "--years: FROM-TO";
        // An unknown category is status 1, not 64.
        QTest::newRow("category") << QStringList{"--category", "Racing"} << 1
                                  << "--category: no category Racing in catver.ini or category.ini\n";
    }
    void badValuesAreRefused()
    {
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const TestUtil::ToolRun r = list(m_dir.path(), options);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.err.startsWith(message), qPrintable(r.err));
        // A refused value prints no result.
        QCOMPARE(r.out, QString());
    }

    // nplayers.ini, when it is there, tells how many play at once.
    void playersAtOnce()
    {
        QTemporaryDir dir;
        // A fresh folder from the fixture, which gets nplayers.ini in addition.
        QVERIFY(InputsFixture::makeFolder(dir.path()));
        TestUtil::writeFile(dir.filePath("folders/nplayers.ini"), InputsFixture::nplayersIni());
        // With nplayers.ini, "2sim" counts players at once, and the result differs from --players
        // 2's.
        TestUtil::ToolRun r = list(dir.path(), {"--players", "2sim"});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(zipsOf(r.out), QStringLiteral("fighter fighterj quad"));
        r = list(dir.path(), {"--players", "moresim", "--control", "joy8"});
        QCOMPARE(zipsOf(r.out), QStringLiteral("six"));
    }

    void sortsByCategory()
    {
        // Sort key 7 is the category; among the Shooter games, six comes first.
        const TestUtil::ToolRun r = list(m_dir.path(), {"--sort", "7,1,2,3,4,5", "--category", "Shooter"});
        QCOMPARE(r.out.section('\n', 0, 0).section('\t', 0, 0), QStringLiteral("six")); // Flying Horizontal first
    }

    // Without options the list is the one the settings keep, the second row's choices included.
    void savedChoicesApply()
    {
        QTemporaryDir dir;
        QVERIFY(InputsFixture::makeFolder(dir.path()));
        // Settings written as raw text with no list options, so the three saved choices alone
        // narrow the list.
        TestUtil::writeFile(dir.filePath("kestrelan.ini"),
                            "### interface ###\ndetail_players 2\ndetail_control joy8\ndetail_category Fighter\n");
        const TestUtil::ToolRun r = list(dir.path(), {});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(zipsOf(r.out), QStringLiteral("fighter fighterj fighteru"));
    }

    void missingControlsAreNoted()
    {
        QTemporaryDir dir;
        QVERIFY(InputsFixture::makeFolder(dir.path()));
        // Without kestrelan.inputs, the players filter matches nothing and the run still ends with
        // status 0.
        QVERIFY(QFile::remove(dir.filePath("kestrelan.inputs")));
        TestUtil::ToolRun r = list(dir.path(), {"--players", "2"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(zipsOf(r.out), QString());
        // stderr notes the missing kestrelan.inputs by name.
        QVERIFY2(r.err.startsWith("kestrelan.inputs がないため"), qPrintable(r.err));
        // The years and the categories need no controls file.
        r = list(dir.path(), {"--category", "Fighter"});
        QCOMPARE(zipsOf(r.out), QStringLiteral("fighter fighterj fighteru"));
        QCOMPARE(r.err, QString());
    }

    // An import whose list is cut off replaces neither file; the next whole one both.
    void cutImportKeepsBothFiles()
    {
        QTemporaryDir dir;
        QTemporaryDir fixtures;
        // A separate folder and fixture, so m_dir's files are not touched.
        QByteArray xml = InputsFixture::listXml();
        TestUtil::writeFile(fixtures.filePath("list.xml"), xml);
        qputenv("FAKE_MAME_XML", fixtures.filePath("list.xml").toUtf8());
        QCOMPARE(TestUtil::runTool({"--dir", dir.path(), "import", "--mame", FAKE_MAME, "--no-softlist"}).exitCode, 0);
        // The bytes from the first good import, which a failed import must leave unchanged.
        const QByteArray inputs = TestUtil::readFile(dir.filePath("kestrelan.inputs"));
        const QByteArray data = TestUtil::readFile(dir.filePath("kestrelan.data"));
        // Every players="6" becomes 5, so a later good import can be told apart by six's count.
        xml.replace("players=\"6\"", "players=\"5\"");
        // Removing the closing tag cuts the list off.
        xml.chop(QByteArray("</mame>\n").size());
        TestUtil::writeFile(fixtures.filePath("list.xml"), xml);
        // The cut list makes import fail.
        QVERIFY(TestUtil::runTool({"--dir", dir.path(), "import", "--mame", FAKE_MAME, "--no-softlist"}).exitCode != 0);
        // Both files are unchanged byte for byte: neither is replaced.
        QCOMPARE(TestUtil::readFile(dir.filePath("kestrelan.inputs")), inputs);
        QCOMPARE(TestUtil::readFile(dir.filePath("kestrelan.data")), data);
        // With the closing tag back, the import succeeds and writes both files again.
        TestUtil::writeFile(fixtures.filePath("list.xml"), xml + "</mame>\n");
        QCOMPARE(TestUtil::runTool({"--dir", dir.path(), "import", "--mame", FAKE_MAME, "--no-softlist"}).exitCode, 0);
        // The new inputs file carries the changed count, 5.
        QCOMPARE(MachineInputs::load(dir.filePath("kestrelan.inputs"))->find("six")->players, 5);
        // Restores the shared XML path so later runs of FAKE_MAME read m_fixtures' file again.
        qputenv("FAKE_MAME_XML", m_fixtures.filePath("list.xml").toUtf8());
    }
};

// Starts the tests with a QCoreApplication and no GUI application.
QTEST_GUILESS_MAIN(TestToolDetail)
#include "tst_tool_detail.moc"
