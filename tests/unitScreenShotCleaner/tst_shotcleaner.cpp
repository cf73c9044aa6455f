/*
 * Tests the screenshot cleaner three ways: through classify and rowsOf directly, through the
 * dialog that analyses and then hands entries to a trash callback, and through the command-line
 * tool's analyse command. makeSnap builds one snapshot folder with one entry of each case.
 * kExpected is the sorted list of kind-and-name rows that every path must report for that folder.
 * The catalogue knows dkong, galaga, mslug, pacman, puckman and sf2, so no other name counts as a
 * machine. Symbolic links to a folder outside let the tests check that nothing outside the
 * snapshot folder is touched.
 */
#include "Common/CatalogueFile.h"
#include "Common/Settings.h"
#include "TestUtil.h"
#include "unitScreenShotCleaner/Form6.h"
#include "unitScreenShotCleaner/ShotCleaner.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTest>

namespace {

Catalogue machines()
{
    Catalogue c = TestUtil::catalogueOf({"dkong", "galaga", "mslug", "pacman", "puckman", "sf2"});
    // Builds the catalogue's zip index before returning it. The cleaner matches entries by zip
    // name, case included, as the SF2.png row shows.
    c.BuildZipIndex();
    return c;
}

void touch(const QString &path)
{
    // The content does not matter; only names and locations are classified.
    TestUtil::writeFile(path, "png");
}

// A snapshot folder with one of each case.
void makeSnap(const QString &snap, const QString &outside)
{
    touch(snap + "/sf2.png");
    touch(snap + "/sf2/0000.png");        // beside sf2.png: redundant
    touch(snap + "/mslug/0000.png");      // moved out; the folder keeps 0001.png
    touch(snap + "/mslug/0001.png");
    touch(snap + "/dkong/0000.png");      // moved out; the folder goes
    touch(snap + "/galaga/0001.png");     // no 0000.png: redundant
    touch(snap + "/nothere/0000.png");    // no machine: unneeded
    touch(snap + "/SF2.png");             // case matters
    touch(snap + "/pacman.png");          // fine
    touch(snap + "/Thumbs.db");           // not a picture
    touch(snap + "/.hidden.png");         // hidden: never touched
    touch(outside + "/keep.png");
    // puckman is a known machine, so this link looks like an ordinary machine folder. The tests
    // expect it to be left as a link.
    QVERIFY(QFile::link(outside, snap + "/puckman"));          // a link to a folder outside
    // x.png is a link to a picture outside. It is expected to stay, and keep.png must survive.
    QVERIFY(QFile::link(outside + "/keep.png", snap + "/x.png")); // a link to a file outside
}

// Rows are turned into "kind TAB name" strings and sorted, so the comparison with kExpected does
// not depend on directory order.
QStringList sorted(const std::vector<ShotCleaner::Row> &rows)
{
    QStringList out;
    for (const ShotCleaner::Row &r : rows)
        out << r.kind + "\t" + r.name;
    out.sort();
    return out;
}

// Nine rows. The sf2 and galaga folders are redundant. mslug and dkong each get a move row for
// 0000.png and a folder row. The unknown folder, the wrong-case picture and the non-picture file
// get one row each. Move rows use the platform's directory separator.
const QStringList kExpected = [] {
    const QString sep = QDir::separator();
    QStringList l{QStringLiteral("PNG重複フォルダ\tsf2"), QStringLiteral("PNG重複フォルダ\tgalaga"),
                  QStringLiteral("フォルダ内から移動\tmslug") + sep + "0000.png -> mslug.png", QStringLiteral("フォルダを削除\tmslug"),
                  QStringLiteral("フォルダ内から移動\tdkong") + sep + "0000.png -> dkong.png", QStringLiteral("フォルダを削除\tdkong"),
                  QStringLiteral("不要フォルダ\tnothere"), QStringLiteral("不明なZIP名ショット\tSF2.png"), QStringLiteral("PNG以外\tThumbs.db")};
    l.sort();
    return l;
}();

} // namespace

class TestShotCleaner : public QObject {
    Q_OBJECT

private slots:
    void classifiesEveryKindOfEntry()
    {
        QTemporaryDir dir, outside;
        makeSnap(dir.filePath("snap"), outside.path());
        const Catalogue c = machines();
        std::vector<ShotCleaner::Entry> entries;
        // The full expected list shows that an empty options value leaves every task on.
        QVERIFY(ShotCleaner::classify(dir.filePath("snap"), c, {}, entries));
        std::vector<ShotCleaner::Row> rows;
        for (const auto &e : entries)
            for (const auto &r : ShotCleaner::rowsOf(e))
                rows.push_back(r);
        QCOMPARE(sorted(rows), kExpected);

        // Nothing ticked: nothing listed.
        QVERIFY(ShotCleaner::classify(dir.filePath("snap"), c, {false, false, false, false}, entries));
        // classify refills entries, so results from the previous call do not linger.
        QVERIFY(entries.empty());
        // One task at a time.
        QVERIFY(ShotCleaner::classify(dir.filePath("snap"), c, {false, false, false, true}, entries));
        // The fourth flag on its own keeps only the non-picture file.
        QCOMPARE(entries.size(), size_t(1));
        QCOMPARE(entries[0].name, QString("Thumbs.db"));
    }

