// The table of kestrelan-tool's commands.
#include "app/tool/Tool.h"

namespace Tool {

// The options factory for commands that take none, such as profiles, status, shots, favorites and
// parse-listsoftware.
QList<QCommandLineOption> noOptions()
{
    return {};
}

// Each entry gives the command's name, its usage line, its help text, a function building its
// options, a flag, and the function that runs it with the parsed Call. The options are given as
// functions, so each list is built only when asked for; several entries share noOptions. The flag
// is false for every entry except command. Exit codes in the help texts, such as status's 0, 3 and
// 1, describe the runners' own returns.
const std::vector<Command> &commands()
{
    // A function-local static: the table is built once, on the first call, and its order is the
    // order in which the commands appear.
    static const std::vector<Command> table{
        {"info", "ZIP... [--memo]",
         "Prints every field of the named machines; with --memo the history memo's text for ZIP.",
         infoOptions, false, runInfo},
        {"shot", "ZIP [--kind KIND] [--view WxH] [--no-keep-aspect] [--filter 0|1|2|5] [--png OUT]",
         "Prints the path, ratio and drawn size of the game's picture of KIND (snap, titles, flyers, ...) "
         "for a view of WxH (324x240); --png writes the picture.",
         shotOptions, false, runShot},
        {"titles", "export --utf8|--sjis|--english FILE",
         "Writes mame32j.lst (UTF-8 or Shift_JIS) or mame.lst.", titlesOptions, false, runTitles},
        {"list", "[OPTIONS]",
         "Prints the rows of the game list (zip, title, maker, year, master, source), then \"N / M\"; without "
         "options the state saved at the last close. --kana on also searches the readings.",
         listOptions, false, runList},
        {"import", "[--mame EXE] [--no-softlist]",
         "Builds the catalogue from MAME (default: the current profile's MAME, else the one on the PATH); the "
         "first import makes that MAME the first profile.",
         importOptions, false, runImport},
        {"parse-listxml", "FILE [--no-softlist]", "Builds the catalogue from a saved -listxml output.",
         parseListXmlOptions, false, runParseListXml},
        {"parse-listsoftware", "FILE", "Builds softlists/_softlist.data from a saved -listsoftware output.",
         noOptions, false, runParseListSoftware},
        {"launch", "ZIP [--profile TITLE] [--soft NAME] [--record FILE] [--playback FILE] [--keep-console] [--dry-run]",
         "Starts MAME on ZIP with the current profile (or TITLE); --dry-run prints program, dir and arguments "
         "instead. With --playback the machine comes from the recording, so ZIP is left out.",
         launchOptions, false, runLaunch},
        {"history", "[--top N] [--recent N]",
         "Prints each played machine (zip, plays, total time, plays of unknown length, last played, title), most "
         "played first; --recent N prints the N last runs instead, or after them with --top (start, length, zip, "
         "software, profile, title).",
         historyOptions, false, runHistory},
        {"profiles", "",
         "Prints the profiles (index, title, exe, workdir, option, options enabled), \"*\" before the current one.",
         noOptions, false, runProfiles},
        {"clean", "ZIP --cfg|--nvram|--sta|--all [--dry-run]",
         "Deletes what the clean-up menu deletes for ZIP, printing each path (with --dry-run, the paths only).",
         cleanOptions, false, runClean},
        {"shots", "analyse|clean",
         "Lists (or moves to the trash) what the screenshot cleaner finds in the snapshot folder.", noOptions,
         false, runShots},
        {"scan", "--merged|--split",
         "Scans the ROM folders (merged or split sets), then the samples; saves the flags and prints "
         "\"ROM: N / M\" and \"Sample: N / M\" (M: records, and records with samples).",
         scanOptions, false, runScan},
        {"audit", "[ZIP...] [--full] [--rompath DIRS]",
         "Checks the named ROM sets (all without names) against the ROM table of the last import and prints "
         "MAME's -verifyroms lines, then \"N romsets found, M were OK.\"; exit 0 when every set is good or best "
         "available. The verdicts are kept for the window.",
         auditOptions, false, runAudit},
        {"favorites", "[add ZIP]",
         "Prints the favourites menu (folders as [name], members indented, caption TAB zip); add ZIP adds ZIP "
         "to the favourites.",
         noOptions, false, runFavorites},
        {"softlist", "SYSTEM [--list NAME] [--search TEXT] [--sort N] [--lang ja|en]",
         "Prints the system's software lists (name, description), then the rows of one (default the first) as "
         "the software list window shows them (title, name, publisher, year, parent), then \"N / M\".",
         softlistOptions, false, runSoftlist},
        {"command", "ZIP [--section N] [--mirror] [--zentohan] [--png FILE]",
         "The game's (or its master's) sections in command.dat: their titles; with --section its text, and with "
         "--png the move list drawn as the viewer draws it (96 dpi).",
         commandViewerOptions, true, runCommandViewer},
        {"update", "[--check]",
         "Checks the cloud data files (and without --check downloads the new ones and keeps their tags), "
         "printing the log.",
         updateOptions, false, runUpdate},
        {"status", "",
         "Prints the catalogue's MAME and the current profile's MAME (build TAB executable, \"-\" when unknown), "
         "then agree, stale, missing, no answer or unknown; exit 0 when they agree, 3 when the catalogue is stale, "
         "1 otherwise.",
         noOptions, false, runStatus},
    };
    // The reference stays valid for the program's lifetime because it refers to the static table,
    // not a copy.
    return table;
}

} // namespace Tool
