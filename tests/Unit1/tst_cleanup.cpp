/*
 * Tests the main window's delete and web-lookup actions, and the tool's clean command, on
 * temporary program folders. Each test writes a six-game catalogue and touches the files an action
 * should find. Window stands in for the cleanup controller's ask, fail and openUrl hooks: it
 * records every question, failure and address and answers each question with its answer field. The
 * tests check which actions are enabled for the selected game, the exact question text, and what
 * is left on disk. The last test runs kestrelan-tool as a child process on the same kind of layout
 * and expects the same paths as the menu.
 */
#include "Common/CatalogueFile.h"
#include "Common/MameFiles.h"
#include "Common/Settings.h"
#include "TestUtil.h"
#include "Unit1/CleanupController.h"
#include "Unit1/Form1.h"
#include "Unit1/GameTableView.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The positions are dkong 0, galaga 1, mspacman 2, pacman 3 and puckman 4. The two Source values
// differ so lookUps can tell whose driver an action uses, and puckman's holds a space and an
// ampersand to check how they are encoded.
void makeProgramFolder(const QString &dir)
{
    Catalogue c = TestUtil::catalogueOf({"dkong", "galaga", "mspacman", "pacman", "puckman", "xevious"});
    c[3].Master = false;
    c[3].CloneOf = "puckman";
    c[3].MasterID = 4;
    c[3].Source = "pacman/pacman.cpp";
    c[4].Source = "namco/puckman & co.cpp";
    // A failing QVERIFY here returns only from this helper, and the test that called it goes on.
    QVERIFY(CatalogueFile::write(QDir(dir).filePath("kestrelan.data"), c));
}

// Writes one byte, and TestUtil::writeFile makes the folders above it first.
void touch(const QString &path)
{
    TestUtil::writeFile(path, "x");
}

// FormShow runs before the hooks are replaced, and ok keeps its result. The hooks capture this, so
// they report into this Window for as long as the form lives.
struct Window {
    explicit Window(const QString &dir) : f(dir)
    {
        f.show();
        ok = f.FormShow();
        // Reads answer when each question is asked, so a test can refuse one trigger and accept
        // the next.
        f.cleanup()->ask = [this](const QString &text) {
            questions << text;
            return answer;
        };
        f.cleanup()->fail = [this](const QString &text) { failures << text; };
        f.cleanup()->openUrl = [this](const QUrl &url) { opened << url; };
    }
    // Moves the list to the row for ZIP and gives the list the focus, which the Delete key and
    // actDelAllCfg depend on (see deleteInTheSearchBoxDeletesNothing).
    void select(const QString &zip)
    {
        f.ListView1->setCurrentIndex(f.ListView1->model()->index(f.gameList().rowOfZip(zip), 0));
        f.ListView1->setFocus();
    }
    bool enabled(const char *name) { return f.action(QString::fromLatin1(name))->isEnabled(); }

    TForm1 f;
    bool ok = false;
    bool answer = true;
    QStringList questions;
    QStringList failures;
    QList<QUrl> opened;
};

// The questions and the tool's output show paths with the platform's separators.
QString native(const QString &p)
{
    return QDir::toNativeSeparators(p);
}

} // namespace

