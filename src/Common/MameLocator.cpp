/*
 * Finds the MAME executable, first on the PATH and then in two games folders, or returns empty.
 */
#include "Common/MameLocator.h"

#include <QStandardPaths>

namespace MameLocator {

QString findOnPath()
{
    QString found = QStandardPaths::findExecutable(QStringLiteral("mame"));
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(QStringLiteral("mame"), {QStringLiteral("/usr/games"),
                                                                        QStringLiteral("/usr/local/games")});
    return found;
}

} // namespace MameLocator
