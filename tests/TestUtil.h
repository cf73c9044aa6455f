#pragma once

#include "Common/Catalogue.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>

namespace TestUtil {

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline TRecordset record(const QString &zip, const QString &descE = QString())
{
    TRecordset r;
    r.ZipName = zip;
    r.DescE = descE.isEmpty() ? zip : descE;
    r.DescJ = r.DescE;
    r.Kana = r.DescE;
    r.Year = QStringLiteral("1980");
    r.Maker = QStringLiteral("Namco");
    r.Master = true;
    r.Sounds = QStringLiteral("--");
    r.Screens = QStringLiteral("--");
    return r;
}

// A catalogue of the given zip names, positions and IDs in order.
inline Catalogue catalogueOf(const QStringList &zips)
{
    Catalogue c;
    for (const QString &z : zips) {
        TRecordset r = record(z);
        r.ID = static_cast<quint16>(c.size());
        r.IDString = QString::number(r.ID);
        r.MasterID = r.ID;
        c.records.push_back(r);
    }
    return c;
}

// kestrelan-tool run as a child process.
struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

inline ToolRun runTool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(KESTRELAN_TOOL), args);
    if (!p.waitForFinished(60000))
        qFatal("kestrelan-tool did not finish");
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

} // namespace TestUtil
