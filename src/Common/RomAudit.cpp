#include "Common/RomAudit.h"

#include "Common/Progress.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <memory>

namespace RomAudit {

namespace {

using RomTable::DumpStatus;
using RomTable::Rom;
using RomTable::Set;
using RomTable::Table;

// What was found for one entry: its length and the hashes the depth asks for.
struct Hashes {
    qint64 size = -1;
    std::optional<quint32> crc;
    QByteArray sha1;
};

// CRC-32 and, when asked, SHA-1 of a stream of blocks.
class Hasher {
public:
    explicit Hasher(bool sha1) : m_sha1(sha1 ? std::make_unique<QCryptographicHash>(QCryptographicHash::Sha1) : nullptr) {}
    void add(const char *data, qint64 n)
    {
        while (n > 0) {
            const uInt part = uInt(qMin<qint64>(n, 1 << 30));
            m_crc = crc32(m_crc, reinterpret_cast<const Bytef *>(data), part);
            if (m_sha1)
                m_sha1->addData(QByteArrayView(data, part));
            data += part;
            n -= part;
            m_size += part;
        }
    }
    Hashes result() const
    {
        Hashes h;
        h.size = m_size;
        h.crc = quint32(m_crc);
        if (m_sha1)
            h.sha1 = m_sha1->result();
        return h;
    }

private:
    uLong m_crc = crc32(0, nullptr, 0);
    qint64 m_size = 0;
    std::unique_ptr<QCryptographicHash> m_sha1;
};

constexpr qint64 kBlock = 256 * 1024;

std::optional<Hashes> hashFile(const QString &path, bool sha1)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    Hasher h(sha1);
    QByteArray buffer(kBlock, Qt::Uninitialized);
    for (;;) {
        const qint64 got = f.read(buffer.data(), kBlock);
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        h.add(buffer.constData(), got);
    }
    return h.result();
}

// A disk image's SHA-1 from its header (CHD versions 3, 4 and 5): the hash
// of its data and metadata, which is what MAME's list gives. An image whose
// hunk map lies outside the file is one MAME cannot open: none.
std::optional<QByteArray> chdSha1(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 fileSize = f.size();
    const QByteArray head = f.read(124);
    if (head.size() < 16 || !head.startsWith("MComprHD"))
        return std::nullopt;
    auto be32 = [&head](int at) {
        return (quint32(quint8(head[at])) << 24) | (quint32(quint8(head[at + 1])) << 16)
               | (quint32(quint8(head[at + 2])) << 8) | quint32(quint8(head[at + 3]));
    };
    auto be64 = [&be32](int at) { return (quint64(be32(at)) << 32) | be32(at + 4); };
    const quint32 length = be32(8);
    const quint32 version = be32(12);
    if (head.size() < int(length))
        return std::nullopt;
    if (version == 3 || version == 4) {
        if (length != (version == 3 ? 120u : 108u))
            return std::nullopt;
        // The map (16 bytes a hunk) follows the header.
        const quint64 hunks = be32(24);
        if (quint64(length) + hunks * 16 > quint64(fileSize))
            return std::nullopt;
        return head.mid(version == 3 ? 80 : 48, 20);
    }
    if (version != 5 || length != 124)
        return std::nullopt;
    const quint64 logical = be64(32);
    const quint64 mapOffset = be64(40);
    const quint32 hunkBytes = be32(56);
    if (hunkBytes == 0 || mapOffset < 124 || mapOffset > quint64(fileSize))
        return std::nullopt;
    const quint64 hunks = (logical + hunkBytes - 1) / hunkBytes;
    if (be32(16) == 0) {
        // Uncompressed: four bytes a hunk.
        if (mapOffset + hunks * 4 > quint64(fileSize))
            return std::nullopt;
    } else {
        // Compressed: a 16-byte map header giving the length of the map after it.
        if (!f.seek(qint64(mapOffset)))
            return std::nullopt;
        const QByteArray map = f.read(16);
        if (map.size() < 16)
            return std::nullopt;
        const quint32 mapBytes = (quint32(quint8(map[0])) << 24) | (quint32(quint8(map[1])) << 16)
                                 | (quint32(quint8(map[2])) << 8) | quint32(quint8(map[3]));
        if (mapOffset + 16 + mapBytes > quint64(fileSize))
            return std::nullopt;
    }
    return head.mid(84, 20);
}

// One member of an archive.
struct Member {
    QString name;
    QString lowerName;
    qint64 size = -1;
    std::optional<quint32> crc;     // from the archive's directory (zip), or once read (7z)
    zip_uint64_t index = 0;
    std::optional<Hashes> contents; // once read
};

enum class Kind { Zip, SevenZip };

// An archive's directory, read once.
class Archive {
public:
    Archive(const QString &path, Kind kind) : m_path(path), m_kind(kind)
    {
        if (kind == Kind::Zip)
            listZip();
        else
            list7z();
    }
    ~Archive()
    {
        if (m_zip)
            zip_discard(m_zip);
    }
    Archive(const Archive &) = delete;
    Archive &operator=(const Archive &) = delete;

