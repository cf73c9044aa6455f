#include "Common/RomTable.h"

#include "Common/LineReader.h"
#include "Common/Progress.h"
#include "Common/TextFile.h"
#include "Common/XmlText.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <zlib.h>

#include <cstring>

namespace RomTable {

const Set *Table::find(const QString &name) const
{
    const auto it = m_index.constFind(name);
    return it == m_index.constEnd() ? nullptr : &m_sets[size_t(it.value())];
}

void Table::add(Set set)
{
    const auto it = m_index.constFind(set.name);
    if (it != m_index.constEnd()) {
        // MAME names each set once; a repeat replaces the earlier one.
        m_sets[size_t(it.value())] = std::move(set);
        return;
    }
    m_index.insert(set.name, int(m_sets.size()));
    m_sets.push_back(std::move(set));
}

void Table::reserve(qsizetype sets)
{
    m_sets.reserve(size_t(sets));
    m_index.reserve(sets);
}

int Table::romCount() const
{
    int n = 0;
    for (const Set &s : m_sets)
        n += int(s.roms.size());
    return n;
}

void Table::dropDeviceRefsWithoutEntries()
{
    QSet<QString> withEntries;
    for (const Set &s : m_sets)
        if (s.isDevice && !s.roms.empty())
            withEntries.insert(s.name);
    for (Set &s : m_sets) {
        QStringList kept;
        for (const QString &d : s.deviceRefs)
            if (withEntries.contains(d))
                kept.append(d);
        s.deviceRefs = kept;
    }
}

QString fileName()
{
    return QStringLiteral("kestrelan.roms");
}

QString damagedMessage(const QString &path)
{
    return QStringLiteral("ROM情報ファイル「%1」を読めません。次のデータ取り込みで作り直されます。")
        .arg(QDir::toNativeSeparators(path));
}

// ---------------------------------------------------------------------------
// The machine list

namespace {

Q_ALWAYS_INLINE bool lineStarts(QByteArrayView line, const char *prefix, qsizetype n)
{
    return line.size() >= n && std::memcmp(line.data(), prefix, size_t(n)) == 0;
}
#define ROMTABLE_STARTS(line, lit) lineStarts(line, lit, qsizetype(sizeof(lit) - 1))

bool hasText(QByteArrayView line, const char *text)
{
    return XmlText::contains(line, QByteArrayView(text));
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<quint32> hex32(QByteArrayView v)
{
    if (v.size() != 8)
        return std::nullopt;
    quint32 n = 0;
    for (char c : v) {
        const int d = hexDigit(c);
        if (d < 0)
            return std::nullopt;
        n = (n << 4) | quint32(d);
    }
    return n;
}

// The distinct names of a list, found again by the bytes that spell them
// without a string made for the lookup: an open-addressed table of indexes
// into the strings, each with the hash of its bytes.
class RomNamePool {
public:
    template <typename Decode>
    QString get(QByteArrayView v, Decode decode)
    {
        if (v.isEmpty())
            return QString();
        const quint32 h = quint32(qHash(v));
        if ((m_count + 1) * 2 > m_slots.size())
            grow();
        const size_t mask = m_slots.size() - 1;
        bool plain = true;
        for (char c : v)
            if (quint8(c) >= 0x80 || c == '&') {
                plain = false;
                break;
            }
        QString decoded;
        if (!plain)
            decoded = decode(v);
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            const quint32 at = m_slots[i];
            if (at == 0) {
                m_strings.push_back(plain ? QString::fromLatin1(v) : decoded);
                m_hashes.push_back(h);
                m_slots[i] = quint32(m_strings.size());
                ++m_count;
                return m_strings.back();
            }
            const QString &s = m_strings[at - 1];
            if (m_hashes[at - 1] == h && (plain ? QLatin1StringView(v) == s : decoded == s))
                return s;
        }
    }

private:
    void grow()
    {
        std::vector<quint32> fresh(m_slots.empty() ? 1024 : m_slots.size() * 2, 0);
        const size_t mask = fresh.size() - 1;
        for (size_t n = 0; n < m_strings.size(); ++n) {
            size_t i = m_hashes[n] & mask;
            while (fresh[i] != 0)
                i = (i + 1) & mask;
            fresh[i] = quint32(n + 1);
        }
        m_slots.swap(fresh);
    }

    std::vector<QString> m_strings;
    std::vector<quint32> m_hashes;
    std::vector<quint32> m_slots;
    size_t m_count = 0;
};

class ListReader {
public:
    ListReader(const QString &path, Progress *progress) : m_reader(path), m_path(path), m_progress(progress) {}
    ListReader(const QString &path, const GrowingFile &growing, Progress *progress)
        : m_reader(path, growing), m_path(path), m_progress(progress), m_following(true)
    {
    }

