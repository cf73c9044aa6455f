#pragma once

// Writes the picture archives the tests and benchmarks read: zip through
// libzip, 7z through libarchive, members in the order given.
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>

#include <archive.h>
#include <archive_entry.h>
#include <zip.h>

namespace PictureArchiveWriter {

using Members = QList<QPair<QString, QByteArray>>;

inline QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A W x H picture in one colour, as PNG or JPEG bytes.
inline QByteArray picture(QSize size, QColor colour, const char *format = "PNG")
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return encoded(image, format);
}

inline bool writeZip(const QString &path, const Members &members, bool store = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z)
        return false;
    // The bytes stay alive until zip_close has written them.
    QList<QByteArray> kept;
    for (const auto &[name, bytes] : members) {
        kept.append(bytes);
        zip_source_t *src = zip_source_buffer(z, kept.last().constData(), zip_uint64_t(kept.last().size()), 0);
        const zip_int64_t i = zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
        if (i < 0) {
            zip_source_free(src);
            zip_discard(z);
            return false;
        }
        zip_set_file_compression(z, zip_uint64_t(i), store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    return zip_close(z) == 0;
}

// COMPRESSION: libarchive's 7zip option ("lzma2", "deflate", "store"…). One solid block, as 7-Zip writes by default.
inline bool write7z(const QString &path, const Members &members, const char *compression = "lzma2")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    archive *a = archive_write_new();
    archive_write_set_format_7zip(a);
    archive_write_set_format_option(a, "7zip", "compression", compression);
    if (archive_write_open_filename(a, QFile::encodeName(path).constData()) != ARCHIVE_OK) {
        archive_write_free(a);
        return false;
    }
    bool ok = true;
    for (const auto &[name, bytes] : members) {
        archive_entry *e = archive_entry_new();
        archive_entry_set_pathname_utf8(e, name.toUtf8().constData());
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_size(e, bytes.size());
        ok = ok && archive_write_header(a, e) == ARCHIVE_OK
            && archive_write_data(a, bytes.constData(), size_t(bytes.size())) == bytes.size();
        archive_entry_free(e);
    }
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}

// Sets the uncompressed size that a zip's local and central headers give
// for member NAME (the first of that name), as a hostile archive would.
inline bool claimSize(const QString &path, const QString &name, quint32 size)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    QByteArray b = f.readAll();
    const QByteArray n = name.toUtf8();
    auto le16 = [&](qsizetype at) { return quint16(uchar(b[at]) | uchar(b[at + 1]) << 8); };
    auto put32 = [&](qsizetype at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    int patched = 0;
    for (qsizetype at = 0; at + 46 <= b.size(); ++at) {
        if (b.at(at) != 'P' || b.at(at + 1) != 'K')
            continue;
        if (b.at(at + 2) == 3 && b.at(at + 3) == 4 && b.mid(at + 30, le16(at + 26)) == n) {
            put32(at + 22, size);
            ++patched;
        } else if (b.at(at + 2) == 1 && b.at(at + 3) == 2 && b.mid(at + 46, le16(at + 28)) == n) {
            put32(at + 24, size);
            ++patched;
        }
    }
    f.seek(0);
    return patched == 2 && f.write(b) == b.size();
}

// Keeps the first half of the file, as a download cut short leaves it.
inline bool cut(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadWrite) && f.resize(f.size() / 2);
}

} // namespace PictureArchiveWriter
