// info, shot and titles: what the catalogue knows of a game, its screenshot, the title lists.
#include "app/tool/Tool.h"

#include "Common/Library.h"
#include "Common/RecordDump.h"
#include "Common/PictureKinds.h"
#include "Common/Screenshot.h"
#include "Common/Settings.h"
#include "Common/TitleList.h"

#include <QDir>

namespace Tool {

namespace {

// The same stderr text serves every command here that is given a ZIP the catalogue lacks.
QString notInCatalogue(const QString &zip)
{
    return QStringLiteral("%1: カタログにありません。").arg(zip);
}

// Takes exactly one ZIP and exits with NotFound, not Failed, when the catalogue lacks it.
int runMemo(const Call &call)
{
    if (call.args.size() != 1)
        return call.usageError(QStringLiteral("--memo takes one ZIP"));
    Library library(call.dir);
    Settings settings;
    if (!loadLibrary(library, settings))
        return Failed;
    const int id = library.catalogue.FindZip(call.args.first());
    if (id < 0) {
        writeErr(notInCatalogue(call.args.first()));
        return NotFound;
    }
    writeOut(library.dats.memoText(library.catalogue, id));
    return Ok;
}

} // namespace

QList<QCommandLineOption> infoOptions()
{
    return {flag("memo", "print the history memo's text for ZIP instead")};
}

int runInfo(const Call &call)
{
    // --memo takes precedence and hands the same arguments to runMemo, so its one-ZIP rule applies
    // instead of the list form below.
    if (call.isSet("memo"))
        return runMemo(call);
    if (call.args.isEmpty())
        return call.usageError(QStringLiteral("no ZIP"));
    Library library(call.dir);
    Settings settings;
    if (!loadLibrary(library, settings))
        return Failed;
    const Catalogue &catalogue = library.catalogue;
    int status = Ok;
    bool first = true;
    // Each ZIP is handled on its own. An unknown one is reported and sets NotFound, but the rest
    // are still printed. The first flag puts a blank line between records and none before the
    // first.
    for (const QString &zip : call.args) {
        const int id = catalogue.FindZip(zip);
        if (id < 0) {
            writeErr(notInCatalogue(zip));
            status = NotFound;
            continue;
        }
        if (!first)
            writeOut(QStringLiteral("\n"));
        first = false;
        writeOut(recordFieldLines(catalogue[id]).join(u'\n') + u'\n');
    }
    return status;
}

QList<QCommandLineOption> shotOptions()
{
    return {
        valued("view", "WxH", "the size of the view (324x240)"),
        flag("no-keep-aspect", "stretch the picture to the view"),
        valued("filter", "0|1|2|5", "the scaling filter: 0 none, 1 bicubic, 2 bilinear, 5 Lanczos"),
        valued("png", "OUT", "write the picture as drawn"),
        valued("kind", "KIND", "the kind of picture: snap (the default) or another kind's folder name"),
    };
}

int runShot(const Call &call)
{
    if (call.args.size() != 1)
        return call.usageError(call.args.isEmpty() ? QStringLiteral("no ZIP") : QStringLiteral("one ZIP only"));
    // For example, "640x480" splits into 640 and 480. "640" gives one part, so okW stays false and
    // the command returns Usage, and "0x240" fails the size check.
    QSize view(324, 240);
    if (call.isSet("view")) {
        const QStringList wh = call.value("view").split(u'x');
        bool okW = false, okH = false;
        if (wh.size() == 2)
            view = QSize(wh[0].toInt(&okW), wh[1].toInt(&okH));
        if (!okW || !okH || view.width() <= 0 || view.height() <= 0) {
            writeErr(QStringLiteral("--view: WIDTHxHEIGHT, such as 324x240"));
            return Usage;
        }
    }
    Library library(call.dir);
    Settings settings;
    if (!loadLibrary(library, settings))
        return Failed;
    // The stored filter passes through validFilter first. A --filter value is accepted only when
    // validFilter returns it unchanged.
    int filter = Screenshot::validFilter(settings.shotFilter);
    if (call.isSet("filter")) {
        bool ok = false;
        filter = call.value("filter").toInt(&ok);
        if (!ok || Screenshot::validFilter(filter) != filter) {
            writeErr(QStringLiteral("--filter: 0, 1, 2 or 5"));
            return Usage;
        }
    }
    // Without --kind the snap kind is used. An unknown name is a usage error that lists the
    // accepted names.
    const int kind = PictureKinds::fromName(call.isSet("kind") ? call.value("kind") : QStringLiteral("snap"));
    if (kind < 0) {
        writeErr(QStringLiteral("--kind: ") + PictureKinds::names().join(QStringLiteral(", ")));
        return Usage;
    }
    // The option can only turn aspect keeping off; it cannot turn it on when the settings have it
    // off.
    const bool keep = settings.keepAspect && !call.isSet("no-keep-aspect");
    const int id = library.catalogue.FindZip(call.args.first());
    if (id < 0) {
        writeErr(notInCatalogue(call.args.first()));
        return NotFound;
    }
    ScreenshotFinder finder;
    finder.ShowPicture(library.catalogue, id, kind, PictureKinds::folder(settings, call.dir, kind));
    // An empty path means no picture was found. The three fields still print, empty, so the output
    // keeps one shape.
    if (finder.currentPath().isEmpty()) {
        writeOut(QStringLiteral("path: \nratio: \ntarget: \n"));
        // No picture to write is a picture not found.
        return call.isSet("png") ? NotFound : Ok;
    }
    // The size is worked out from the kind, the view, the picture's own size, the aspect flag and
    // the ratio that the finder reported.
    const QSize target = PictureKinds::targetSize(kind, view, finder.picture().size(), keep, finder.ratio());
    writeOut(QStringLiteral("path: %1\nratio: %2:%3\ntarget: %4x%5\n")
                 .arg(QDir::toNativeSeparators(finder.currentPath()))
                 .arg(finder.ratio().a)
                 .arg(finder.ratio().b)
                 .arg(target.width())
                 .arg(target.height()));
    if (call.isSet("png")) {
        // A null scaled image is reported the same way as a failed save.
        const QImage out = Screenshot::scaled(finder.picture(), target, PictureKinds::filter(kind, filter));
        if (out.isNull() || !out.save(call.value("png"), "PNG")) {
            writeErr(QStringLiteral("%1: 書き込めませんでした。").arg(call.value("png")));
            return Failed;
        }
    }
    return Ok;
}

QList<QCommandLineOption> titlesOptions()
{
    return {
        flag("utf8", "mame32j.lst in UTF-8"),
        flag("sjis", "mame32j.lst in Shift_JIS"),
        flag("english", "mame.lst, the English titles"),
    };
}

int runTitles(const Call &call)
{
    const bool utf8 = call.isSet("utf8"), sjis = call.isSet("sjis"), english = call.isSet("english");
    // The command must be exactly "export FILE"; any other word or argument count is a usage
    // error.
    if (call.args.size() != 2 || call.args[0] != QLatin1String("export"))
        return call.usageError(QStringLiteral("export FILE"));
    // Summing the flags as ints counts them, so "--utf8 --sjis" gives 2 and is rejected, and
    // giving none gives 0.
    if (int(utf8) + int(sjis) + int(english) != 1)
        return call.usageError(QStringLiteral("one of --utf8, --sjis and --english"));
    Library library(call.dir);
    Settings settings;
    if (!loadLibrary(library, settings))
        return Failed;
    const QString &path = call.args[1];
    const bool ok = utf8 ? TitleList::WriteTitleListUtf8(library.catalogue, path)
                  : sjis ? TitleList::WriteTitleListAnsi(library.catalogue, path)
                         : TitleList::WriteEnglishList(library.catalogue, path);
    if (!ok) {
        writeErr(QStringLiteral("%1: 書き込めませんでした。").arg(path));
        return Failed;
    }
    return Ok;
}

} // namespace Tool
