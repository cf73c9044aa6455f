// update: the cloud update without its window.
#include "app/tool/Tool.h"

#include "Common/CatalogueFile.h"
#include "Common/Library.h"
#include "Common/Settings.h"
#include "Common/TextFile.h"
#include "unitHttp/CloudUpdate.h"

#include <QDir>

#include <cstdio>
#include <QFileInfo>

namespace Tool {

QList<QCommandLineOption> updateOptions()
{
    return {flag("check", "only check; download nothing")};
}

// The same checks and log lines as the dialog; the tags of what was saved are
// written back into kestrelan.ini.
int runUpdate(const Call &call)
{
    if (!call.args.isEmpty())
        return call.usageError(QStringLiteral("unexpected argument: ") + call.args.first());
    // The update works in the program folder as its current folder: a relative
    // folder named on the command line must not be taken relative to itself.
    const QString dir = QDir(call.dir).absolutePath();
    const bool checkOnly = call.isSet("check");
    Library library(dir);
    Settings settings;
    // The scan flags ride on the catalogue: with one, load it so that saving keeps them.
    const bool withCatalogue = QFileInfo::exists(library.filePath(CatalogueFile::fileName()));
    try {
        if (withCatalogue) {
            if (!loadLibrary(library, settings))
                return Failed;
        } else {
            SettingsFile::LoadSettings(dir, settings);
        }
    } catch (const TextFile::ReadError &e) {
        writeErr(e.message());
        return Failed;
    }
    QDir::setCurrent(dir);
    CloudUpdate update(dir, settings);
    // Each line reaches the terminal or pipe at once, so a stopped run still shows how far it got.
    QObject::connect(&update, &CloudUpdate::logLine, [](const QString &line) {
        writeOut(line + u'\n');
        std::fflush(stdout);
    });
    QObject::connect(&update, &CloudUpdate::statusChanged, [](const QString &s) { writeErr(s); });
    update.reset();
    update.runChecks();
    if (update.checkBuild() == CloudUpdate::Build::Newer)
        writeErr(QStringLiteral("新しい本体が出ているようです。 ") + update.downloadPage().toString());
    if (!checkOnly && update.completedChecks() == CloudUpdate::FileCount && update.updateFound()) {
        update.download();
        if (!SettingsFile::SaveSettings(dir, settings, library.catalogue)) {
            writeErr(QStringLiteral("設定ファイル書き込み失敗。"));
            return Failed;
        }
    }
    return update.allSucceeded() ? Ok : Failed;
}

} // namespace Tool
