/*
 * Works out where MAME keeps one game's cfg, nvram and save-state data, decides what the clean-up
 * menu offers, and deletes it; it also builds the look-up page addresses. GameFiles::of() fixes
 * the six paths once, while the has*() tests and enabled() look at the disk on every call.
 * cleanup() turns a menu kind into items, question() names those items, and remove() deletes that
 * same list, so what goes is what was asked about unless the disk changed in between.
 */
#include "Common/MameFiles.h"

#include "Common/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrlQuery>

namespace {

bool isFile(const QString &path)
{
    const QFileInfo fi(path);
    // exists() follows a link, so a dangling link is not a file here, and neither is a folder.
    return fi.exists() && !fi.isDir();
}

bool isDir(const QString &path)
{
    const QFileInfo fi(path);
    // A link to a folder is never taken for a folder, so removeFolder() is never run through one.
    return fi.isDir() && !fi.isSymLink();
}

// A folder and everything in it, for good. A link inside is removed, never followed.
bool removeFolder(const QString &path)
{
    return QDir(path).removeRecursively();
}

} // namespace

GameFiles GameFiles::of(const Settings &s, const QString &programDir, const QString &zip)
{
    // QDir::filePath returns an absolute folder setting unchanged and puts a relative one under
    // the program folder.
    const QDir base(programDir);
    auto folder = [&](const QString &dir) { return QDir(base.filePath(dir)); };
    GameFiles f;
    f.cfg = folder(s.cfgDirectory).filePath(zip + QStringLiteral(".cfg"));
    f.nv = folder(s.nvramDirectory).filePath(zip + QStringLiteral(".nv"));
    f.nvDir = folder(s.nvramDirectory).filePath(zip);
    f.nvDir9 = folder(s.nvramDirectory).filePath(zip + QStringLiteral("_9"));
    f.staDir = folder(s.statusDirectory).filePath(zip);
    f.autoSta = QDir(f.staDir).filePath(QStringLiteral("auto.sta"));
    return f;
}

bool GameFiles::hasCfg() const
{
    return isFile(cfg);
}

bool GameFiles::hasNv() const
{
    return isFile(nv) || isDir(nvDir);
}

bool GameFiles::hasAutosave() const
{
    return isFile(autoSta);
}

QString shownPath(const QString &path, bool folder)
{
    QString p = QDir::toNativeSeparators(QDir::cleanPath(path));
    if (folder)
        p += QDir::separator();
    return p;
}

QString CleanupItem::shown() const
{
    return shownPath(path, folder);
}

QStringList GameFiles::existing() const
{
    QStringList out;
    for (const CleanupItem &i : cleanup(CleanupKind::All))
        out << i.shown();
    return out;
}

bool GameFiles::enabled(CleanupKind kind) const
{
    switch (kind) {
    case CleanupKind::Cfg:
        return hasCfg();
    case CleanupKind::Nvram:
        return hasNv();
    case CleanupKind::Autosave:
        return hasAutosave();
    case CleanupKind::All:
        return hasAny();
    }
    // Reached only for a value outside the enum.
    return false;
}

std::vector<CleanupItem> GameFiles::cleanup(CleanupKind kind) const
{
    std::vector<CleanupItem> out;
    // Gating on enabled() means that All deletes nothing when the _9 folder is the only thing
    // present.
    if (!enabled(kind))
        return out;
    switch (kind) {
    case CleanupKind::Cfg:
        out.push_back({cfg, false});
        break;
    case CleanupKind::Nvram:
        if (isDir(nvDir))
            out.push_back({nvDir, true});
        else if (isDir(nvDir9))
            out.push_back({nvDir9, true});
        else
            out.push_back({nv, false});
        break;
    case CleanupKind::Autosave:
        out.push_back({autoSta, false});
        break;
    case CleanupKind::All:
        if (isFile(cfg))
            out.push_back({cfg, false});
        if (isFile(nv))
            out.push_back({nv, false});
        for (const QString &dir : {nvDir, nvDir9}) {
            if (isDir(dir))
                out.push_back({dir, true});
        }
        if (isFile(autoSta))
            out.push_back({autoSta, false});
        break;
    }
    return out;
}