    const QString &path() const { return m_path; }

    // MAME's search: the name with the CRC, then the CRC under any name, then
    // the name alone (a wrong file is more use to report than none); names
    // ignore letter case and may sit in a folder of the archive.
    Member *find(const QString &name, bool byCrc, quint32 want, bool full)
    {
        if (m_kind == Kind::SevenZip && byCrc)
            hash7z(full); // 7z directories hold no CRC that libarchive hands out
        const QString lower = name.toLower();
        const QString tail = u'/' + lower;
        auto named = [&](const Member &m) { return m.lowerName == lower; };
        auto inFolder = [&](const Member &m) { return m.lowerName.endsWith(tail); };
        if (byCrc) {
            auto hasCrc = [want](const Member &m) {
                const std::optional<quint32> &c = m.contents ? m.contents->crc : m.crc;
                return c.has_value() && c.value() == want;
            };
            for (Member &m : m_members)
                if (hasCrc(m) && named(m))
                    return &m;
            for (Member &m : m_members)
                if (hasCrc(m) && inFolder(m))
                    return &m;
            for (Member &m : m_members)
                if (hasCrc(m))
                    return &m;
        }
        for (Member &m : m_members)
            if (named(m))
                return &m;
        for (Member &m : m_members)
            if (inFolder(m))
                return &m;
        return nullptr;
    }

