/*
 * Gives each text its rank in the user's collation and reuses ranks stored in a binary file while
 * the list and the collation stay the same. ranks() hashes the field name, the texts and a probe
 * of the collation into a 128-bit key. Under the mutex it reads the file once, then returns a
 * stored entry whose key and length both match. On a miss, rankTexts() removes duplicates and
 * compute() builds sort keys on two threads, sorts and numbers them. The new entry then replaces
 * the field's old one, and the whole file is written again.
 */
#include "Common/CollationRanks.h"

#include "Common/Build.h"
#include "Common/TextFile.h"
#include "Common/TextSet.h"

#include <QCollator>
#include <QFile>
#include <QLocale>
#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <future>

namespace {

// Every file starts with these eight bytes; readFile ignores a file that does not.
constexpr char kMagic[8] = {'K', 'R', 'A', 'N', 'K', 'S', '2', '\n'};
// Lists shorter than this are ranked each time and never stored or looked up.
constexpr size_t kKeptFrom = 2000;

// Two 64-bit FNV-1a style hashes of different primes over the same units.
struct TwoHashes {
    quint64 a = 0xcbf29ce484222325ull;
    quint64 b = 0x84222325cbf29ce4ull;
    void add(const void *data, qsizetype bytes)
    {
        const auto *p = static_cast<const unsigned char *>(data);
        for (qsizetype i = 0; i < bytes; ++i) {
            a = (a ^ p[i]) * 0x100000001b3ull;
            b = (b ^ p[i]) * 0x00000100000001b5ull + 0x9e3779b97f4a7c15ull;
        }
    }
    // The length goes in before the units, so lists whose texts would run together still differ:
    // ["ab","c"] and ["a","bc"] give different hashes.
    void add(const QString &s)
    {
        const qint64 n = s.size();
        add(&n, sizeof n);
        // A unit at a time: half the steps of a byte at a time.
        for (const QChar c : s) {
            a = (a ^ c.unicode()) * 0x100000001b3ull;
            b = (b ^ c.unicode()) * 0x00000100000001b5ull + 0x9e3779b97f4a7c15ull;
        }
    }
};

// What the collation makes of texts of every kind the lists hold: another
// locale or collation library orders some of them otherwise, and the kept
// ranks are made anew.
const TwoHashes &collationProbe()
{
    // Built once per process, on first use. Besides the locale name, versions and options, it
    // folds in the sign of all 32×32 = 1024 comparisons between the samples' sort keys. A
    // collation that orders any pair differently therefore changes every key made with keyOf.
    static const TwoHashes probe = [] {
        static const char16_t *const samples[] = {
            u"a",  u"A",  u"z",  u"0",  u"9",  u" ",  u"-",  u"'",  u"あ", u"ア", u"ｱ",  u"が", u"ぱ", u"ゃ", u"ー", u"ヴ",
            u"ん", u"漢", u"字", u"Ａ", u"é",  u"ß",  u"Ω",  u"・", u"ゔ", u"ゝ", u"〜", u"（", u"!",  u"&",  u"_",  u"~"};
        TwoHashes h;
        const QCollator collator = userCollator();
        h.add(collator.locale().name());
        // A new build may collate otherwise (another library, other options).
        h.add(QString::fromLatin1(qVersion()) + u' ' + QString::number(kBuildNumber));
        const qint8 options[3] = {qint8(collator.caseSensitivity()), qint8(collator.numericMode()),
                                  qint8(collator.ignorePunctuation())};
        h.add(options, sizeof options);
        std::vector<QCollatorSortKey> keys;
        for (const char16_t *s : samples)
            keys.push_back(collator.sortKey(QString::fromUtf16(s)));
        for (const QCollatorSortKey &a : keys) {
            for (const QCollatorSortKey &b : keys) {
                // compare() may return any negative or positive number; clamping keeps only the
                // order, so the hash does not depend on how large the value is.
                const qint8 c = qint8(std::clamp(a.compare(b), -1, 1));
                h.add(&c, 1);
            }
        }
        return h;
    }();
    return probe;
}

// The key covers the field name, the number of texts, each text with its length, and the collation
// probe. Changing any one of them gives another key, so a stored entry is not reused for it.
void keyOf(const QString &field, const std::vector<QString> &texts, quint64 out[2])
{
    TwoHashes h;
    h.add(field);
    const qint64 n = qint64(texts.size());
    h.add(&n, sizeof n);
    for (const QString &s : texts)
        h.add(s);
    const TwoHashes &probe = collationProbe();
    h.add(&probe.a, sizeof probe.a);
    h.add(&probe.b, sizeof probe.b);
    out[0] = h.a;
    out[1] = h.b;
}

// The ranks as written: a file damaged where the ranks still look like
// ranks is told by this.
void checksumOf(const std::vector<quint32> &ranks, quint64 out[2])
{
    // Hashes the ranks' raw bytes in memory order. writeFile stores this next to the ranks and
    // readFile recomputes it, so bytes changed on disk make the entry fail.
    TwoHashes h;
    h.add(ranks.data(), qsizetype(ranks.size() * sizeof(quint32)));
    out[0] = h.a;
    out[1] = h.b;
}

// A bounds-checked cursor over a byte array it does not own, so the array must outlive it. get()
// copies sizeof(T) bytes in host byte order and returns false, without moving, when too few bytes
// are left.
class Reader {
public:
    explicit Reader(const QByteArray &b) : m_b(b) {}
    template <typename T>
    bool get(T &v)
    {
        if (m_at + qsizetype(sizeof(T)) > m_b.size())
            return false;
        std::memcpy(&v, m_b.constData() + m_at, sizeof(T));
        m_at += qsizetype(sizeof(T));
        return true;
    }
    bool bytes(qsizetype n, QByteArray &out)
    {
        // A negative length is refused as well as one that runs past the end.
        if (n < 0 || m_at + n > m_b.size())
            return false;
        out = m_b.mid(m_at, n);
        m_at += n;
        return true;
    }
    qsizetype left() const { return m_b.size() - m_at; }

private:
    const QByteArray &m_b;
    qsizetype m_at = 0;
};

// Appends the value's bytes in host byte order, the same layout Reader::get reads back.
template <typename T>
void put(QByteArray &out, T v)
{
    out.append(reinterpret_cast<const char *>(&v), sizeof(T));
}

} // namespace

