/*
 * Reads single pictures out of zip and 7z archives without unpacking the rest. The constructor
 * picks the reader by the ".7z" suffix and lists the directory into m_entries through addEntry
 * under a normalized key. If opening fails, it clears that list, so contains and read find
 * nothing. read looks a member up by key and fetches it with libzip by index or, for a 7z, by
 * walking libarchive's headers forward from where the last read stopped. PictureArchives keeps one
 * archive per path and builds a new one when the file's size or times change.
 */
#include "Common/PictureArchive.h"

#include <QFile>
#include <QFileInfo>

#include <cstdint>

#include <archive.h>
#include <archive_entry.h>
#include <zip.h>

namespace {

// Bytes read per step: a member is grown as it arrives, so a size claimed
// in the directory never decides what is allocated.
constexpr qint64 kStep = qint64(256) << 10;

} // namespace

// Turns a member name into the lookup key: backslashes become slashes, leading "./" and "/" go,
// and case is folded, so ".\Snap\Pacman.png" becomes "snap/pacman.png".
QString PictureArchive::key(QString name)
{
    name.replace(u'\\', u'/');
    while (name.startsWith(QLatin1String("./")))
        name.remove(0, 2);
    while (name.startsWith(u'/'))
        name.remove(0, 1);
    return name.toLower();
}

PictureArchive::PictureArchive(const QString &path, qint64 limit) : m_path(path), m_limit(limit)
{
    // The top folder as a key, "snap/" for snap.zip; completeBaseName drops only the last suffix.
    m_top = key(QFileInfo(path).completeBaseName()) + u'/';
    m_open = path.endsWith(QLatin1String(".7z"), Qt::CaseInsensitive) ? open7z() : openZip();
    // A failed 7z listing may already have added members; clearing them keeps contains false for
    // an archive that is not open.
    if (!m_open)
        m_entries.clear();
}

PictureArchive::~PictureArchive()
{
    if (m_zip)
        zip_discard(m_zip);
    close7z();
}

void PictureArchive::addEntry(const QString &name, qint64 index, qint64 size)
{
    // Folder entries and empty names are skipped, so only files become members.
    if (name.isEmpty() || name.endsWith(u'/') || name.endsWith(u'\\'))
        return;
    const QString k = key(name);
    // The first of two members of the same name is the one read.
    if (!m_entries.contains(k))
        m_entries.insert(k, Entry{index, size});
    // A member under the archive's own top folder is also filed without it, so "snap/pacman.png"
    // in snap.zip is found as "pacman.png" too; whichever comes first in the directory keeps a
    // name.
    if (k.startsWith(m_top) && k.size() > m_top.size()) {
        const QString inner = k.mid(m_top.size());
        if (!m_entries.contains(inner))
            m_entries.insert(inner, Entry{index, size});
    }
}

bool PictureArchive::contains(const QString &name) const
{
    return m_entries.contains(key(name));
}

QByteArray PictureArchive::read(const QString &name)
{
    const auto it = m_entries.constFind(key(name));
    // A claimed size over the limit is refused before anything is read; an unknown 7z size (-1)
    // passes and is limited while reading.
    if (!m_open || it == m_entries.constEnd() || it->size > m_limit)
        return {};
    return m_zip ? readZip(*it) : read7z(*it);
}

bool PictureArchive::openZip()
{
    int code = 0;
    m_zip = zip_open(QFile::encodeName(m_path).constData(), ZIP_RDONLY, &code);
    if (!m_zip)
        return false;
    const zip_int64_t n = zip_get_num_entries(m_zip, 0);
    m_entries.reserve(n);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m_zip, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            continue;
        // A size the directory does not give, or one beyond qint64, becomes -1 here.
        const qint64 size = (st.valid & ZIP_STAT_SIZE) && st.size <= zip_uint64_t(INT64_MAX) ? qint64(st.size) : -1;
        // A claim beyond any picture stays in the directory, so that it is
        // found and refused rather than taken for a missing member.
        addEntry(QString::fromUtf8(st.name), i, size < 0 ? INT64_MAX : size);
    }
    return true;
}

