// kestrelan-tool: the headless companion of Kestrelan for scripts and cabinets.
#include "Common/Build.h"
#include "Common/CatalogueFile.h"
#include "Common/FilterState.h"
#include "Common/Library.h"
#include "Common/MameFiles.h"
#include "unitScreenShotCleaner/ShotCleaner.h"
#include "Common/GameList.h"
#include "Common/HideSubsets.h"
#include "Common/Launcher.h"
#include "Common/MameLocator.h"
#include "Common/Vocabulary.h"
#include "Common/ProgramFolder.h"
#include "Common/RecordDump.h"
#include "Common/Settings.h"
#include "Common/TextFile.h"
#include "Common/TitleList.h"
#include "Common/Progress.h"
#include "Common/Favorites.h"
#include "Common/RomScan.h"
#include "unitFavorites/FavoriteList.h"
#include "Common/PictureKinds.h"
#include "Common/Screenshot.h"
#include "Unit2/CatalogueBuilder.h"
#include "Unit2/ImportRun.h"
#include "Unit2/SoftlistImport.h"
#include "unitCommandViewer/CommandDat.h"
#include "unitCommandViewer/CommandRenderer.h"
#include "unitSoftwareList/SoftwareLists.h"
#include "unitHttp/CloudUpdate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QHash>
#include <QSet>
#include <QStandardPaths>

#include <cstdio>
#include <cstring>

namespace {

// The exit status for a malformed command line or a rejected option value. It is kept apart from 1
// (the command failed), 2 (a zip not in the catalogue) and runShot's 3 (no picture for --png).
constexpr int kUsage = 64;

// Writes the UTF-8 bytes unchanged and adds no newline, so callers end their own lines; results go
// to stdout and messages to stderr.
void writeOut(const QString &text)
{
    const QByteArray b = text.toUtf8();
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stdout);
}

// Messages may carry CR LF, as in the window's texts. Each becomes LF, and a newline is added when
// missing, so "a\r\nb" prints as "a\nb\n".
void writeErr(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (!text.endsWith(u'\n'))
        text += u'\n';
    const QByteArray b = text.toUtf8();
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stderr);
}

// Every parser that rejects a command line calls this and then returns kUsage.
void usage()
{
    writeErr(QStringLiteral(
        "usage: kestrelan-tool [--dir DIR] COMMAND ...\n"
        "  info ZIP...                         print every field of the named machines\n"
        "  info ZIP --memo                     print the history memo's text for ZIP\n"
        "  shot ZIP [--kind KIND] [--view WxH] [--no-keep-aspect] [--filter 0|1|2|5] [--png OUT]\n"
        "                                      print the screenshot's path, ratio and drawn size\n"
        "                                      for a view of WxH (324x240); --png writes the picture;\n"
        "                                      KIND: snap (default), titles, flyers, marquees, cabinets,\n"
        "                                      cpanel, pcb, howto, select, ends, scores, versus,\n"
        "                                      gameover, logo, bosses, artpreview\n"
        "  titles export --utf8|--sjis|--english FILE\n"
        "                                      write mame32j.lst (UTF-8 or Shift_JIS) or mame.lst\n"
        "  list [OPTIONS]                      print the rows of the game list (zip, title, maker,\n"
        "                                      year, master, source), then \"N / M\"; without options\n"
        "                                      the state saved at the last close:\n"
        "      --search TEXT --mode all|title|zip|source|maker --etc N --maker TEXT --year TEXT\n"
        "      --cpu TEXT --sound TEXT --version NAME --hide mechanical,gambling,mess\n"
        "      --sort K1,K2,... --english --kana on|off (the search also looks in the reading)\n"
        "  import [--mame EXE] [--no-softlist] build the catalogue from MAME (default: the current\n"
        "                                      profile's MAME, else the one on the PATH)\n"
        "  parse-listxml FILE [--no-softlist]  build the catalogue from a saved -listxml output\n"
        "  parse-listsoftware FILE             build softlists/_softlist.data from a saved -listsoftware output\n"
        "  launch ZIP [--profile TITLE] [--soft NAME] [--record FILE] [--playback FILE]\n"
        "         [--keep-console] [--dry-run]  start MAME on ZIP with the current profile (or TITLE);\n"
        "                                      --dry-run prints program, dir and arguments instead\n"
        "  profiles                            print the profiles (index, title, exe, workdir, option,\n"
        "                                      options enabled), \"*\" before the current one\n"
        "  clean ZIP --cfg|--nvram|--sta|--all [--dry-run]\n"
        "                                      delete what the clean-up menu deletes for ZIP (with\n"
        "                                      --dry-run, print the paths only)\n"
        "  shots analyse|clean                 list (or move to the trash) what the screenshot cleaner\n"
        "                                      finds in the snapshot folder\n"
        "  scan --merged|--split               scan the ROM folders (merged or split sets), then the\n"
        "                                      samples; saves the flags and prints \"ROM: N / M\" and\n"
        "                                      \"Sample: N / M\" (M: records, and records with samples)\n"
        "  favorites                           print the favourites menu (folders as [name], members\n"
        "                                      indented, caption TAB zip)\n"
        "  favorites add ZIP                   add ZIP to the favourites\n"
        "  softlist SYSTEM [--list NAME] [--search TEXT] [--sort N] [--lang ja|en]\n"
        "                                      print the system's software lists (name, description),\n"
        "                                      then the rows of one (default the first) as the software\n"
        "                                      list window shows them (title, name, publisher, year,\n"
        "                                      parent), then \"N / M\"\n"
        "  command ZIP [--section N] [--mirror] [--zentohan] [--png FILE]\n"
        "                                      the game's (or its master's) sections in command.dat:\n"
        "                                      their titles; with --section its text, and with --png\n"
        "                                      the move list drawn as the viewer draws it (96 dpi)\n"
        "  update [--check]                    check the cloud data files (and without --check download\n"
        "                                      the new ones and keep their tags), printing the log\n"
        "  --dir DIR                           use DIR as the program folder"));
}

// Progress as lines on stderr: each new text, and the share done in steps of ten per cent.
class StderrProgress : public Progress {
public:
    // A repeated text prints nothing. A new text resets m_tenth, so its percentages start over
    // from the first step.
    void setText(const QString &text) override
    {
        if (text != m_text) {
            m_text = text;
            m_tenth = -1;
            writeErr(text);
        }
    }
    // An unknown or zero total prints nothing. Only a change of tenth prints, so a text gets at
    // most eleven lines: for done 37 of 100, tenth is 3 and the line reads "  30%".
    void setAmount(qint64 done, qint64 total) override
    {
        if (total <= 0)
            return;
        const int tenth = static_cast<int>(done * 10 / total);
        if (tenth != m_tenth) {
            m_tenth = tenth;
            writeErr(QStringLiteral("  %1%").arg(tenth * 10));
        }
    }

private:
    QString m_text;
    int m_tenth = -1;
};

