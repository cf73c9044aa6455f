// clean, shots, scan and favorites: the program's and MAME's files of the games.
#include "app/tool/Tool.h"

#include "Common/Favorites.h"
#include "Common/Library.h"
#include "Common/MameFiles.h"
#include "Common/RomScan.h"
#include "Common/Settings.h"
#include "Common/TextFile.h"
#include "Common/Trash.h"
#include "unitFavorites/FavoriteList.h"
#include "unitScreenShotCleaner/ShotCleaner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Tool {

// Exactly one of --cfg, --nvram, --sta and --all must be given (checked in runClean); --dry-run
// can be added to any of them.
QList<QCommandLineOption> cleanOptions()
{
    return {
        flag("cfg", "the .cfg file"),
        flag("nvram", "the nvram folder, else the second nvram folder, else the .nv file"),
        flag("sta", "the automatic save state"),
        flag("all", "all of them"),
        flag("dry-run", "print the paths only"),
    };
}

// Deletes (or with --dry-run names) what the clean-up menu deletes for a game.
int runClean(const Call &call)
{
    // The loop counts how many kind options are set. The last one set would win, but any count
    // other than one is refused below.
    static const std::pair<const char *, CleanupKind> kinds[] = {
        {"cfg", CleanupKind::Cfg}, {"nvram", CleanupKind::Nvram}, {"sta", CleanupKind::Autosave}, {"all", CleanupKind::All}};
    int chosen = 0;
    // All is only the starting value; with exactly one option chosen, it is always replaced by
    // that option's kind.
    CleanupKind kind = CleanupKind::All;
    for (const auto &[name, k] : kinds) {
        if (call.isSet(name)) {
            ++chosen;
            kind = k;
        }
    }
    // The ZIP count is checked before the kind count, so "clean --cfg --sta" without a ZIP reports
    // "no ZIP" first.
    if (call.args.size() != 1)
        return call.usageError(call.args.isEmpty() ? QStringLiteral("no ZIP") : QStringLiteral("one ZIP only"));
    if (chosen != 1)
        return call.usageError(QStringLiteral("one of --cfg, --nvram, --sta and --all"));
    Settings settings;
    if (!loadSettings(call.dir, settings))
        return Failed;
    // The paths are worked out from the settings and call.dir for this ZIP, and every item is
    // printed before anything is removed.
    const GameFiles f = GameFiles::of(settings, call.dir, call.args[0]);
    const std::vector<CleanupItem> items = f.cleanup(kind);
    QString out;
    for (const CleanupItem &i : items)
        out += i.shown() + u'\n';
    writeOut(out);
    // With --dry-run, or when nothing matches, nothing is removed and the exit is Ok; an empty
    // list prints nothing.
    if (call.isSet("dry-run") || items.empty())
        return Ok;
    // remove() gets the same items that were just printed, so the printed paths are the ones it
    // acts on.
    if (f.remove(kind, items) == GameFiles::Result::Failed) {
        writeErr(GameFiles::failedMessage(kind));
        return Failed;
    }
    return Ok;
}

// The screenshot cleaner without its window: every task ticked.
int runShots(const Call &call)
{
    // Exactly one argument, either analyse or clean, is accepted.
    if (call.args.size() != 1 || (call.args[0] != QLatin1String("analyse") && call.args[0] != QLatin1String("clean")))
        return call.usageError(QStringLiteral("analyse or clean"));
    Library library(call.dir);
    Settings settings;
    if (!loadLibrary(library, settings))
        return Failed;
    // The snapshot folder setting is taken relative to call.dir and must already be a folder.
    const QString snap = QDir(call.dir).filePath(settings.snapshotDirectory);
    if (!QFileInfo(snap).isDir()) {
        writeErr(QStringLiteral("スクリーンショットのフォルダがありません。"));
        return Failed;
    }
    const ShotCleaner::Tasks tasks;
    QString out;
    int status = Ok;
    if (call.args[0] == QLatin1String("analyse")) {
        std::vector<ShotCleaner::Entry> entries;
        // A classify error sets Failed, but whatever entries were gathered are still listed and
        // counted below.
        if (!ShotCleaner::classify(snap, library.catalogue, tasks, entries)) {
            writeErr(QStringLiteral("検索中にエラーが起きました。"));
            status = Failed;
        }
        int files = 0, folders = 0;
        for (const ShotCleaner::Entry &e : entries) {
            // One entry may give several rows, yet it is counted once, as either a folder or a
            // file.
            for (const ShotCleaner::Row &r : ShotCleaner::rowsOf(e))
                out += r.kind + u'\t' + r.name + u'\n';
            (e.folder() ? folders : files) += 1;
        }
        out += ShotCleaner::analysedText(files, folders) + u'\n';
    } else {
        // Each path the cleaner removes goes to the trash through this callback, and Trash::move's
        // result is handed back to the cleaner.
        const ShotCleaner::Outcome done =
            ShotCleaner::clean(snap, library.catalogue, tasks, [](const QString &path) { return Trash::move(path); });
        for (const ShotCleaner::Row &r : done.rows)
            out += r.kind + u'\t' + r.name + u'\n';
        out += ShotCleaner::cleanedText(done.files, done.folders) + u'\n';
        // A read error still prints the rows and totals already gathered, but the exit is Failed.
        if (done.readError) {
            writeErr(QStringLiteral("削除中にエラーが起きました。"));
            status = Failed;
        }
    }
    // The output is written in both branches, even after an error.
    writeOut(out);
    return status;
}

