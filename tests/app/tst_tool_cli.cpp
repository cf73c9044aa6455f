/*
 * Runs kestrelan-tool as a child process over a table of command lines and checks each run's exit
 * status, the start or the whole of one output stream, and optionally that a file still exists
 * afterwards. initTestCase builds two folders under one temporary folder: a program folder with a
 * catalogue, settings, a version.ini, command.dat, a cfg file and an nvram file, and a second
 * folder whose settings name a profile number past the only profile. Table rows write paths as @D,
 * @P, @T and @E, and expand turns these into real paths only when a row runs. kCommands drives
 * both a --help row per command and the order check in helpListsEveryCommand.
 */
#include "Common/CatalogueFile.h"
#include "Common/Settings.h"
#include "TestUtil.h"
#include "unitCommandViewer/CommandFixture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The commands --help must list, in its order.
const QStringList kCommands{"info",    "shot",  "titles", "list",  "import",    "parse-listxml",
                            "parse-listsoftware", "launch", "profiles", "clean", "shots", "scan",
                            "favorites", "softlist", "command", "update"};

// kestrelan-tool run in the folder CWD (the test's own when empty).
TestUtil::ToolRun runIn(const QString &cwd, const QStringList &args)
{
    // A fresh QProcess is used for each run, so runs share nothing except the runtime folder
    // below.
    QProcess p;
    // An empty cwd leaves the working directory at QProcess's default, the test's own, so most
    // rows depend only on --dir.
    if (!cwd.isEmpty())
        p.setWorkingDirectory(cwd);
    // A session's runtime folder, as a desktop has one: without it Qt's GUI
    // classes say so on stderr before the command's own messages.
    static const QTemporaryDir runtime;
    // The child gets the test's whole environment, with only XDG_RUNTIME_DIR replaced.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    p.setProcessEnvironment(env);
    // KESTRELAN_TOOL is a macro holding the tool's path; it is not defined in this file.
    p.start(KESTRELAN_TOOL, args);
    TestUtil::ToolRun r;
    // Waits up to 60000 ms. On a timeout the child is killed and waited for, and the result
    // carries only a message on err, which the status check in commandLines prints.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("kestrelan-tool did not finish");
        return r;
    }
    // A crash gives -1, which no row expects, instead of whatever exitCode() reports after an
    // abnormal end.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Both streams are read only after the process ends and are decoded as UTF-8, which the
    // non-ASCII messages in the table need.
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace

// Command lines with their exit status and the start of what they print:
// every command's options, the usage errors, --help, --dir in its forms.
class TestToolCli : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;
    // Built in initTestCase; rows refer to it as @D.
    QString m_dir;  // the program folder "prog" in m_tmp
    // Its kestrelan.ini has one profile but profile_no 5; rows refer to it as @P, and it has no
    // snap folder.
    QString m_past; // a folder whose stored profile is past the last one

    // Takes its argument by value and replaces every occurrence of each placeholder, so
    // "@D/cfg/dkong.cfg" becomes m_dir + "/cfg/dkong.cfg"; a string with no placeholder comes back
    // unchanged, including an empty one.
    QString expand(QString s) const
    {
        // @E is this test's own executable, which the MAME profile names as its program, so the
        // launch and profiles rows expect that path.
        return s.replace("@D", m_dir).replace("@P", m_past).replace("@T", m_tmp.path())
            .replace("@E", QCoreApplication::applicationFilePath());
    }

