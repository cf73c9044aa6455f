#pragma once

// Machine lists and ROM files made by the tests: entries whose hashes the
// test computes from contents it chooses, and contents with a chosen CRC-32.
#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <zlib.h>

namespace RomFixtures {

inline quint32 crcOf(const QByteArray &b)
{
    return quint32(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(b.constData()), uInt(b.size())));
}

inline QString hex(quint32 v)
{
    return QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0'));
}

inline QString sha1Of(const QByteArray &b)
{
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha1).toHex());
}

// SIZE bytes (SIZE >= 4) that start with SEED's pattern and end in the four
// bytes that make their CRC-32 TARGET: same length and CRC, other contents.
inline QByteArray withCrc(qsizetype size, quint32 target, char seed = 'x')
{
    static quint32 table[256];
    static quint8 inverse[256];
    static bool ready = false;
    if (!ready) {
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
            table[i] = c;
            inverse[c >> 24] = quint8(i);
        }
        ready = true;
    }
    QByteArray out(size - 4, seed);
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = char(seed + (i % 7));
    // The table indexes the last four steps must take, found backwards from the target.
    quint32 t = target ^ 0xFFFFFFFFu;
    quint8 idx[4];
    for (int k = 3; k >= 0; --k) {
        idx[k] = inverse[t >> 24];
        t = (t ^ table[idx[k]]) << 8;
    }
    quint32 reg = crcOf(out) ^ 0xFFFFFFFFu;
    for (int k = 0; k < 4; ++k) {
        out.append(char((reg ^ idx[k]) & 0xFF));
        reg = (reg >> 8) ^ table[idx[k]];
    }
    return out;
}

// One <rom> line for CONTENTS, with EXTRA attributes after the hashes.
inline QString rom(const QString &name, const QByteArray &contents, const QString &extra = QString())
{
    return QStringLiteral("\t\t<rom name=\"%1\" size=\"%2\" crc=\"%3\" sha1=\"%4\"%5 region=\"maincpu\" offset=\"0\"/>")
        .arg(name)
        .arg(contents.size())
        .arg(hex(crcOf(contents)), sha1Of(contents), extra.isEmpty() ? QString() : u' ' + extra);
}

inline QString nodumpRom(const QString &name, qsizetype size)
{
    return QStringLiteral("\t\t<rom name=\"%1\" size=\"%2\" status=\"nodump\" region=\"maincpu\" offset=\"0\"/>")
        .arg(name)
        .arg(size);
}

inline QString disk(const QString &name, const QByteArray &sha1, const QString &extra = QString())
{
    return QStringLiteral("\t\t<disk name=\"%1\" sha1=\"%2\"%3 region=\"disks\" index=\"0\" writable=\"no\"/>")
        .arg(name, QString::fromLatin1(sha1.toHex()), extra.isEmpty() ? QString() : u' ' + extra);
}

// A machine: its start-line attributes after the name ("cloneof=… romof=…"), and its body lines.
inline QString machine(const QString &name, const QString &attributes, const QStringList &body)
{
    QString out = QStringLiteral("\t<machine name=\"%1\" sourcefile=\"test.cpp\"%2>\n")
                      .arg(name, attributes.isEmpty() ? QString() : u' ' + attributes);
    out += QStringLiteral("\t\t<description>%1</description>\n").arg(name);
    for (const QString &l : body)
        out += l + u'\n';
    out += QStringLiteral("\t</machine>\n");
    return out;
}

inline QString list(const QStringList &machines)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<mame build=\"0.251 (test)\" debug=\"no\" mameconfig=\"10\">\n")
           + machines.join(QString()) + QStringLiteral("</mame>\n");
}

// An uncompressed CHD of version 5 holding DATA (one hunk) whose
// data-and-metadata SHA-1 says SHA1: an image MAME opens. With PARENTSHA1,
// a difference image that names the image of that SHA-1 as its parent.
inline QByteArray chdV5(const QByteArray &sha1, const QByteArray &data = QByteArray(4096, '\x11'),
                        const QByteArray &parentSha1 = QByteArray())
{
    const quint32 hunk = 4096;
    QByteArray h(124, '\0');
    h.replace(0, 8, "MComprHD");
    auto be32 = [&h](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            h[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
    };
    be32(8, 124);
    be32(12, 5);
    be32(36, quint32(data.size()));      // logical bytes (low half)
    be32(44, 124);                       // the map, right after the header
    be32(56, hunk);                      // hunk bytes
    be32(60, 512);                       // unit bytes
    h.replace(64, 20, QCryptographicHash::hash(data, QCryptographicHash::Sha1));
    h.replace(84, 20, sha1);
    if (parentSha1.size() == 20)
        h.replace(104, 20, parentSha1);
    const quint32 hunks = (quint32(data.size()) + hunk - 1) / hunk;
    QByteArray out = h;
    for (quint32 i = 0; i < hunks; ++i) {
        out.append(char(0)).append(char(0)).append(char(0)).append(char(i + 1)); // hunk I at (I + 1) * HUNK
    }
    out.append(QByteArray(int(hunk) - out.size(), '\0'));
    QByteArray padded = data;
    padded.append(QByteArray(int(hunks * hunk) - data.size(), '\0'));
    return out + padded;
}

inline bool write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace RomFixtures