QList<QCommandLineOption> scanOptions()
{
    return {
        flag("merged", "the ROM sets are merged"),
        flag("split", "the ROM sets are split"),
    };
}

// Scans the ROM folders of the settings, then the sample folder, and keeps the
// flags in the settings file as the window's close would.
int runScan(const Call &call)
{
    const bool merged = call.isSet("merged");
    if (!call.args.isEmpty())
        return call.usageError(QStringLiteral("unexpected argument: ") + call.args.first());
    // Comparing the two flags rejects both "both given" and "neither given" with one test.
    if (merged == call.isSet("split"))
        return call.usageError(QStringLiteral("--merged or --split"));
    Library library(call.dir);
    Settings settings;
    if (!loadLibrary(library, settings))
        return Failed;
    const QStringList roms = RomScan::resolvedFolders(settings.romPaths, call.dir);
    // The sample folder is resolved as a one-element list; value(0) gives an empty string when
    // nothing comes back.
    const QString samples = RomScan::resolvedFolders({settings.samplePath}, call.dir).value(0);
    StderrProgress progress;
    const RomScan::Result result = RomScan::run(library.catalogue, merged ? RomScan::Mode::Merged : RomScan::Mode::Split,
                                                roms, samples, true, &progress);
    // The scan's results are applied to the catalogue first, so the settings save below stores the
    // new flags.
    RomScan::apply(library.catalogue, result);
    if (!SettingsFile::SaveSettings(call.dir, settings, library.catalogue)) {
        writeErr(QStringLiteral("設定ファイル書き込み失敗。"));
        return Failed;
    }
    // The counts are read from the catalogue after apply(), so they reflect this scan.
    const RomScan::Counts c = RomScan::counts(library.catalogue);
    writeOut(QStringLiteral("ROM: %1 / %2\nSample: %3 / %4\n").arg(c.romFound).arg(c.records).arg(c.sampleFound).arg(c.sampleRecords));
    return Ok;
}

// The favourites menu as it would open; or, with "add ZIP", a game added to the list.
int runFavorites(const Call &call)
{
    // Adding means the first argument is "add", which then needs exactly one ZIP after it; any
    // other use takes no arguments at all.
    const bool adding = !call.args.isEmpty() && call.args[0] == QLatin1String("add");
    if ((adding && call.args.size() != 2) || (!adding && !call.args.isEmpty()))
        return call.usageError(adding ? QStringLiteral("add ZIP") : QStringLiteral("unexpected argument: ") + call.args.first());
    Library library(call.dir);
    Settings settings;
    if (!loadLibrary(library, settings))
        return Failed;
    Favorites::ReadResult fav;
    try {
        fav = Favorites::read(call.dir);
    } catch (const TextFile::ReadError &e) {
        writeErr(Favorites::fileName() + QStringLiteral(": ") + e.message());
        return Failed;
    }
    // A truncated favourites file is only warned about; the lines that were read are still used.
    if (fav.truncated)
        writeErr(Favorites::tooManyMessage());
    if (!adding) {
        const QStringList menu = FavoriteList::menuText(
            FavoriteList::menuEntries(fav.lines, library.catalogue, settings.englishDesc));
        // An empty menu writes nothing at all, rather than a lone newline.
        writeOut(menu.isEmpty() ? QString() : menu.join(u'\n') + u'\n');
        return Ok;
    }
    const QString zip = call.args[1];
    // Only a ZIP known to the catalogue can be added; an unknown one ends with NotFound.
    if (library.catalogue.FindZip(zip) < 0) {
        writeErr(QStringLiteral("%1: カタログにありません。").arg(zip));
        return NotFound;
    }
    // Both a duplicate and a full list end with Failed, and the file is rewritten only when the
    // ZIP was added.
    switch (FavoriteList::add(fav.lines, zip)) {
    case FavoriteList::AddResult::AlreadyThere:
        writeErr(FavoriteList::alreadyThereMessage(zip));
        return Failed;
    case FavoriteList::AddResult::Full:
        writeErr(FavoriteList::fullMessage());
        return Failed;
    case FavoriteList::AddResult::Added:
        break;
    }
    // The whole list, with the new ZIP, is written back to the favourites file in call.dir.
    if (!Favorites::write(call.dir, fav.lines)) {
        writeErr(QStringLiteral("お気に入りファイル書き込み失敗。"));
        return Failed;
    }
    return Ok;
}

} // namespace Tool
