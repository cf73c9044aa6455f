/*
 * Runs the tool's scan and favorites commands, each test in a fresh temporary program folder.
 * makeProgramFolder writes a five-record catalogue in which mspacman is a clone of pacman and
 * invaders names a sample set, a title list that gives galaga a Japanese title, and a settings
 * file with two ROM folders, one sample folder and an interface section. scansAndKeepsTheFlags
 * puts empty archives in those folders, runs scan in merged and then split mode, and reads the
 * flags back through info. printsAndAddsFavourites reads and extends favorites.ini.
 */
#include "Common/CatalogueFile.h"
#include "TestUtil.h"

#include <QTemporaryDir>
#include <QTest>

using Run = TestUtil::ToolRun;
// A plain alias of runTool, so every call passes --dir itself, either before or after the
// subcommand.
const auto tool = TestUtil::runTool;

namespace {

void makeProgramFolder(const QString &dir)
{
    Catalogue c = TestUtil::catalogueOf({"galaga", "invaders", "mspacman", "pacman", "xevious"});
    c.versionText = "0.251";
    // Invaders names itself as its sample set, which makes it the only game counted in "Sample: 1
    // / 1".
    c[1].SampleOf = "invaders";
    c[2].Master = false;
    c[2].CloneOf = c[2].RomOf = "pacman";
    // MasterID 3 is pacman's position in the list above.
    c[2].MasterID = 3;
    QVERIFY(CatalogueFile::write(QDir(dir).filePath("kestrelan.data"), c));
    TestUtil::writeFile(QDir(dir).filePath("mame32j.lst"),
                        QByteArray("\xEF\xBB\xBF") + QStringLiteral("galaga\tギャラガ\tぎゃらが\r\n").toUtf8());
    TestUtil::writeFile(QDir(dir).filePath("kestrelan.ini"),
                        "rompath roms\tmore\r\nsamplepath snd\r\n### interface ###\r\ndefault_game xevious\r\n");
}

// Returns the text after "NAME: " on the first line that starts with it, or an empty string if no
// line does.
QString field(const QString &info, const QString &name)
{
    for (const QString &line : info.split('\n'))
        if (line.startsWith(name + ": "))
            return line.mid(name.size() + 2);
    return {};
}

} // namespace

class TestToolScan : public QObject {
    Q_OBJECT

private slots:
    void scansAndKeepsTheFlags()
    {
        QTemporaryDir dir;
        makeProgramFolder(dir.path());
        // The archives are empty files; the scan results come from file names and places only.
        TestUtil::writeFile(dir.filePath("roms/pacman.zip"), {});
        // A 7z archive in the second ROM folder counts as well.
        TestUtil::writeFile(dir.filePath("more/galaga.7z"), {});
        TestUtil::writeFile(dir.filePath("snd/invaders.zip"), {});

        Run r = tool({"scan", "--merged", "--dir", dir.path()});
        QCOMPARE(r.exitCode, 0);
        // In merged mode, mspacman counts through pacman's archive, so pacman, mspacman and galaga
        // make 3, and only xevious is missing.
        QCOMPARE(r.out, QStringLiteral("ROM: 3 / 5\nSample: 1 / 1\n"));
        r = tool({"--dir", dir.path(), "info", "mspacman", "galaga", "xevious"});
        // Info prints one block per game, separated by a blank line, in the order the games were
        // asked for.
        const QStringList blocks = r.out.split("\n\n");
        QCOMPARE(field(blocks[0], "ROM"), QStringLiteral("true"));
        QCOMPARE(field(blocks[1], "ROM"), QStringLiteral("true"));
        QCOMPARE(field(blocks[2], "ROM"), QStringLiteral("false"));
        // The rest of the settings file is kept.
        const QString ini = QString::fromUtf8(TestUtil::readFile(dir.filePath("kestrelan.ini")));
        QVERIFY(ini.contains("default_game xevious\r\n"));
        QVERIFY(ini.contains("rompath roms\tmore\r\n"));
        // The scan stores its sample result in the settings file as this line.
        QVERIFY(ini.contains("s*invaders -1\r\n"));

        // Split sets: the clone needs its own archive.
        r = tool({"scan", "--split", "--dir", dir.path()});
        // In split mode, mspacman needs its own archive, so the count drops to 2.
        QCOMPARE(r.out, QStringLiteral("ROM: 2 / 5\nSample: 1 / 1\n"));
        r = tool({"--dir", dir.path(), "info", "mspacman"});
        QCOMPARE(field(r.out, "ROM"), QStringLiteral("false"));

        // Giving no mode, giving both modes, or adding an extra argument is a usage error.
        for (const QStringList &bad : {QStringList{"scan"}, QStringList{"scan", "--merged", "--split"},
                                       QStringList{"scan", "--merged", "extra"}}) {
            r = tool(QStringList{"--dir", dir.path()} + bad);
            QCOMPARE(r.exitCode, 64);
        }
    }

    void printsAndAddsFavourites()
    {
        QTemporaryDir dir;
        makeProgramFolder(dir.path());
        Run r = tool({"favorites", "--dir", dir.path()});
        QCOMPARE(r.exitCode, 0);
        // With no favorites.ini, the listing is empty and still succeeds.
        QCOMPARE(r.out, QString());

        // In the listing, the entries marked 0 appear under the Shooting folder, and the -1
        // entries, including the one added below, appear at top level.
        TestUtil::writeFile(dir.filePath("favorites.ini"), "f\tShooting\r\n0\tgalaga\r\n0\txevious\r\n-1\tnothere\r\n");
        r = tool({"favorites", "add", "pacman", "--dir", dir.path()});
        QCOMPARE(r.exitCode, 0);
        r = tool({"favorites", "add", "xevious", "--dir", dir.path()});
        // Adding a game that is already listed fails with code 1; an unknown game fails with 2.
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err, QStringLiteral("xevious はお気に入りに登録済みです。\n"));
        r = tool({"favorites", "add", "nosuch", "--dir", dir.path()});
        QCOMPARE(r.exitCode, 2);

        r = tool({"favorites", "--dir", dir.path()});
        // Galaga shows its title from the list, xevious and pacman show their zip names, and
        // nothere, which is not in the catalogue, shows a placeholder.
        QCOMPARE(r.out, QStringLiteral("[Shooting]\n  galaga - ギャラガ\tgalaga\n  xevious - xevious\txevious\n"
                                       "nothere - <不明なゲーム>\tnothere\npacman - pacman\tpacman\n"));
        // The rewritten file gains a UTF-8 byte-order mark and keeps the folder line first.
        QVERIFY(TestUtil::readFile(dir.filePath("favorites.ini")).startsWith("\xEF\xBB\xBF" "f\tShooting\r\n"));

        // A full list refuses the 129th entry.
        QByteArray full;
        // 128 top-level entries fill the list.
        for (int i = 0; i < 128; ++i)
            full += "-1\tg" + QByteArray::number(i) + "\r\n";
        TestUtil::writeFile(dir.filePath("favorites.ini"), full);
        r = tool({"favorites", "add", "pacman", "--dir", dir.path()});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err, QStringLiteral("お気に入りの最大数は 128 件です。\n"));
    }
};

QTEST_GUILESS_MAIN(TestToolScan)
#include "tst_tool_scan.moc"
