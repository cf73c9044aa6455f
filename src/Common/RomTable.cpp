/*
 * Turns the machine-list XML into a compact binary table file and reads that file back into a
 * Table of sets with their ROM and disk entries. ListCollector reads the list line by line: it
 * interns every text in a TextPool, encodes entries straight into their file bytes, and finally
 * streams the file through ChunkOut to a sink, so it can go to disk piece by piece. save() writes
 * the same layout from a Table using Writer. The layout is the magic and version, the text pool
 * and the build text, then each set's flags, entries, biossets, default BIOS and device references
 * as pool ids, ending with a little-endian CRC-32 of all earlier bytes. decode() checks magic, CRC
 * and version and turns any damage into a ReadError; fingerprint() hashes a set with its parent
 * chain and devices.
 */
#include "Common/RomTable.h"

#include "Common/HugePages.h"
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

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace RomTable {

// Looks the set's position up by name. The pointer stays valid only until the next add() that
// grows m_sets.
const Set *Table::find(const QString &name) const
{
    const auto it = m_index.constFind(name);
    return it == m_index.constEnd() ? nullptr : &m_sets[size_t(it.value())];
}

// A replaced set keeps the position of the first set of that name, so a repeat does not change the
// order of sets().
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

// Reserving both the vector and the name index lets decode() add every set without regrowing
// either.
void Table::reserve(qsizetype sets)
{
    m_sets.reserve(size_t(sets));
    m_index.reserve(sets);
}

// Disk entries are included, since they are stored in roms alongside the ROMs.
int Table::romCount() const
{
    int n = 0;
    for (const Set &s : m_sets)
        n += int(s.roms.size());
    return n;
}

QString fileName()
{
    return QStringLiteral("kestrelan.roms");
}

// The message used for every unreadable or rejected table file, with the path in the platform's
// separators.
QString damagedMessage(const QString &path)
{
    return QStringLiteral("ROM情報ファイル「%1」を読めません。次のデータ取り込みで作り直されます。")
        .arg(QDir::toNativeSeparators(path));
}

// ---------------------------------------------------------------------------
// The table's own file: a header, a pool of the distinct texts, the sets
// with their entries referring to the pool, and a CRC-32 of all before it.

namespace {

// Every table file starts with these eight bytes; decode() rejects a file that does not.
const char kMagic[8] = {'K', 'S', 'T', 'R', 'O', 'M', 'S', '\n'};
// Follows the magic. A file with any other number is treated as damaged, so a change of layout
// must come with a new number or old files would be misread.
constexpr quint32 kVersion = 1;

// Entry flag bits. The three Has bits say which optional fields follow the entry's four text ids,
// in the order size, CRC, SHA-1; the others are plain properties.
enum RomFlag : quint8 {
    kHasSize = 1,
    kHasCrc = 2,
    kHasSha1 = 4,
    kOptional = 8,
    kDisk = 16,
    kBadDump = 32,
    kNoDump = 64,
};
// kNotRunnable is set for a set that is not runnable, so a runnable set stores no bit.
enum SetFlag : quint8 { kBios = 1, kDevice = 2, kNotRunnable = 4 };

// Builds one byte run for save(). Texts get ids in the order they are first met, and the pool is
// read back through texts() once the body is done.
class Writer {
public:
    Writer()
    {
        // Id 0 is the empty text, the same as TextPool's id 0, so an absent value costs one byte.
        m_ids.insert(QString(), 0); // text 0: the empty one
        m_texts.append(QString());
    }
    // Seven bits per byte, lowest first, with the high bit set on every byte but the last: 300
    // becomes 0xAC 0x02.
    void varint(quint64 v)
    {
        while (v >= 0x80) {
            m_out.append(char((v & 0x7F) | 0x80));
            v >>= 7;
        }
        m_out.append(char(v));
    }
    void byte(quint8 b) { m_out.append(char(b)); }
    // Little-endian whatever the platform.
    void u32(quint32 v)
    {
        for (int i = 0; i < 4; ++i)
            m_out.append(char((v >> (8 * i)) & 0xFF));
    }
    void raw(const QByteArray &b) { m_out.append(b); }
    // Writes the text's id, not the text itself.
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

// Thrown by Reader on any read out of range; decode() turns it into a ReadError.
struct DamagedFile {};

class Reader {
public:
    // Reads within [p, end), and every read checks the bytes left first.
    Reader(const char *p, const char *end) : m_p(p), m_end(end) {}
    // Takes at most ten bytes, with shifts up to 63. A longer run of continuation bytes, or one
    // cut off by the end, is damage.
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
    // Example: with 20 bytes left and PERITEM 7, any count above 2 is rejected, so a damaged count
    // cannot make the caller size a huge vector.
    qsizetype count(qsizetype perItem)
    {
        const quint64 n = varint();
        // Each item takes at least PERITEM bytes: a count beyond the rest is damage.
        if (n > quint64(m_end - m_p) / quint64(perItem))
            throw DamagedFile();
        return qsizetype(n);
    }
    // decode() uses this to require that the sets end exactly where the CRC begins.
    bool atEnd() const { return m_p == m_end; }

private:
    // A negative N, such as a huge varint cast to qsizetype, is rejected too.
    void need(qsizetype n)
    {
        if (n < 0 || m_end - m_p < n)
            throw DamagedFile();
    }
    const char *m_p;
    const char *m_end;
};

} // namespace

// ---------------------------------------------------------------------------
// The machine list, read straight into the table's file: every text kept
// once in a pool of UTF-8 bytes, the sets and entries as small records that
// refer to it. No string is made per entry, so the read costs little more
// than the pass over the lines.

namespace {

// Compares raw bytes; the macro passes a literal's length without its terminating zero.
Q_ALWAYS_INLINE bool lineStarts(QByteArrayView line, const char *prefix, qsizetype n)
{
    return line.size() >= n && std::memcmp(line.data(), prefix, size_t(n)) == 0;
}
#define ROMTABLE_STARTS(line, lit) lineStarts(line, lit, qsizetype(sizeof(lit) - 1))

// Each byte's value as a hex digit, or 16 for a byte that is none: the
// hashes of every ROM (48 digits each) are read through it.
struct HexDigits {
    quint8 value[256];
    // Built at compile time. A non-hex byte maps to 16, the only value here with bit 4 set, so
    // callers OR all the digits together and test that bit once.
    constexpr HexDigits() : value()
    {
        for (int c = 0; c < 256; ++c)
            value[c] = c >= '0' && c <= '9' ? quint8(c - '0')
                : c >= 'a' && c <= 'f'      ? quint8(c - 'a' + 10)
                : c >= 'A' && c <= 'F'      ? quint8(c - 'A' + 10)
                                            : quint8(16);
    }
};
constexpr HexDigits kHexDigits;

// Needs exactly eight digits: "0000001f" gives 31, while "1f" or "0000001g" gives nullopt.
std::optional<quint32> hex32(QByteArrayView v)
{
    if (v.size() != 8)
        return std::nullopt;
    quint32 n = 0;
    quint8 bad = 0;
    for (char c : v) {
        const quint8 d = kHexDigits.value[quint8(c)];
        bad |= d;
        n = (n << 4) | (d & 0xF);
    }
    if (bad & 16)
        return std::nullopt;
    return n;
}

// Needs exactly 40 digits. RAW is filled even when a digit is bad, and the result says whether it
// may be used.
bool sha1Bytes(QByteArrayView v, char *raw)
{
    if (v.size() != 40)
        return false;
    quint8 bad = 0;
    for (int i = 0; i < 20; ++i) {
        const quint8 hi = kHexDigits.value[quint8(v[2 * i])], lo = kHexDigits.value[quint8(v[2 * i + 1])];
        bad |= hi | lo;
        raw[i] = char(((hi & 0xF) << 4) | (lo & 0xF));
    }
    return !(bad & 16);
}

// The attributes of one element line, ` KEY="VALUE"` after the tag name, in
// one pass. MAME escapes the quotes inside values, so a value ends at the next quote.
class Attributes {
public:
    // Pairs after the sixteenth are ignored. Keys and values are views into the line, which must
    // outlive them, and values keep their entities encoded.
    static constexpr int kMax = 16;
    // Parsing stops at the first token that is not KEY=". For <rom name="a" size="1"/> the
    // trailing "/>" ends it after two pairs.
    explicit Attributes(QByteArrayView line)
    {
        const char *p = line.data();
        const char *end = p + line.size();
        while (p < end && *p != ' ') // the tag
            ++p;
        while (p < end && m_count < kMax) {
            while (p < end && *p == ' ')
                ++p;
            const char *key = p;
            while (p < end && *p != '=' && *p != ' ' && *p != '/' && *p != '>')
                ++p;
            if (p + 1 >= end || *p != '=' || p[1] != '"')
                break;
            const qsizetype keyLen = p - key;
            p += 2;
            const char *value = p;
            const void *quote = std::memchr(p, '"', size_t(end - p));
            const char *valueEnd = quote ? static_cast<const char *>(quote) : end;
            m_keys[m_count] = QByteArrayView(key, keyLen);
            m_values[m_count] = QByteArrayView(value, valueEnd - value);
            ++m_count;
            p = valueEnd + 1;
        }
    }
    // The first value of KEY, or an empty one.
    QByteArrayView operator[](QByteArrayView key) const
    {
        for (int i = 0; i < m_count; ++i)
            if (m_keys[i] == key)
                return m_values[i];
        return {};
    }

private:
    QByteArrayView m_keys[kMax];
    QByteArrayView m_values[kMax];
    int m_count = 0;
};

// The distinct texts of a list as UTF-8, found again by their bytes: an
// open-addressed table of ids, each slot with the hash of its text's bytes,
// so that a probe reads the text only where the hashes agree. Id 0 is the
// empty text.
class TextPool {
public:
    // The starts {0, 0} make text 0 the empty span. The 65536 free slots and 32 MiB of byte room
    // are set up front.
    TextPool()
    {
        m_starts.push_back(0);
        m_starts.push_back(0);
        m_slots.assign(1 << 16, Slot());
        m_bytes.reserve(32 << 20);
        adviseHugePages(m_bytes.data(), m_bytes.capacity());
    }
    // Empty input gives 0 without a probe, which is what lets id 0 mark a free slot. The table
    // doubles before it would become more than half full, so a probe always meets a free slot.
    // Example: the first non-empty text is appended, m_starts becomes {0, 0, len}, and the text
    // gets id 1.
    quint32 id(QByteArrayView utf8)
    {
        if (utf8.isEmpty())
            return 0;
        const quint32 h = hashOf(utf8);
        if ((size() + 1) * 2 > m_slots.size())
            grow();
        const size_t mask = m_slots.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            Slot &slot = m_slots[i];
            if (slot.id == 0) {
                // An append can reallocate m_bytes, so a view returned by text() must not be kept
                // across a call to id().
                m_bytes.insert(m_bytes.end(), utf8.data(), utf8.data() + utf8.size());
                m_starts.push_back(quint32(m_bytes.size()));
                slot.hash = h;
                slot.id = quint32(size() - 1);
                return slot.id;
            }
            // Bytes are compared only when the stored hashes agree.
            if (slot.hash == h && text(slot.id) == utf8)
                return slot.id;
        }
    }
    // Asks for the slot that a look-up of UTF8 starts at, so that other
    // work can go on while it comes from memory: the table is far larger
    // than the caches, and most ROM names are new to it.
    void prefetch(QByteArrayView utf8) const
    {
#if defined(__GNUC__) || defined(__clang__)
        if (!utf8.isEmpty())
            __builtin_prefetch(&m_slots[hashOf(utf8) & (m_slots.size() - 1)]);
#else
        (void)utf8;
#endif
    }
    // A list value as it reads once its entities are decoded.
    quint32 decoded(QByteArrayView raw)
    {
        // Plain ASCII without '&' is interned as it stands. Any byte at or above 0x80, or any '&',
        // sends the value through QString, which decodes the entities and re-encodes the UTF-8
        // before the lookup.
        for (char c : raw) {
            if (quint8(c) >= 0x80 || c == '&') {
                QString s = QString::fromUtf8(raw);
                if (s.contains(u'&'))
                    s = XmlText::DecodeXmlEntities(s);
                return id(s.toUtf8());
            }
        }
        return id(raw);
    }
    size_t size() const { return m_starts.size() - 1; }
    size_t byteCount() const { return m_bytes.size(); }
    // The texts are short (ROM and device names): eight bytes at a time,
    // inline, and the low bits that pick a slot well mixed.
    static quint32 hashOf(QByteArrayView b)
    {
        quint64 h = 0x9E3779B97F4A7C15ull ^ quint64(b.size());
        const char *p = b.data();
        qsizetype n = b.size();
        for (; n >= 8; p += 8, n -= 8) {
            quint64 w;
            std::memcpy(&w, p, 8);
            h = (h ^ w) * 0xFF51AFD7ED558CCDull;
            h ^= h >> 32;
        }
        if (n > 0) {
            quint64 w = 0;
            std::memcpy(&w, p, size_t(n));
            h = (h ^ w) * 0xC4CEB9FE1A85EC53ull;
        }
        h ^= h >> 29;
        h *= 0x9E3779B97F4A7C15ull;
        h ^= h >> 32;
        return quint32(h);
    }
    QByteArrayView text(quint32 id) const
    {
        return QByteArrayView(m_bytes.data() + m_starts[id], m_starts[id + 1] - m_starts[id]);
    }

private:
    struct Slot {
        quint32 hash = 0;
        quint32 id = 0; // 0: free
    };
    // Doubles the slot count, keeping it a power of two for the mask, and re-places each slot by
    // its stored hash without reading any text.
    void grow()
    {
        std::vector<Slot> fresh(m_slots.size() * 2);
        const size_t mask = fresh.size() - 1;
        for (const Slot &slot : m_slots) {
            if (slot.id == 0)
                continue;
            size_t i = slot.hash & mask;
            while (fresh[i].id != 0)
                i = (i + 1) & mask;
            fresh[i] = slot;
        }
        m_slots.swap(fresh);
    }

    std::vector<char> m_bytes;
    std::vector<quint32> m_starts; // text N is [m_starts[N], m_starts[N + 1])
    std::vector<Slot> m_slots;
};

// Bytes as the table's file lays them out.
template <typename Out>
class Encoder {
public:
    // Writes straight into room the output lends it: room(n) gives a pointer with N bytes free,
    // and wrote() commits how far the write got.
    explicit Encoder(Out &out) : m_out(out) {}
    Q_ALWAYS_INLINE void varint(quint64 v)
    {
        // Ten bytes is the most a 64-bit varint can take.
        char *p = m_out.room(10);
        while (v >= 0x80) {
            *p++ = char((v & 0x7F) | 0x80);
            v >>= 7;
        }
        *p++ = char(v);
        m_out.wrote(p);
    }
    void byte(quint8 b)
    {
        char *p = m_out.room(1);
        *p++ = char(b);
        m_out.wrote(p);
    }
    void u32(quint32 v)
    {
        char *p = m_out.room(4);
        for (int i = 0; i < 4; ++i)
            *p++ = char((v >> (8 * i)) & 0xFF);
        m_out.wrote(p);
    }
    void raw(QByteArrayView b) { m_out.raw(b); }

private:
    Out &m_out;
};

// Bytes gathered in memory: room for a great many reserved at once, of which
// only the pages written are ever touched, grown should they still run out.
class ByteRun {
public:
    // Throws bad_alloc when the first block cannot be had.
    explicit ByteRun(size_t capacity) : m_data(static_cast<char *>(std::malloc(capacity))), m_capacity(capacity)
    {
        if (!m_data)
            throw std::bad_alloc();
        adviseHugePages(m_data, capacity);
    }
    ~ByteRun() { std::free(m_data); }
    ByteRun(const ByteRun &) = delete;
    ByteRun &operator=(const ByteRun &) = delete;
    // The pointer is valid only until the next room(), which may realloc and move the data;
    // callers commit with wrote() before asking again.
    char *room(size_t n)
    {
        if (m_capacity - m_size < n)
            grow(n);
        return m_data + m_size;
    }
    void wrote(const char *end) { m_size = size_t(end - m_data); }
    void raw(QByteArrayView b)
    {
        std::memcpy(room(size_t(b.size())), b.data(), size_t(b.size()));
        m_size += size_t(b.size());
    }
    size_t size() const { return m_size; }
    // A view points into the current block and must not be held across a write that grows it.
    QByteArrayView view(size_t from, size_t to) const { return QByteArrayView(m_data + from, qsizetype(to - from)); }

private:
    void grow(size_t n)
    {
        // Grows to at least double the capacity, or to fit N when doubling is not enough.
        const size_t capacity = std::max(m_capacity * 2, m_size + n);
        char *more = static_cast<char *>(std::realloc(m_data, capacity));
        if (!more)
            throw std::bad_alloc();
        m_data = more;
        m_capacity = capacity;
    }

    char *m_data;
    size_t m_capacity;
    size_t m_size = 0;
};

// The file handed on in pieces of one buffer used again and again, with a
// CRC-32 of all of it at the end: the file never stands whole in memory.
class ChunkOut {
public:
    using Sink = std::function<void(QByteArrayView)>;
    // The buffer has kSlack bytes past a chunk, so the small writes an Encoder makes are never
    // split.
    explicit ChunkOut(Sink sink) : m_sink(std::move(sink)), m_buffer(size_t(kChunk + kSlack)) { m_p = m_buffer.data(); }
    char *room(size_t n)
    {
        // Flushes first when N bytes would pass the end of the buffer. Encoder asks for at most
        // ten bytes at a time; larger pieces come through raw().
        if (m_p - m_buffer.data() + qsizetype(n) > kChunk + kSlack)
            flush();
        return m_p;
    }
    void wrote(char *end) { m_p = end; }
    void raw(QByteArrayView b)
    {
        // Small pieces are copied into the buffer. Larger ones flush the buffer first and then go
        // to the sink directly, so the sink still receives the bytes in order.
        if (b.size() <= kSlack) {
            std::memcpy(room(size_t(b.size())), b.data(), size_t(b.size()));
            m_p += b.size();
            return;
        }
        flush();
        pass(b);
    }
    // The four CRC bytes go to the sink directly and are not part of the CRC, which covers exactly
    // the bytes passed before them. Call this once, after the last write.
    void finish()
    {
        flush();
        char crc[4];
        for (int i = 0; i < 4; ++i)
            crc[i] = char((m_crc >> (8 * i)) & 0xFF);
        m_sink(QByteArrayView(crc, 4));
    }

private:
    static constexpr qsizetype kChunk = 1 << 20;
    static constexpr qsizetype kSlack = 64;
    void flush()
    {
        pass(QByteArrayView(m_buffer.data(), m_p - m_buffer.data()));
        m_p = m_buffer.data();
    }
    void pass(QByteArrayView b)
    {
        if (b.isEmpty())
            return;
        // A running zlib CRC-32 starting from 0, the same value decode() recomputes over the whole
        // file.
        m_crc = quint32(crc32(m_crc, reinterpret_cast<const Bytef *>(b.data()), uInt(b.size())));
        m_sink(b);
    }

    Sink m_sink;
    std::vector<char> m_buffer;
    char *m_p = nullptr;
    quint32 m_crc = 0;
};

// One set as it is read, held as pool ids and ranges: entries..entriesEnd is a range in the
// collector's entry bytes, and biosSets and devices are start indices into m_ids, each with its
// count.
struct SetRecord {
    quint32 name = 0, description = 0, cloneOf = 0, romOf = 0, sourceFile = 0, defaultBios = 0;
    quint8 flags = 0;
    size_t entries = 0, entriesEnd = 0; // its entries' bytes
    quint32 entryCount = 0;
    quint32 biosSets = 0, biosCount = 0;
    quint32 devices = 0, deviceCount = 0;
};

class ListCollector {
public:
    // Room for a list several times MAME's present one; pages never touched cost nothing.
    ListCollector() : m_entryBytes(size_t(48) << 20)
    {
        m_ids.reserve(1 << 22);
        m_sets.reserve(1 << 17);
        m_deviceIds.reserve(1024);
        adviseHugePages(m_ids.data(), m_ids.capacity() * sizeof(quint32));
        adviseHugePages(m_sets.data(), m_sets.capacity() * sizeof(SetRecord));
    }

    // One line of the list, in order.
    void feed(QByteArrayView line)
    {
        // Inside a set, only lines that start with exactly two tabs and '<' matter, so elements
        // nested deeper are skipped. The fourth byte picks the branch before any full comparison,
        // and 'd' covers disk, device_ref and description alike.
        if (m_inSet) {
            if (ROMTABLE_STARTS(line, "\t\t<")) {
                const char c = line.size() > 3 ? line[3] : '\0';
                if (c == 'r' && ROMTABLE_STARTS(line, "\t\t<rom ")) {
                    entryLine(line, false);
                } else if (c == 'd') {
                    if (ROMTABLE_STARTS(line, "\t\t<disk "))
                        entryLine(line, true);
                    else if (ROMTABLE_STARTS(line, "\t\t<device_ref "))
                        m_deviceIds.push_back(m_texts.decoded(deviceName(line)));
                    else if (ROMTABLE_STARTS(line, "\t\t<description>"))
                        m_set.description = m_texts.decoded(XmlText::elementText(line));
                } else if (c == 'b' && ROMTABLE_STARTS(line, "\t\t<biosset ")) {
                    // A biosset's name goes into m_ids at once, so the set's biossets form one run
                    // starting at biosSets. A default="yes" line also sets the default BIOS, and
                    // the last such line wins.
                    const Attributes a(line);
                    const quint32 name = m_texts.decoded(a["name"]);
                    m_ids.push_back(name);
                    ++m_set.biosCount;
                    if (a["default"] == QByteArrayView("yes"))
                        m_set.defaultBios = name;
                }
            } else if (line == QByteArrayView("\t</machine>") || line == QByteArrayView("\t</game>")) {
                m_inSet = false;
                endSet();
            }
            return;
        }
        // Outside a set, lines that are neither a set start nor one of the list's own tags are
        // ignored.
        if (ROMTABLE_STARTS(line, "\t<machine ") || ROMTABLE_STARTS(line, "\t<game ")) {
            startSet(line);
            m_inSet = true;
            // A machine written on one line ("<machine …/>") has no entries.
            if (line.endsWith("/>")) {
                m_inSet = false;
                endSet();
            }
        } else if (ROMTABLE_STARTS(line, "<mame ") || ROMTABLE_STARTS(line, "<mame>")) {
            m_sawList = true;
            QString text = QString::fromUtf8(Attributes(line)["build"]);
            if (text.contains(u'&'))
                text = XmlText::DecodeXmlEntities(text);
            // The build text is cut before its first '(' and trimmed, so "1.2 (x)" is kept as
            // "1.2". Without a build attribute the id is 0.
            const qsizetype paren = text.indexOf(u'(');
            if (paren >= 0)
                text.truncate(paren);
            m_build = m_texts.id(text.trimmed().toUtf8());
        } else if (ROMTABLE_STARTS(line, "</mame>")) {
            // Only this line marks the list complete; finish() refuses a list without it.
            m_complete = true;
        }
    }

    // Hands the table's file to SINK in pieces, once every line is in; a list cut off throws.
    void finish(const QString &path, const ChunkOut::Sink &sink) const
    {
        // A list cut off would drop the sets after the cut: it must not replace a whole one.
        if (!m_sawList || !m_complete || m_inSet)
            throw TextFile::ReadError(
                QStringLiteral("ファイル「%1」は完全なマシンリストではありません。").arg(QDir::toNativeSeparators(path)));
        file(sink);
    }
    QByteArray finish(const QString &path) const
    {
        QByteArray bytes;
        // Estimates the file size so appends rarely regrow: entry bytes, pool bytes, about two
        // bytes per text length, three per id and sixteen per set.
        bytes.reserve(qsizetype(m_entryBytes.size() + m_texts.byteCount() + m_texts.size() * 2 + m_ids.size() * 3
                                + m_sets.size() * 16 + 64));
        finish(path, [&bytes](QByteArrayView b) { bytes.append(b); });
        return bytes;
    }

private:
    // The name of a device reference, read at once where it stands first, as MAME writes it.
    static QByteArrayView deviceName(QByteArrayView line)
    {
        // Falls back to a full attribute parse when name is not the first attribute or has no
        // closing quote.
        constexpr qsizetype kAt = qsizetype(sizeof("\t\t<device_ref name=\"") - 1);
        if (ROMTABLE_STARTS(line, "\t\t<device_ref name=\"")) {
            const void *quote = std::memchr(line.data() + kAt, '"', size_t(line.size() - kAt));
            if (quote)
                return QByteArrayView(line.data() + kAt, static_cast<const char *>(quote) - (line.data() + kAt));
        }
        return Attributes(line)["name"];
    }
    // A missing attribute gives id 0, the empty text. The set's entry bytes and biossets begin at
    // the current ends of their buffers.
    void startSet(QByteArrayView line)
    {
        const Attributes a(line);
        m_set = SetRecord();
        m_set.name = m_texts.decoded(a["name"]);
        m_set.cloneOf = m_texts.decoded(a["cloneof"]);
        m_set.romOf = m_texts.decoded(a["romof"]);
        m_set.sourceFile = m_texts.decoded(a["sourcefile"]);
        m_set.flags = quint8((a["isbios"] == QByteArrayView("yes") ? kBios : 0)
                             | (a["isdevice"] == QByteArrayView("yes") ? kDevice : 0)
                             | (a["runnable"] == QByteArrayView("no") ? kNotRunnable : 0));
        m_set.entries = m_entryBytes.size();
        m_set.biosSets = quint32(m_ids.size());
    }
    // A size as QByteArray::toLongLong() reads it; plain digits, which every
    // size of MAME's is, without it.
    static qint64 sizeOf(QByteArrayView text, bool *ok)
    {
        if (text.size() > 0 && text.size() <= 18) {
            qint64 n = 0;
            bool digits = true;
            for (char c : text) {
                digits = digits && c >= '0' && c <= '9';
                n = n * 10 + (c - '0');
            }
            if (digits) {
                *ok = true;
                return n;
            }
        }
        return QByteArray::fromRawData(text.data(), text.size()).toLongLong(ok);
    }
    // An entry goes straight into the bytes the file holds for it.
    void entryLine(QByteArrayView line, bool disk)
    {
        const Attributes a(line);
        quint8 flags = disk ? kDisk : 0;
        const QByteArrayView nameText = a["name"];
        // Prefetched early so that loading the slot overlaps the size, CRC and SHA-1 parsing
        // below.
        m_texts.prefetch(nameText);
        qint64 size = 0;
        quint32 crc = 0;
        // Disk entries carry no size or CRC. A negative or unparsable size, or a CRC that is not
        // eight hex digits, is stored as absent.
        if (!disk) {
            const QByteArrayView sizeText = a["size"];
            bool ok = false;
            const qint64 n = sizeOf(sizeText, &ok);
            if (ok && n >= 0) {
                size = n;
                flags |= kHasSize;
            }
            if (const std::optional<quint32> c = hex32(a["crc"])) {
                crc = *c;
                flags |= kHasCrc;
            }
        }
        char sha1[20];
        if (sha1Bytes(a["sha1"], sha1))
            flags |= kHasSha1;
        const quint32 name = m_texts.decoded(nameText);
        const quint32 merge = m_texts.decoded(a["merge"]);
        const quint32 bios = m_texts.decoded(a["bios"]);
        const quint32 region = m_texts.decoded(a["region"]);
        const QByteArrayView status = a["status"];
        // Any other status, or none, leaves both bits clear, and decode() reads that back as Good.
        if (status == QByteArrayView("nodump"))
            flags |= kNoDump;
        else if (status == QByteArrayView("baddump"))
            flags |= kBadDump;
        if (a["optional"] == QByteArrayView("yes"))
            flags |= kOptional;
        // Layout: flags, four text ids, then size, CRC and SHA-1 only where their bits are set;
        // decode() reads the fields in this order.
        Encoder<ByteRun> out(m_entryBytes);
        out.byte(flags);
        out.varint(name);
        out.varint(merge);
        out.varint(bios);
        out.varint(region);
        if (flags & kHasSize)
            out.varint(quint64(size));
        if (flags & kHasCrc)
            out.u32(crc);
        if (flags & kHasSha1)
            out.raw(QByteArrayView(sha1, 20));
        ++m_set.entryCount;
    }
    void endSet()
    {
        m_set.entriesEnd = m_entryBytes.size();
        // The biossets were gathered behind the set's start; the devices after them.
        m_set.devices = quint32(m_ids.size());
        m_set.deviceCount = quint32(m_deviceIds.size());
        m_ids.insert(m_ids.end(), m_deviceIds.begin(), m_deviceIds.end());
        m_deviceIds.clear();
        // m_setOfName is indexed by text id; growing it to the pool's size covers every id handed
        // out so far.
        if (m_setOfName.size() <= m_set.name)
            m_setOfName.resize(m_texts.size() + 1, -1);
        int &at = m_setOfName[m_set.name];
        // MAME names each set once; a repeat replaces the earlier one.
        if (at >= 0) {
            // The earlier record's entry bytes and ids stay in the buffers, but nothing refers to
            // them any more, so file() never writes them. The set keeps its first position.
            m_sets[size_t(at)] = m_set;
        } else {
            at = int(m_sets.size());
            m_sets.push_back(m_set);
        }
    }
    void file(const ChunkOut::Sink &sink) const;

    TextPool m_texts;
    SetRecord m_set;
    std::vector<SetRecord> m_sets;
    std::vector<int> m_setOfName; // by name's text id
    ByteRun m_entryBytes;             // every set's entries, as the file holds them
    std::vector<quint32> m_ids;       // biossets and devices of every set, by set
    std::vector<quint32> m_deviceIds; // the set being read's devices
    quint32 m_build = 0;
    bool m_sawList = false, m_complete = false, m_inSet = false;
};

// The lines of a file into COLLECTOR.
void collectFile(LineReader &reader, const QString &path, Progress *progress, bool following, ListCollector &collector)
{
    // Progress and the stop request are checked every 16384 lines. When FOLLOWING, no amount is
    // reported; only the stop request is checked.
    if (!reader.isOpen())
        throw TextFile::ReadError(QStringLiteral("ファイル「%1」を開けません。").arg(QDir::toNativeSeparators(path)));
    QByteArrayView line;
    qint64 lines = 0;
    while (reader.next(line)) {
        if ((++lines & 0x3FFF) == 0 && progress) {
            if (!following)
                progress->setAmount(reader.position(), reader.size());
            // A stop ends the read with a ReadError, so no partial table is returned.
            if (progress->stopRequested())
                throw TextFile::ReadError(QStringLiteral("中止しました。"));
        }
        collector.feed(line);
    }
    // The reader can also stop or fail by itself. Both cases are reported after the loop instead
    // of being taken for the end of the file.
    if (reader.stopped())
        throw TextFile::ReadError(QStringLiteral("中止しました。"));
    if (reader.failed())
        throw TextFile::ReadError(QStringLiteral("ファイル「%1」を読めません。").arg(QDir::toNativeSeparators(path)));
}

// The table of a file, read line by line.
QByteArray collectFile(LineReader &reader, const QString &path, Progress *progress, bool following)
{
    // Throws when the list is incomplete; otherwise the amount is set to full before the bytes are
    // returned.
    ListCollector collector;
    collectFile(reader, path, progress, following, collector);
    QByteArray bytes = collector.finish(path);
    if (progress)
        progress->setAmount(reader.position(), reader.position());
    return bytes;
}

void ListCollector::file(const ChunkOut::Sink &sink) const
{
    // A set's devices that have no entries take room and never matter to an audit.
    std::vector<bool> withEntries(m_texts.size() + 1, false);
    // Device references are kept only when they name a set of this list that is flagged as a
    // device and has at least one entry; references to any other name are dropped.
    for (const SetRecord &s : m_sets)
        if ((s.flags & kDevice) && s.entryCount > 0)
            withEntries[s.name] = true;

    ChunkOut chunks(sink);
    Encoder<ChunkOut> out(chunks);
    out.raw(QByteArrayView(kMagic, sizeof kMagic));
    out.u32(kVersion);
    // Texts are written in id order, so every id in the records is an index into this pool.
    out.varint(m_texts.size());
    for (quint32 t = 0; t < m_texts.size(); ++t) {
        const QByteArrayView text = m_texts.text(t);
        out.varint(quint64(text.size()));
        out.raw(text);
    }
    out.varint(m_build);
    out.varint(m_sets.size());
    for (const SetRecord &s : m_sets) {
        out.varint(s.name);
        out.varint(s.description);
        out.varint(s.cloneOf);
        out.varint(s.romOf);
        out.varint(s.sourceFile);
        out.byte(s.flags);
        out.varint(s.entryCount);
        // The entry bytes were encoded in the file's layout while reading, so they are copied as
        // they stand.
        out.raw(m_entryBytes.view(s.entries, s.entriesEnd));
        out.varint(s.biosCount);
        for (quint32 b = s.biosSets; b < s.biosSets + s.biosCount; ++b)
            out.varint(m_ids[b]);
        out.varint(s.defaultBios);
        // The kept count is computed first because the file gives it before the ids.
        quint32 kept = 0;
        for (quint32 d = s.devices; d < s.devices + s.deviceCount; ++d)
            kept += withEntries[m_ids[d]] ? 1 : 0;
        out.varint(kept);
        for (quint32 d = s.devices; d < s.devices + s.deviceCount; ++d)
            if (withEntries[m_ids[d]])
                out.varint(m_ids[d]);
    }
    chunks.finish();
}

// Writes the table's file into FILE, piece by piece.
bool writeInto(const ListCollector &collector, const QString &path, TextFile::PreparedFile &file)
{
    // finish() checks completeness before it writes anything, so an incomplete list throws with
    // nothing appended after start().
    if (!file.start())
        return false;
    collector.finish(path, [&file](QByteArrayView b) { file.append(b); });
    return file.finish();
}

} // namespace

QByteArray readListXmlFile(const QString &path, Progress *progress)
{
    LineReader reader(path);
    return collectFile(reader, path, progress, false);
}

// Reads a file that is still being written, following it as it grows; no amount is reported, only
// stop requests are checked.
QByteArray readListXmlFile(const QString &path, const GrowingFile &growing, Progress *progress)
{
    LineReader reader(path, growing);
    return collectFile(reader, path, progress, true);
}

// Streams the table straight into FILE instead of building its bytes in memory. Returns false when
// the file cannot be started or finished.
bool writeListXmlFile(const QString &path, TextFile::PreparedFile &file, Progress *progress)
{
    LineReader reader(path);
    ListCollector collector;
    collectFile(reader, path, progress, false, collector);
    const bool written = writeInto(collector, path, file);
    if (progress)
        progress->setAmount(reader.position(), reader.position());
    return written;
}

// Lets a caller push lines itself, in order, instead of reading a file; the same completeness
// rules apply at finish().
ListFeed::ListFeed() : m_collector(std::make_shared<ListCollector>()) {}
ListFeed::~ListFeed() = default;

void ListFeed::line(QByteArrayView line)
{
    static_cast<ListCollector *>(m_collector.get())->feed(line);
}

QByteArray ListFeed::finish(const QString &path) const
{
    return static_cast<const ListCollector *>(m_collector.get())->finish(path);
}

bool ListFeed::finish(const QString &path, TextFile::PreparedFile &file) const
{
    return writeInto(*static_cast<const ListCollector *>(m_collector.get()), path, file);
}

// Goes through the file bytes and decode(), so the Table read from a list is the same as the one
// its saved file would give.
Table readListXml(const QString &path, Progress *progress)
{
    return decode(readListXmlFile(path, progress), path);
}

Table readListXml(const QString &path, const GrowingFile &growing, Progress *progress)
{
    return decode(readListXmlFile(path, growing, progress), path);
}

// Writes the body first so texts get ids as they are met, then puts the pool before it; the file
// ends with the CRC-32 of magic, version, pool and body. Device references are written as the
// Table holds them, unfiltered.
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
            // A negative size, an absent CRC or a SHA-1 that is not exactly 20 bytes long is
            // stored as absent.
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

    // The pool needs its own Writer because it is complete only after the body, yet it comes
    // before the body in the file.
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
    // zlib CRC-32 from 0, stored little-endian like every u32.
    crc.u32(quint32(crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size()))));
    bytes += crc.body();
    return TextFile::writeBytes(path, bytes);
}

