/*
 * Reads and writes the stored audit verdicts as a tab-separated text file and holds them in
 * memory, keyed by set name. The file is a header line followed by one S line per set, each
 * followed by R lines for that set's ROMs. load parses into a temporary table and keeps it only
 * when every line checks out, leaving no verdicts on a failure. save writes sets in name order.
 * store turns an audit's results into verdicts with a fingerprint of the set's table entries,
 * which markStale later compares against a newer table.
 */
#include "Common/AuditVerdicts.h"

#include "Common/TextFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace RomAudit {

namespace {

// First line of every saved file; load refuses any file whose first line differs, an empty file
// included.
const QString kHeader = QStringLiteral("KESTRELAN-AUDIT\t1");

// Eight lowercase hex digits, zero-padded (0x1a2b becomes "00001a2b"), or an empty field when
// there is no CRC.
QString crcField(const std::optional<quint32> &crc)
{
    return crc ? QStringLiteral("%1").arg(*crc, 8, 16, QLatin1Char('0')) : QString();
}

// An empty field reads as no CRC without touching OK; anything other than exactly eight hex digits
// clears OK but still returns a value, and load then throws the whole file away.
std::optional<quint32> crcValue(QStringView text, bool *ok)
{
    if (text.isEmpty())
        return std::nullopt;
    bool good = false;
    const quint32 v = text.toUInt(&good, 16);
    if (!good || text.size() != 8)
        *ok = false;
    return v;
}

// Accepts integers from 0 to LAST inclusive; anything else clears OK and yields the first
// enumerator.
template <typename Enum>
Enum enumValue(QStringView text, int last, bool *ok)
{
    bool good = false;
    const int v = text.toInt(&good);
    if (!good || v < 0 || v > last) {
        *ok = false;
        return Enum(0);
    }
    return Enum(v);
}

// A parse failure clears OK and returns 0; OK is never set back to true, so one bad field fails
// the whole load.
qint64 number(QStringView text, bool *ok)
{
    bool good = false;
    const qint64 v = text.toLongLong(&good);
    if (!good)
        *ok = false;
    return v;
}

// Message naming PATH with native separators, used both for an unreadable file and for a malformed
// one.
QString damaged(const QString &path)
{
    return QStringLiteral("監査結果ファイル「%1」が壊れているため読み込めません。次の監査で作り直されます。")
        .arg(QDir::toNativeSeparators(path));
}

} // namespace

QString StoredVerdicts::fileName()
{
    return QStringLiteral("kestrelan.audit");
}

bool StoredVerdicts::load(const QString &path, QString *error)
{
    // Cleared first, so a failed load leaves no verdicts rather than the earlier ones.
    m_byName.clear();
    if (!QFileInfo::exists(path))
        return true;
    QStringList lines;
    try {
        lines = TextFile::readLines(path);
    } catch (const TextFile::ReadError &) {
        if (error)
            *error = damaged(path);
        return false;
    }
    // Parsing starts after the header and stops at the first failure.
    bool ok = !lines.isEmpty() && lines.first() == kHeader;
    QHash<QString, StoredVerdict> read;
    // The S entry that the following R lines belong to; an R line before any S line fails the
    // file.
    StoredVerdict *current = nullptr;
    for (qsizetype i = 1; ok && i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (line.isEmpty())
            continue;
        const QStringList f = TextFile::splitTab(line);
        if (f[0] == QLatin1String("S") && f.size() == 9) {
            StoredVerdict v;
            v.name = f[1];
            v.verdict = enumValue<SetVerdict>(f[2], int(SetVerdict::NoRoms), &ok);
            v.ok = int(number(f[3], &ok));
            v.bad = int(number(f[4], &ok));
            // Any depth text other than "full" reads as Quick, and stale is set only by "1".
            v.depth = f[5] == QLatin1String("full") ? Depth::Full : Depth::Quick;
            v.when = QDateTime::fromString(f[6], Qt::ISODate);
            v.stale = f[7] == QLatin1String("1");
            v.fingerprint = QByteArray::fromHex(f[8].toLatin1());
            ok = ok && !v.name.isEmpty() && v.when.isValid();
            // A repeated set name replaces the earlier entry together with the ROMs read for it;
            // current is taken afresh from this insertion, and no insertion happens while R lines
            // use it.
            current = &(read[v.name] = std::move(v));
        } else if (f[0] == QLatin1String("R") && f.size() == 10 && current) {
            StoredRom r;
            r.name = f[1];
            r.verdict = enumValue<RomVerdict>(f[2], int(RomVerdict::NoGoodDump), &ok);
            r.expectedSize = number(f[3], &ok);
            r.foundSize = number(f[4], &ok);
            r.expectedCrc = crcValue(f[5], &ok);
            r.foundCrc = crcValue(f[6], &ok);
            r.found = f[7] == QLatin1String("1");
            r.optional = f[8] == QLatin1String("1");
            r.sharedWith = f[9];
            current->roms.push_back(std::move(r));
        } else {
            ok = false;
        }
    }
    if (!ok) {
        if (error)
            *error = damaged(path);
        return false;
    }
    // Only a fully valid file replaces the held verdicts.
    m_byName = std::move(read);
    return true;
}