private slots:
    // Runs once before any row, so every row sees the same folders; a row that deletes a file
    // would change the rows after it.
    void initTestCase()
    {
        m_dir = m_tmp.filePath("prog");
        m_past = m_tmp.filePath("past");
        // Five entries; entry 2 (pacman, by the list's order) becomes a clone of puckman, and
        // MasterID 3 points at puckman's place in the same list.
        Catalogue c = TestUtil::catalogueOf({"dkong", "galaga", "pacman", "puckman", "xevious"});
        c.versionText = "0.251";
        c[2].Master = false;
        c[2].CloneOf = "puckman";
        c[2].MasterID = 3;
        // The snap folder lets "shots analyse" succeed on m_dir, while m_past gets none for the
        // "shots without a folder" row.
        QVERIFY(QDir().mkpath(m_dir + "/snap") && QDir().mkpath(m_past));
        // Both folders get the same catalogue, so they differ only in their settings and files.
        QVERIFY(CatalogueFile::write(m_dir + "/kestrelan.data", c));
        QVERIFY(CatalogueFile::write(m_past + "/kestrelan.data", c));
        Settings s;
        // One profile named MAME that runs this executable with "-window"; the "profiles" row
        // expects exactly "*0\tMAME\t@E\t\t-window\t1".
        s.profiles.push_back({"MAME", QCoreApplication::applicationFilePath(), "", "-window", true});
        s.profileNo = 0;
        // m_dir's settings file is written through SaveSettings, with profile 0 current.
        QVERIFY(SettingsFile::SaveSettings(m_dir, s, c));
        // m_past's settings are written as raw text so that profile_no can be 5 with only one
        // profile; the "profile past the last" rows expect profile 0 to be used then.
        TestUtil::writeFile(m_past + "/kestrelan.ini",
                            "### profiles and directories ###\r\n\r\nprofile MAME\t"
                                + QCoreApplication::applicationFilePath().toUtf8() + "\t\t\t1\r\nprofile_no 5\r\n");
        // xevious is listed under 0.02, so "list --version 0.02" starts with xevious, while 9.99
        // is in no section and is refused.
        TestUtil::writeFile(m_dir + "/folders/version.ini",
                            "[FOLDER_SETTINGS]\r\n\r\n[ROOT_FOLDER]\r\n\r\n[0.01]\r\npacman\r\ngalaga\r\n[0.02]\r\nxevious\r\n");
        // The fixture's command.dat supplies the brawlers and skyraid entries the command rows
        // use; galaga has no entry, which gives the status 2 row.
        QVERIFY(CommandFixture::write(m_dir + "/dats/command.dat"));
        // dkong's cfg is the only file the clean rows for dkong find, so their dry runs print
        // exactly this one path.
        TestUtil::writeFile(m_dir + "/cfg/dkong.cfg", "<mameconfig/>\n");
        // Only the second nvram folder: the clean-up menu offers nothing for galaga.
        TestUtil::writeFile(m_dir + "/nvram/galaga_9/eeprom", "x");
    }

    // Each row is one tool run; commandLines checks it against these columns.
    void commandLines_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("cwd");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("onStdout");
        // Compared with stdout when onStdout is true, otherwise with stderr; an empty start
        // accepts any output unless whole is set.
        QTest::addColumn<QString>("start"); // of the output on that stream
        QTest::addColumn<bool>("whole");    // the output is exactly START
        // Empty means no file is checked.
        QTest::addColumn<QString>("keeps"); // a file that is still there afterwards
        // The defaults give a prefix check, the test's own working directory and no file check, so
        // most rows give only args, status, stream and start.
        auto row = [](const char *name, const QStringList &args, int code, bool onStdout, const QString &start,
                      bool whole = false, const QString &cwd = QString(), const QString &keeps = QString()) {
            // Values are streamed in the order of the addColumn calls (cwd second), not in the
            // lambda's argument order.
            QTest::newRow(name) << args << cwd << code << onStdout << start << whole << keeps;
        };
        // Only the program name and the parenthesis are checked, so the rows do not depend on the
        // version number.
        const QString version = QStringLiteral("kestrelan-tool (");
        // The tab after the name keeps a longer ZIP name that begins with xevious from passing as
        // a match.
        const QString xevious = QStringLiteral("xevious\t");

        // Global options and the command word.
        row("--help", {"--help"}, 0, true, "usage: kestrelan-tool [--dir DIR] COMMAND");
        // -h gives the same usage text as --help.
        row("-h", {"-h"}, 0, true, "usage: kestrelan-tool [--dir DIR] COMMAND");
        // With no arguments at all the status is 64, and the usage text follows the message on
        // stderr.
        row("no command", {}, 64, false, "kestrelan-tool: no command\nusage:");
        // --dir alone still counts as no command.
        row("only --dir", {"--dir", "@D"}, 64, false, "kestrelan-tool: no command");
        // --dir as the last argument has no value and is refused before any command runs.
        row("--dir without a folder", {"--dir"}, 64, false, "kestrelan-tool: --dir needs a folder");
        row("unknown command", {"--dir", "@D", "bogus"}, 64, false, "unknown command: bogus\n");
        // --version wins wherever it stands: before the command word, and after a command that has
        // no --version of its own.
        row("--version", {"--version"}, 0, true, version);
        row("--version before the command", {"--version", "list"}, 0, true, version);
        row("--version after a command without its own", {"info", "pacman", "--version"}, 0, true, version);
        // --help before a command word prints that command's usage, not the general one.
        row("--help before the command", {"--help", "clean"}, 0, true, "usage: kestrelan-tool [--dir DIR] clean ZIP");
        // --dir=DIR, and --dir placed after the command word in either form, all give the same
        // list.
        row("--dir=DIR", {"--dir=@D", "list", "--search", "xevious"}, 0, true, xevious);
        row("--dir after the command", {"list", "--dir", "@D", "--search", "xevious"}, 0, true, xevious);
        row("--dir= after the command", {"list", "--search=xevious", "--dir=@D"}, 0, true, xevious);
        // The relative "prog" is resolved against the working directory @T, so it names m_dir; the
        // next row does the same after the command word.
        row("relative --dir", {"--dir", "prog", "list", "--search", "xevious"}, 0, true, xevious, false, "@T");
        row("relative --dir after the command", {"info", "xevious", "--dir", "prog"}, 0, true, "ZipName: xevious\n",
            false, "@T");
        // Options may stand before the command word and still belong to it.
        row("an option before the command word", {"--dir", "@D", "--search", "xevious", "list"}, 0, true, xevious);
        // @T has no kestrelan.data, so the tool stops with status 1 and a message on stderr.
        row("missing catalogue", {"--dir", "@T", "list"}, 1, false, QStringLiteral("データファイル「"));

        // info
        row("info", {"--dir", "@D", "info", "xevious"}, 0, true, "ZipName: xevious\n");
        // One unknown ZIP among two gives status 2, and stderr is exactly the one line for the
        // unknown name.
        row("info of two, one unknown", {"--dir", "@D", "info", "xevious", "nosuch"}, 2, false,
            QStringLiteral("nosuch: カタログにありません。\n"), true);
        // The empty start accepts anything on stdout; only status 0 and the stderr rules are
        // checked.
        row("info --memo", {"--dir", "@D", "info", "pacman", "--memo"}, 0, true, "");
        // --memo accepts exactly one ZIP; two are a usage error.
        row("info --memo of two", {"--dir", "@D", "info", "pacman", "galaga", "--memo"}, 64, false,
            "kestrelan-tool info: --memo takes one ZIP\n");
        row("info without ZIP", {"--dir", "@D", "info"}, 64, false, "kestrelan-tool info: no ZIP\nusage:");
        // An option that info does not know is refused with status 64 and nothing on stdout.
        row("info --cfg", {"--dir", "@D", "info", "pacman", "--cfg"}, 64, false,
            "kestrelan-tool info: Unknown option 'cfg'.\n");
        // --memo takes no value, so "--memo=x" is a usage error.
        row("info --memo=x", {"--dir", "@D", "info", "pacman", "--memo=x"}, 64, false,
            "kestrelan-tool info: Unexpected value after '--memo'.");

        // shot
        row("shot without a picture", {"--dir", "@D", "shot", "pacman"}, 0, true, "path: \nratio: \ntarget: \n", true);
        // With --png but no picture the status is 2, yet the "path:" line is still printed on
        // stdout.
        row("shot --png without a picture", {"--dir", "@D", "shot", "pacman", "--png", "@T/x.png"}, 2, true, "path: \n");
        // "10" has no WIDTHxHEIGHT form.
        row("shot --view bad", {"--dir", "@D", "shot", "pacman", "--view", "10"}, 64, false, "--view: WIDTHxHEIGHT");
        row("shot --view without value", {"--dir", "@D", "shot", "pacman", "--view"}, 64, false,
            "kestrelan-tool shot: Missing value after '--view'.");
        // 3 lies outside the values the message names; the next row shows 5 is accepted.
        row("shot --filter 3", {"--dir", "@D", "shot", "pacman", "--filter", "3"}, 64, false, "--filter: 0, 1, 2 or 5");
        // The "=" forms, --no-keep-aspect and a valid view together succeed.
        row("shot --filter=5 --no-keep-aspect --view=100x100",
            {"--dir", "@D", "shot", "pacman", "--filter=5", "--no-keep-aspect", "--view=100x100"}, 0, true, "path: ");
        // An unknown game is status 2, as with info.
        row("shot unknown game", {"--dir", "@D", "shot", "nosuch"}, 2, false, QStringLiteral("nosuch: カタログにありません。"));
        row("shot without ZIP", {"--dir", "@D", "shot"}, 64, false, "kestrelan-tool shot: no ZIP");
        row("shot --memo", {"--dir", "@D", "shot", "pacman", "--memo"}, 64, false,
            "kestrelan-tool shot: Unknown option 'memo'.");

        // titles
        row("titles --utf8", {"--dir", "@D", "titles", "export", "--utf8", "@T/u.lst"}, 0, true, "", true);
        row("titles --sjis", {"--dir", "@D", "titles", "export", "--sjis", "@T/s.lst"}, 0, true, "", true);
        row("titles --english", {"--dir", "@D", "titles", "export", "--english", "@T/e.lst"}, 0, true, "", true);
        // Neither no form nor two forms is accepted.
        row("titles without a form", {"--dir", "@D", "titles", "export", "@T/u.lst"}, 64, false,
            "kestrelan-tool titles: one of --utf8, --sjis and --english");
        row("titles with two forms", {"--dir", "@D", "titles", "export", "--utf8", "--sjis", "@T/u.lst"}, 64, false,
            "kestrelan-tool titles: one of");
        // The word export is required before FILE.
        row("titles without export", {"--dir", "@D", "titles", "--utf8", "@T/u.lst"}, 64, false,
            "kestrelan-tool titles: export FILE");
        // A file in a missing folder gives status 1 and a message that starts with the expanded
        // path.
        row("titles into no folder", {"--dir", "@D", "titles", "export", "--utf8", "@T/no/such/u.lst"}, 1, false,
            "@T/no/such/u.lst: ");

        // list
        row("list as saved", {"--dir", "@D", "list"}, 0, true, "");
        // Exact output: the xevious row's tab-separated fields, then the count line "1 / 5", where
        // 5 matches the catalogue's five entries.
        row("list --search", {"--dir", "@D", "list", "--search", "xevious"}, 0, true, xevious + "xevious\tNamco\t1980\t\t\n1 / 5\n", true);
        // The version is looked up in version.ini's sections.
        row("list --version of version.ini", {"--dir", "@D", "list", "--version", "0.02"}, 0, true, xevious);
        // A version that is in no section is status 1, not a usage error.
        row("list --version unknown", {"--dir", "@D", "list", "--version", "9.99"}, 1, false, "--version: no version 9.99");
        // With --mode zip the search "puck" matches by ZIP name, and the first line is puckman's.
        row("list --mode", {"--dir", "@D", "list", "--search", "puck", "--mode", "zip"}, 0, true, "puckman\t");
        row("list --mode bad", {"--dir", "@D", "list", "--mode", "bad"}, 64, false, "--mode: all, title, zip");
        // 99 is out of range for --etc.
        row("list --etc 99", {"--dir", "@D", "list", "--etc", "99"}, 64, false, "--etc: a number from 0 to");
        row("list --hide bad", {"--dir", "@D", "list", "--hide", "bad"}, 64, false, "--hide: mechanical, gambling, mess");
        // All three --hide words in one comma list are accepted and still leave xevious.
        row("list --hide", {"--dir", "@D", "list", "--hide", "mechanical,gambling,mess", "--search", "xevious"}, 0, true,
            xevious);
        row("list --sort bad", {"--dir", "@D", "list", "--sort", "x"}, 64, false, "--sort: six keys");
        // Six keys, one with a minus sign, are accepted.
        row("list --sort", {"--dir", "@D", "list", "--sort", "-4,1,2,3,5,6", "--search", "xevious"}, 0, true, xevious);
        row("list --kana bad", {"--dir", "@D", "list", "--kana", "maybe"}, 64, false, "--kana: on or off");
        // --kana off without other options still lists with status 0.
        row("list --kana alone keeps the saved state", {"--dir", "@D", "list", "--kana", "off"}, 0, true, "");
        row("list --english", {"--dir", "@D", "list", "--english", "--search", "xevious"}, 0, true, xevious);
        // Empty values for --cpu and --sound are accepted.
        row("list --maker --year --cpu --sound",
            {"--dir", "@D", "list", "--maker", "Namco", "--year", "1980", "--cpu", "", "--sound", ""}, 0, true, "");
        // Options of other commands (--filter of shot, --png) are unknown to list.
        row("list --filter", {"--dir", "@D", "list", "--filter", "2"}, 64, false,
            "kestrelan-tool list: Unknown option 'filter'.");
        row("list --png", {"--dir", "@D", "list", "--png", "x.png"}, 64, false, "kestrelan-tool list: Unknown option 'png'.");
        // list takes no positional arguments.
        row("list with an argument", {"--dir", "@D", "list", "pacman"}, 64, false,
            "kestrelan-tool list: unexpected argument: pacman");

        // import and the parses
        row("import without MAME", {"--dir", "@T/new", "import", "--mame", "@T/none"}, 1, false,
            QStringLiteral("MAME実行ファイルが見つかりません。"));
        // import takes no positional arguments.
        row("import with an argument", {"--dir", "@D", "import", "x"}, 64, false, "kestrelan-tool import: unexpected argument");
        row("import --check", {"--dir", "@D", "import", "--check"}, 64, false, "kestrelan-tool import: Unknown option 'check'.");
        // parse-listxml requires FILE.
        row("parse-listxml without FILE", {"--dir", "@D", "parse-listxml"}, 64, false, "kestrelan-tool parse-listxml: no FILE");
        // A missing XML file into a new folder gives status 1; any stderr is accepted.
        row("parse-listxml of nothing", {"--dir", "@T/new", "parse-listxml", "@T/none.xml", "--no-softlist"}, 1, false, "");
        // --no-softlist belongs to parse-listxml, not to parse-listsoftware.
        row("parse-listsoftware --no-softlist", {"--dir", "@D", "parse-listsoftware", "x", "--no-softlist"}, 64, false,
            "kestrelan-tool parse-listsoftware: Unknown option 'no-softlist'.");

        // launch and profiles
        row("launch --dry-run", {"--dir", "@D", "launch", "pacman", "--dry-run"}, 0, true, "program: @E\n");
        // Naming the profile with --profile= prints the same program line, followed by the dir
        // line.
        row("launch --profile", {"--dir", "@D", "launch", "pacman", "--profile=MAME", "--dry-run"}, 0, true,
            "program: @E\ndir: ");
        // An unknown profile gives status 1 and exactly one line on stderr.
        row("launch --profile unknown", {"--dir", "@D", "launch", "pacman", "--profile", "nosuch", "--dry-run"}, 1, false,
            QStringLiteral("プロファイル「nosuch」がありません。\n"), true);
        // nes is not in the catalogue, yet the dry run with --soft still prints the program line.
        row("launch --soft", {"--dir", "@D", "launch", "nes", "--soft", "smb", "--dry-run"}, 0, true, "program: @E\n");
        row("launch --keep-console", {"--dir", "@D", "launch", "pacman", "--keep-console", "--dry-run"}, 0, true, "program: ");
        row("launch --record", {"--dir", "@D", "launch", "pacman", "--record", "@T/r.inp", "--dry-run"}, 0, true, "program: ");
        // Both options together are a usage error; there is no --dry-run here, so nothing is
        // launched.
        row("launch --record and --playback", {"--dir", "@D", "launch", "pacman", "--record", "a", "--playback", "b"}, 64,
            false, "kestrelan-tool launch: --record or --playback, not both");
        // launch takes exactly one ZIP.
        row("launch without ZIP", {"--dir", "@D", "launch"}, 64, false, "kestrelan-tool launch: no ZIP");
        row("launch of two", {"--dir", "@D", "launch", "a", "b"}, 64, false, "kestrelan-tool launch: one ZIP only");
        row("launch --all", {"--dir", "@D", "launch", "pacman", "--all"}, 64, false,
            "kestrelan-tool launch: Unknown option 'all'.");
        // Exactly one line: the asterisk marks profile 0 as current, and the fields are the ones
        // initTestCase saved.
        row("profiles", {"--dir", "@D", "profiles"}, 0, true, "*0\tMAME\t@E\t\t-window\t1\n", true);
        row("profiles with an argument", {"--dir", "@D", "profiles", "x"}, 64, false, "kestrelan-tool profiles: unexpected");
        // m_past's profile_no 5 points past its only profile, so profile 0 is the current one.
        row("profile past the last: the first is current", {"--dir", "@P", "profiles"}, 0, true, "*0\tMAME\t");
        row("profile past the last: launch uses the first", {"--dir", "@P", "launch", "pacman", "--dry-run"}, 0, true,
            "program: @E\n");
        // @T/new has no settings, so no profile exists and the run stops with status 1 and one
        // line on stderr.
        row("no profile", {"--dir", "@T/new", "launch", "pacman", "--dry-run"}, 1, false,
            QStringLiteral("プロファイルがありません。\n"), true);

        // clean
        row("clean --cfg --dry-run", {"--dir", "@D", "clean", "dkong", "--cfg", "--dry-run"}, 0, true, "@D/cfg/dkong.cfg\n", true);
        row("clean --all --dry-run", {"--dir", "@D", "clean", "dkong", "--all", "--dry-run"}, 0, true, "@D/cfg/dkong.cfg\n", true);
        // This is a real run: nothing is printed, and keeps checks that galaga_9's file is still
        // there.
        row("clean --nvram: not the second folder alone", {"--dir", "@D", "clean", "galaga", "--nvram"}, 0, true, "", true,
            QString(), "@D/nvram/galaga_9/eeprom");
        // --all behaves the same for galaga as --nvram does.
        row("clean --all: not the second folder alone", {"--dir", "@D", "clean", "galaga", "--all"}, 0, true, "", true,
            QString(), "@D/nvram/galaga_9/eeprom");
        // No row in this table cleans dkong without --dry-run, so the cfg file must still be
        // there.
        row("clean --dry-run deletes nothing", {"--dir", "@D", "clean", "dkong", "--all", "--dry-run"}, 0, true, "", false,
            QString(), "@D/cfg/dkong.cfg");
        // No save states exist, so nothing is printed.
        row("clean --sta of nothing", {"--dir", "@D", "clean", "galaga", "--sta"}, 0, true, "", true);
        // Exactly one kind is required.
        row("clean without a kind", {"--dir", "@D", "clean", "pacman"}, 64, false, "kestrelan-tool clean: one of --cfg");
        row("clean with two kinds", {"--dir", "@D", "clean", "pacman", "--cfg", "--sta"}, 64, false, "kestrelan-tool clean: one of");
        // --check is unknown to clean.
        row("clean --check", {"--dir", "@D", "clean", "pacman", "--check"}, 64, false,
            "kestrelan-tool clean: Unknown option 'check'.");
        // A kind without a ZIP is a usage error.
        row("clean without ZIP", {"--dir", "@D", "clean", "--cfg"}, 64, false, "kestrelan-tool clean: no ZIP");

        // shots, scan, favorites
        row("shots analyse", {"--dir", "@D", "shots", "analyse"}, 0, true, "");
        // The first argument must be analyse or clean.
        row("shots bogus", {"--dir", "@D", "shots", "bogus"}, 64, false, "kestrelan-tool shots: analyse or clean");
        // m_past has no snap folder: status 1 and exactly one line on stderr.
        row("shots without a folder", {"--dir", "@P", "shots", "analyse"}, 1, false,
            QStringLiteral("スクリーンショットのフォルダがありません。\n"), true);
        // No ROM files exist, so nothing is found among the five catalogue entries.
        row("scan --split", {"--dir", "@P", "scan", "--split"}, 0, true, "ROM: 0 / 5\nSample: 0 / 0\n", true);
        // Exactly one of --merged and --split is required.
        row("scan without a mode", {"--dir", "@D", "scan"}, 64, false, "kestrelan-tool scan: --merged or --split");
        row("scan with both", {"--dir", "@D", "scan", "--merged", "--split"}, 64, false, "kestrelan-tool scan: --merged or");
        // scan has no --dry-run.
        row("scan --dry-run", {"--dir", "@D", "scan", "--merged", "--dry-run"}, 64, false,
            "kestrelan-tool scan: Unknown option 'dry-run'.");
        // No favourites have been saved, so the output is empty.
        row("favorites", {"--dir", "@D", "favorites"}, 0, true, "", true);
        // Adding an unknown ZIP gives status 2, as info does.
        row("favorites add unknown", {"--dir", "@D", "favorites", "add", "nosuch"}, 2, false,
            QStringLiteral("nosuch: カタログにありません。"));
        // add requires a ZIP.
        row("favorites add without ZIP", {"--dir", "@D", "favorites", "add"}, 64, false, "kestrelan-tool favorites: add ZIP");
        // Any other word is refused.
        row("favorites bogus", {"--dir", "@D", "favorites", "bogus"}, 64, false, "kestrelan-tool favorites: unexpected");

        // softlist
        row("softlist without lists", {"--dir", "@D", "softlist", "nes"}, 1, false, "");
        // --english is not a softlist option; --lang takes only ja or en.
        row("softlist --english", {"--dir", "@D", "softlist", "nes", "--english"}, 64, false,
            "kestrelan-tool softlist: Unknown option 'english'.");
        row("softlist --lang fr", {"--dir", "@D", "softlist", "nes", "--lang", "fr"}, 64, false,
            "kestrelan-tool softlist: --lang: ja or en");
        // A --sort value that is not a number is a usage error.
        row("softlist --sort x", {"--dir", "@D", "softlist", "nes", "--sort", "x"}, 64, false, "--sort: not a number: x");
        // softlist requires SYSTEM.
        row("softlist without SYSTEM", {"--dir", "@D", "softlist"}, 64, false, "kestrelan-tool softlist: no SYSTEM");

        // command
        row("command", {"--dir", "@D", "command", "brawlers"}, 0, true, "0\t*---INFO---*\n1\t");
        // --dir= also works after the command word and its ZIP.
        row("command --dir=", {"command", "brawlers", "--dir=@D"}, 0, true, "0\t*---INFO---*\n");
        // The text of section 1 is printed, with full-width characters turned into ASCII by
        // --zentohan.
        row("command --section", {"--dir", "@D", "command", "brawlers", "--section=1", "--zentohan"}, 0, true,
            QStringLiteral("«Buttons»\n^E: Light Punch\n"));
        // The picture is written and the section's text is still printed on stdout.
        row("command --png", {"--dir", "@D", "command", "skyraid", "--section", "0", "--mirror", "--png", "@T/c.png"}, 0,
            true, "[Controls]\n");
        // --png draws one section, so it requires --section.
        row("command --png without --section", {"--dir", "@D", "command", "skyraid", "--png", "@T/c.png"}, 64, false,
            "kestrelan-tool command: --png draws one section");
        // Section 9 does not exist: status 1, with stderr starting with the option and the value.
        row("command --section bad", {"--dir", "@D", "command", "skyraid", "--section", "9"}, 1, false, "--section 9: ");
        // galaga has no entry in command.dat: status 2.
        row("command unknown", {"--dir", "@D", "command", "galaga"}, 2, false, QStringLiteral("galaga: command.dat"));
        // command requires a ZIP.
        row("command without ZIP", {"--dir", "@D", "command"}, 64, false, "kestrelan-tool command: no ZIP");
        // --list is unknown to command.
        row("command --list", {"--dir", "@D", "command", "skyraid", "--list", "x"}, 64, false,
            "kestrelan-tool command: Unknown option 'list'.");

        // update (its runs against a server are tst_tool_update's)
        row("update with an argument", {"--dir", "@D", "update", "x"}, 64, false, "kestrelan-tool update: unexpected argument");
        row("update --dry-run", {"--dir", "@D", "update", "--dry-run"}, 64, false,
            "kestrelan-tool update: Unknown option 'dry-run'.");

        // Every command's --help: on stdout, status 0.
        for (const QString &c : kCommands) {
            // Row names must differ, so each one is built from the command's name.
            const QByteArray name = "help of " + c.toUtf8();
            // No --dir is given, so a command's --help needs no program folder.
            row(name.constData(), {c, "--help"}, 0, true, "usage: kestrelan-tool [--dir DIR] " + c);
        }
    }

    // Runs one row of commandLines_data.
    void commandLines()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, cwd);
        QFETCH(int, code);
        QFETCH(bool, onStdout);
        QFETCH(QString, start);
        QFETCH(bool, whole);
        QFETCH(QString, keeps);
        // args is the row's local copy, so the table itself keeps its placeholders.
        for (QString &a : args)
            a = expand(a);
        // An empty cwd expands to an empty string, so runIn keeps the test's own folder.
        const TestUtil::ToolRun r = runIn(expand(cwd), args);
        // Only the chosen stream is compared with start; stderr is also checked by the rules
        // below.
        const QString output = onStdout ? r.out : r.err;
        const QString expected = expand(start);
        // The status is checked first, and a failure shows the status and stderr.
        QVERIFY2(r.exitCode == code, qPrintable(QStringLiteral("status %1, stderr: %2").arg(r.exitCode).arg(r.err)));
        // whole compares the full stream; otherwise start must be a prefix, and a failure shows
        // the first 300 characters.
        if (whole)
            QCOMPARE(output, expected);
        else
            QVERIFY2(output.startsWith(expected), qPrintable(output.left(300)));
        // Every message ends with a line end.
        QVERIFY2(r.err.isEmpty() || r.err.endsWith(u'\n'), qPrintable(r.err));
        // A usage error prints no result.
        if (code == 64)
            QCOMPARE(r.out, QString());
        // The kept file is checked after the run, with its placeholders expanded.
        if (!keeps.isEmpty())
            QVERIFY2(QFileInfo::exists(expand(keeps)), qPrintable(keeps));
    }

    // Checks that --help lists every name in kCommands in kCommands' order.
    void helpListsEveryCommand()
    {
        // No --dir: the general help needs no program folder.
        const TestUtil::ToolRun r = runIn(QString(), {"--help"});
        QCOMPARE(r.exitCode, 0);
        // --help prints nothing on stderr.
        QVERIFY(r.err.isEmpty());
        // The search for each command starts where the previous one was found, so a command listed
        // before its predecessor is not found and the check fails.
        qsizetype at = 0;
        for (const QString &c : kCommands) {
            // A command's line starts with a line end and two spaces, and the name is followed by
            // a space or, for a command with no arguments, a line end. Because of that, "shot"
            // does not match the start of the "shots" line.
            const qsizetype next = r.out.indexOf(QStringLiteral("\n  ") + c + u' ', at);
            const qsizetype bare = r.out.indexOf(QStringLiteral("\n  ") + c + u'\n', at);
            QVERIFY2(next >= 0 || bare >= 0, qPrintable(c));
            // The form followed by a space wins when both are found.
            at = next >= 0 ? next : bare;
        }
    }
};

// Starts the tests with a QCoreApplication and no GUI application.
QTEST_GUILESS_MAIN(TestToolCli)
#include "tst_tool_cli.moc"