    Table read();

private:
    QString value(QByteArrayView line, const char *name) { return text(XmlText::attr(line, name)); }
    QString text(QByteArrayView v)
    {
        if (v.isEmpty())
            return QString();
        QString s = QString::fromUtf8(v);
        if (s.contains(u'&'))
            s = XmlText::DecodeXmlEntities(s);
        return s;
    }
    // Names repeat between a parent, its clones, its devices and merges: one
    // shared string per distinct name, looked up by its bytes without a copy.
    QString pooled(QByteArrayView line, const char *name) { return pooledText(XmlText::attr(line, name)); }
    QString pooledText(QByteArrayView v)
    {
        return m_names.get(v, [this](QByteArrayView bytes) { return text(bytes); });
    }
    // Clones list their parent's ROMs again with the same hashes: one shared copy of each SHA-1.
    QByteArray sha1(QByteArrayView v)
    {
        if (v.size() != 40)
            return QByteArray();
        char raw[20];
        for (int i = 0; i < 20; ++i) {
            const int hi = hexDigit(v[2 * i]), lo = hexDigit(v[2 * i + 1]);
            if (hi < 0 || lo < 0)
                return QByteArray();
            raw[i] = char((hi << 4) | lo);
        }
        const auto it = m_sha1s.constFind(QByteArray::fromRawData(raw, 20));
        if (it != m_sha1s.constEnd())
            return *it;
        return *m_sha1s.insert(QByteArray(raw, 20));
    }
    void endSet(Table &table)
    {
        // The entries are gathered in one reused vector and kept in one of their exact size.
        m_set.roms.reserve(m_roms.size());
        for (Rom &r : m_roms)
            m_set.roms.push_back(std::move(r));
        m_roms.clear();
        table.add(std::move(m_set));
    }
    void startSet(QByteArrayView line);
    void entryLine(QByteArrayView line, bool disk);
    void checkStop();

