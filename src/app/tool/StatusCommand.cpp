// status: whether the catalogue came from the current profile's MAME.
#include "app/tool/Tool.h"

#include "Common/Catalogue.h"
#include "Common/CatalogueFile.h"
#include "Common/CurrentProfile.h"
#include "Common/Launcher.h"
#include "Common/MameOrigin.h"
#include "Common/Settings.h"

#include <QDir>
#include <QFileInfo>

namespace Tool {

namespace {

constexpr int kStale = 3;

QString verdictWord(MameOrigin::Verdict v)
{
    switch (v) {
    case MameOrigin::Verdict::Agree:
        return QStringLiteral("agree");
    case MameOrigin::Verdict::Stale:
        return QStringLiteral("stale");
    case MameOrigin::Verdict::Missing:
        return QStringLiteral("missing");
    case MameOrigin::Verdict::NoAnswer:
        return QStringLiteral("no answer");
    case MameOrigin::Verdict::Unknown:
        return QStringLiteral("unknown");
    case MameOrigin::Verdict::NoProfile:
        break;
    }
    return QStringLiteral("no profile");
}

} // namespace

int runStatus(const Call &call)
{
    if (!call.args.isEmpty())
        return call.usageError(QStringLiteral("unexpected argument: ") + call.args.first());
    if (!QFileInfo(QDir(call.dir).filePath(CatalogueFile::fileName())).isFile()) {
        writeErr(QStringLiteral("ゲームリスト（%1）がありません。")
                     .arg(QDir::toNativeSeparators(QDir(call.dir).filePath(CatalogueFile::fileName()))));
        return Failed;
    }
    Settings settings;
    if (!loadSettings(call.dir, settings))
        return Failed;
    QString exe;
    if (const int p = CurrentProfile::index(settings); p >= 0 && !settings.profiles[size_t(p)].ExePath.isEmpty())
        exe = Launcher::resolve(settings.profiles[size_t(p)].ExePath, call.dir);
    const MameOrigin::Check c = MameOrigin::checkNow(call.dir, exe, previousCatalogue(call.dir).versionText);
    const auto orNone = [](const QString &s) { return s.isEmpty() ? QStringLiteral("-") : s; };
    writeOut(QStringLiteral("catalogue\t%1\t%2\n").arg(orNone(c.catalogueBuild), orNone(QDir::toNativeSeparators(c.catalogueExe)))
             + QStringLiteral("profile\t%1\t%2\n").arg(orNone(c.mameBuild), orNone(QDir::toNativeSeparators(c.exe)))
             + verdictWord(c.verdict) + u'\n');
    switch (c.verdict) {
    case MameOrigin::Verdict::Agree:
        return Ok;
    case MameOrigin::Verdict::Stale:
        writeErr(MameOrigin::statusText(c));
        return kStale;
    case MameOrigin::Verdict::NoProfile:
        writeErr(QStringLiteral("MAMEのプロファイルがありません。"));
        return Failed;
    default:
        writeErr(MameOrigin::statusText(c));
        return Failed;
    }
}

} // namespace Tool