// A missing file gives nullopt, not an error. A file that exists but cannot be read or decoded
// throws ReadError with the damaged message.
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
    return decode(bytes, path);
}

Table decode(const QByteArray &bytes, const QString &path)
{
    // The smallest input accepted is 16 bytes: magic, version and CRC.
    const qsizetype headSize = qsizetype(sizeof kMagic) + 4;
    if (bytes.size() < headSize + 4 || std::memcmp(bytes.constData(), kMagic, sizeof kMagic) != 0)
        throw TextFile::ReadError(damagedMessage(path));
    const char *begin = bytes.constData();
    const char *end = begin + bytes.size() - 4;
    // The CRC is checked before any field is parsed, so most damage is caught without walking the
    // structure.
    if (Reader(end, end + 4).u32() != quint32(crc32(0, reinterpret_cast<const Bytef *>(begin), uInt(end - begin))))
        throw TextFile::ReadError(damagedMessage(path));
    Reader in(begin + sizeof kMagic, end);
    // Another layout (an older or a newer program's) is read as none: the next import rewrites it.
    if (in.u32() != kVersion)
        throw TextFile::ReadError(damagedMessage(path));
    try {
        // Each count is bounded by the bytes left, at least one per text, seven per set, five per
        // entry and one per biosset or device id, so a damaged count cannot cause a huge
        // allocation.
        std::vector<QString> texts(size_t(in.count(1)));
        for (QString &t : texts) {
            const qsizetype n = qsizetype(in.varint());
            t = QString::fromUtf8(in.take(n), n);
        }
        // Every id read is checked against the pool size.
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
                // NoDump wins when both status bits are set.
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
            // A set with an empty name is damage. A repeated name replaces the earlier set through
            // add().
            if (s.name.isEmpty())
                throw DamagedFile();
            table.add(std::move(s));
        }
        // Bytes left over before the CRC also count as damage.
        if (!in.atEnd())
            throw DamagedFile();
        return table;
    } catch (const DamagedFile &) {
        throw TextFile::ReadError(damagedMessage(path));
    }
}

// ---------------------------------------------------------------------------

namespace {

// Texts go in as length:bytes so adjacent values cannot run together: "ab","c" gives 2:ab1:c,
// while "a","bc" gives 1:a2:bc. Each entry adds its size, its CRC in hex or "-", its SHA-1 in hex,
// and status*4 + optional*2 + disk; region is left out.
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
    // A '|' closes each set's part.
    h.addData("|");
}

} // namespace

// Returns the 20-byte SHA-1 over the set's parent names, its own name and entries, every set along
// its romOf chain, and its devices. Description and flags are not included, so they never change
// the result.
QByteArray fingerprint(const Table &table, const Set &set)
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(set.cloneOf.toUtf8() + '/' + set.romOf.toUtf8() + '/');
    addEntries(h, set);
    // The parent and BIOS chain decide which entries are shared and where they are looked for.
    QSet<QString> seen{set.name};
    // seen starts with the set's own name, so a chain that loops back, such as a → b → a, stops
    // after b.
    for (const Set *p = table.find(set.romOf); p && !seen.contains(p->name); p = table.find(p->romOf)) {
        seen.insert(p->name);
        addEntries(h, *p);
    }
    // Each device is marked by "d"; a device missing from the table contributes its name, so the
    // reference still counts.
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