QByteArray PictureArchive::readZip(const Entry &e)
{
    zip_file_t *f = zip_fopen_index(m_zip, zip_uint64_t(e.index), 0);
    if (!f)
        return {};
    QByteArray out;
    qint64 have = 0;
    bool ok = true;
    for (;;) {
        // Checked before each step, so at most one step past the limit is read before the member
        // is refused.
        if (have > m_limit) {
            ok = false;
            break;
        }
        // The buffer grows by kStep (256 KiB) per read, only as data actually arrives.
        out.resize(have + kStep);
        const zip_int64_t got = zip_fread(f, out.data() + have, zip_uint64_t(kStep));
        if (got < 0) {
            ok = false; // a damaged stream or a checksum that does not match
            break;
        }
        if (got == 0)
            break;
        have += got;
    }
    zip_fclose(f);
    // The bytes read must match the directory's size exactly, so a cut or padded stream is
    // refused.
    if (!ok || have != e.size)
        return {};
    // Drops the unused tail of the last step.
    out.resize(have);
    return out;
}

bool PictureArchive::restart7z()
{
    // libarchive reads forward only, so going back means a fresh reader from the first header.
    close7z();
    m_7z = archive_read_new();
    if (!m_7z)
        return false;
    archive_read_support_format_7zip(m_7z);
    if (archive_read_open_filename(m_7z, QFile::encodeName(m_path).constData(), 64 * 1024) != ARCHIVE_OK) {
        close7z();
        return false;
    }
    m_7zNext = 0;
    return true;
}

void PictureArchive::close7z()
{
    if (m_7z)
        archive_read_free(m_7z);
    m_7z = nullptr;
    m_7zNext = 0;
}

bool PictureArchive::open7z()
{
    if (!restart7z())
        return false;
    archive_entry *entry = nullptr;
    int r = ARCHIVE_OK;
    qint64 i = 0;
    // The listing reads the headers only; a 7z keeps them together, so no member is unpacked here.
    while ((r = archive_read_next_header(m_7z, &entry)) == ARCHIVE_OK || r == ARCHIVE_WARN) {
        // Only regular files are listed, but i counts every header, so an entry's index matches
        // the header count read7z walks.
        if (archive_entry_filetype(entry) == AE_IFREG) {
            const char *utf8 = archive_entry_pathname_utf8(entry);
            const QString name = utf8 ? QString::fromUtf8(utf8) : QString::fromLocal8Bit(archive_entry_pathname(entry));
            addEntry(name, i, archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1);
        }
        ++i;
    }
    // The listing reader is closed; the first read7z opens a new one.
    close7z();
    // A cut or damaged archive: nothing of it is trusted.
    return r == ARCHIVE_EOF;
}

QByteArray PictureArchive::read7z(const Entry &e)
{
    // With no reader, or a member behind the reader's position, the walk restarts from the first
    // header.
    if ((!m_7z || e.index < m_7zNext) && !restart7z())
        return {};
    archive_entry *entry = nullptr;
    for (;;) {
        const int r = archive_read_next_header(m_7z, &entry);
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN) {
            close7z();
            return {};
        }
        // m_7zNext ends one past the member found, so a later member continues from here.
        if (m_7zNext++ == e.index)
            break;
    }
    QByteArray out;
    qint64 have = 0;
    for (;;) {
        // Every failure closes the reader, so the next read starts over rather than from an
        // unknown position.
        if (have > m_limit) {
            close7z();
            return {};
        }
        out.resize(have + kStep);
        const la_ssize_t got = archive_read_data(m_7z, out.data() + have, size_t(kStep));
        if (got < 0) {
            close7z();
            return {};
        }
        if (got == 0)
            break;
        have += got;
    }
    // An unknown size is accepted as read; a known one must match.
    if (e.size >= 0 && have != e.size)
        return {};
    out.resize(have);
    return out;
}

std::shared_ptr<PictureArchive> PictureArchives::archive(const QString &path)
{
    const QFileInfo fi(path);
    if (!fi.isFile()) {
        // A path that is no longer a file drops its cached archive.
        m_slots.remove(path);
        return nullptr;
    }
    const qint64 size = fi.size();
    const QDateTime modified = fi.lastModified();
    const QDateTime changed = fi.metadataChangeTime();
    auto it = m_slots.find(path);
    // A new size, modification time or metadata change time makes a new archive; holders of the
    // old one keep it through the shared pointer.
    if (it == m_slots.end() || it->size != size || it->modified != modified || it->changed != changed) {
        Slot slot{size, modified, changed, std::make_shared<PictureArchive>(path, m_limit)};
        it = m_slots.insert(path, std::move(slot));
    }
    // An unreadable file stays cached, so it is not reopened until it changes, but callers get
    // null.
    return it->archive->isOpen() ? it->archive : nullptr;
}
