#pragma once

#include "Common/Catalogue.h"
#include "Common/CatalogueFile.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <utility>
#include <sys/mount.h>
#include <sys/statvfs.h>

namespace TestUtil {

// A program built beside the tests, named by its path relative to the test
// executable's folder. The build passes relative paths only, so that a second
// clone compiles to the same objects and reuses the compiler cache.
inline QString built(const char *relative)
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') + QString::fromUtf8(relative));
}

// The absolute paths of what the tests start (QStrings, not literals).
#define KESTRELAN_TOOL TestUtil::built(KESTRELAN_TOOL_FROM_TESTS)
#define FAKE_MAME TestUtil::built("fake_mame" KESTRELAN_EXE_SUFFIX)
#define RECORDER TestUtil::built("recorder" KESTRELAN_EXE_SUFFIX)
#define SAVE_LOOP TestUtil::built("save_loop" KESTRELAN_EXE_SUFFIX)
#define PLAY_FOR TestUtil::built("play_for" KESTRELAN_EXE_SUFFIX)
#define PLAY_HOST TestUtil::built("play_host" KESTRELAN_EXE_SUFFIX)
#define PEAK_RSS TestUtil::built("peak_rss" KESTRELAN_EXE_SUFFIX)
#define KESTRELAN_BINARY_DIR TestUtil::built("..")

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

// What a test's program folder holds: the catalogue, and the files beside it
// by their path in the folder (a path ending in "/" is an empty folder).
struct FolderContents {
    Catalogue catalogue;
    QList<std::pair<QString, QByteArray>> files;
};

// Writes CONTENTS into DIR (made when missing); false when any of it cannot be written.
[[nodiscard]] inline bool makeProgramFolder(const QString &dir, const FolderContents &contents)
{
    const QDir d(dir);
    if (!d.mkpath(QStringLiteral(".")) || !CatalogueFile::write(d.filePath(QStringLiteral("kestrelan.data")), contents.catalogue))
        return false;
    for (const auto &[path, bytes] : contents.files) {
        if (!d.mkpath(path.endsWith(u'/') ? path : QFileInfo(d.filePath(path)).path()))
            return false;
        if (path.endsWith(u'/'))
            continue;
        QFile f(d.filePath(path));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return false;
    }
    return true;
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
    p.start(KESTRELAN_TOOL, args);
    if (!p.waitForFinished(60000))
        qFatal("kestrelan-tool did not finish");
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// A small tmpfs of its own, to be filled to the last byte: the disk-full
// cases. Mounting needs root; when it is refused, reason() says why.
class SmallDisk {
public:
    explicit SmallDisk(int kb = 64)
    {
        if (!m_dir.isValid()) {
            m_reason = QStringLiteral("no temporary folder");
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(kb) + "k,mode=0700";
        if (::mount("tmpfs", m_dir.path().toLocal8Bit().constData(), "tmpfs", 0, options.constData()) != 0) {
            m_reason = QStringLiteral("cannot mount a tmpfs: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_dir.path().toLocal8Bit().constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return m_mounted; }
    QString reason() const { return m_reason; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // Takes every free byte but LEAVE (rounded to whole pages), so that a
    // write of more than that fails.
    void fill(qint64 leave = 0)
    {
        QFile f(filePath(QStringLiteral(".filler")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return;
        const QByteArray block(4096, 'x');
        if (leave > 0) {
            struct statvfs st;
            if (::statvfs(path().toLocal8Bit().constData(), &st) != 0)
                return;
            const qint64 free = qint64(st.f_bavail) * qint64(st.f_frsize);
            for (qint64 n = 0; n + leave < free; n += block.size()) {
                if (f.write(block) != block.size())
                    break;
            }
            return;
        }
        while (f.write(block) == block.size()) {
        }
        // The last page may still take a few bytes.
        while (f.write("x", 1) == 1) {
        }
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_reason;
};

} // namespace TestUtil
