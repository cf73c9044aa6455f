// audit: whether the ROM sets are the ones MAME's list names, in MAME's words.
#include "app/tool/Tool.h"

#include "Common/AuditVerdicts.h"
#include "Common/DeviceOrder.h"
#include "Common/RomAudit.h"
#include "Common/RomScan.h"
#include "Common/RomTable.h"
#include "Common/Settings.h"
#include "Common/TextFile.h"

#include <QDir>

namespace Tool {

QList<QCommandLineOption> auditOptions()
{
    return {
        flag("full", "read the contents (CRC-32 and SHA-1) instead of the archives' directories"),
        valued("rompath", "DIRS", "the ROM folders, separated by \";\" as in MAME (default: the ROM folders of the settings)"),
    };
}

// Audits the named sets (all sets without names) and prints -verifyroms'
// lines; the verdicts are kept for the window. Exit 0 when every set found
// is good or best available, and every named one was found.
int runAudit(const Call &call)
{
    Settings settings;
    if (!loadSettings(call.dir, settings))
        return Failed;
    const QString tablePath = QDir(call.dir).filePath(RomTable::fileName());
    std::optional<RomTable::Table> table;
    try {
        table = RomTable::load(tablePath);
    } catch (const TextFile::ReadError &e) {
        writeErr(e.message());
        return Failed;
    }
    if (!table) {
        writeErr(QStringLiteral("ROM情報ファイル「%1」がありません。データ取り込みを行ってください。")
                     .arg(QDir::toNativeSeparators(tablePath)));
        return Failed;
    }

    RomAudit::Options options;
    options.depth = call.isSet("full") ? RomAudit::Depth::Full : RomAudit::Depth::Quick;
    if (call.isSet("rompath")) {
        const QStringList dirs = call.value("rompath").split(u';', Qt::SkipEmptyParts);
        for (const QString &d : dirs)
            options.romPaths << QDir::cleanPath(QDir::current().absoluteFilePath(QDir::fromNativeSeparators(d)));
    } else {
        options.romPaths = RomScan::resolvedFolders(settings.romPaths, call.dir);
    }

    // Kept for the window: a damaged file is reported and replaced by this audit's verdicts.
    const QString verdictsPath = QDir(call.dir).filePath(RomAudit::StoredVerdicts::fileName());
    RomAudit::StoredVerdicts stored;
    QString error;
    if (!stored.load(verdictsPath, &error))
        writeErr(error);

    const bool named = !call.args.isEmpty();
    // A run over every set prints the devices in MAME's own order.
    if (!named) {
        QString why;
        options.deviceOrder = DeviceOrder::forCatalogue(call.dir, *table, &why);
        if (options.deviceOrder.isEmpty())
            writeErr(why);
    }
    StderrProgress progress;
    bool allOk = true;
    int found = 0, ok = 0;
    QString out;
    // Each set is printed and kept as soon as it is done: a whole-list audit holds no more than one at a time.
    RomAudit::run(*table, call.args, options, named ? nullptr : &progress, [&](RomAudit::SetResult &&r) {
        const bool present = r.verdict != RomAudit::SetVerdict::NotFound && r.verdict != RomAudit::SetVerdict::NoRoms;
        if (present) {
            ++found;
            if (RomAudit::isOk(r.verdict))
                ++ok;
            else
                allOk = false;
        } else if (r.verdict == RomAudit::SetVerdict::NotFound && named) {
            allOk = false;
        }
        // A run over every set leaves out the ones not there at all, as MAME does.
        if (present || named)
            out += RomAudit::verifyLines(r).join(u'\n') + u'\n';
        if (out.size() > (1 << 16)) {
            writeOut(out);
            out.clear();
        }
        stored.store(r, *table, options.depth);
    });
    if (found > 0)
        out += QStringLiteral("%1 romsets found, %2 were OK.\n").arg(found).arg(ok);
    writeOut(out);

    if (!stored.save(verdictsPath)) {
        writeErr(QStringLiteral("監査結果ファイル「%1」を書き込めません。").arg(QDir::toNativeSeparators(verdictsPath)));
        return Failed;
    }
    return allOk ? Ok : NotFound;
}

} // namespace Tool