bool StoredVerdicts::save(const QString &path) const
{
    QStringList lines{kHeader};
    // Sets are written in sorted name order, so the same verdicts always give the same file.
    for (const QString &name : names()) {
        const StoredVerdict &v = m_byName[name];
        lines << QStringList{QStringLiteral("S"),
                             TextFile::fieldText(v.name),
                             QString::number(int(v.verdict)),
                             QString::number(v.ok),
                             QString::number(v.bad),
                             v.depth == Depth::Full ? QStringLiteral("full") : QStringLiteral("quick"),
                             v.when.toUTC().toString(Qt::ISODate),
                             v.stale ? QStringLiteral("1") : QStringLiteral("0"),
                             QString::fromLatin1(v.fingerprint.toHex())}
                     .join(u'\t');
        for (const StoredRom &r : v.roms)
            lines << QStringList{QStringLiteral("R"),
                                 TextFile::fieldText(r.name),
                                 QString::number(int(r.verdict)),
                                 QString::number(r.expectedSize),
                                 QString::number(r.foundSize),
                                 crcField(r.expectedCrc),
                                 crcField(r.foundCrc),
                                 r.found ? QStringLiteral("1") : QStringLiteral("0"),
                                 r.optional ? QStringLiteral("1") : QStringLiteral("0"),
                                 TextFile::fieldText(r.sharedWith)}
                         .join(u'\t');
    }
    return TextFile::writeLines(path, lines, TextFile::Encoding::Utf8);
}

const StoredVerdict *StoredVerdicts::find(const QString &set) const
{
    const auto it = m_byName.constFind(set);
    // Null when SET has no verdict; otherwise the pointer refers into the held table.
    return it == m_byName.constEnd() ? nullptr : &it.value();
}

QStringList StoredVerdicts::names() const
{
    QStringList out = m_byName.keys();
    std::sort(out.begin(), out.end());
    return out;
}

void StoredVerdicts::store(const std::vector<SetResult> &results, const RomTable::Table &table, Depth depth,
                           const QDateTime &when)
{
    for (const SetResult &r : results)
        store(r, table, depth, when);
}

void StoredVerdicts::store(const SetResult &r, const RomTable::Table &table, Depth depth, const QDateTime &when)
{
    {
        StoredVerdict v;
        v.name = r.name;
        v.verdict = r.verdict;
        v.ok = r.ok;
        v.bad = r.bad;
        v.depth = depth;
        // Kept in UTC, matching what save writes.
        v.when = when.toUTC();
        // A set missing from TABLE gets no fingerprint.
        if (const RomTable::Set *s = table.find(r.name))
            v.fingerprint = RomTable::fingerprint(table, *s);
        // A set not there at all has nothing to say about its ROMs one by one (MAME names none).
        for (const RomResult &rr : r.roms) {
            // A set not found stops at its first ROM, so it keeps no ROM entries.
            if (r.verdict == SetVerdict::NotFound)
                break;
            // Plainly good ROMs are not kept; an Ok ROM still is when the table lists it as a bad
            // dump.
            if (rr.verdict == RomVerdict::Ok && rr.rom->status != RomTable::DumpStatus::BadDump)
                continue;
            StoredRom s;
            s.name = rr.rom->name;
            s.verdict = rr.verdict;
            s.expectedSize = rr.rom->size;
            s.foundSize = rr.foundSize;
            s.expectedCrc = rr.rom->crc;
            s.foundCrc = rr.foundCrc;
            s.found = rr.found;
            s.optional = rr.rom->optional;
            s.sharedWith = rr.sharedWith;
            v.roms.push_back(std::move(s));
        }
        // Replaces any earlier verdict of the set; the new one starts not stale.
        m_byName.insert(v.name, std::move(v));
    }
}

int StoredVerdicts::markStale(const RomTable::Table &table)
{
    int turned = 0;
    for (auto it = m_byName.begin(); it != m_byName.end(); ++it) {
        StoredVerdict &v = it.value();
        // Verdicts already stale are left alone and not counted, so the return value counts only
        // this call's changes.
        if (v.stale)
            continue;
        const RomTable::Set *s = table.find(v.name);
        // A set gone from TABLE, or one whose fingerprint differs, turns stale; nothing here turns
        // a verdict fresh again.
        if (!s || RomTable::fingerprint(table, *s) != v.fingerprint) {
            v.stale = true;
            ++turned;
        }
    }
    return turned;
}

} // namespace RomAudit