    LineReader m_reader;
    QString m_path;
    Progress *m_progress;
    bool m_following = false;
    Set m_set;
    std::vector<Rom> m_roms;
    RomNamePool m_names;
    QSet<QByteArray> m_sha1s;
    qint64 m_lines = 0;
};

void ListReader::checkStop()
{
    if ((++m_lines & 0x3FFF) != 0 || !m_progress)
        return;
    if (!m_following)
        m_progress->setAmount(m_reader.position(), m_reader.size());
    if (m_progress->stopRequested())
        throw TextFile::ReadError(QStringLiteral("中止しました。"));
}

void ListReader::startSet(QByteArrayView line)
{
    m_set = Set();
    m_set.name = pooled(line, "name");
    m_set.cloneOf = pooled(line, "cloneof");
    m_set.romOf = pooled(line, "romof");
    m_set.sourceFile = pooled(line, "sourcefile");
    m_set.isBios = hasText(line, "isbios=\"yes\"");
    m_set.isDevice = hasText(line, "isdevice=\"yes\"");
    m_set.runnable = !hasText(line, "runnable=\"no\"");
}

void ListReader::entryLine(QByteArrayView line, bool disk)
{
    Rom r;
    r.disk = disk;
    r.name = pooled(line, "name");
    if (!disk) {
        const QByteArrayView size = XmlText::attr(line, "size");
        bool ok = false;
        const qint64 n = QByteArray::fromRawData(size.data(), size.size()).toLongLong(&ok);
        r.size = ok && n >= 0 ? n : -1;
        r.crc = hex32(XmlText::attr(line, "crc"));
    }
    r.sha1 = sha1(XmlText::attr(line, "sha1"));
    r.merge = pooled(line, "merge");
    r.bios = pooled(line, "bios");
    r.region = pooled(line, "region");
    const QByteArrayView status = XmlText::attr(line, "status");
    if (status == QByteArrayView("nodump"))
        r.status = DumpStatus::NoDump;
    else if (status == QByteArrayView("baddump"))
        r.status = DumpStatus::BadDump;
    r.optional = hasText(line, "optional=\"yes\"");
    m_roms.push_back(std::move(r));
}

Table ListReader::read()
{
    if (!m_reader.isOpen())
        throw TextFile::ReadError(QStringLiteral("ファイル「%1」を開けません。").arg(QDir::toNativeSeparators(m_path)));
    Table table;
    bool sawList = false, complete = false, inSet = false;
    QByteArrayView line;
    while (m_reader.next(line)) {
        checkStop();
        if (inSet) {
            if (ROMTABLE_STARTS(line, "\t\t<")) {
                const char c = line.size() > 3 ? line[3] : '\0';
                if (c == 'r' && ROMTABLE_STARTS(line, "\t\t<rom ")) {
                    entryLine(line, false);
                } else if (c == 'd') {
                    if (ROMTABLE_STARTS(line, "\t\t<disk "))
                        entryLine(line, true);
                    else if (ROMTABLE_STARTS(line, "\t\t<device_ref "))
                        m_set.deviceRefs.append(pooled(line, "name"));
                    else if (ROMTABLE_STARTS(line, "\t\t<description>"))
                        m_set.description = XmlText::DecodeXmlEntities(QString::fromUtf8(XmlText::elementText(line)));
                } else if (c == 'b' && ROMTABLE_STARTS(line, "\t\t<biosset ")) {
                    const QString name = pooled(line, "name");
                    m_set.biosSets.append(name);
                    if (hasText(line, "default=\"yes\""))
                        m_set.defaultBios = name;
                }
            } else if (line == QByteArrayView("\t</machine>") || line == QByteArrayView("\t</game>")) {
                inSet = false;
                endSet(table);
            }
            continue;
        }
        if (ROMTABLE_STARTS(line, "\t<machine ") || ROMTABLE_STARTS(line, "\t<game ")) {
            startSet(line);
            inSet = true;
            // A machine written on one line ("<machine …/>") has no entries.
            if (line.endsWith("/>")) {
                inSet = false;
                endSet(table);
            }
        } else if (ROMTABLE_STARTS(line, "<mame ") || ROMTABLE_STARTS(line, "<mame>")) {
            sawList = true;
            QString build = value(line, "build");
            const qsizetype paren = build.indexOf(u'(');
            if (paren >= 0)
                build.truncate(paren);
            table.build = build.trimmed();
        } else if (ROMTABLE_STARTS(line, "</mame>")) {
            complete = true;
        }
    }
    if (m_reader.stopped())
        throw TextFile::ReadError(QStringLiteral("中止しました。"));
    if (m_reader.failed())
        throw TextFile::ReadError(QStringLiteral("ファイル「%1」を読めません。").arg(QDir::toNativeSeparators(m_path)));
    // A list cut off would drop the sets after the cut: it must not replace a whole one.
    if (!sawList || !complete || inSet)
        throw TextFile::ReadError(
            QStringLiteral("ファイル「%1」は完全なマシンリストではありません。").arg(QDir::toNativeSeparators(m_path)));
    if (m_progress)
        m_progress->setAmount(m_reader.position(), m_reader.position());
    table.dropDeviceRefsWithoutEntries();
    return table;
}

} // namespace

Table readListXml(const QString &path, Progress *progress)
{
    return ListReader(path, progress).read();
}

Table readListXml(const QString &path, const GrowingFile &growing, Progress *progress)
{
    return ListReader(path, growing, progress).read();
}

// ---------------------------------------------------------------------------
// The table's own file: a header, a pool of the distinct texts, the sets
// with their entries referring to the pool, and a CRC-32 of all before it.

namespace {

const char kMagic[8] = {'K', 'S', 'T', 'R', 'O', 'M', 'S', '\n'};
constexpr quint32 kVersion = 1;

enum RomFlag : quint8 {
    kHasSize = 1,
    kHasCrc = 2,
    kHasSha1 = 4,
    kOptional = 8,
    kDisk = 16,
    kBadDump = 32,
    kNoDump = 64,
};
enum SetFlag : quint8 { kBios = 1, kDevice = 2, kNotRunnable = 4 };

class Writer {
public:
    Writer()
    {
        m_ids.insert(QString(), 0); // text 0: the empty one
        m_texts.append(QString());
    }
    void varint(quint64 v)
    {
        while (v >= 0x80) {
            m_out.append(char((v & 0x7F) | 0x80));
            v >>= 7;
        }
        m_out.append(char(v));
    }
    void byte(quint8 b) { m_out.append(char(b)); }
    void u32(quint32 v)
    {
        for (int i = 0; i < 4; ++i)
            m_out.append(char((v >> (8 * i)) & 0xFF));
    }
    void raw(const QByteArray &b) { m_out.append(b); }
    void text(const QString &s)
    {
        auto it = m_ids.constFind(s);
        if (it == m_ids.constEnd()) {
            it = m_ids.insert(s, quint32(m_texts.size()));
            m_texts.append(s);
        }
        varint(it.value());
    }
    QByteArray body() const { return m_out; }
    const QStringList &texts() const { return m_texts; }

private:
    QByteArray m_out;
    QHash<QString, quint32> m_ids;
    QStringList m_texts;
};

struct DamagedFile {};

class Reader {
public:
    Reader(const char *p, const char *end) : m_p(p), m_end(end) {}
    quint64 varint()
    {
        quint64 v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (m_p >= m_end)
                throw DamagedFile();
            const quint8 b = quint8(*m_p++);
            v |= quint64(b & 0x7F) << shift;
            if (!(b & 0x80))
                return v;
        }
        throw DamagedFile();
    }
    quint8 byte()
    {
        if (m_p >= m_end)
            throw DamagedFile();
        return quint8(*m_p++);
    }
    quint32 u32()
    {
        need(4);
        quint32 v = 0;
        for (int i = 0; i < 4; ++i)
            v |= quint32(quint8(m_p[i])) << (8 * i);
        m_p += 4;
        return v;
    }
    const char *take(qsizetype n)
    {
        need(n);
        const char *at = m_p;
        m_p += n;
        return at;
    }
    qsizetype count(qsizetype perItem)
    {
        const quint64 n = varint();
        // Each item takes at least PERITEM bytes: a count beyond the rest is damage.
        if (n > quint64(m_end - m_p) / quint64(perItem))
            throw DamagedFile();
        return qsizetype(n);
    }
    bool atEnd() const { return m_p == m_end; }

private:
    void need(qsizetype n)
    {
        if (n < 0 || m_end - m_p < n)
            throw DamagedFile();
    }
    const char *m_p;
    const char *m_end;
};

} // namespace