QString GameFiles::question(CleanupKind kind, const std::vector<CleanupItem> &items)
{
    QString head;
    switch (kind) {
    case CleanupKind::Cfg:
        head = QStringLiteral("以下の.cfgファイルを削除しますか？   ");
        break;
    case CleanupKind::Nvram:
        // The heading follows the first item, which for Nvram is the only one.
        head = !items.empty() && items.front().folder ? QStringLiteral("以下のnvramフォルダを削除しますか？   ")
                                                      : QStringLiteral("以下の.nvファイルを削除しますか？   ");
        break;
    case CleanupKind::Autosave:
        head = QStringLiteral("以下のautosave.staファイルを削除しますか？   ");
        break;
    case CleanupKind::All:
        head = QStringLiteral("以下の設定ファイルを削除しますか？   ");
        break;
    }
    QStringList lines;
    for (const CleanupItem &i : items)
        lines << i.shown();
    return head + QStringLiteral("\r\n\r\n") + lines.join(QStringLiteral("\r\n")) + QStringLiteral("    ");
}

QString GameFiles::failedMessage(CleanupKind kind)
{
    return kind == CleanupKind::All ? QStringLiteral("削除に失敗しました。   ") : QStringLiteral("削除できませんでした。   ");
}

GameFiles::Result GameFiles::remove(CleanupKind kind, const std::vector<CleanupItem> &items) const
{
    for (const CleanupItem &i : items) {
        if (i.folder) {
            // A folder that is gone already counts as deleted.
            if (isDir(i.path) && !removeFolder(i.path))
                return Result::Failed;
            continue;
        }
        const QFileInfo fi(i.path);
        // A dangling link reports that it does not exist, yet isSymLink() keeps it in line for
        // removal.
        if (!fi.exists() && !fi.isSymLink())
            continue;
        // After a failed remove the path is checked again, and the run stops only if it is still
        // there; any items before it are already deleted.
        if (!QFile::remove(i.path) && (QFileInfo(i.path).exists() || QFileInfo(i.path).isSymLink()))
            return Result::Failed;
        // The game's folder goes when the automatic state was all it held.
        if (kind == CleanupKind::All && i.path == autoSta)
            QDir().rmdir(staDir);
    }
    return Result::Deleted;
}

namespace WebLookup {

namespace {

QUrl withPath(const QString &base, const QString &path)
{
    // The slash is added first, so a base path "/mantis" becomes "/mantis/search.php" and not
    // "/mantissearch.php".
    QUrl url(base.trimmed());
    QString p = url.path();
    if (!p.endsWith(u'/'))
        p += u'/';
    url.setPath(p + path);
    return url;
}

} // namespace

QUrl testers(const Settings &s, const QString &driver)
{
    QUrl url = withPath(s.testersUrl, QStringLiteral("search.php"));
    QUrlQuery q;
    q.setQueryItems({{QStringLiteral("project_id"), QStringLiteral("1")},
                     {QStringLiteral("sticky_issues"), QStringLiteral("on")},
                     {QStringLiteral("sortby"), QStringLiteral("last_updated")},
                     {QStringLiteral("dir"), QStringLiteral("DESC")},
                     {QStringLiteral("hide_status_id"), QStringLiteral("0")}});
    // The driver goes in encoded: a "&" or "#" in it cannot add a parameter.
    url.setQuery(q.query(QUrl::FullyEncoded) + QStringLiteral("&driver=")
                     + QString::fromLatin1(QUrl::toPercentEncoding(driver, "/")),
                 QUrl::StrictMode);
    return url;
}

QUrl arcadeDb(const Settings &s, const QString &zip)
{
    QUrl url = withPath(s.arcadeDbUrl, QStringLiteral("dettaglio_mame.php"));
    // The zip is encoded whole, "/" included.
    url.setQuery(QStringLiteral("game_name=") + QString::fromLatin1(QUrl::toPercentEncoding(zip)), QUrl::StrictMode);
    return url;
}

QUrl githubSource(const Settings &s, const QString &source)
{
    // Each path piece encoded on its own; ".." cannot climb out of the source tree.
    QStringList pieces;
    // Empty pieces from doubled or edge slashes are dropped as well. ".." is dropped, not
    // resolved, so "sega/../x.cpp" gives "sega/x.cpp".
    for (const QString &piece : source.split(u'/', Qt::SkipEmptyParts)) {
        if (piece == QLatin1String("..") || piece == QLatin1String("."))
            continue;
        pieces << QString::fromLatin1(QUrl::toPercentEncoding(piece));
    }
    QUrl url(s.githubUrl.trimmed());
    // The base path is taken in its encoded form, to match the already encoded pieces joined to
    // it.
    QString p = url.path(QUrl::FullyEncoded);
    if (!p.endsWith(u'/'))
        p += u'/';
    url.setPath(p + QStringLiteral("mamedev/mame/blob/master/src/mame/") + pieces.join(u'/'), QUrl::StrictMode);
    return url;
}

} // namespace WebLookup
