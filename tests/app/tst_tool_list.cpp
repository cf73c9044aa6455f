/*
 * Runs the tool's list subcommand against a catalogue of five machines and checks the rows it
 * prints, their order, and the closing "shown / total" count line. A row holds the zip name, the
 * description, the maker, the year, an empty field and the source file. The tests cover
 * command-line sorting and filters, the state saved in kestrelan.ini when no options are given, a
 * version folder named by the settings, and optional files that cannot be read.
 */
#include "Common/CatalogueFile.h"
#include "TestUtil.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// On failure the tool's stderr is returned as the only element, so a caller can look for the
// message in place of rows.
QStringList list(const QString &dir, const QStringList &options)
{
    const TestUtil::ToolRun r = TestUtil::runTool(QStringList{"--dir", dir, "list"} + options);
    if (r.exitCode != 0)
        return {r.err};
    // Empty lines are skipped, so the count line is the last element.
    return r.out.split('\n', Qt::SkipEmptyParts);
}

// The final element, the count line, is left out, and the first tab field of each row is kept.
QStringList zips(const QStringList &lines)
{
    QStringList out;
    for (const QString &l : lines.mid(0, lines.size() - 1))
        out << l.section('\t', 0, 0);
    return out;
}

} // namespace

class TestToolList : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // The indices are dkong 0, galaga 1, pacman 2, puckman 3 and slot 4. Only slot is
        // mechanical and uses mpu4.cpp, and pacman is a clone of puckman.
        Catalogue c = TestUtil::catalogueOf({"dkong", "galaga", "pacman", "puckman", "slot"});
        const char *makers[] = {"Nintendo", "Namco", "Namco (Midway license)", "Namco", "Sega"};
        const char *years[] = {"1981", "1981", "1980", "1980", "1982"};
        for (int i = 0; i < 5; ++i) {
            c[i].Maker = makers[i];
            c[i].Year = years[i];
            c[i].Source = i == 4 ? "mpu4.cpp" : "arcade.cpp";
        }
        c[2].CloneOf = "puckman";
        c[2].Master = false;
        c[4].isMechanical = true;
        c.makers = QStringList{"Namco", "Nintendo", "Sega"};
        QVERIFY(CatalogueFile::write(m_dir.filePath("kestrelan.data"), c));
        TestUtil::writeFile(m_dir.filePath("mame32j.lst"),
                            QByteArray("\xEF\xBB\xBF") + QStringLiteral("galaga\tギャラガ\tぎゃらが\r\n").toUtf8());
    }

    void printsRowsInDisplayOrder()
    {
        // "-4" sorts on the fourth column, the year, in descending order, and column 2 then breaks
        // ties. This gives slot for 1982, dkong before galaga for 1981, and pacman before puckman
        // for 1980.
        const QStringList out = list(m_dir.path(), {"--sort", "-4,2,1,3,5,6"});
        QCOMPARE(out.last(), QString("5 / 5"));
        QCOMPARE(zips(out), (QStringList{"slot", "dkong", "galaga", "pacman", "puckman"}));
        // galaga shows its Japanese title from the list. With --english, the second column goes
        // back to the English description.
        QCOMPARE(out[2], QStringLiteral("galaga\tギャラガ\tNamco\t1981\t\tarcade.cpp"));
        QCOMPARE(list(m_dir.path(), {"--english", "--search", "galaga"})[0].section('\t', 1, 1), QString("galaga"));
    }

    void narrowsLikeTheWindow()
    {
        // "Namco (Midway license)" also matches the maker Namco, so pacman is kept.
        QCOMPARE(zips(list(m_dir.path(), {"--maker", "Namco", "--sort", "2,1,3,4,5,6"})),
                 (QStringList{"galaga", "pacman", "puckman"}));
        // A search makes the filters inapplicable.
        QCOMPARE(zips(list(m_dir.path(), {"--maker", "Sega", "--search", "PUCK"})), QStringList{"puckman"});
        // With the zip mode, the text is looked for in zip names. The --etc filter is ignored
        // because of the search.
        QCOMPARE(zips(list(m_dir.path(), {"--search", "man", "--mode", "zip", "--etc", "2"})), (QStringList{"pacman", "puckman"}));
        // The only 1982 machine is mechanical, so hiding mechanical machines leaves none of the
        // five.
        QCOMPARE(list(m_dir.path(), {"--hide", "mechanical", "--year", "1982"}).last(), QString("0 / 5"));
        // --etc 2 alone leaves one row and the count line.
        QCOMPARE(list(m_dir.path(), {"--etc", "2"}).size(), 2);
        // An unknown mode is a usage error whose message names the option.
        QVERIFY(list(m_dir.path(), {"--mode", "nonsense"})[0].contains("--mode"));
    }

    void usesTheSavedStateWithoutOptions()
    {
        // The saved maker "namco" in lower case still matches Namco. Mechanical machines are
        // hidden and the description sorts in descending order.
        TestUtil::writeFile(m_dir.filePath("kestrelan.ini"),
                            "### interface ###\r\nsearch_mkr namco\r\nsort_history -2,1,3,4,5,6\r\nhide_mechanical -1\r\n");
        QCOMPARE(zips(list(m_dir.path(), {})), (QStringList{"puckman", "pacman", "galaga"}));
        // A saved search word overrides the saved maker filter, just as a search does on the
        // command line.
        TestUtil::writeFile(m_dir.filePath("kestrelan.ini"), "### interface ###\r\nsearch_word dkong\r\nsearch_mkr Sega\r\n");
        QCOMPARE(zips(list(m_dir.path(), {})), QStringList{"dkong"});
        // The settings file is removed so that the later tests start from defaults.
        QFile::remove(m_dir.filePath("kestrelan.ini"));
    }

    // The stored version folder is matched without regard to case, and from
    // the version folder the settings name.
    void readsTheStoredVersionFolder()
    {
        QTemporaryDir dir;
        QVERIFY(QFile::copy(m_dir.filePath("kestrelan.data"), dir.filePath("kestrelan.data")));
        // The folder path in the settings is relative to the program folder and contains a space.
        // Section 0.37B5 lists galaga, and the section with an empty name lists dkong.
        TestUtil::writeFile(dir.filePath("my folders/version.ini"),
                            "[FOLDER_SETTINGS]\r\n\r\n[ROOT_FOLDER]\r\n\r\n[0.37B5]\r\ngalaga\r\n[]\r\ndkong\r\n");
        TestUtil::writeFile(dir.filePath("kestrelan.ini"),
                            "### profiles and directories ###\r\nversion_ini_directory my folders\r\n"
                            "### interface ###\r\nsearch_ver 0.37b5\r\n");
        // The stored "0.37b5" selects the section "0.37B5".
        QCOMPARE(zips(list(dir.path(), {})), QStringList{"galaga"});
        // Without a stored version no version folder is chosen, not even one named "".
        TestUtil::writeFile(dir.filePath("kestrelan.ini"),
                            "### profiles and directories ###\r\nversion_ini_directory my folders\r\n");
        // All five machines are shown, so dkong's empty-named section did not apply.
        QCOMPARE(list(dir.path(), {}).last(), QString("5 / 5"));
    }

    // An optional file that cannot be read is reported, and the list goes on without it.
    void goesOnWhenAnOptionalFileCannotBeRead_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("mess.flt") << "mess.flt";
        QTest::newRow("version.ini") << "folders/version.ini";
    }
    void goesOnWhenAnOptionalFileCannotBeRead()
    {
        QFETCH(QString, file);
        QTemporaryDir dir;
        QVERIFY(QFile::copy(m_dir.filePath("kestrelan.data"), dir.filePath("kestrelan.data")));
        // A folder in place of the file: it exists, and it cannot be read as a file.
        QVERIFY(QDir().mkpath(dir.filePath(file)));
        const TestUtil::ToolRun r = TestUtil::runTool({"--dir", dir.path(), "list"});
        QCOMPARE(r.exitCode, 0);
        // The message names the file, followed by ": ".
        QVERIFY2(r.err.contains(QFileInfo(file).fileName() + ": "), qPrintable(r.err));
        // The list still shows every machine.
        QVERIFY(r.out.endsWith("5 / 5\n"));
    }
};

QTEST_GUILESS_MAIN(TestToolList)
#include "tst_tool_list.moc"
