#pragma once

// What the harnesses share: quiet Qt messages, one scratch folder per process
// for the readers that only take a path, and a small catalogue to apply lists to.

#include "Common/Catalogue.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace Fuzz {

inline void quiet()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}

// Under TMPDIR, which scripts/fuzz points into the build folder.
inline const QString &scratch()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        if (!dir.isValid())
            abort();
        return dir.path();
    }();
    return path;
}

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// Replaces scratch()/NAME with the bytes; the same path every time keeps it cheap.
inline QString put(const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(scratch()).filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        abort();
    return path;
}

inline QString put(const QString &name, const uint8_t *data, size_t size)
{
    return put(name, bytes(data, size));
}

// A few machines in catalogue order: masters, a clone, working and not.
inline Catalogue catalogue()
{
    static const char *const zips[][2] = {{"1942", "capcom/1942.cpp"},      {"galaga", "namco/galaga.cpp"},
                                          {"gradius", "konami/nemesis.cpp"}, {"mspacman", "pacman/pacman.cpp"},
                                          {"pacman", "pacman/pacman.cpp"},   {"puckman", "pacman/pacman.cpp"},
                                          {"sf2", "capcom/cps1.cpp"},        {"xevious", "namco/xevious.cpp"}};
    Catalogue c;
    for (const auto &z : zips) {
        TRecordset r;
        r.ZipName = QLatin1String(z[0]);
        r.Source = QLatin1String(z[1]);
        r.DescE = r.ZipName + QStringLiteral(" (World)");
        r.DescJ = r.DescE;
        r.Kana = r.DescE;
        r.Master = true;
        r.Status = true;
        r.ID = static_cast<quint16>(c.records.size());
        r.IDString = QString::number(r.ID);
        c.records.push_back(r);
    }
    c[3].Master = false;
    c[3].CloneOf = QStringLiteral("pacman");
    c[3].MasterID = 4;
    c[5].Master = false;
    c[5].CloneOf = QStringLiteral("pacman");
    c[5].MasterID = 4;
    c[6].Status = false;
    c[1].ROM = true;
    c.BuildZipIndex();
    return c;
}

} // namespace Fuzz
