#include "Common/Trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace Trash {

namespace {

// Creates DIR and its missing parents readable by the user alone, as the
// freedesktop.org XDG base directory and trash conventions ask.
bool makePrivatePath(const QString &dir)
{
    if (QFileInfo(dir).isDir())
        return true;
    const QString parent = QFileInfo(dir).absolutePath();
    if (parent != dir && !makePrivatePath(parent))
        return false;
    return QDir().mkdir(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) || QFileInfo(dir).isDir();
}

} // namespace

bool move(const QString &path)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || !QDir::isAbsolutePath(data))
        return false;
    const QString home = QDir(data).filePath(QStringLiteral("Trash"));
    if (!makePrivatePath(home + QStringLiteral("/files")) || !makePrivatePath(home + QStringLiteral("/info")))
        return false;
    QString inTrash;
    if (!QFile::moveToTrash(QFileInfo(path).absoluteFilePath(), &inTrash))
        return false;
    return QDir::isAbsolutePath(inTrash);
}

} // namespace Trash