CollationRanks::CollationRanks(const QString &path) : m_path(path) {}

std::vector<quint32> CollationRanks::compute(const std::vector<QString> &distinct)
{
    const size_t n = distinct.size();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(n);
    // The keys are the costly part: the second half is made on the other core.
    const size_t half = n > 4096 ? n / 2 : n;
    auto second = std::async(half < n ? std::launch::async : std::launch::deferred, [&distinct, half, n] {
        const QCollator collator = userCollator();
        std::vector<QCollatorSortKey> out;
        out.reserve(n - half);
        for (size_t i = half; i < n; ++i)
            out.push_back(collator.sortKey(distinct[i]));
        return out;
    });
    {
        const QCollator collator = userCollator();
        for (size_t i = 0; i < half; ++i)
            keys.push_back(collator.sortKey(distinct[i]));
    }
    // The second half is appended after the first, so keys[i] stays the key of distinct[i].
    for (QCollatorSortKey &k : second.get())
        keys.push_back(std::move(k));
    std::vector<int> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = int(i);
    auto less = [&keys](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; };
    // Sorts indices, not keys, so each place in the order can be traced back to its text.
    std::sort(order.begin(), order.end(), less);
    std::vector<quint32> rankOf(n);
    quint32 rank = 0;
    // The rank goes up only when a key is strictly less than the next one. If the collation ties
    // "a" and "A" and puts both before "b", the sorted order gives "a" and "A" rank 0 and "b" rank
    // 1.
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && less(order[i - 1], order[i]))
            ++rank;
        rankOf[size_t(order[i])] = rank;
    }
    return rankOf;
}

std::vector<quint32> CollationRanks::rankTexts(const std::vector<QString> &texts)
{
    QHash<QString, int> index;
    std::vector<QString> distinct;
    std::vector<int> of(texts.size());
    // Removes duplicates by exact text; of[i] is the index into distinct. ["x","y","x"] gives
    // distinct ["x","y"] and of [0,1,0], so both "x" share one rank.
    for (size_t i = 0; i < texts.size(); ++i) {
        auto it = index.constFind(texts[i]);
        if (it == index.constEnd()) {
            it = index.insert(texts[i], int(distinct.size()));
            distinct.push_back(texts[i]);
        }
        of[i] = it.value();
    }
    const std::vector<quint32> rankOf = compute(distinct);
    std::vector<quint32> out(texts.size());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = rankOf[size_t(of[i])];
    return out;
}

