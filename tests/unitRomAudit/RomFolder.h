#pragma once

// ROM folders for the audit's window tests: archives with chosen contents and
// a hand-made machine list whose hashes are those of the contents.

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>

#include <zip.h>

#include <array>
#include <utility>

namespace RomFolder {

inline quint32 crc32(const QByteArray &bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 c = 0xffffffffu;
    for (char b : bytes)
        c = table[(c ^ quint8(b)) & 0xffu] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

inline QString crcHex(const QByteArray &bytes)
{
    return QStringLiteral("%1").arg(crc32(bytes), 8, 16, QLatin1Char('0'));
}

// Contents of SIZE bytes that differ from seed to seed.
inline QByteArray contents(int seed, int size = 64)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((seed * 131 + i * 7) & 0xff);
    return b;
}

// Writes a zip archive at PATH holding the members (name, contents).
inline bool writeZip(const QString &path, const QList<std::pair<QString, QByteArray>> &members)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za)
        return false;
    for (const auto &[name, bytes] : members) {
        zip_source_t *src = zip_source_buffer(za, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        if (!src || zip_file_add(za, name.toUtf8().constData(), src, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(src);
            zip_discard(za);
            return false;
        }
    }
    return zip_close(za) == 0;
}

struct Rom {
    QString name;
    QByteArray bytes;   // what the list's size, crc and sha1 describe
    QString merge;      // the name in the parent, for a ROM the clone shares
};

struct Machine {
    QString name;
    QString description;
    QString cloneOf;
    QList<Rom> roms;
};

// A machine list as MAME writes it, for MACHINES.
inline QByteArray listXml(const QList<Machine> &machines)
{
    QByteArray out = "<?xml version=\"1.0\"?>\n<mame build=\"0.251 (test)\" debug=\"no\" mameconfig=\"10\">\n";
    for (const Machine &m : machines) {
        out += "\t<machine name=\"" + m.name.toUtf8() + "\" sourcefile=\"test/test.cpp\"";
        if (!m.cloneOf.isEmpty())
            out += " cloneof=\"" + m.cloneOf.toUtf8() + "\" romof=\"" + m.cloneOf.toUtf8() + "\"";
        out += ">\n\t\t<description>" + m.description.toUtf8() + "</description>\n\t\t<year>1981</year>\n"
               "\t\t<manufacturer>Test</manufacturer>\n";
        for (const Rom &r : m.roms) {
            out += "\t\t<rom name=\"" + r.name.toUtf8() + "\"";
            if (!r.merge.isEmpty())
                out += " merge=\"" + r.merge.toUtf8() + "\"";
            out += " size=\"" + QByteArray::number(r.bytes.size()) + "\" crc=\"" + crcHex(r.bytes).toLatin1()
                   + "\" sha1=\"" + QCryptographicHash::hash(r.bytes, QCryptographicHash::Sha1).toHex()
                   + "\" region=\"maincpu\" offset=\"0\"/>\n";
        }
        out += "\t\t<driver status=\"good\" emulation=\"good\" savestate=\"supported\"/>\n\t</machine>\n";
    }
    return out + "</mame>\n";
}

} // namespace RomFolder