    // The member's hashes at DEPTH: its directory's in quick depth, its contents' in full depth.
    Hashes hashes(Member &m, bool full)
    {
        if (!full && m.crc) {
            Hashes h;
            h.size = m.size;
            h.crc = m.crc;
            return h;
        }
        if (!m.contents || (full && m.contents->sha1.isEmpty())) {
            if (m_kind == Kind::Zip)
                hashZipMember(m, full);
            else
                hash7z(full);
        }
        if (m.contents)
            return *m.contents;
        // Contents that cannot be read: what the directory says, no checksum.
        Hashes h;
        h.size = m.size;
        return h;
    }

private:
    void listZip()
    {
        int code = 0;
        m_zip = zip_open(QFile::encodeName(m_path).constData(), ZIP_RDONLY, &code);
        if (!m_zip)
            return;
        const zip_int64_t n = zip_get_num_entries(m_zip, 0);
        m_members.reserve(size_t(qMax<zip_int64_t>(0, n)));
        for (zip_int64_t i = 0; i < n; ++i) {
            zip_stat_t st;
            zip_stat_init(&st);
            if (zip_stat_index(m_zip, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
                continue;
            Member m;
            m.name = QString::fromUtf8(st.name);
            if (m.name.endsWith(u'/'))
                continue; // a folder entry
            m.lowerName = m.name.toLower();
            m.index = zip_uint64_t(i);
            if (st.valid & ZIP_STAT_SIZE)
                m.size = st.size <= zip_uint64_t(INT64_MAX) ? qint64(st.size) : -1;
            if (st.valid & ZIP_STAT_CRC)
                m.crc = quint32(st.crc);
            m_members.push_back(std::move(m));
        }
        close();
    }

public:
    // Lets go of the open archive (a whole-list audit would otherwise hold thousands).
    void close()
    {
        if (m_zip) {
            zip_discard(m_zip);
            m_zip = nullptr;
        }
    }

private:
    void hashZipMember(Member &m, bool full)
    {
        if (!m_zip) {
            int code = 0;
            m_zip = zip_open(QFile::encodeName(m_path).constData(), ZIP_RDONLY, &code);
        }
        if (!m_zip)
            return;
        zip_file_t *f = zip_fopen_index(m_zip, m.index, 0);
        if (!f)
            return;
        Hasher h(full);
        QByteArray buffer(kBlock, Qt::Uninitialized);
        bool ok = true;
        for (;;) {
            const zip_int64_t got = zip_fread(f, buffer.data(), zip_uint64_t(kBlock));
            if (got < 0) {
                ok = false; // damaged data (libzip also checks the CRC at the end)
                break;
            }
            if (got == 0)
                break;
            h.add(buffer.constData(), got);
        }
        zip_fclose(f);
        if (ok)
            m.contents = h.result();
    }

    struct ArchiveReader {
        struct archive *a = archive_read_new();
        ~ArchiveReader()
        {
            if (a)
                archive_read_free(a);
        }
    };

    bool open7z(ArchiveReader &r) const
    {
        if (!r.a)
            return false;
        archive_read_support_format_7zip(r.a);
        return archive_read_open_filename(r.a, QFile::encodeName(m_path).constData(), 64 * 1024) == ARCHIVE_OK;
    }

    void list7z()
    {
        ArchiveReader r;
        if (!open7z(r))
            return;
        struct archive_entry *entry = nullptr;
        int rc;
        while ((rc = archive_read_next_header(r.a, &entry)) == ARCHIVE_OK || rc == ARCHIVE_WARN) {
            if (archive_entry_filetype(entry) != AE_IFREG)
                continue;
            Member m;
            const char *utf8 = archive_entry_pathname_utf8(entry);
            m.name = utf8 ? QString::fromUtf8(utf8) : QString::fromLocal8Bit(archive_entry_pathname(entry));
            m.lowerName = m.name.toLower();
            m.size = archive_entry_size_is_set(entry) ? qint64(archive_entry_size(entry)) : -1;
            m_members.push_back(std::move(m));
        }
    }

    // Reads every member once (a 7z archive is mostly one solid stream).
    void hash7z(bool full)
    {
        if (m_hashed7z == (full ? 2 : 1) || m_hashed7z == 2)
            return;
        m_hashed7z = full ? 2 : 1;
        ArchiveReader r;
        if (!open7z(r))
            return;
        struct archive_entry *entry = nullptr;
        QByteArray buffer(kBlock, Qt::Uninitialized);
        size_t next = 0;
        int rc;
        while ((rc = archive_read_next_header(r.a, &entry)) == ARCHIVE_OK || rc == ARCHIVE_WARN) {
            if (archive_entry_filetype(entry) != AE_IFREG)
                continue;
            if (next >= m_members.size())
                break;
            Member &m = m_members[next++];
            Hasher h(full);
            bool ok = true;
            for (;;) {
                const la_ssize_t got = archive_read_data(r.a, buffer.data(), size_t(kBlock));
                if (got < 0) {
                    ok = false;
                    break;
                }
                if (got == 0)
                    break;
                h.add(buffer.constData(), got);
            }
            if (!ok)
                break; // the rest of a damaged solid stream cannot be read either
            m.contents = h.result();
            m.crc = m.contents->crc;
            if (m.size < 0)
                m.size = m.contents->size;
        }
    }

    QString m_path;
    Kind m_kind;
    zip_t *m_zip = nullptr;
    std::vector<Member> m_members;
    int m_hashed7z = 0; // 1: CRCs read, 2: CRCs and SHA-1s
};

// The names in one rompath folder: listed once for an audit of many sets,
// looked up one by one for a few; archives and set folders are opened the
// first time a set asks for them. Names are compared as the file system
// compares them, and archives are SET.zip and SET.7z exactly, as MAME opens them.
class Folder {
public:
    Folder(const QString &path, bool listAll) : m_path(path), m_listed(listAll)
    {
        if (!listAll)
            return;
        QDirIterator it(path, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            it.next();
            const QString name = it.fileName();
            const QFileInfo info = it.fileInfo();
            if (info.isDir())
                m_dirs.insert(name);
            else if (info.isFile() && name.endsWith(QLatin1String(".zip")))
                m_zips.insert(name.chopped(4));
            else if (info.isFile() && name.endsWith(QLatin1String(".7z")))
                m_7zs.insert(name.chopped(3));
        }
    }

    const QString &path() const { return m_path; }
    bool hasDir(const QString &set)
    {
        if (m_listed)
            return m_dirs.contains(set);
        return probe(m_probedDirs, set, [this](const QString &s) { return QFileInfo(m_path + u'/' + s).isDir(); });
    }

    Archive *archive(const QString &set, Kind kind)
    {
        const QString suffix = kind == Kind::Zip ? QStringLiteral(".zip") : QStringLiteral(".7z");
        if (m_listed) {
            if (!(kind == Kind::Zip ? m_zips : m_7zs).contains(set))
                return nullptr;
        } else if (!probe(kind == Kind::Zip ? m_probedZips : m_probed7zs, set,
                          [this, &suffix](const QString &s) { return QFileInfo(m_path + u'/' + s + suffix).isFile(); })) {
            return nullptr;
        }
        auto &cache = kind == Kind::Zip ? m_zipCache : m_7zCache;
        auto it = cache.find(set);
        if (it == cache.end())
            it = cache.insert(set, std::make_shared<Archive>(m_path + u'/' + set + suffix, kind));
        m_used.push_back(it.value().get());
        m_usedSets.push_back(set);
        return it.value().get();
    }
    // Closes the archives used since the last call, and forgets those of
    // sets no other set looks into (a whole-list audit would otherwise keep
    // every archive's directory to its end).
    void closeUsed(const QSet<QString> *shared)
    {
        for (Archive *a : m_used)
            a->close();
        m_used.clear();
        for (const QString &set : m_usedSets) {
            if (!shared || shared->contains(set))
                continue;
            m_zipCache.remove(set);
            m_7zCache.remove(set);
        }
        m_usedSets.clear();
    }

private:
    template <typename Test>
    static bool probe(QHash<QString, bool> &cache, const QString &name, Test test)
    {
        auto it = cache.constFind(name);
        if (it == cache.constEnd())
            it = cache.insert(name, test(name));
        return it.value();
    }

    QString m_path;
    bool m_listed;
    QSet<QString> m_dirs;
    QSet<QString> m_zips;
    QSet<QString> m_7zs;
    QHash<QString, bool> m_probedDirs, m_probedZips, m_probed7zs;
    QHash<QString, std::shared_ptr<Archive>> m_zipCache;
    QHash<QString, std::shared_ptr<Archive>> m_7zCache;
    std::vector<Archive *> m_used;
    QStringList m_usedSets;
};

bool sameHashes(const Rom &a, const Rom &b)
{
    // Equal where both have a hash, and at least one hash to compare.
    int matches = 0;
    if (a.crc && b.crc) {
        if (*a.crc != *b.crc)
            return false;
        ++matches;
    }
    if (a.sha1.size() == 20 && b.sha1.size() == 20) {
        if (a.sha1 != b.sha1)
            return false;
        ++matches;
    }
    return matches > 0;
}

bool dumped(const Rom &r)
{
    return r.status != DumpStatus::NoDump;
}

class Auditor {
public:
    Auditor(const Table &table, const Options &options, bool many) : m_table(table), m_full(options.depth == Depth::Full)
    {
        for (const QString &p : options.romPaths)
            m_folders.push_back(std::make_unique<Folder>(p, many));
        // The sets other sets look into: parents, BIOS sets, devices.
        m_many = many;
        for (const Set &s : table.sets()) {
            if (!many)
                break;
            if (!s.cloneOf.isEmpty())
                m_shared.insert(s.cloneOf);
            if (!s.romOf.isEmpty())
                m_shared.insert(s.romOf);
            for (const QString &d : s.deviceRefs)
                m_shared.insert(d);
        }
    }

    SetResult audit(const QString &name);
    void closeArchives();

private:
    // The set names MAME looks in for a machine's own entries: its own, then
    // its parent's and its BIOS's, up the chain.
    QStringList chain(const Set &s) const
    {
        QStringList out{s.name};
        const Set *p = parentOf(s);
        while (p && !out.contains(p->name)) {
            out.append(p->name);
            p = parentOf(*p);
        }
        return out;
    }
    const Set *parentOf(const Set &s) const
    {
        const QString &up = s.romOf.isEmpty() ? s.cloneOf : s.romOf;
        return up.isEmpty() ? nullptr : m_table.find(up);
    }
    // The devices of S that have entries, in the list's order.
    std::vector<const Set *> devicesWithRoms(const Set &s) const
    {
        std::vector<const Set *> out;
        for (const QString &d : s.deviceRefs) {
            const Set *dev = m_table.find(d);
            if (dev && !dev->roms.empty() && dev != &s)
                out.push_back(dev);
        }
        return out;
    }
    QString sharedSet(const Set &machine, const Set &device, const Rom &rom) const;
    void locate(const Rom &rom, const QStringList &path, RomResult &out);
    void locateDisk(const Set &owner, const Rom &rom, const QStringList &path, RomResult &out);
    void judge(const Rom &rom, RomResult &out) const;

    const Table &m_table;
    bool m_full;
    std::vector<std::unique_ptr<Folder>> m_folders;
    QSet<QString> m_shared;
    bool m_many = false;
};

// The set that holds the same entry: for a machine's own entry the one
// furthest up the parent chain (of its machines and their devices); for a
// device's entry the device itself.
QString Auditor::sharedSet(const Set &machine, const Set &device, const Rom &rom) const
{
    auto same = [&rom](const Rom &other) {
        if (other.size != rom.size)
            return false;
        return dumped(rom) ? sameHashes(other, rom) : other.name == rom.name;
    };
    if (&device != &machine) {
        for (const Rom &r : device.roms)
            if (same(r))
                return device.name;
        return QString();
    }
    QString highest;
    QSet<QString> seen{machine.name};
    for (const Set *p = parentOf(machine); p && !seen.contains(p->name); p = parentOf(*p)) {
        seen.insert(p->name);
        for (const Rom &r : p->roms)
            if (same(r))
                highest = p->name;
        for (const Set *d : devicesWithRoms(*p))
            for (const Rom &r : d->roms)
                if (same(r))
                    highest = d->name;
    }
    return highest;
}

void Auditor::locateDisk(const Set &owner, const Rom &rom, const QStringList &path, RomResult &out)
{
    // MAME takes the first file of a name (an image it cannot open ends that
    // name's search) and, failing that, tries the names the disks of the same
    // SHA-1 have up the owner's parent chain, each along the same folders.
    QStringList names{rom.name};
    if (dumped(rom) && rom.sha1.size() == 20) {
        QSet<QString> seen{owner.name};
        for (const Set *p = parentOf(owner); p && !seen.contains(p->name); p = parentOf(*p)) {
            seen.insert(p->name);
            for (const Rom &r : p->roms)
                if (r.disk && dumped(r) && r.sha1 == rom.sha1 && !names.contains(r.name))
                    names.append(r.name);
        }
    }
    for (const QString &name : names) {
        const QString fileName = name + QLatin1String(".chd");
        // The first of the name, folder by folder: a plain file, else one in the
        // set's archive (which MAME finds and then cannot open as an image).
        QString file;
        bool inArchive = false;
        for (const QString &set : path) {
            for (const auto &folder : m_folders) {
                if (folder->hasDir(set)) {
                    const QString candidate = folder->path() + u'/' + set + u'/' + fileName;
                    if (QFileInfo(candidate).isFile()) {
                        file = candidate;
                        break;
                    }
                }
                for (Kind kind : {Kind::Zip, Kind::SevenZip}) {
                    Archive *a = folder->archive(set, kind);
                    if (a && a->find(fileName, false, 0, false)) {
                        file = a->path();
                        inArchive = true;
                        break;
                    }
                }
                if (!file.isEmpty())
                    break;
            }
            if (!file.isEmpty())
                break;
        }
        if (file.isEmpty() || inArchive)
            continue;
        const std::optional<QByteArray> sha1 = chdSha1(file);
        if (!sha1)
            continue;
        out.found = true;
        out.foundSha1 = *sha1;
        out.where = file;
        return;
    }
}

void Auditor::locate(const Rom &rom, const QStringList &path, RomResult &out)
{
    // An entry without a good dump has no CRC to look for: it is looked for by name.
    const bool byCrc = dumped(rom) && rom.crc.has_value();
    const quint32 crc = byCrc ? *rom.crc : 0;
    for (const QString &set : path) {
        for (const auto &folder : m_folders) {
            if (folder->hasDir(set)) {
                const QString file = folder->path() + u'/' + set + u'/' + rom.name;
                const QFileInfo info(file);
                if (info.isFile()) {
                    const std::optional<Hashes> h = hashFile(file, m_full);
                    out.where = file;
                    if (h) {
                        out.found = true;
                        out.foundSize = h->size;
                        out.foundCrc = h->crc;
                        out.foundSha1 = h->sha1;
                    }
                    return;
                }
            }
            for (Kind kind : {Kind::Zip, Kind::SevenZip}) {
                Archive *a = folder->archive(set, kind);
                if (!a)
                    continue;
                Member *m = a->find(rom.name, byCrc, crc, m_full);
                if (!m)
                    continue;
                const Hashes h = a->hashes(*m, m_full);
                out.found = true;
                out.foundSize = h.size;
                out.foundCrc = h.crc;
                out.foundSha1 = h.sha1;
                out.where = a->path();
                return;
            }
        }
    }
}

// MAME's status of one entry from what was found.
void Auditor::judge(const Rom &rom, RomResult &out) const
{
    // An empty file counts as none.
    const bool found = out.found && (rom.disk || out.foundSize > 0);
    if (!found) {
        out.verdict = dumped(rom) ? RomVerdict::NotFound : RomVerdict::NoGoodDump;
        return;
    }
    const qint64 expected = rom.disk ? 0 : qMax<qint64>(0, rom.size);
    const qint64 actual = rom.disk ? 0 : out.foundSize;
    if (expected != actual) {
        out.verdict = RomVerdict::WrongLength;
        return;
    }
    if (!dumped(rom)) {
        out.verdict = RomVerdict::NoGoodDump;
        return;
    }
    int matches = 0;
    bool equal = true;
    if (rom.crc && out.foundCrc) {
        ++matches;
        equal = equal && *rom.crc == *out.foundCrc;
    }
    if (rom.sha1.size() == 20 && out.foundSha1.size() == 20) {
        ++matches;
        equal = equal && rom.sha1 == out.foundSha1;
    }
    out.verdict = equal && matches > 0 ? RomVerdict::Ok : RomVerdict::WrongChecksum;
}

SetResult Auditor::audit(const QString &name)
{
    SetResult result;
    result.name = name;
    const Set *s = m_table.find(name);
    if (!s)
        return result;
    // MAME names the machine's parent or, for a machine of a BIOS, the BIOS.
    result.parent = s->isDevice ? QString() : s->romOf.isEmpty() ? s->cloneOf : s->romOf;
    // The machine's own entries, then each device's (once per instance, as MAME goes through them).
    struct Part {
        const Set *set;
        QStringList path;
    };
    std::vector<Part> parts;
    // A device looks in the sets of the device it takes its ROMs from, too.
    const QStringList own = chain(*s);
    parts.push_back({s, own});
    if (!s->isDevice) {
        for (const Set *d : devicesWithRoms(*s))
            parts.push_back({d, chain(*d) + own});
    }
    int found = 0, required = 0, sharedFound = 0, sharedRequired = 0, parentRequired = 0, parentFound = 0;
    for (const Part &part : parts) {
        for (const Rom &rom : part.set->roms) {
            RomResult r;
            r.rom = &rom;
            r.setName = part.set->name;
            if (!s->isDevice)
                r.sharedWith = sharedSet(*s, *part.set, rom);
            const bool shared = !r.sharedWith.isEmpty();
            if (dumped(rom) && !rom.optional) {
                ++required;
                if (shared)
                    ++sharedRequired;
                if (shared && part.set == s)
                    ++parentRequired;
            }
            if (rom.disk)
                locateDisk(*part.set, rom, part.path, r);
            else
                locate(rom, part.path, r);
            judge(rom, r);
            // A wrong file counts as the set's only where no parent, BIOS or
            // device holds the entry too (MAME, by experiment: a machine whose
            // one device ROM is wrong is "not found").
            const bool wrong = r.verdict == RomVerdict::WrongLength || r.verdict == RomVerdict::WrongChecksum;
            const bool present = r.verdict == RomVerdict::Ok || (wrong && !shared)
                                 || (r.verdict == RomVerdict::NoGoodDump && r.found && (rom.disk || r.foundSize > 0));
            if (present) {
                ++found;
                if (shared)
                    ++sharedFound;
                if (shared && part.set == s)
                    ++parentFound;
            }
            switch (r.verdict) {
            case RomVerdict::Ok:
                ++result.ok;
                break;
            case RomVerdict::WrongLength:
            case RomVerdict::WrongChecksum:
                ++result.bad;
                break;
            case RomVerdict::NotFound:
                if (!rom.optional)
                    ++result.bad;
                break;
            case RomVerdict::NoGoodDump:
                break;
            }
            result.roms.push_back(std::move(r));
        }
    }
    if (result.roms.empty()) {
        // Nothing to look for: MAME calls a machine so "best available", and a device "has no roms".
        result.verdict = s->isDevice ? SetVerdict::NoRoms : SetVerdict::BestAvailable;
        return result;
    }
    // Only entries the parent (or BIOS, or a device) holds as well were found,
    // and the set has entries of its own, or none of those found, or none of
    // the parent's found where it needs some (MAME, by experiment: a clone
    // with only its keyboard device's ROM found is a set that is not there, a
    // machine with only a device's ROMs to have is good with them): MAME
    // takes it for a set that is not there.
    if (found == sharedFound && required > 0
        && (required != sharedRequired || sharedFound == 0 || (parentRequired > 0 && parentFound == 0))) {
        result.verdict = SetVerdict::NotFound;
        return result;
    }
    SetVerdict verdict = SetVerdict::Good;
    for (const RomResult &r : result.roms) {
        switch (r.verdict) {
        case RomVerdict::Ok:
            if (r.rom->status == DumpStatus::BadDump)
                verdict = qMax(verdict, SetVerdict::BestAvailable);
            break;
        case RomVerdict::NoGoodDump:
            verdict = qMax(verdict, SetVerdict::BestAvailable);
            break;
        case RomVerdict::NotFound:
            verdict = qMax(verdict, r.rom->optional ? SetVerdict::BestAvailable : SetVerdict::Bad);
            break;
        case RomVerdict::WrongLength:
        case RomVerdict::WrongChecksum:
            verdict = SetVerdict::Bad;
            break;
        }
    }
    result.verdict = verdict;
    return result;
}

void Auditor::closeArchives()
{
    for (const auto &f : m_folders)
        f->closeUsed(m_many ? &m_shared : nullptr);
}

QString hex8(quint32 v)
{
    return QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0'));
}

// MAME's way of writing a set of hashes: "CRC(…) SHA1(…)" and the dump flags.
QString hashText(std::optional<quint32> crc, const QByteArray &sha1, DumpStatus status)
{
    QStringList parts;
    if (crc)
        parts << QStringLiteral("CRC(%1)").arg(hex8(*crc));
    if (sha1.size() == 20)
        parts << QStringLiteral("SHA1(%1)").arg(QString::fromLatin1(sha1.toHex()));
    if (status == DumpStatus::NoDump)
        parts << QStringLiteral("NO_DUMP");
    if (status == DumpStatus::BadDump)
        parts << QStringLiteral("BAD_DUMP");
    return parts.join(u' ');
}

} // namespace

void run(const Table &table, const QStringList &names, const Options &options, Progress *progress,
         const std::function<void(SetResult &&)> &sink)
{
    QStringList todo = names;
    const bool all = names.isEmpty();
    if (all) {
        QStringList machines, devices;
        for (const Set &s : table.sets())
            (s.isDevice ? devices : machines).append(s.name);
        std::sort(machines.begin(), machines.end());
        std::sort(devices.begin(), devices.end());
        if (!options.deviceOrder.isEmpty()) {
            QHash<QString, qsizetype> rank;
            rank.reserve(options.deviceOrder.size());
            for (qsizetype i = 0; i < options.deviceOrder.size(); ++i)
                rank.insert(options.deviceOrder[i], i);
            const qsizetype last = options.deviceOrder.size();
            std::stable_sort(devices.begin(), devices.end(), [&rank, last](const QString &a, const QString &b) {
                return rank.value(a, last) < rank.value(b, last);
            });
        }
        todo = machines + devices;
    }
    // A folder is listed once for many sets; for a few, each name is looked up.
    Auditor auditor(table, options, todo.size() > 64);
    const qsizetype total = todo.size();
    for (qsizetype i = 0; i < total; ++i) {
        if (progress && (i % 64) == 0) {
            progress->setAmount(i, total);
            if (progress->stopRequested())
                return;
        }
        SetResult r = auditor.audit(todo[i]);
        auditor.closeArchives();
        if (all && r.verdict == SetVerdict::NoRoms)
            continue;
        sink(std::move(r));
    }
    if (progress)
        progress->setAmount(total, total);
}

std::vector<SetResult> run(const Table &table, const QStringList &names, const Options &options, Progress *progress)
{
    std::vector<SetResult> out;
    out.reserve(size_t(names.isEmpty() ? table.sets().size() : size_t(names.size())));
    run(table, names, options, progress, [&out](SetResult &&r) { out.push_back(std::move(r)); });
    return out;
}

QStringList verifyLines(const SetResult &result)
{
    QStringList lines;
    if (result.verdict == SetVerdict::NotFound) {
        lines << QStringLiteral("romset \"%1\" not found!").arg(result.name);
        return lines;
    }
    if (result.verdict == SetVerdict::NoRoms) {
        lines << QStringLiteral("romset \"%1\" has no roms!").arg(result.name);
        return lines;
    }
    for (const RomResult &r : result.roms) {
        const Rom &rom = *r.rom;
        if (r.verdict == RomVerdict::Ok && rom.status != DumpStatus::BadDump)
            continue;
        QString head = QStringLiteral("%1: %2").arg(result.name, -12).arg(rom.name);
        if (!rom.disk && rom.size > 0)
            head += QStringLiteral(" (%1 bytes)").arg(rom.size);
        head += QStringLiteral(" - ");
        switch (r.verdict) {
        case RomVerdict::Ok:
            lines << head + QStringLiteral("NEEDS REDUMP");
            break;
        case RomVerdict::NoGoodDump:
            lines << head + (r.found ? QStringLiteral("NO GOOD DUMP KNOWN") : QStringLiteral("NOT FOUND - NO GOOD DUMP KNOWN"));
            break;
        case RomVerdict::WrongChecksum:
            lines << head + QStringLiteral("INCORRECT CHECKSUM:");
            lines << QStringLiteral("EXPECTED: ") + hashText(rom.crc, rom.sha1, rom.status);
            lines << QStringLiteral("   FOUND: ") + hashText(r.foundCrc, r.foundSha1, DumpStatus::Good);
            break;
        case RomVerdict::WrongLength:
            lines << head + QStringLiteral("INCORRECT LENGTH: %1 bytes").arg(r.foundSize);
            break;
        case RomVerdict::NotFound:
            if (rom.optional)
                lines << head + QStringLiteral("NOT FOUND BUT OPTIONAL");
            else if (!r.sharedWith.isEmpty())
                lines << head + QStringLiteral("NOT FOUND (%1)").arg(r.sharedWith);
            else
                lines << head + QStringLiteral("NOT FOUND");
            break;
        }
    }
    QString verdict = QStringLiteral("romset ") + result.name + u' ';
    if (!result.parent.isEmpty())
        verdict += u'[' + result.parent + QStringLiteral("] ");
    switch (result.verdict) {
    case SetVerdict::Good:
        verdict += QStringLiteral("is good");
        break;
    case SetVerdict::BestAvailable:
        verdict += QStringLiteral("is best available");
        break;
    default:
        verdict += QStringLiteral("is bad");
        break;
    }
    lines << verdict;
    return lines;
}

bool isOk(SetVerdict verdict)
{
    return verdict == SetVerdict::Good || verdict == SetVerdict::BestAvailable;
}

QString closingLine(const std::vector<SetResult> &results)
{
    int found = 0, ok = 0;
    for (const SetResult &r : results) {
        if (r.verdict == SetVerdict::NotFound || r.verdict == SetVerdict::NoRoms)
            continue;
        ++found;
        if (isOk(r.verdict))
            ++ok;
    }
    return QStringLiteral("%1 romsets found, %2 were OK.").arg(found).arg(ok);
}

QString verdictText(SetVerdict verdict)
{
    switch (verdict) {
    case SetVerdict::Good:
        return QStringLiteral("正常");
    case SetVerdict::BestAvailable:
        return QStringLiteral("現状最良");
    case SetVerdict::Bad:
        return QStringLiteral("不良");
    case SetVerdict::NotFound:
        return QStringLiteral("見つかりません");
    case SetVerdict::NoRoms:
        return QStringLiteral("ROMなし");
    }
    return QString();
}

QString verdictText(RomVerdict verdict)
{
    switch (verdict) {
    case RomVerdict::Ok:
        return QStringLiteral("正常");
    case RomVerdict::WrongLength:
        return QStringLiteral("サイズ違い");
    case RomVerdict::WrongChecksum:
        return QStringLiteral("チェックサム違い");
    case RomVerdict::NotFound:
        return QStringLiteral("見つかりません");
    case RomVerdict::NoGoodDump:
        return QStringLiteral("正常なダンプなし");
    }
    return QString();
}

} // namespace RomAudit