// The parsed line of the general commands; the launch, scan, favourites, softlist and command
// lines have parsers of their own.
struct Options {
    QString dir;
    QString command;
    QStringList args;
    QString mame;
    bool softlist = true;
    QHash<QString, QString> values; // the list options that take a value
    bool english = false;
    QSet<QString> flags; // the clean command's switches
    bool memo = false;
    bool noKeepAspect = false;
    bool utf8 = false;
    bool sjis = false;
};

bool parseOptions(const QStringList &argv, Options &o)
{
    // The order of tests matters. --dir and --mame are taken before the generic branch, and the
    // switch set comes before it too, so "--all" or "--check" becomes a flag instead of being
    // refused as an unknown valued option.
    for (int i = 1; i < argv.size(); ++i) {
        const QString &a = argv[i];
        if (a == QLatin1String("--dir")) {
            if (++i >= argv.size())
                return false;
            o.dir = argv[i];
        } else if (a.startsWith(QLatin1String("--dir="))) {
            o.dir = a.mid(6);
        } else if (a == QLatin1String("--mame")) {
            if (++i >= argv.size())
                return false;
            o.mame = argv[i];
        } else if (a == QLatin1String("--no-softlist")) {
            o.softlist = false;
        } else if (a == QLatin1String("--english")) {
            o.english = true;
        } else if (static const QSet<QString> switches{"cfg", "nvram", "sta", "all", "dry-run", "check"};
                   a.startsWith(QLatin1String("--")) && switches.contains(a.mid(2))) {
            o.flags.insert(a.mid(2));
        } else if (a == QLatin1String("--memo")) {
            o.memo = true;
        } else if (a == QLatin1String("--no-keep-aspect")) {
            o.noKeepAspect = true;
        } else if (a == QLatin1String("--utf8")) {
            o.utf8 = true;
        } else if (a == QLatin1String("--sjis")) {
            o.sjis = true;
        } else if (a.startsWith(QLatin1String("--")) && a.size() > 2) {
            static const QStringList valued{"search", "mode", "etc", "maker", "year", "cpu", "sound",
                                            "version", "hide", "sort", "kana", "view", "filter", "png",
                                            "kind"};
            const QString name = a.mid(2);
            if (!valued.contains(name) || ++i >= argv.size())
                return false;
            o.values.insert(name, argv[i]);
        } else if (o.command.isEmpty()) {
            o.command = a;
        } else {
            o.args.append(a);
        }
    }
    // A line with no command word is refused, even when all its options are good.
    return !o.command.isEmpty();
}