    void theDialogAnalysesThenCleans()
    {
        QTemporaryDir dir, outside, bin;
        makeSnap(dir.filePath("snap"), outside.path());
        const Catalogue c = machines();
        Settings s;
        TForm6 form(c, s, dir.path());
        QStringList trashed;
        // trash is replaced by a move into a temporary bin folder, which records the name of each
        // path sent.
        form.trash = [&](const QString &path) {
            trashed << QFileInfo(path).fileName();
            return QFile::rename(path, bin.filePath(QFileInfo(path).fileName()));
        };
        QStringList errors;
        form.error = [&](const QString &text) { errors << text; };
        form.show();
        QVERIFY(!form.btnCleanup->isEnabled());
        form.btnAnalyze->click();
        QCOMPARE(form.ListView1->topLevelItemCount(), kExpected.size());
        // Two files (SF2.png and the non-picture file) and five folders (sf2, galaga, nothere, and
        // the mslug and dkong folder rows). Moves are not counted.
        QCOMPARE(form.Label2->text(), QStringLiteral("削除ファイル数 = 2,  削除フォルダ数 = 5"));
        QVERIFY(form.btnCleanup->isEnabled());
        // Analysing alone sends nothing to trash.
        QVERIFY(trashed.isEmpty());

        form.btnCleanup->click();
        QCOMPARE(form.Label2->text(), QStringLiteral("削除したファイル数 = 2,  削除したフォルダ数 = 5"));
        QVERIFY(!form.btnCleanup->isEnabled());
        QVERIFY(form.btnAnalyze->isEnabled() && form.btnCancel->isEnabled());
        trashed.sort();
        // The moved pictures and the mslug and dkong folders never pass through trash.
        QCOMPARE(trashed, (QStringList{"SF2.png", "Thumbs.db", "galaga", "nothere", "sf2"}));
        const QDir snap(dir.filePath("snap"));
        QVERIFY(snap.exists("sf2.png"));
        QVERIFY(snap.exists("mslug.png") && snap.exists("mslug/0001.png"));
        // dkong's folder is gone afterwards. mslug, which still holds 0001.png, remains.
        QVERIFY(snap.exists("dkong.png") && !snap.exists("dkong"));
        QVERIFY(snap.exists("pacman.png") && snap.exists(".hidden.png"));
        // Both links stay links, and their target outside is untouched.
        QVERIFY(QFileInfo(snap.filePath("puckman")).isSymLink() && QFileInfo(snap.filePath("x.png")).isSymLink());
        QVERIFY(QFileInfo::exists(outside.filePath("keep.png")));
        QVERIFY(errors.isEmpty());

        // Hidden again: the list and the status line are emptied.
        form.hide();
        // Hiding the dialog clears its list and status line.
        QCOMPARE(form.ListView1->topLevelItemCount(), 0);
        QVERIFY(form.Label2->text().isEmpty());
    }

    void aMissingFolderIsReported()
    {
        // No snap folder is created, so analysing reports the missing folder through error and
        // leaves Cleanup disabled.
        QTemporaryDir dir;
        const Catalogue c = machines();
        Settings s;
        TForm6 form(c, s, dir.path());
        QStringList errors;
        form.error = [&](const QString &text) { errors << text; };
        form.btnAnalyze->click();
        QCOMPARE(errors, QStringList{QStringLiteral("スクリーンショットのフォルダがありません。")});
        QVERIFY(!form.btnCleanup->isEnabled());
    }

    void theToolAnalyses()
    {
        QTemporaryDir dir, outside;
        Catalogue c = machines();
        // Four more records are added and re-sorted by zip name before writing. None of them has a
        // snapshot, so the expected rows do not change.
        for (const char *z : {"xevious", "zaxxon", "1942", "bosco"})
            c.records.push_back(TestUtil::record(z));
        std::sort(c.records.begin(), c.records.end(), [](const TRecordset &a, const TRecordset &b) { return a.ZipName < b.ZipName; });
        // The tool reads this catalogue file from the folder passed with --dir.
        QVERIFY(CatalogueFile::write(dir.filePath("kestrelan.data"), c));
        makeSnap(dir.filePath("snap"), outside.path());
        const TestUtil::ToolRun r = TestUtil::runTool({"--dir", dir.path(), "shots", "analyse"});
        QCOMPARE(r.exitCode, 0);
        QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        // The tool prints the rows and then the count line. The count line is taken off the end
        // before the rows are sorted.
        QCOMPARE(lines.takeLast(), QStringLiteral("削除ファイル数 = 2,  削除フォルダ数 = 5"));
        lines.sort();
        QCOMPARE(lines, kExpected);
        // analyse only reports: the non-picture file is still there afterwards.
        QVERIFY(QFileInfo::exists(dir.filePath("snap/Thumbs.db")));
    }
};

QTEST_MAIN(TestShotCleaner)
#include "tst_shotcleaner.moc"
