/*
 * Chooses the folder for the program's files: the executable's folder when it holds a marker file
 * and is not a CMake build tree, else a Kestrelan folder under the per-user data location.
 */
#include "Common/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace ProgramFolder {

static bool isBuildTree(const QDir &dir)
{
    return QFileInfo::exists(dir.filePath(QStringLiteral("CMakeCache.txt")));
}

QString resolve(const QString &executableDir)
{
    const QDir exe(executableDir);
    if (!isBuildTree(exe)) {
        for (const char *marker : {"portable.txt", "kestrelan.ini", "kestrelan.data", "kestrelan.res"}) {
            if (QFileInfo::exists(exe.filePath(QString::fromLatin1(marker))))
                return exe.absolutePath();
        }
    }
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Falls back to ~/.local/share when Qt reports no writable data location.
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share");
    const QString folder = QDir(data).filePath(QStringLiteral("Kestrelan"));
    QDir().mkpath(folder);
    return folder;
}

QString current()
{
    return resolve(QCoreApplication::applicationDirPath());
}

} // namespace ProgramFolder
