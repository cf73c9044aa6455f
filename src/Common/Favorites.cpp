/*
 * Reads and writes the favourites file in the program directory. read() reports whether the file
 * existed and keeps at most kMaxEntries lines, flagging any cut. write() saves the lines as UTF-8
 * with a BOM.
 */
#include "Common/Favorites.h"

#include "Common/TextFile.h"

#include <QDir>
#include <QFileInfo>

namespace Favorites {

QString tooManyMessage()
{
    return QStringLiteral("お気に入りの最大数は ") + QString::number(kMaxEntries)
        + QStringLiteral(" 件です。\r\nそれ以上の項目は削除されます。");
}

ReadResult read(const QString &programDir)
{
    ReadResult result;
    const QString path = QDir(programDir).filePath(fileName());
    if (!QFileInfo::exists(path))
        return result;
    result.existed = true;
    result.lines = TextFile::readLines(path, TextFile::Fallback::Utf8);
    if (result.lines.size() > kMaxEntries) {
        result.lines = result.lines.mid(0, kMaxEntries);
        result.truncated = true;
    }
    return result;
}

bool write(const QString &programDir, const QStringList &lines)
{
    return TextFile::writeLines(QDir(programDir).filePath(fileName()), lines, TextFile::Encoding::Utf8Bom);
}

} // namespace Favorites