class TestCleanup : public QObject {
    Q_OBJECT

private slots:
    // galaga has a cfg, an nvram file and an automatic state, so all five actions are enabled for
    // it; dkong has none of these files, so all five are disabled.
    void theDeletionsAskAndDelete()
    {
        QTemporaryDir dir;
        makeProgramFolder(dir.path());
        touch(dir.filePath("cfg/galaga.cfg"));
        touch(dir.filePath("nvram/galaga.nv"));
        touch(dir.filePath("sta/galaga/auto.sta"));
        touch(dir.filePath("sta/galaga/1.sta"));
        Window w(dir.path());
        QVERIFY(w.ok);
        w.f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.f));
        w.select("galaga");
        for (const char *name : {"actDel", "actDelCfg", "actDelNv", "actDelAutosave", "actDelAllCfg"})
            QVERIFY2(w.enabled(name), name);
        w.select("dkong");
        for (const char *name : {"actDel", "actDelCfg", "actDelNv", "actDelAutosave", "actDelAllCfg"})
            QVERIFY2(!w.enabled(name), name);
        w.select("galaga");

        w.answer = false;
        w.f.action("actDelCfg")->trigger();
        // A question is the heading plus three spaces, a blank line in CRLF, then the path and
        // four spaces. With answer false it is still asked, but the file stays.
        QCOMPARE(w.questions.last(), QStringLiteral("以下の.cfgファイルを削除しますか？   \r\n\r\n") + native(dir.filePath("cfg/galaga.cfg")) + "    ");
        QVERIFY(QFileInfo::exists(dir.filePath("cfg/galaga.cfg")));
        w.answer = true;
        w.f.action("actDelCfg")->trigger();
        QVERIFY(!QFileInfo::exists(dir.filePath("cfg/galaga.cfg")));
        // Once its only .cfg is gone, the action turns itself off for the selected game.
        QVERIFY(!w.enabled("actDelCfg"));

        w.f.action("actDelNv")->trigger();
        QCOMPARE(w.questions.last(), QStringLiteral("以下の.nvファイルを削除しますか？   \r\n\r\n") + native(dir.filePath("nvram/galaga.nv")) + "    ");
        QVERIFY(!QFileInfo::exists(dir.filePath("nvram/galaga.nv")));

        // The automatic state goes; the folder stays while it holds other states.
        w.f.action("actDelAutosave")->trigger();
        // After the cfg, nvram and automatic state are gone, actDel is disabled even though 1.sta
        // still exists, so the numbered states do not count for it.
        QCOMPARE(w.questions.last(), QStringLiteral("以下のautosave.staファイルを削除しますか？   \r\n\r\n")
                                         + native(dir.filePath("sta/galaga/auto.sta")) + "    ");
        QVERIFY(!QFileInfo::exists(dir.filePath("sta/galaga/auto.sta")));
        QVERIFY(QFileInfo::exists(dir.filePath("sta/galaga/1.sta")));
        QVERIFY(!w.enabled("actDel"));
        QVERIFY(w.failures.isEmpty());
    }

    // An nvram folder with a _9 suffix does not enable anything by itself. With the plain folder
    // present, actDelNv deletes only the plain folder, and the delete-all action lists both.
    void nvramFolders()
    {
        QTemporaryDir dir, outside;
        makeProgramFolder(dir.path());
        // Only the second folder: nothing counts.
        touch(dir.filePath("nvram/xevious_9/eeprom"));
        // Both folders, the first with a link that points outside.
        touch(dir.filePath("nvram/galaga/eeprom"));
        // The link inside nvram/galaga points at another temporary folder. keep.txt surviving
        // proves that deleting the folder removes the link and not what it points to.
        touch(dir.filePath("nvram/galaga_9/eeprom"));
        touch(outside.filePath("keep.txt"));
        QVERIFY(QFile::link(outside.path(), dir.filePath("nvram/galaga/elsewhere")));
        touch(dir.filePath("sta/galaga/auto.sta"));
        Window w(dir.path());
        QVERIFY(w.ok);
        w.f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.f));
        w.select("xevious");
        QVERIFY(!w.enabled("actDelNv"));
        QVERIFY(!w.enabled("actDelAllCfg"));

        w.select("galaga");
        w.f.action("actDelNv")->trigger();
        QCOMPARE(w.questions.last(), QStringLiteral("以下のnvramフォルダを削除しますか？   \r\n\r\n")
                                         + native(dir.filePath("nvram/galaga")) + QDir::separator() + "    ");
        QVERIFY(!QFileInfo::exists(dir.filePath("nvram/galaga")));
        QVERIFY(QFileInfo::exists(dir.filePath("nvram/galaga_9")));
        QVERIFY(QFileInfo::exists(outside.filePath("keep.txt")));

        // Delete while the list has the focus: everything listed, then gone; the empty state folder too.
        touch(dir.filePath("nvram/galaga/eeprom"));
        // Touching eeprom again has just recreated nvram/galaga, so the delete-all question lists
        // both nvram folders and auto.sta, one per CRLF line. sta/galaga is then removed because
        // it is left empty.
        w.select("galaga");
        QVERIFY(w.enabled("actDelAllCfg"));
        QTest::keyClick(w.f.ListView1, Qt::Key_Delete);
        QCOMPARE(w.questions.last(), QStringLiteral("以下の設定ファイルを削除しますか？   \r\n\r\n") + native(dir.filePath("nvram/galaga"))
                                         + QDir::separator() + "\r\n" + native(dir.filePath("nvram/galaga_9"))
                                         + QDir::separator() + "\r\n" + native(dir.filePath("sta/galaga/auto.sta")) + "    ");
        QVERIFY(!QFileInfo::exists(dir.filePath("nvram/galaga")));
        QVERIFY(!QFileInfo::exists(dir.filePath("nvram/galaga_9")));
        QVERIFY(!QFileInfo::exists(dir.filePath("sta/galaga")));
    }

    // With the search box focused, actDelAllCfg is disabled even though galaga has a cfg, and the
    // Delete key edits the text without asking anything or deleting any file.
    void deleteInTheSearchBoxDeletesNothing()
    {
        QTemporaryDir dir;
        makeProgramFolder(dir.path());
        touch(dir.filePath("cfg/galaga.cfg"));
        Window w(dir.path());
        QVERIFY(w.ok);
        w.f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.f));
        w.select("galaga");
        w.f.edtSearch->setFocus();
        QVERIFY(!w.enabled("actDelAllCfg"));
        QTest::keyClick(w.f.edtSearch, Qt::Key_Delete);
        QVERIFY(w.questions.isEmpty());
        QVERIFY(QFileInfo::exists(dir.filePath("cfg/galaga.cfg")));
    }

    // The family list changes the zip name but not the driver; values are encoded into the addresses.
    void lookUps()
    {
        QTemporaryDir dir;
        makeProgramFolder(dir.path());
        Window w(dir.path());
        QVERIFY(w.ok);
        w.select("puckman");
        // The menu texts quote the driver path, and the full encoding turns its space into %20 and
        // its & into %26 in the query and in the path.
        QCOMPARE(w.f.action("actOpenTesters")->text(), QStringLiteral("「namco/puckman & co.cpp」を&Testersで検索..."));
        QCOMPARE(w.f.action("actROpenSrc")->text(), QStringLiteral("「namco/puckman & co.cpp」をGitHubで開く(&O)"));
        w.f.action("actOpenTesters")->trigger();
        QCOMPARE(w.opened.last().toString(QUrl::FullyEncoded),
                 QString("https://mametesters.org/search.php?project_id=1&sticky_issues=on&sortby=last_updated&dir=DESC"
                         "&hide_status_id=0&driver=namco/puckman%20%26%20co.cpp"));
        w.f.action("actROpenSrc")->trigger();
        QCOMPARE(w.opened.last().toString(QUrl::FullyEncoded),
                 QString("https://github.com/mamedev/mame/blob/master/src/mame/namco/puckman%20%26%20co.cpp"));

        // pacman in the family list: ArcadeDB follows, Testers keeps the game list's driver.
        const int row = 1; // puckman's family: puckman, pacman
        w.f.ListView2->setCurrentIndex(w.f.ListView2->model()->index(row, 0));
        // Choosing a family row changes CurrentZip without changing the game list's selection.
        QCOMPARE(w.f.CurrentZip, QString("pacman"));
        w.f.action("actFArcadeDB")->trigger();
        QCOMPARE(w.opened.last().toString(QUrl::FullyEncoded), QString("http://adb.arcadeitalia.net/dettaglio_mame.php?game_name=pacman"));
        QCOMPARE(w.f.action("actOpenTesters")->text(), QStringLiteral("「namco/puckman & co.cpp」を&Testersで検索..."));
        QCOMPARE(w.f.action("actROpenSrc")->text(), QStringLiteral("「pacman/pacman.cpp」をGitHubで開く(&O)"));
    }

    void sourcesCannotClimbOutOfTheTree()
    {
        Settings s;
        // The ".." segments are dropped, so the source address stays under src/mame.
        QCOMPARE(WebLookup::githubSource(s, "../../etc/passwd").toString(QUrl::FullyEncoded),
                 QString("https://github.com/mamedev/mame/blob/master/src/mame/etc/passwd"));
        // &, = and # in a zip name are percent-encoded so they cannot split the query or start a
        // fragment.
        QCOMPARE(WebLookup::arcadeDb(s, "a&b=c#d").toString(QUrl::FullyEncoded),
                 QString("http://adb.arcadeitalia.net/dettaglio_mame.php?game_name=a%26b%3Dc%23d"));
        // arcadeDbUrl replaces the default address, and the page name and query are added after
        // its path.
        s.arcadeDbUrl = "http://127.0.0.1:8080/adb/";
        QCOMPARE(WebLookup::arcadeDb(s, "pacman").toString(), QString("http://127.0.0.1:8080/adb/dettaglio_mame.php?game_name=pacman"));
    }

    void theToolCleansAsTheMenuDoes()
    {
        QTemporaryDir dir;
        makeProgramFolder(dir.path());
        // The ini points the nvram folder at "my nvram", a name with a space, relative to the
        // program folder, and the tool has to follow it as the menu does.
        TestUtil::writeFile(dir.filePath("kestrelan.ini"), "### profiles and directories ###\r\nnvram_directory my nvram\r\n");
        touch(dir.filePath("cfg/galaga.cfg"));
        touch(dir.filePath("my nvram/galaga/eeprom"));
        touch(dir.filePath("my nvram/galaga_9/eeprom"));
        touch(dir.filePath("sta/galaga/auto.sta"));
        auto tool = [&](const QStringList &args) { return TestUtil::runTool(QStringList{"--dir", dir.path(), "clean", "galaga"} + args); };
        // The dry run prints the four paths the menu would list, in the same order and form, one
        // per line, and deletes nothing.
        TestUtil::ToolRun r = tool({"--all", "--dry-run"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out.split('\n', Qt::SkipEmptyParts),
                 (QStringList{native(dir.filePath("cfg/galaga.cfg")), native(dir.filePath("my nvram/galaga")) + QDir::separator(),
                              native(dir.filePath("my nvram/galaga_9")) + QDir::separator(),
                              native(dir.filePath("sta/galaga/auto.sta"))}));
        QVERIFY(QFileInfo::exists(dir.filePath("cfg/galaga.cfg")));
        // --nvram removes only the plain nvram folder, as actDelNv does, and leaves the _9 folder.
        r = tool({"--nvram"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(!QFileInfo::exists(dir.filePath("my nvram/galaga")));
        QVERIFY(QFileInfo::exists(dir.filePath("my nvram/galaga_9")));
        r = tool({"--all"});
        QCOMPARE(r.exitCode, 0);
        // --all removes what is left and the emptied sta/galaga folder.
        for (const char *p : {"cfg/galaga.cfg", "my nvram/galaga_9", "sta/galaga"})
            QVERIFY2(!QFileInfo::exists(dir.filePath(p)), p);
        // The tool rejects these two options together with exit code 64 instead of 0.
        QCOMPARE(tool({"--cfg", "--sta"}).exitCode, 64);
    }
};

QTEST_MAIN(TestCleanup)
#include "tst_cleanup.moc"
