// command: the move lists of command.dat without the viewer's window.
#include "app/tool/Tool.h"

#include "Common/CatalogueFile.h"
#include "Common/Library.h"
#include "Common/Settings.h"
#include "Common/TextFile.h"
#include "unitCommandViewer/CommandDat.h"
#include "unitCommandViewer/CommandRenderer.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>

namespace Tool {

// --png needs --section (checked in runCommandViewer), and --section N indexes sections.texts, so
// N must be between 0 and the section count minus one.
QList<QCommandLineOption> commandViewerOptions()
{
    return {
        valued("section", "N", "the section's text (numbered from 0)"),
        flag("mirror", "the moves for player 2, arrows mirrored"),
        flag("zentohan", "full-width letters and digits half-width"),
        valued("png", "FILE", "the section drawn as the viewer draws it (96 dpi)"),
    };
}

// The titles of a game's sections, or one section's text or picture.
int runCommandViewer(const Call &call)
{
    // Exactly one positional ZIP is accepted; zero or several are usage errors before any file is
    // read.
    if (call.args.isEmpty())
        return call.usageError(QStringLiteral("no ZIP"));
    if (call.args.size() > 1)
        return call.usageError(QStringLiteral("one ZIP only"));
    const bool hasSection = call.isSet("section");
    const QString png = call.value("png");
    // --png without --section is refused here, before settings or command.dat are touched.
    if (!png.isEmpty() && !hasSection)
        return call.usageError(QStringLiteral("--png draws one section: --section N"));
    const QString &dir = call.dir;
    const QString zip = call.args.first();
    Settings settings;
    // The master defaults to the ZIP itself, so the lookup below still works without a catalogue
    // or a master record.
    QString master = zip;
    try {
        // The library is started only when the catalogue file exists; otherwise just the settings
        // file is read, which is all that settings.datDirectory below needs.
        if (QFileInfo::exists(QDir(dir).filePath(CatalogueFile::fileName()))) {
            Library library(dir);
            if (library.start(settings).ok()) {
                const int id = library.catalogue.FindZip(zip);
                // The master's ZIP name is used only when the record MasterID names exists;
                // otherwise master stays the given ZIP.
                if (id >= 0 && library.catalogue.hasRecord(library.catalogue[id].MasterID))
                    master = library.catalogue[library.catalogue[id].MasterID].ZipName;
            }
        } else {
            SettingsFile::LoadSettings(dir, settings);
        }
    } catch (const TextFile::ReadError &e) {
        writeErr(e.message());
        return Failed;
    }
    CommandReader reader;
    // settings.datDirectory is taken relative to the data directory call.dir.
    if (!reader.LoadCommandDat(QDir(dir).filePath(settings.datDirectory), dir)) {
        writeErr(QStringLiteral("command.dat がありません。"));
        return Failed;
    }
    // Both the ZIP and its master are passed to the lookup; a negative index ends with NotFound,
    // not Failed.
    const int idx = reader.dat().lookup(zip, master);
    if (idx < 0) {
        writeErr(QStringLiteral("%1: command.dat に項目がありません。").arg(zip));
        return NotFound;
    }
    const CommandDat::Sections sections = CommandDat::splitSections(reader.dat().entry(idx));
    // Without --section, one "index TAB title" line is printed per section; with three titles the
    // lines start 0, 1 and 2.
    if (!hasSection) {
        for (int i = 0; i < sections.titles.size(); ++i)
            writeOut(QStringLiteral("%1\t%2\n").arg(i).arg(sections.titles[i]));
        return Ok;
    }
    const QString sectionArg = call.value("section");
    bool ok = false;
    const int n = sectionArg.toInt(&ok);
    // A non-number, a negative number or one past the end is refused; with four sections the
    // message asks for 0 to 3.
    if (!ok || n < 0 || n >= sections.texts.size()) {
        writeErr(QStringLiteral("--section %1: 0 から %2 までの番号を指定して下さい。")
                     .arg(sectionArg)
                     .arg(sections.texts.size() - 1));
        return Failed;
    }
    const QString &section = sections.texts[n];
    // The printed text has long names replaced and, with --zentohan, half-width letters; the
    // picture below is drawn from the raw section, with zenToHan passed in its options instead.
    QString text = CommandRenderer::ReplaceLongNames(section);
    const bool zenToHan = call.isSet("zentohan");
    if (zenToHan)
        text = CommandRenderer::ZenToHan(text);
    // The CRLF-separated lines are rejoined with plain LF for output.
    writeOut(CommandRenderer::SplitByDelimiter(QStringLiteral("\r\n"), text).join(u'\n') + u'\n');
    if (png.isEmpty())
        return Ok;
    CommandRenderer::Options options;
    options.mirror = call.isSet("mirror");
    options.zenToHan = zenToHan;
    QImage picture;
    CommandRenderer::RenderCommandText(picture, section, options);
    // A null image stands for an empty section, and no file is written.
    if (picture.isNull()) {
        writeErr(QStringLiteral("--section %1: 空のセクションです。画像は書き込みません。").arg(sectionArg));
        return Failed;
    }
    // QSaveFile writes to a temporary file that commit() moves into place, so a failed open, save
    // or commit leaves any existing PNG as it was.
    QSaveFile out(png);
    if (!out.open(QIODevice::WriteOnly) || !picture.save(&out, "PNG") || !out.commit()) {
        writeErr(QStringLiteral("%1: 画像を書き込めませんでした。").arg(QDir::toNativeSeparators(png)));
        return Failed;
    }
    return Ok;
}

} // namespace Tool