bool save(const Table &table, const QString &path)
{
    Writer w;
    w.text(table.build);
    w.varint(quint64(table.sets().size()));
    for (const Set &s : table.sets()) {
        w.text(s.name);
        w.text(s.description);
        w.text(s.cloneOf);
        w.text(s.romOf);
        w.text(s.sourceFile);
        w.byte(quint8((s.isBios ? kBios : 0) | (s.isDevice ? kDevice : 0) | (s.runnable ? 0 : kNotRunnable)));
        w.varint(quint64(s.roms.size()));
        for (const Rom &r : s.roms) {
            quint8 flags = 0;
            if (r.size >= 0)
                flags |= kHasSize;
            if (r.crc)
                flags |= kHasCrc;
            if (r.sha1.size() == 20)
                flags |= kHasSha1;
            if (r.optional)
                flags |= kOptional;
            if (r.disk)
                flags |= kDisk;
            if (r.status == DumpStatus::BadDump)
                flags |= kBadDump;
            if (r.status == DumpStatus::NoDump)
                flags |= kNoDump;
            w.byte(flags);
            w.text(r.name);
            w.text(r.merge);
            w.text(r.bios);
            w.text(r.region);
            if (r.size >= 0)
                w.varint(quint64(r.size));
            if (r.crc)
                w.u32(*r.crc);
            if (r.sha1.size() == 20)
                w.raw(r.sha1);
        }
        w.varint(quint64(s.biosSets.size()));
        for (const QString &b : s.biosSets)
            w.text(b);
        w.text(s.defaultBios);
        w.varint(quint64(s.deviceRefs.size()));
        for (const QString &d : s.deviceRefs)
            w.text(d);
    }

    Writer head;
    head.varint(quint64(w.texts().size()));
    for (const QString &t : w.texts()) {
        const QByteArray u = t.toUtf8();
        head.varint(quint64(u.size()));
        head.raw(u);
    }
    QByteArray bytes(kMagic, sizeof kMagic);
    Writer version;
    version.u32(kVersion);
    bytes += version.body();
    bytes += head.body();
    bytes += w.body();
    Writer crc;
    crc.u32(quint32(crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size()))));
    bytes += crc.body();
    return TextFile::writeBytes(path, bytes);
}

