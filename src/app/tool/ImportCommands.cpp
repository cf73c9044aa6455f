// import, parse-listxml and parse-listsoftware: the catalogue from MAME or from its saved lists.
#include "app/tool/Tool.h"

#include "Common/BigReadHeap.h"
#include "Common/CatalogueFile.h"
#include "Common/CurrentProfile.h"
#include "Common/Launcher.h"
#include "Common/Library.h"
#include "Common/MameLocator.h"
#include "Common/Settings.h"
#include "Common/TextFile.h"
#include "Unit2/CatalogueBuilder.h"
#include "Unit2/RomTableImport.h"
#include "Unit2/ImportRun.h"
#include "Unit2/SoftlistImport.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace Tool {

namespace {

int report(bool ok, const QStringList &messages)
{
    for (const QString &m : messages)
        writeErr(m);
    return ok ? Ok : Failed;
}

QString writtenMessage(int machines, const QString &dir)
{
    return QStringLiteral("%1 machines written to %2").arg(machines).arg(QDir(dir).filePath(CatalogueFile::fileName()));
}

// As after the window's first import: the MAME that built the catalogue becomes
// the first profile, so that a launch works at once.
bool addFirstProfile(const QString &dir, const QString &mameExe)
{
    // The settings file holds the scan flags by machine: the machines' names
    // and those flags are all it needs, not the whole library.
    Catalogue catalogue;
    Settings settings;
    try {
        const int loaded = CatalogueFile::loadNames(QDir(dir).filePath(CatalogueFile::fileName()), catalogue);
        if (loaded != CatalogueFile::Loaded) {
            writeErr(CatalogueFile::startupMessage(loaded));
            return false;
        }
        SettingsFile::LoadSettings(dir, settings);
    } catch (const TextFile::ReadError &e) {
        writeErr(e.message());
        return false;
    }
    SettingsFile::applyStoredFlags(catalogue, settings.romTemp, settings.sampleTemp);
    if (!Launcher::addFirstProfile(settings, QFileInfo(mameExe).absoluteFilePath()))
        return true;
    if (!SettingsFile::SaveSettings(dir, settings, catalogue)) {
        writeErr(QStringLiteral("設定ファイル書き込み失敗。"));
        return false;
    }
    return true;
}

// What an import or a parse needs of the catalogue it replaces; nothing when there is none to read.
CatalogueFile::Header previousHeader(const QString &dir)
{
    try {
        const QString path = QDir(dir).filePath(CatalogueFile::fileName());
        if (QFileInfo::exists(path))
            return CatalogueFile::peek(path);
    } catch (const TextFile::ReadError &) {
    }
    return {};
}

} // namespace

QList<QCommandLineOption> importOptions()
{
    return {
        valued("mame", "EXE", "the MAME to run (default: the current profile's, else the one on the PATH)"),
        flag("no-softlist", "leave out the software lists"),
    };
}

int runImport(const Call &call)
{
    if (!call.args.isEmpty())
        return call.usageError(QStringLiteral("unexpected argument: ") + call.args.first());
    ImportRun::Options run;
    run.mameExe = call.value("mame");
    bool hadProfiles = true;
    {
        Settings settings;
        try {
            SettingsFile::LoadSettings(call.dir, settings);
        } catch (const TextFile::ReadError &) {
        }
        hadProfiles = !settings.profiles.empty();
        if (run.mameExe.isEmpty()) {
            if (const int p = CurrentProfile::index(settings); p >= 0)
                run.mameExe = settings.profiles[static_cast<size_t>(p)].ExePath;
            if (run.mameExe.isEmpty())
                run.mameExe = MameLocator::findOnPath();
        }
    }
    if (run.mameExe.isEmpty() || !QFileInfo(run.mameExe).isFile()) {
        writeErr(QStringLiteral("MAME実行ファイルが見つかりません。--mame で指定してください。"));
        return Failed;
    }
    run.programDir = call.dir;
    run.softlist = !call.isSet("no-softlist");
    const CatalogueFile::Header previous = previousHeader(call.dir);
    run.previousVersion = previous.versionText;
    run.previousMachines = previous.records;
    StderrProgress progress;
    const ImportRun::Outcome out = ImportRun::run(run, &progress);
    if (out.ok)
        writeErr(writtenMessage(out.machines, call.dir));
    const int status = report(out.ok, out.messages);
    if (status == Ok && !hadProfiles && !addFirstProfile(call.dir, run.mameExe))
        return Failed;
    return status;
}

QList<QCommandLineOption> parseListXmlOptions()
{
    return {flag("no-softlist", "leave out the software lists")};
}

int runParseListXml(const Call &call)
{
    if (call.args.size() != 1)
        return call.usageError(call.args.isEmpty() ? QStringLiteral("no FILE") : QStringLiteral("one FILE only"));
    StderrProgress progress;
    const BigReadHeap heap;
    // The ROM table is read from the same file on the other core meanwhile.
    RomTableImport::Reader romTable(call.args[0], call.dir);
    try {
        const auto out = CatalogueBuilder::ParseListXml(call.args[0], call.dir, !call.isSet("no-softlist"),
                                                        previousHeader(call.dir).versionText, &progress);
        QStringList messages = out.messages;
        if (out.ok) {
            writeErr(writtenMessage(out.machines, call.dir));
            messages << romTable.writeBeside();
        }
        const int status = report(out.ok, messages);
        // Everything is written: what the parse built is left to the end of
        // the process rather than taken apart piece by piece first.
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(status);
    } catch (const TextFile::ReadError &e) {
        return report(false, {e.message(), CatalogueBuilder::listXmlFailedMessage()});
    }
}

int runParseListSoftware(const Call &call)
{
    if (call.args.size() != 1)
        return call.usageError(call.args.isEmpty() ? QStringLiteral("no FILE") : QStringLiteral("one FILE only"));
    StderrProgress progress;
    try {
        const bool ok = SoftlistImport::ParseListSoftware(call.args[0], call.dir, &progress);
        return report(ok, ok ? QStringList() : QStringList{SoftlistImport::failedMessage()});
    } catch (const TextFile::ReadError &e) {
        return report(false, {e.message(), SoftlistImport::failedMessage()});
    }
}

} // namespace Tool