// Loads the program folder as the window's start does; false (message on
// stderr) when the catalogue cannot be used. Optional files that cannot be
// read are reported and the load goes on, as in the window.
bool loadLibrary(Library &library, Settings &settings)
{
    // The missing catalogue gets its own message, before start could report it in more general
    // terms.
    const QString path = library.filePath(CatalogueFile::fileName());
    if (!QFileInfo::exists(path)) {
        writeErr(QStringLiteral("データファイル「%1」がありません。").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    try {
        const Library::Report report = library.start(settings);
        if (!report.ok()) {
            writeErr(CatalogueFile::startupMessage(report.result));
            return false;
        }
        // Warnings about optional files are printed, and the load still counts as a success.
        for (const QString &w : report.warnings)
            writeErr(w);
    } catch (const TextFile::ReadError &e) {
        writeErr(e.message());
        return false;
    }
    return true;
}

int runList(const Options &o)
{
    // list takes no words after the command; everything comes through options.
    if (!o.args.isEmpty()) {
        usage();
        return kUsage;
    }
    Library library(o.dir);
    Settings settings;
    if (!loadLibrary(library, settings))
        return 1;
    const Catalogue &catalogue = library.catalogue;
    FilterState filters;
    filters.setEntries(catalogue, library.versions);

    // Without options: the state the window saved at its last close.
    const bool saved = (o.values.isEmpty() || (o.values.size() == 1 && o.values.contains("kana"))) && !o.english;
    ListQuery q;
    SortKeys keys = settings.sortKeys;
    bool english = settings.englishDesc;
    if (saved) {
        filters.restore(settings);
        q = filters.savedQuery(settings);
    } else {
        english = o.english;
        // A fresh query sorts by the six keys in order unless --sort gives others.
        keys = SortKeys{1, 2, 3, 4, 5, 6};
        q.search = o.values.value("search");
        static const QStringList modes{"all", "title", "zip", "source", "maker"};
        if (o.values.contains("mode")) {
            // The mode is the index in modes, so "zip" gives 2; a word not in the list gives -1
            // and is refused.
            q.searchMode = static_cast<int>(modes.indexOf(o.values.value("mode")));
            if (q.searchMode < 0) {
                writeErr(QStringLiteral("--mode: all, title, zip, source or maker"));
                return kUsage;
            }
        }
        // ok starts true, so an absent --etc leaves q.etc as the query set it; the range check
        // still runs on that value.
        bool ok = true;
        if (o.values.contains("etc"))
            q.etc = o.values.value("etc").toInt(&ok);
        if (!ok || q.etc < 0 || q.etc >= kEtcEntries) {
            writeErr(QStringLiteral("--etc: a number from 0 to %1").arg(kEtcEntries - 1));
            return kUsage;
        }
        q.maker = o.values.value("maker");
        q.year = o.values.value("year");
        q.cpu = o.values.value("cpu");
        q.sound = o.values.value("sound");
        if (o.values.contains("version")) {
            const QStringList items = library.versions.comboItems();
            const qsizetype v = items.indexOf(o.values.value("version"));
            // indexOf gives -1 for a name not in the list, and index 0 is refused as well, so the
            // first combo item cannot be chosen by name. This case exits with 1, not kUsage.
            if (v <= 0) {
                writeErr(QStringLiteral("--version: no version %1 in version.ini").arg(o.values.value("version")));
                return 1;
            }
            q.version = static_cast<int>(v);
        }
        // Empty parts are skipped, so "mechanical,,mess" is accepted, while any unknown word
        // refuses the whole line.
        for (const QString &h : o.values.value("hide").split(u',', Qt::SkipEmptyParts)) {
            if (h == QLatin1String("mechanical"))
                q.hideMechanical = true;
            else if (h == QLatin1String("gambling"))
                q.hideGambling = true;
            else if (h == QLatin1String("mess"))
                q.hideMess = true;
            else {
                writeErr(QStringLiteral("--hide: mechanical, gambling, mess"));
                return kUsage;
            }
        }
        if (o.values.contains("sort") && !GameList::parseSortKeys(o.values.value("sort"), keys)) {
            writeErr(QStringLiteral("--sort: six keys such as -4,1,2,3,5,6"));
            return kUsage;
        }
    }

    // The kana setting applies in both branches: the saved value first, then --kana on top of it.
    q.kana = settings.searchKana;
    if (o.values.contains("kana")) {
        const QString k = o.values.value("kana");
        if (k != QLatin1String("on") && k != QLatin1String("off")) {
            writeErr(QStringLiteral("--kana: on or off"));
            return kUsage;
        }
        q.kana = k == QLatin1String("on");
    }
    GameList &list = library.list;
    list.setEnglish(english);
    list.setSortKeys(keys);
    // The rows are catalogue indexes in display order; the title comes from the list, so it
    // follows the English choice.
    const std::vector<int> &rows = list.rebuild(q);
    QString out;
    out.reserve(static_cast<qsizetype>(rows.size()) * 80);
    const QChar tab(u'\t');
    for (int i : rows) {
        const TRecordset &r = catalogue[i];
        out += r.ZipName + tab + list.title(i) + tab + r.Maker + tab + r.Year + tab + r.CloneOf + tab + r.Source + u'\n';
    }
    // The last line gives the rows shown against the catalogue's size, for example "120 / 40000".
    out += QStringLiteral("%1 / %2\n").arg(rows.size()).arg(catalogue.size());
    writeOut(out);
    return 0;
}

int runMemo(const Options &o)
{
    // The memo needs exactly one zip, even when info was given several.
    if (o.args.size() != 1) {
        usage();
        return kUsage;
    }
    Library library(o.dir);
    Settings settings;
    if (!loadLibrary(library, settings))
        return 1;
    const int id = library.catalogue.FindZip(o.args.first());
    if (id < 0) {
        writeErr(QStringLiteral("%1: カタログにありません。").arg(o.args.first()));
        // 2 tells a zip missing from the catalogue apart from a load failure, which gives 1.
        return 2;
    }
    writeOut(library.dats.memoText(library.catalogue, id));
    return 0;
}

int runShot(const Options &o)
{
    if (o.args.size() != 1) {
        usage();
        return kUsage;
    }
    // The view is checked before the library loads, so a bad --view fails without reading the
    // catalogue.
    QSize view(324, 240);
    if (o.values.contains("view")) {
        const QStringList wh = o.values.value("view").split(u'x');
        bool okW = false, okH = false;
        // "640x480" gives 640 by 480. "640x" or "640" leaves one flag false, and zero or negative
        // sizes are refused too.
        if (wh.size() == 2)
            view = QSize(wh[0].toInt(&okW), wh[1].toInt(&okH));
        if (!okW || !okH || view.width() <= 0 || view.height() <= 0) {
            writeErr(QStringLiteral("--view: WIDTHxHEIGHT, such as 324x240"));
            return kUsage;
        }
    }
    Library library(o.dir);
    Settings settings;
    if (!loadLibrary(library, settings))
        return 1;
    // The saved filter is passed through validFilter, while an explicit one must already be valid:
    // it has to come back unchanged.
    int filter = Screenshot::validFilter(settings.shotFilter);
    if (o.values.contains("filter")) {
        bool ok = false;
        filter = o.values.value("filter").toInt(&ok);
        if (!ok || Screenshot::validFilter(filter) != filter) {
            writeErr(QStringLiteral("--filter: 0, 1, 2 or 5"));
            return kUsage;
        }
    }
    const int kind = PictureKinds::fromName(o.values.value("kind", QStringLiteral("snap")));
    if (kind < 0) {
        writeErr(QStringLiteral("--kind: ") + PictureKinds::names().join(QStringLiteral(", ")));
        return kUsage;
    }
    // The aspect is kept only when the settings keep it and --no-keep-aspect is absent.
    const bool keep = settings.keepAspect && !o.noKeepAspect;
    const int id = library.catalogue.FindZip(o.args.first());
    if (id < 0) {
        writeErr(QStringLiteral("%1: カタログにありません。").arg(o.args.first()));
        return 2;
    }
    ScreenshotFinder finder;
    finder.ShowPicture(library.catalogue, id, kind, PictureKinds::folder(settings, o.dir, kind));
    // No picture prints the three keys with empty values. The exit status is 3 only when --png
    // asked for a file that cannot be written.
    if (finder.currentPath().isEmpty()) {
        writeOut(QStringLiteral("path: \nratio: \ntarget: \n"));
        return o.values.contains("png") ? 3 : 0;
    }
    // The drawn size depends on the kind, the view, the picture's own size, the aspect choice and
    // the ratio the finder found.
    const QSize target = PictureKinds::targetSize(kind, view, finder.picture().size(), keep, finder.ratio());
    writeOut(QStringLiteral("path: %1\nratio: %2:%3\ntarget: %4x%5\n")
                 .arg(QDir::toNativeSeparators(finder.currentPath()))
                 .arg(finder.ratio().a)
                 .arg(finder.ratio().b)
                 .arg(target.width())
                 .arg(target.height()));
    if (o.values.contains("png")) {
        const QImage out = Screenshot::scaled(finder.picture(), target, PictureKinds::filter(kind, filter));
        if (out.isNull() || !out.save(o.values.value("png"), "PNG")) {
            writeErr(QStringLiteral("%1: 書き込めませんでした。").arg(o.values.value("png")));
            return 1;
        }
    }
    return 0;
}

int runTitles(const Options &o)
{
    // Exactly one of --utf8, --sjis and --english must be given; here --english picks the mame.lst
    // form.
    const int forms = int(o.utf8) + int(o.sjis) + int(o.english);
    if (o.args.size() != 2 || o.args[0] != QLatin1String("export") || forms != 1) {
        usage();
        return kUsage;
    }
    Library library(o.dir);
    Settings settings;
    if (!loadLibrary(library, settings))
        return 1;
    const QString &path = o.args[1];
    const bool ok = o.utf8 ? TitleList::WriteTitleListUtf8(library.catalogue, path)
                  : o.sjis ? TitleList::WriteTitleListAnsi(library.catalogue, path)
                           : TitleList::WriteEnglishList(library.catalogue, path);
    if (!ok) {
        writeErr(QStringLiteral("%1: 書き込めませんでした。").arg(path));
        return 1;
    }
    return 0;
}

int runInfo(const Options &o)
{
    // --memo hands the whole line to runMemo, which takes exactly one zip.
    if (o.memo)
        return runMemo(o);
    if (o.args.isEmpty()) {
        usage();
        return kUsage;
    }
    Library library(o.dir);
    Settings settings;
    if (!loadLibrary(library, settings))
        return 1;
    const Catalogue &catalogue = library.catalogue;
    int status = 0;
    bool first = true;
    // Zips are handled in the order given, with a blank line between records. A missing zip is
    // reported, sets the exit status to 2, and does not stop the rest.
    for (const QString &zip : o.args) {
        const int id = catalogue.FindZip(zip);
        if (id < 0) {
            writeErr(QStringLiteral("%1: カタログにありません。").arg(zip));
            status = 2;
            continue;
        }
        if (!first)
            writeOut(QStringLiteral("\n"));
        first = false;
        writeOut(recordFieldLines(catalogue[id]).join(u'\n') + u'\n');
    }
    return status;
}

// The catalogue there is: its version text is kept when MAME names no build.
Catalogue previousCatalogue(const QString &dir)
{
    // An absent or unreadable catalogue yields an empty one; its read error is dropped, because a
    // new import does not need the old file.
    Catalogue old;
    try {
        const QString path = QDir(dir).filePath(CatalogueFile::fileName());
        if (QFileInfo::exists(path))
            CatalogueFile::load(path, old);
    } catch (const TextFile::ReadError &) {
    }
    return old;
}

// Loads the whole catalogue only for its version text.
QString previousVersion(const QString &dir)
{
    return previousCatalogue(dir).versionText;
}

int report(bool ok, const QStringList &messages)
{
    // Messages are printed whether or not the run succeeded, since a success can carry warnings
    // too.
    for (const QString &m : messages)
        writeErr(m);
    return ok ? 0 : 1;
}

int runParseListXml(const Options &o)
{
    if (o.args.size() != 1) {
        usage();
        return kUsage;
    }
    StderrProgress progress;
    try {
        // The old version text goes along, for the builder to use when MAME names no build.
        const auto out = CatalogueBuilder::ParseListXml(o.args[0], o.dir, o.softlist, previousVersion(o.dir), &progress);
        if (out.ok)
            writeErr(QStringLiteral("%1 machines written to %2").arg(out.machines).arg(QDir(o.dir).filePath(CatalogueFile::fileName())));
        return report(out.ok, out.messages);
    } catch (const TextFile::ReadError &e) {
        // A read error prints its own text, then the general failure message.
        return report(false, {e.message(), CatalogueBuilder::listXmlFailedMessage()});
    }
}

int runParseListSoftware(const Options &o)
{
    if (o.args.size() != 1) {
        usage();
        return kUsage;
    }
    StderrProgress progress;
    try {
        // No growing file is passed, so the size test runs before the file is read.
        const bool ok = SoftlistImport::ParseListSoftware(o.args[0], o.dir, &progress);
        return report(ok, ok ? QStringList() : QStringList{SoftlistImport::failedMessage()});
    } catch (const TextFile::ReadError &e) {
        return report(false, {e.message(), SoftlistImport::failedMessage()});
    }
}

int runImport(const Options &o)
{
    if (!o.args.isEmpty()) {
        usage();
        return kUsage;
    }
    ImportRun::Options run;
    run.mameExe = o.mame;
    // The executable is looked for in order: --mame, then the current profile's ExePath, then the
    // PATH. A settings file that cannot be read is ignored here, since only that path is wanted.
    if (run.mameExe.isEmpty()) {
        Settings settings;
        try {
            SettingsFile::LoadSettings(o.dir, settings);
        } catch (const TextFile::ReadError &) {
        }
        if (settings.profileNo >= 0)
            run.mameExe = settings.profiles[static_cast<size_t>(settings.profileNo)].ExePath;
        if (run.mameExe.isEmpty())
            run.mameExe = MameLocator::findOnPath();
    }
    if (run.mameExe.isEmpty() || !QFileInfo(run.mameExe).isFile()) {
        writeErr(QStringLiteral("MAME実行ファイルが見つかりません。--mame で指定してください。"));
        return 1;
    }
    run.programDir = o.dir;
    run.softlist = o.softlist;
    // The old catalogue's version text and machine count go to the run.
    const Catalogue previous = previousCatalogue(o.dir);
    run.previousVersion = previous.versionText;
    run.previousMachines = previous.size();
    StderrProgress progress;
    const ImportRun::Outcome out = ImportRun::run(run, &progress);
    if (out.ok)
        writeErr(QStringLiteral("%1 machines written to %2").arg(out.machines).arg(QDir(o.dir).filePath(CatalogueFile::fileName())));
    return report(out.ok, out.messages);
}

// The launch commands, parsed on their own: ARGV is the whole command line.
struct LaunchOptions {
    QString dir;
    QString command;
    QStringList args;
    QString profile;
    QString soft;
    QString record;
    QString playback;
    bool keepConsole = false;
    bool dryRun = false;
};

constexpr int kNotLaunchCommand = -1;

bool parseLaunchOptions(const QStringList &argv, LaunchOptions &o)
{
    // Each option maps to the field it fills, through a pointer to member, so one branch serves
    // all five.
    const QHash<QString, QString LaunchOptions::*> valued{
        {QStringLiteral("--dir"), &LaunchOptions::dir},         {QStringLiteral("--profile"), &LaunchOptions::profile},
        {QStringLiteral("--soft"), &LaunchOptions::soft},       {QStringLiteral("--record"), &LaunchOptions::record},
        {QStringLiteral("--playback"), &LaunchOptions::playback},
    };
    for (int i = 1; i < argv.size(); ++i) {
        const QString &a = argv[i];
        if (valued.contains(a)) {
            if (++i >= argv.size())
                return false;
            o.*valued.value(a) = argv[i];
        } else if (a.startsWith(QLatin1String("--dir="))) {
            o.dir = a.mid(6);
        } else if (a == QLatin1String("--keep-console")) {
            o.keepConsole = true;
        } else if (a == QLatin1String("--dry-run")) {
            o.dryRun = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            return false;
        } else if (o.command.isEmpty()) {
            o.command = a;
        } else {
            o.args.append(a);
        }
    }
    return true;
}

bool loadLaunchSettings(const QString &dir, Settings &settings)
{
    try {
        SettingsFile::LoadSettings(dir, settings);
        return true;
    } catch (const TextFile::ReadError &e) {
        // The message names the settings file, since the read error alone may not say which file
        // failed.
        writeErr(QStringLiteral("kestrelan.ini: ") + e.message());
        return false;
    }
}

int runProfiles(const LaunchOptions &o)
{
    if (!o.args.isEmpty()) {
        usage();
        return kUsage;
    }
    Settings settings;
    if (!loadLaunchSettings(o.dir, settings))
        return 1;
    QString out;
    for (size_t i = 0; i < settings.profiles.size(); ++i) {
        const TMameExe &p = settings.profiles[i];
        // Each line reads: "*" for the current profile, index, title, exe, work folder, option
        // text, then 1 or 0 for whether the options are enabled.
        out += (static_cast<int>(i) == settings.profileNo ? QStringLiteral("*") : QString()) + QString::number(i)
            + u'\t' + p.Title + u'\t' + p.ExePath + u'\t' + p.WorkDir + u'\t' + p.Option + u'\t'
            + (p.OptEnbld ? u'1' : u'0') + u'\n';
    }
    writeOut(out);
    return 0;
}

int runLaunch(const LaunchOptions &o)
{
    // With --playback the machine comes from the recording's header.
    if (o.args.size() > 1 || (o.args.isEmpty() && o.playback.isEmpty())
        || (!o.record.isEmpty() && !o.playback.isEmpty())) {
        usage();
        return kUsage;
    }
    const QString zip = o.args.value(0);
    Settings settings;
    if (!loadLaunchSettings(o.dir, settings))
        return 1;
    // --keep-console turns on the other executable for this run only, since the settings are not
    // saved here.
    settings.userAltExe = settings.userAltExe || o.keepConsole;
    int named = -1;
    if (!o.profile.isEmpty()) {
        // The first profile whose title matches exactly is used.
        for (size_t i = 0; i < settings.profiles.size() && named < 0; ++i) {
            if (settings.profiles[i].Title == o.profile)
                named = static_cast<int>(i);
        }
        if (named < 0) {
            writeErr(QStringLiteral("プロファイル「%1」がありません。").arg(o.profile));
            return 1;
        }
    }
    const bool plainPlay = o.soft.isEmpty() && o.record.isEmpty() && o.playback.isEmpty();
    // With --soft, --record or --playback, the named profile becomes the current one for the plan.
    // A plain play keeps the current one and passes the named index to otherProfilePlan instead.
    if (named >= 0 && !plainPlay)
        settings.profileNo = named;
    // Without --profile a current profile must exist, or no plan can be made.
    if (named < 0 && !Launcher::currentProfile(settings)) {
        writeErr(QStringLiteral("プロファイルがありません。"));
        return 1;
    }
    Launcher::Plan plan;
    // The first of these that applies wins: playback, record, soft, named profile, plain play. The
    // file paths are made absolute against the tool's own current folder.
    if (!o.playback.isEmpty())
        plan = Launcher::playbackPlan(settings, QFileInfo(o.playback).absoluteFilePath(), o.dir);
    else if (!o.record.isEmpty())
        plan = Launcher::recordPlan(settings, zip, QFileInfo(o.record).absoluteFilePath(), o.dir);
    else if (!o.soft.isEmpty())
        plan = Launcher::softPlan(settings, zip, o.soft, o.dir);
    else if (named >= 0)
        plan = Launcher::otherProfilePlan(settings, named, zip, o.dir);
    else
        plan = Launcher::playPlan(settings, zip, o.dir);
    if (plan.kind == Launcher::Plan::Nothing) {
        writeErr(QStringLiteral("MAME実行ファイルが見つかりません。"));
        return 1;
    }
    if (plan.kind == Launcher::Plan::Fail) {
        writeErr(plan.message);
        return 1;
    }
    const Launcher::Process &p = plan.process;
    // --dry-run prints one "arg:" line per argument, so arguments containing blanks stay readable.
    if (o.dryRun) {
        QString out = QStringLiteral("program: ") + p.program + QStringLiteral("\ndir: ") + p.workDir + u'\n';
        for (const QString &a : p.arguments)
            out += QStringLiteral("arg: ") + a + u'\n';
        writeOut(out);
        return 0;
    }
    // start returns an empty text on success, and the error to show otherwise.
    const QString error = Launcher::start(p);
    if (!error.isEmpty()) {
        writeErr(error);
        return 1;
    }
    return 0;
}

// kNotLaunchCommand when ARGV names another command.
// Deletes (or with --dry-run names) what the clean-up menu deletes for a game.
int runClean(const Options &o)
{
    // dry-run only modifies the action. What remains must be a single switch, which picks the
    // kind.
    const QSet<QString> kinds = o.flags - QSet<QString>{"dry-run"};
    if (o.args.size() != 1 || kinds.size() != 1) {
        usage();
        return kUsage;
    }
    Settings settings;
    try {
        SettingsFile::LoadSettings(o.dir, settings);
    } catch (const TextFile::ReadError &e) {
        writeErr(QStringLiteral("kestrelan.ini: ") + e.message());
        return 1;
    }
    const GameFiles f = GameFiles::of(settings, o.dir, o.args[0]);
    const QString kind = *kinds.begin();
    // What the chosen menu item would delete, in its order.
    QStringList paths;
    // existing holds the paths in their shown form, so each candidate is compared after shownPath
    // with the same folder flag.
    const QStringList existing = f.existing();
    auto has = [&](const QString &path, bool folder) { return existing.contains(shownPath(path, folder)); };
    if (kind == QLatin1String("cfg") && has(f.cfg, false))
        paths << f.cfg;
    else if (kind == QLatin1String("nvram")) {
        // Only the first of the three nvram places that exists is deleted: the folder, then
        // nvDir9, then the single file.
        if (has(f.nvDir, true))
            paths << f.nvDir;
        else if (has(f.nvDir9, true))
            paths << f.nvDir9;
        else if (has(f.nv, false))
            paths << f.nv;
    } else if (kind == QLatin1String("sta") && has(f.autoSta, false))
        paths << f.autoSta;
    // "all" does not use paths: it prints every existing entry and leaves the deleting to
    // deleteAll, unless this is a dry run or nothing exists.
    if (kind == QLatin1String("all")) {
        for (const QString &line : existing)
            writeOut(line + u'\n');
        if (o.flags.contains("dry-run") || existing.isEmpty())
            return 0;
        if (f.deleteAll() == GameFiles::Result::Failed) {
            writeErr(QStringLiteral("削除に失敗しました。   "));
            return 1;
        }
        return 0;
    }
    for (const QString &p : paths) {
        // The choice between removing a tree and removing a file is read from the disk at this
        // point. The first failure stops the loop with status 1.
        const bool folder = QFileInfo(p).isDir();
        writeOut(shownPath(p, folder) + u'\n');
        if (o.flags.contains("dry-run"))
            continue;
        const bool ok = folder ? QDir(p).removeRecursively() : QFile::remove(p);
        if (!ok) {
            writeErr(QStringLiteral("削除できませんでした。   "));
            return 1;
        }
    }
    return 0;
}

// The screenshot cleaner without its window: every task ticked.
int runShots(const Options &o)
{
    if (o.args.size() != 1 || (o.args[0] != QLatin1String("analyse") && o.args[0] != QLatin1String("clean"))) {
        usage();
        return kUsage;
    }
    Library library(o.dir);
    Settings settings;
    if (!loadLibrary(library, settings))
        return 1;
    // A relative snapshot folder is taken against the program folder, not against the current
    // folder.
    const QString snap = QDir(o.dir).filePath(settings.snapshotDirectory);
    if (!QFileInfo(snap).isDir()) {
        writeErr(QStringLiteral("スクリーンショットのフォルダがありません。"));
        return 1;
    }
    // A default Tasks value has every task ticked.
    const ShotCleaner::Tasks tasks;
    QString out;
    int status = 0;
    if (o.args[0] == QLatin1String("analyse")) {
        std::vector<ShotCleaner::Entry> entries;
        // A search error is reported, but the entries found so far are still listed and counted.
        if (!ShotCleaner::classify(snap, library.catalogue, tasks, entries)) {
            writeErr(QStringLiteral("検索中にエラーが起きました。"));
            status = 1;
        }
        int files = 0, folders = 0;
        for (const ShotCleaner::Entry &e : entries) {
            for (const ShotCleaner::Row &r : ShotCleaner::rowsOf(e))
                out += r.kind + u'\t' + r.name + u'\n';
            (e.folder() ? folders : files) += 1;
        }
        out += ShotCleaner::analysedText(files, folders) + u'\n';
    } else {
        const ShotCleaner::Outcome done =
            ShotCleaner::clean(snap, library.catalogue, tasks, [](const QString &path) { return QFile::moveToTrash(path); });
        for (const ShotCleaner::Row &r : done.rows)
            out += r.kind + u'\t' + r.name + u'\n';
        out += ShotCleaner::cleanedText(done.files, done.folders) + u'\n';
        if (done.readError) {
            writeErr(QStringLiteral("削除中にエラーが起きました。"));
            status = 1;
        }
    }
    writeOut(out);
    return status;
}

// The cloud update without its window: the same checks and log lines; the
// tags of what was saved are written back into kestrelan.ini.
int runUpdate(const Options &o)
{
    if (!o.args.isEmpty()) {
        usage();
        return kUsage;
    }
    const bool checkOnly = o.flags.contains(QStringLiteral("check"));
    Library library(o.dir);
    Settings settings;
    // The scan flags ride on the catalogue: with one, load it so that saving keeps them.
    const bool withCatalogue = QFileInfo::exists(library.filePath(CatalogueFile::fileName()));
    try {
        if (withCatalogue) {
            if (!loadLibrary(library, settings))
                return 1;
        } else {
            SettingsFile::LoadSettings(o.dir, settings);
        }
    } catch (const TextFile::ReadError &e) {
        writeErr(e.message());
        return 1;
    }
    QDir::setCurrent(o.dir);
    CloudUpdate update(o.dir, settings);
    QObject::connect(&update, &CloudUpdate::logLine, [](const QString &line) { writeOut(line + u'\n'); });
    QObject::connect(&update, &CloudUpdate::statusChanged, [](const QString &s) { writeErr(s); });
    // The update is reset and checked before the build comparison and any download.
    update.reset();
    update.runChecks();
    if (update.checkBuild() == CloudUpdate::Build::Newer)
        writeErr(QStringLiteral("新しい本体が出ているようです。 ") + update.downloadPage().toString());
    // Downloads happen only without --check, once every file's check has completed and at least
    // one update was found. The settings are then saved so that the new tags are kept.
    if (!checkOnly && update.completedChecks() == CloudUpdate::FileCount && update.updateFound()) {
        update.download();
        if (!SettingsFile::SaveSettings(o.dir, settings, library.catalogue)) {
            writeErr(QStringLiteral("設定ファイル書き込み失敗。"));
            return 1;
        }
    }
    // The exit status reflects the update's own result, even when nothing was downloaded.
    return update.allSucceeded() ? 0 : 1;
}

int runLauncherCommand(const QStringList &argv)
{
    LaunchOptions o;
    // The line is parsed before the command is tested. A line for another command may hold options
    // this parser refuses, and that line must be passed on, not reported.
    const bool parsed = parseLaunchOptions(argv, o);
    if (o.command != QLatin1String("launch") && o.command != QLatin1String("profiles"))
        return kNotLaunchCommand;
    if (!parsed) {
        usage();
        return kUsage;
    }
    // Without --dir, the program folder in use is taken.
    if (o.dir.isEmpty())
        o.dir = ProgramFolder::current();
    return o.command == QLatin1String("launch") ? runLaunch(o) : runProfiles(o);
}

// The scan and favourites commands, parsed on their own: ARGV is the whole command line.
struct FavoriteScanOptions {
    QString dir;
    QString command;
    QStringList args;
    bool merged = false;
    bool split = false;
};

// Only --dir, --merged and --split are known here; any other "--" option refuses the line.
bool parseFavoriteScanOptions(const QStringList &argv, FavoriteScanOptions &o)
{
    for (int i = 1; i < argv.size(); ++i) {
        const QString &a = argv[i];
        if (a == QLatin1String("--dir")) {
            if (++i >= argv.size())
                return false;
            o.dir = argv[i];
        } else if (a.startsWith(QLatin1String("--dir="))) {
            o.dir = a.mid(6);
        } else if (a == QLatin1String("--merged")) {
            o.merged = true;
        } else if (a == QLatin1String("--split")) {
            o.split = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            return false;
        } else if (o.command.isEmpty()) {
            o.command = a;
        } else {
            o.args.append(a);
        }
    }
    return true;
}

// Scans the ROM folders of the settings, then the sample folder, and keeps the
// flags in the settings file as the window's close would.
int runScan(const FavoriteScanOptions &o)
{
    // Exactly one of --merged and --split must be given: equal flags mean both or neither.
    if (o.merged == o.split || !o.args.isEmpty()) {
        usage();
        return kUsage;
    }
    Library library(o.dir);
    Settings settings;
    if (!loadLibrary(library, settings))
        return 1;
    const QStringList roms = RomScan::resolvedFolders(settings.romPaths, o.dir);
    // The sample folder is resolved like a ROM folder; when it resolves to nothing, the value is
    // empty.
    const QString samples = RomScan::resolvedFolders({settings.samplePath}, o.dir).value(0);
    StderrProgress progress;
    const RomScan::Result result = RomScan::run(library.catalogue, o.merged ? RomScan::Mode::Merged : RomScan::Mode::Split,
                                                roms, samples, true, &progress);
    // The results are applied to the catalogue records, and the save then writes the flags into
    // the settings file.
    RomScan::apply(library.catalogue, result);
    if (!SettingsFile::SaveSettings(o.dir, settings, library.catalogue)) {
        writeErr(QStringLiteral("設定ファイル書き込み失敗。"));
        return 1;
    }
    const RomScan::Counts c = RomScan::counts(library.catalogue);
    writeOut(QStringLiteral("ROM: %1 / %2\nSample: %3 / %4\n").arg(c.romFound).arg(c.records).arg(c.sampleFound).arg(c.sampleRecords));
    return 0;
}

// The favourites menu as it would open; or, with "add ZIP", a game added to the list.
int runFavorites(const FavoriteScanOptions &o)
{
    const bool adding = !o.args.isEmpty() && o.args[0] == QLatin1String("add");
    // With "add", exactly one zip must follow; without it, no words at all are allowed.
    if ((adding && o.args.size() != 2) || (!adding && !o.args.isEmpty())) {
        usage();
        return kUsage;
    }
    Library library(o.dir);
    Settings settings;
    if (!loadLibrary(library, settings))
        return 1;
    Favorites::ReadResult fav;
    try {
        fav = Favorites::read(o.dir);
    } catch (const TextFile::ReadError &e) {
        writeErr(Favorites::fileName() + QStringLiteral(": ") + e.message());
        return 1;
    }
    // A list cut short is reported, and the command goes on with what was read.
    if (fav.truncated)
        writeErr(Favorites::tooManyMessage());
    if (!adding) {
        const QStringList menu = FavoriteList::menuText(
            FavoriteList::menuEntries(fav.lines, library.catalogue, settings.englishDesc));
        // An empty menu prints nothing at all, not even an empty line.
        writeOut(menu.isEmpty() ? QString() : menu.join(u'\n') + u'\n');
        return 0;
    }
    const QString zip = o.args[1];
    if (library.catalogue.FindZip(zip) < 0) {
        writeErr(QStringLiteral("%1: カタログにありません。").arg(zip));
        return 2;
    }
    // Duplicates and a full list are refused with status 1, and the file is written only after a
    // successful add.
    switch (FavoriteList::add(fav.lines, zip)) {
    case FavoriteList::AddResult::AlreadyThere:
        writeErr(FavoriteList::alreadyThereMessage(zip));
        return 1;
    case FavoriteList::AddResult::Full:
        writeErr(FavoriteList::fullMessage());
        return 1;
    case FavoriteList::AddResult::Added:
        break;
    }
    if (!Favorites::write(o.dir, fav.lines)) {
        writeErr(QStringLiteral("お気に入りファイル書き込み失敗。"));
        return 1;
    }
    return 0;
}

// kNotLaunchCommand when ARGV names another command.
int runFavoriteScanCommand(const QStringList &argv)
{
    FavoriteScanOptions o;
    const bool parsed = parseFavoriteScanOptions(argv, o);
    if (o.command != QLatin1String("scan") && o.command != QLatin1String("favorites"))
        return kNotLaunchCommand;
    if (!parsed) {
        usage();
        return kUsage;
    }
    if (o.dir.isEmpty())
        o.dir = ProgramFolder::current();
    return o.command == QLatin1String("scan") ? runScan(o) : runFavorites(o);
}

constexpr int kNotSoftlistCommand = -1;

// The software list window's rows for SYSTEM, without the window.
int runSoftlist(const QStringList &argv)
{
    QString dir, system, listName, search, lang = QStringLiteral("ja");
    int sort = 1;
    bool command = false;
    // This parser reads the line on its own. Any unknown "--" option, or a first word other than
    // "softlist", passes the line on to the next parser.
    for (int i = 1; i < argv.size(); ++i) {
        const QString &a = argv[i];
        // Consumes the next word as the value; it fails when none is left.
        auto value = [&](QString &out) {
            if (++i >= argv.size())
                return false;
            out = argv[i];
            return true;
        };
        QString v;
        if (a == QLatin1String("--dir")) {
            if (!value(dir))
                return usage(), kUsage;
        } else if (a.startsWith(QLatin1String("--dir="))) {
            dir = a.mid(6);
        } else if (a == QLatin1String("--list")) {
            if (!value(listName))
                return usage(), kUsage;
        } else if (a == QLatin1String("--search")) {
            if (!value(search))
                return usage(), kUsage;
        } else if (a == QLatin1String("--lang")) {
            if (!value(lang) || (lang != QLatin1String("ja") && lang != QLatin1String("en")))
                return usage(), kUsage;
        } else if (a == QLatin1String("--sort")) {
            bool ok = false;
            // The comma expression stores the number and then tests ok. A missing value prints an
            // empty text after "not a number: ".
            if (!value(v) || (sort = v.toInt(&ok), !ok)) {
                writeErr(QStringLiteral("--sort: not a number: ") + v);
                return kUsage;
            }
        } else if (a.startsWith(QLatin1String("--"))) {
            return kNotSoftlistCommand;
        } else if (!command) {
            // Values of the options above are consumed before this test, so "--dir softlist" does
            // not name the command.
            if (a != QLatin1String("softlist"))
                return kNotSoftlistCommand;
            command = true;
        } else if (system.isEmpty()) {
            system = a;
        } else {
            return usage(), kUsage;
        }
    }
    if (!command)
        return kNotSoftlistCommand;
    if (system.isEmpty())
        return usage(), kUsage;
    if (dir.isEmpty())
        dir = ProgramFolder::current();
    SoftwareLists lists;
    QString error;
    // An empty error means the data file is absent, so the message names its path; otherwise the
    // error is shown as given.
    if (!lists.init(dir, &error)) {
        writeErr(error.isEmpty() ? QStringLiteral("「%1」がありません。")
                                       .arg(QDir::toNativeSeparators(QDir(dir).filePath(
                                           SoftwareLists::folderName() + u'/' + SoftwareLists::dataFileName())))
                                 : error);
        return 1;
    }
    const std::vector<SoftwareList::Entry> entries = SoftwareList::entriesOf(lists, system);
    if (entries.empty()) {
        writeErr(QStringLiteral("%1: no software list").arg(system));
        return 1;
    }
    QString out;
    const SoftwareList::Entry *chosen = nullptr;
    // Every list of the system is printed. The first one, or the first with the given name, is
    // chosen for the rows.
    for (const SoftwareList::Entry &e : entries) {
        out += e.name + u'\t' + lists.lists()[size_t(e.list)].desc + u'\n';
        if (!chosen && (listName.isEmpty() || e.name == listName))
            chosen = &e;
    }
    if (!chosen) {
        writeErr(QStringLiteral("%1: no software list named %2").arg(system, listName));
        return 1;
    }
    const TSoftlist2 &list = lists.lists()[size_t(chosen->list)];
    const bool japanese = lang == QLatin1String("ja");
    // The rows are indexes into the chosen list, filtered by the search and sorted by column sort
    // in the chosen language.
    const std::vector<int> rows = SoftwareList::FilterSoftlist(list, search, japanese, sort);
    for (int r : rows) {
        const TSoftware &s = list.softwares[size_t(r)];
        out += QStringList{SoftwareList::shownTitle(s, japanese), s.name, s.publisher, s.year, s.cloneof}.join(u'\t')
            + u'\n';
    }
    out += SoftwareList::countText(int(rows.size()), int(list.softwares.size())) + u'\n';
    writeOut(out);
    return 0;
}

constexpr int kNotCommandViewerCommand = -1;

struct CommandOptions {
    QString dir;
    QString zip;
    QString section;
    bool hasSection = false;
    QString png;
    bool mirror = false;
    bool zenToHan = false;
};

bool parseCommandOptions(const QStringList &argv, CommandOptions &o)
{
    bool seenCommand = false;
    for (int i = 1; i < argv.size(); ++i) {
        const QString &a = argv[i];
        // Picks the field that receives the next word, or null for any other word.
        QString *value = a == QLatin1String("--dir") ? &o.dir
            : a == QLatin1String("--section")       ? &o.section
            : a == QLatin1String("--png")           ? &o.png
                                                    : nullptr;
        if (value) {
            if (++i >= argv.size())
                return false;
            *value = argv[i];
            // A --section given an empty value still counts as given.
            o.hasSection = o.hasSection || value == &o.section;
        } else if (a == QLatin1String("--mirror")) {
            o.mirror = true;
        } else if (a == QLatin1String("--zentohan")) {
            o.zenToHan = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            return false;
        } else if (!seenCommand) {
            // The first word is the command word itself, the second is the zip, and a third
            // refuses the line.
            seenCommand = true;
        } else if (o.zip.isEmpty()) {
            o.zip = a;
        } else {
            return false;
        }
    }
    // A zip is required, and --png needs --section, since only one section is drawn.
    return !o.zip.isEmpty() && (o.png.isEmpty() || o.hasSection);
}

// The move list of a game: the titles of its sections, or one section's text
// or picture. Needs a GUI application (fonts), run without a display.
int runCommandViewer(const CommandOptions &o)
{
    const QString dir = o.dir.isEmpty() ? ProgramFolder::current() : o.dir;
    Settings settings;
    QString master = o.zip;
    try {
        // With a catalogue that loads, a clone is looked up through its master's zip as well. A
        // failed start falls back to the zip alone. Without a catalogue, only the settings are
        // read, for the dat folder.
        if (QFileInfo::exists(QDir(dir).filePath(CatalogueFile::fileName()))) {
            Library library(dir);
            if (library.start(settings).ok()) {
                const int id = library.catalogue.FindZip(o.zip);
                if (id >= 0 && library.catalogue.hasRecord(library.catalogue[id].MasterID))
                    master = library.catalogue[library.catalogue[id].MasterID].ZipName;
            }
        } else {
            SettingsFile::LoadSettings(dir, settings);
        }
    } catch (const TextFile::ReadError &e) {
        writeErr(e.message());
        return 1;
    }
    CommandReader reader;
    if (!reader.LoadCommandDat(QDir(dir).filePath(settings.datDirectory), dir)) {
        writeErr(QStringLiteral("command.dat がありません。"));
        return 1;
    }
    const int idx = reader.dat().lookup(o.zip, master);
    if (idx < 0) {
        writeErr(QStringLiteral("%1: command.dat に項目がありません。").arg(o.zip));
        return 2;
    }
    const CommandDat::Sections sections = CommandDat::splitSections(reader.dat().entry(idx));
    if (!o.hasSection) {
        for (int i = 0; i < sections.titles.size(); ++i)
            writeOut(QStringLiteral("%1\t%2\n").arg(i).arg(sections.titles[i]));
        return 0;
    }
    bool ok = false;
    const int n = o.section.toInt(&ok);
    // The index must be a number from 0 to one less than the section count; an empty section list
    // allows none.
    if (!ok || n < 0 || n >= sections.texts.size()) {
        writeErr(QStringLiteral("--section %1: 0 から %2 までの番号を指定して下さい。")
                     .arg(o.section)
                     .arg(sections.texts.size() - 1));
        return 1;
    }
    const QString &section = sections.texts[n];
    QString text = CommandRenderer::ReplaceLongNames(section);
    if (o.zenToHan)
        text = CommandRenderer::ZenToHan(text);
    // The text is split at CR LF and printed with LF line ends.
    writeOut(CommandRenderer::SplitByDelimiter(QStringLiteral("\r\n"), text).join(u'\n') + u'\n');
    if (o.png.isEmpty())
        return 0;
    CommandRenderer::Options options;
    options.mirror = o.mirror;
    options.zenToHan = o.zenToHan;
    QImage picture;
    // The picture is drawn from the section as stored, and the options carry mirror and full-width
    // folding.
    CommandRenderer::RenderCommandText(picture, section, options);
    if (picture.isNull()) {
        writeErr(QStringLiteral("--section %1: 空のセクションです。画像は書き込みません。").arg(o.section));
        return 1;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing PNG as it was.
    QSaveFile out(o.png);
    if (!out.open(QIODevice::WriteOnly) || !picture.save(&out, "PNG") || !out.commit()) {
        writeErr(QStringLiteral("%1: 画像を書き込めませんでした。").arg(QDir::toNativeSeparators(o.png)));
        return 1;
    }
    return 0;
}

// kNotCommandViewerCommand when ARGV names another command. Runs before any
// application object exists: drawing text needs a GUI one.
int runCommandViewerCommand(int argc, char **argv)
{
    // The options that take a value, of every command: their values are not command words.
    static const QByteArrayList valued{"--dir",  "--mame", "--search", "--mode",    "--etc",     "--maker",
                                       "--year", "--cpu",  "--sound",  "--version", "--hide",    "--sort",
                                       "--profile", "--soft", "--record", "--playback", "--section", "--png",
                                       "--list",  "--lang", "--view", "--filter", "--kana", "--kind"};
    bool named = false;
    // Finds the first word that is not an option or an option's value. Every command's valued
    // options are skipped with their values, so "--dir command" does not count as naming this
    // command.
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (valued.contains(a)) {
            ++i;
            continue;
        }
        if (a.startsWith("--"))
            continue;
        named = a == "command";
        break;
    }
    if (!named)
        return kNotCommandViewerCommand;
    // Without a display, Qt's offscreen platform is used, unless the environment already picks a
    // platform. The variable must be set before the application object is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Kestrelan"));
    CommandOptions o;
    // The arguments as the application object holds them, after Qt has taken any options of its
    // own.
    if (!parseCommandOptions(QCoreApplication::arguments(), o)) {
        usage();
        return kUsage;
    }
    return runCommandViewer(o);
}

} // namespace

int main(int argc, char **argv)
{
    // --version anywhere on the line wins over every command, before any application object is
    // built.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("kestrelan-tool (%s) Build No. %d\n", programName(), kBuildNumber);
            return 0;
        }
    }
    // The command viewer must come first, because it builds its own GUI application object and no
    // core application object may exist yet.
    if (const int r = runCommandViewerCommand(argc, argv); r != kNotCommandViewerCommand)
        return r;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Kestrelan"));
    // Each specialised parser returns -1 when the line names another command, and the next parser
    // is then tried.
    if (const int r = runLauncherCommand(QCoreApplication::arguments()); r != kNotLaunchCommand)
        return r;
    if (const int r = runFavoriteScanCommand(QCoreApplication::arguments()); r != kNotLaunchCommand)
        return r;
    if (const int r = runSoftlist(QCoreApplication::arguments()); r != kNotSoftlistCommand)
        return r;
    Options o;
    // Whatever is left goes through the general parser; a line it refuses prints the usage.
    if (!parseOptions(QCoreApplication::arguments(), o)) {
        usage();
        return kUsage;
    }
    if (o.dir.isEmpty())
        o.dir = ProgramFolder::current();
    if (o.command == QLatin1String("info"))
        return runInfo(o);
    if (o.command == QLatin1String("clean"))
        return runClean(o);
    if (o.command == QLatin1String("shots"))
        return runShots(o);
    if (o.command == QLatin1String("update"))
        return runUpdate(o);
    if (o.command == QLatin1String("list"))
        return runList(o);
    if (o.command == QLatin1String("import"))
        return runImport(o);
    if (o.command == QLatin1String("shot"))
        return runShot(o);
    if (o.command == QLatin1String("titles"))
        return runTitles(o);
    if (o.command == QLatin1String("parse-listxml"))
        return runParseListXml(o);
    if (o.command == QLatin1String("parse-listsoftware"))
        return runParseListSoftware(o);
    // An unknown command word is named before the usage is printed.
    writeErr(QStringLiteral("unknown command: ") + o.command);
    usage();
    return kUsage;
}