std::optional<Table> load(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    QByteArray bytes;
    try {
        bytes = TextFile::readBytes(path);
    } catch (const TextFile::ReadError &) {
        throw TextFile::ReadError(damagedMessage(path));
    }
    const qsizetype headSize = qsizetype(sizeof kMagic) + 4;
    if (bytes.size() < headSize + 4 || std::memcmp(bytes.constData(), kMagic, sizeof kMagic) != 0)
        throw TextFile::ReadError(damagedMessage(path));
    const char *begin = bytes.constData();
    const char *end = begin + bytes.size() - 4;
    if (Reader(end, end + 4).u32() != quint32(crc32(0, reinterpret_cast<const Bytef *>(begin), uInt(end - begin))))
        throw TextFile::ReadError(damagedMessage(path));
    Reader in(begin + sizeof kMagic, end);
    // Another layout (an older or a newer program's) is read as none: the next import rewrites it.
    if (in.u32() != kVersion)
        throw TextFile::ReadError(damagedMessage(path));
    try {
        std::vector<QString> texts(size_t(in.count(1)));
        for (QString &t : texts) {
            const qsizetype n = qsizetype(in.varint());
            t = QString::fromUtf8(in.take(n), n);
        }
        auto text = [&]() -> const QString & {
            const quint64 id = in.varint();
            if (id >= texts.size())
                throw DamagedFile();
            return texts[size_t(id)];
        };
        Table table;
        table.build = text();
        const qsizetype sets = in.count(7);
        table.reserve(sets);
        for (qsizetype i = 0; i < sets; ++i) {
            Set s;
            s.name = text();
            s.description = text();
            s.cloneOf = text();
            s.romOf = text();
            s.sourceFile = text();
            const quint8 flags = in.byte();
            s.isBios = flags & kBios;
            s.isDevice = flags & kDevice;
            s.runnable = !(flags & kNotRunnable);
            s.roms.resize(size_t(in.count(5)));
            for (Rom &r : s.roms) {
                const quint8 f = in.byte();
                r.name = text();
                r.merge = text();
                r.bios = text();
                r.region = text();
                if (f & kHasSize)
                    r.size = qint64(in.varint());
                if (f & kHasCrc)
                    r.crc = in.u32();
                if (f & kHasSha1)
                    r.sha1 = QByteArray(in.take(20), 20);
                r.optional = f & kOptional;
                r.disk = f & kDisk;
                r.status = (f & kNoDump) ? DumpStatus::NoDump : (f & kBadDump) ? DumpStatus::BadDump : DumpStatus::Good;
            }
            const qsizetype bios = in.count(1);
            for (qsizetype b = 0; b < bios; ++b)
                s.biosSets.append(text());
            s.defaultBios = text();
            const qsizetype devices = in.count(1);
            s.deviceRefs.reserve(devices);
            for (qsizetype d = 0; d < devices; ++d)
                s.deviceRefs.append(text());
            if (s.name.isEmpty())
                throw DamagedFile();
            table.add(std::move(s));
        }
        if (!in.atEnd())
            throw DamagedFile();
        return table;
    } catch (const DamagedFile &) {
        throw TextFile::ReadError(damagedMessage(path));
    }
}

// ---------------------------------------------------------------------------

namespace {

void addEntries(QCryptographicHash &h, const Set &s)
{
    auto add = [&h](const QString &t) {
        const QByteArray u = t.toUtf8();
        h.addData(QByteArray::number(u.size()));
        h.addData(":");
        h.addData(u);
    };
    add(s.name);
    for (const Rom &r : s.roms) {
        add(r.name);
        add(r.merge);
        add(r.bios);
        h.addData(QByteArray::number(r.size));
        h.addData(r.crc ? QByteArray::number(*r.crc, 16) : QByteArray("-"));
        h.addData(r.sha1.toHex());
        h.addData(QByteArray::number(int(r.status) * 4 + (r.optional ? 2 : 0) + (r.disk ? 1 : 0)));
    }
    h.addData("|");
}

} // namespace

QByteArray fingerprint(const Table &table, const Set &set)
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(set.cloneOf.toUtf8() + '/' + set.romOf.toUtf8() + '/');
    addEntries(h, set);
    // The parent and BIOS chain decide which entries are shared and where they are looked for.
    QSet<QString> seen{set.name};
    for (const Set *p = table.find(set.romOf); p && !seen.contains(p->name); p = table.find(p->romOf)) {
        seen.insert(p->name);
        addEntries(h, *p);
    }
    for (const QString &d : set.deviceRefs) {
        h.addData("d");
        if (const Set *dev = table.find(d))
            addEntries(h, *dev);
        else
            h.addData(d.toUtf8());
    }
    return h.result();
}

} // namespace RomTable
