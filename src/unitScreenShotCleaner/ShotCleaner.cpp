/*
 * Sorts the entries of the snapshot folder into kinds to remove or rework, then carries them out.
 * classify reads the folder once and yields Entries in listing order, judging each name by whether
 * the catalogue's FindZip gives a non-negative index. rowsOf turns an entry into the dialog's
 * rows. clean classifies afresh, acts on each entry and reports through its step callback.
 * analysedText and cleanedText format the counts for the status line.
 */
#include "unitScreenShotCleaner/ShotCleaner.h"

#include "Common/Catalogue.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace ShotCleaner {

std::vector<Row> rowsOf(const Entry &e)
{
    switch (e.kind) {
    case Kind::UnknownShot: return {{QStringLiteral("不明なZIP名ショット"), e.name}};
    case Kind::NonPng: return {{QStringLiteral("PNG以外"), e.name}};
    case Kind::UnneededFolder: return {{QStringLiteral("不要フォルダ"), e.name}};
    case Kind::RedundantFolder: return {{QStringLiteral("PNG重複フォルダ"), e.name}};
    case Kind::MoveOut:
        // A move-out is listed as two rows: the rename (folder, platform separator, "0000.png ->
        // ", folder, ".png") and the removal of the folder.
        return {{QStringLiteral("フォルダ内から移動"),
                 e.name + QDir::separator() + QStringLiteral("0000.png -> ") + e.name + QStringLiteral(".png")},
                {QStringLiteral("フォルダを削除"), e.name}};
    }
    // Reached only for a value outside the enum.
    return {};
}

bool classify(const QString &snapDir, const Catalogue &c, const Tasks &tasks, std::vector<Entry> &entries)
{
    // Cleared first, so a failed read leaves the list empty.
    entries.clear();
    const QDir dir(snapDir);
    if (!dir.isReadable())
        return false;
    // No hidden entries; links are listed so that they can be passed over, never followed.
    QDirIterator it(snapDir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        const QString name = fi.fileName();
        if (fi.isSymLink() || name.startsWith(u'.'))
            continue;
        // A folder is unneeded when no machine has its name. It is redundant when NAME.png already
        // sits beside it or it holds no 0000.png, and otherwise it is a move-out. For example, a
        // known folder abc with abc.png beside it is redundant.
        if (fi.isDir()) {
            if (c.FindZip(name) < 0) {
                if (tasks.unneededFolders)
                    entries.push_back({Kind::UnneededFolder, name});
            } else if (QFileInfo::exists(dir.filePath(name + QStringLiteral(".png")))
                       || !QFileInfo::exists(dir.filePath(name + QStringLiteral("/0000.png")))) {
                if (tasks.unneededFolders)
                    entries.push_back({Kind::RedundantFolder, name});
            } else if (tasks.moveOut) {
                entries.push_back({Kind::MoveOut, name});
            }
            // Folders never fall through to the file rules below.
            continue;
        }
        const qsizetype dot = name.lastIndexOf(u'.');
        // Lower-cased, so A.PNG counts as a picture. A name without a dot gets an empty extension
        // and is treated as non-PNG.
        const QString ext = dot < 0 ? QString() : name.mid(dot).toLower();
        if (ext != QLatin1String(".png")) {
            if (tasks.nonPng)
                entries.push_back({Kind::NonPng, name});
        } else if (c.FindZip(name.left(name.size() - 4)) < 0) {
            if (tasks.unknownShots)
                entries.push_back({Kind::UnknownShot, name});
        }
    }
    return true;
}

QString analysedText(int files, int folders)
{
    return QStringLiteral("削除ファイル数 = %1,  削除フォルダ数 = %2").arg(files).arg(folders);
}

QString cleanedText(int files, int folders)
{
    return QStringLiteral("削除したファイル数 = %1,  削除したフォルダ数 = %2").arg(files).arg(folders);
}

Outcome clean(const QString &snapDir, const Catalogue &c, const Tasks &tasks,
              const std::function<bool(const QString &path)> &trash,
              const std::function<void(const QString &status, const std::vector<Row> &rows)> &step)
{
    Outcome out;
    std::vector<Entry> entries;
    // Classifies again instead of reusing the analysis, so the folder's present state and the
    // current tasks decide what is done.
    out.readError = !classify(snapDir, c, tasks, entries);
    const QDir dir(snapDir);
    for (const Entry &e : entries) {
        // Native separators are used only in the status text; the actions use the plain path.
        const QString path = QDir::toNativeSeparators(dir.filePath(e.name));
        if (e.kind == Kind::MoveOut) {
            if (step)
                step(QStringLiteral("フォルダ内から移動中: ") + path, out.rows);
            // The folder goes only when the picture was all it held.
            if (QFile::rename(dir.filePath(e.name + QStringLiteral("/0000.png")), dir.filePath(e.name + QStringLiteral(".png"))))
                dir.rmdir(e.name);
        } else {
            if (step)
                step(QStringLiteral("ゴミ箱に移動中: ") + path, out.rows);
            trash(dir.filePath(e.name));
        }
        // Rows and counts are added after each entry, whatever trash or rename returned.
        for (const Row &r : rowsOf(e))
            out.rows.push_back(r);
        (e.folder() ? out.folders : out.files) += 1;
        // The call made after an entry has an empty status, so the dialog only adds the new rows.
        if (step)
            step(QString(), out.rows);
    }
    return out;
}

} // namespace ShotCleaner
