#include "Common/MameFiles.h"

#include "Common/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QUrlQuery>

namespace {

bool isFile(const QString &path)
{
    const QFileInfo fi(path);
    return fi.exists() && !fi.isDir();
}

bool isDir(const QString &path)
{
    const QFileInfo fi(path);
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

QStringList GameFiles::existing() const
{
    QStringList out;
    if (isFile(cfg))
        out << shownPath(cfg);
    if (isFile(nv))
        out << shownPath(nv);
    if (isDir(nvDir))
        out << shownPath(nvDir, true);
    if (isDir(nvDir9))
        out << shownPath(nvDir9, true);
    if (isFile(autoSta))
        out << shownPath(autoSta);
    return out;
}

GameFiles::Result GameFiles::deleteAll() const
{
    if (isFile(cfg) && !QFile::remove(cfg))
        return Result::Failed;
    if (isFile(nv) && !QFile::remove(nv))
        return Result::Failed;
    for (const QString &dir : {nvDir, nvDir9}) {
        if (isDir(dir) && !removeFolder(dir))
            return Result::Failed;
    }
    if (isFile(autoSta)) {
        if (!QFile::remove(autoSta))
            return Result::Failed;
        // The game's folder goes when the automatic state was all it held.
        QDir().rmdir(staDir);
    }
    return Result::Deleted;
}

namespace WebLookup {

namespace {

QUrl withPath(const QString &base, const QString &path)
{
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
    url.setQuery(QStringLiteral("game_name=") + QString::fromLatin1(QUrl::toPercentEncoding(zip)), QUrl::StrictMode);
    return url;
}

QUrl githubSource(const Settings &s, const QString &source)
{
    // Each path piece encoded on its own; ".." cannot climb out of the source tree.
    QStringList pieces;
    for (const QString &piece : source.split(u'/', Qt::SkipEmptyParts)) {
        if (piece == QLatin1String("..") || piece == QLatin1String("."))
            continue;
        pieces << QString::fromLatin1(QUrl::toPercentEncoding(piece));
    }
    QUrl url(s.githubUrl.trimmed());
    QString p = url.path(QUrl::FullyEncoded);
    if (!p.endsWith(u'/'))
        p += u'/';
    url.setPath(p + QStringLiteral("mamedev/mame/blob/master/src/mame/") + pieces.join(u'/'), QUrl::StrictMode);
    return url;
}

} // namespace WebLookup