std::vector<quint32> CollationRanks::ranks(const QString &field, const std::vector<QString> &texts)
{
    // Short lists are quicker made than looked up, and are not kept: only a
    // catalogue's own lists replace the file's.
    if (m_path.isEmpty() || texts.size() < kKeptFrom)
        return rankTexts(texts);
    quint64 key[2];
    keyOf(field, texts, key);
    {
        // The lock covers only the one-time read and the lookup; the ranks are made outside it.
        // Two threads missing the same field may both compute it, and the later write stays.
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_read)
            readFile();
        const auto it = m_entries.constFind(field);
        // The length check also turns away an entry whose key matches but whose rank count does
        // not.
        if (it != m_entries.constEnd() && it->key[0] == key[0] && it->key[1] == key[1]
            && it->ranks.size() == texts.size())
            return it->ranks;
    }
    std::vector<quint32> made = rankTexts(texts);
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Only this field's entry is replaced; entries of other fields stay and are written again with
    // it.
    Entry &e = m_entries[field];
    e.key[0] = key[0];
    e.key[1] = key[1];
    e.ranks = made;
    // Only a shortcut: a file that cannot be written leaves the ranks made each time.
    writeFile();
    return made;
}

void CollationRanks::readFile()
{
    // Set first, so a missing or rejected file is not read again on the next call.
    m_read = true;
    m_entries.clear();
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray b = f.readAll();
    if (b.size() < qsizetype(sizeof kMagic) || std::memcmp(b.constData(), kMagic, sizeof kMagic) != 0)
        return;
    const QByteArray body = b.mid(sizeof kMagic);
    Reader r(body);
    quint32 count = 0;
    // A count over 64 is taken as damage and the file is dropped.
    if (!r.get(count) || count > 64)
        return;
    QHash<QString, Entry> entries;
    for (quint32 i = 0; i < count; ++i) {
        quint32 nameBytes = 0, n = 0;
        QByteArray name;
        Entry e;
        // Each rank takes four bytes. Checking n against the bytes left, before the resize, keeps
        // a damaged count from asking for a huge vector.
        if (!r.get(nameBytes) || !r.bytes(nameBytes, name) || !r.get(e.key[0]) || !r.get(e.key[1]) || !r.get(n)
            || qsizetype(n) > r.left() / 4)
            return;
        e.ranks.resize(n);
        for (quint32 &v : e.ranks) {
            // Ranks run from 0 without gaps, so none can reach n.
            if (!r.get(v) || v >= n)
                return;
        }
        quint64 sum[2] = {0, 0};
        if (!r.get(sum[0]) || !r.get(sum[1]))
            return;
        quint64 want[2];
        checksumOf(e.ranks, want);
        if (sum[0] != want[0] || sum[1] != want[1])
            return;
        entries.insert(QString::fromUtf8(name), std::move(e));
    }
    // Bytes left over after the last entry reject the whole file.
    if (r.left() != 0)
        return;
    // m_entries changes only when every entry and the file's end check out; any earlier return
    // leaves it empty, as cleared above.
    m_entries = std::move(entries);
}

bool CollationRanks::writeFile() const
{
    // Writes every entry in the layout readFile checks: mark, count, then for each entry the name
    // length, name, key, rank count, ranks and checksum.
    QByteArray out(kMagic, sizeof kMagic);
    put<quint32>(out, quint32(m_entries.size()));
    for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it) {
        const QByteArray name = it.key().toUtf8();
        put<quint32>(out, quint32(name.size()));
        out += name;
        put<quint64>(out, it->key[0]);
        put<quint64>(out, it->key[1]);
        put<quint32>(out, quint32(it->ranks.size()));
        out.append(reinterpret_cast<const char *>(it->ranks.data()), qsizetype(it->ranks.size() * sizeof(quint32)));
        quint64 sum[2];
        checksumOf(it->ranks, sum);
        put<quint64>(out, sum[0]);
        put<quint64>(out, sum[1]);
    }
    return TextFile::writeBytes(m_path, out);
}
