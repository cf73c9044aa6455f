#include "Common/CatalogueFile.h"

#include "Common/BigReadHeap.h"
#include "Common/HugePages.h"

#include "Common/TextFile.h"

#include <charconv>
#include <cstring>
#include <future>

using TextFile::fieldText;
using TextFile::splitTabViews;
using TextFile::toBool;
using TextFile::toInt;

// A catalogue of this many records or more is converted in two halves at once (fewer in the fuzzing build).
#ifndef KESTRELAN_CATALOGUE_SPLIT
#define KESTRELAN_CATALOGUE_SPLIT 4096
#endif

namespace CatalogueFile {

// Converts one record line; throws ReadError on a field that does not convert.
// A text equal to the previous record's shares its string: a parent and its
// clones stand together and mostly repeat maker, year, chips and driver.
static inline QString shared(QStringView text, const QString *previous)
{
    if (previous && QStringView(*previous) == text)
        return *previous;
    return text.toString();
}

static void readRecord(const std::vector<QStringView> &f, TRecordset &r, const TRecordset *p)
{
    r.ZipName = f[0].toString();
    r.DescE = f[1].toString();
    r.Maker = shared(f[2], p ? &p->Maker : nullptr);
    r.Year = shared(f[3], p ? &p->Year : nullptr);
    r.CloneOf = shared(f[4], p ? &p->CloneOf : nullptr);
    r.RomOf = shared(f[5], p ? &p->RomOf : nullptr);
    r.SampleOf = shared(f[6], p ? &p->SampleOf : nullptr);
    r.MasterID = static_cast<quint16>(toInt(f[7]));
    r.Master = toBool(f[8]);
    r.Vector = toBool(f[9]);
    r.LightGun = toBool(f[10]);
    r.Analog = toBool(f[11]);
    r.Status = toBool(f[12]);
    r.Vertical = toBool(f[13]);
    r.Channels = static_cast<quint8>(toInt(f[14]));
    r.CPUs = shared(f[15], p ? &p->CPUs : nullptr);
    r.Sounds = shared(f[16], p ? &p->Sounds : nullptr);
    r.Screens = shared(f[17], p ? &p->Screens : nullptr);
    r.NumScreens = toInt(f[18]);
    r.Palettesize = toInt(f[19]);
    r.ResX = static_cast<quint16>(toInt(f[20]));
    r.ResY = static_cast<quint16>(toInt(f[21]));
    r.Color = statusFromOrdinal(toInt(f[22]));
    r.Sound = statusFromOrdinal(toInt(f[23]));
    r.GFX = statusFromOrdinal(toInt(f[24]));
    r.Protect = statusFromOrdinal(toInt(f[25]));
    r.Cocktail = statusFromOrdinal(toInt(f[26]));
    r.SaveState = statusFromOrdinal(toInt(f[27]));
    r.Source = shared(f[28], p ? &p->Source : nullptr);
    r.CHD = f[29].toString();
    r.CHDOnly = toBool(f[30]);
    r.CHDMerge = toBool(f[31]);
    r.LD = toBool(f[32]);
    r.CHDNoDump = toBool(f[33]);
    r.isMechanical = toBool(f[34]);
}

Header peek(const QString &path)
{
    Header h;
    QByteArray bytes = TextFile::readBytes(path);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    std::vector<QByteArrayView> head;
    qsizetype from = 0;
    while (head.size() < 2 && from < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', from);
        if (end < 0)
            end = bytes.size();
        QByteArrayView line(bytes.constData() + from, end - from);
        if (line.endsWith('\r'))
            line.chop(1);
        head.push_back(line);
        from = end + 1;
    }
    const qsizetype lines = bytes.count('\n') + (bytes.endsWith('\n') ? 0 : 1);
    if (lines < kMinLines || head.size() < 2 || !head[0].contains("ResVersion="))
        return h;
    const QString first = QString::fromUtf8(head[0]);
    if (toInt(QStringView(first).mid(first.indexOf(u'=') + 1, 3)) < kOldestFormat)
        return h;
    const QString second = QString::fromUtf8(head[1]);
    const qsizetype v = second.indexOf(QLatin1String("version="));
    int headLines = 5;
    if (v >= 0) {
        h.versionText = second.mid(v + 8);
        headLines = 6;
    }
    h.records = int(qMin<qsizetype>(lines - headLines, kMaxRecords));
    return h;
}

int loadNames(const QString &path, Catalogue &catalogue)
{
    catalogue.records.clear();
    const Header h = peek(path);
    if (h.records <= 0)
        return load(path, catalogue); // (says why no records are read)
    QByteArray bytes = TextFile::readBytes(path);
    catalogue.versionText = h.versionText;
    const int headLines = h.versionText.isEmpty() ? 5 : 6;
    qsizetype at = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    for (int skip = 0; skip < headLines && at < bytes.size(); ++skip) {
        const qsizetype nl = bytes.indexOf('\n', at);
        at = nl < 0 ? bytes.size() : nl + 1;
    }
    catalogue.records.reserve(size_t(h.records));
    while (at < bytes.size() && catalogue.records.size() < size_t(kMaxRecords)) {
        qsizetype end = bytes.indexOf('\n', at);
        if (end < 0)
            end = bytes.size();
        QByteArrayView line(bytes.constData() + at, end - at);
        at = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.count('\t') + 1 < kFieldCount)
            break; // where load() ends the records too
        TRecordset r;
        qsizetype field = 0, from = 0;
        for (qsizetype i = 0; i <= line.size() && field <= 6; ++i) {
            if (i < line.size() && line[i] != '\t')
                continue;
            if (field == 0)
                r.ZipName = QString::fromUtf8(line.sliced(from, i - from));
            else if (field == 6)
                r.SampleOf = QString::fromUtf8(line.sliced(from, i - from));
            ++field;
            from = i + 1;
        }
        catalogue.records.push_back(std::move(r));
    }
    return Loaded;
}

int load(const QString &path, Catalogue &catalogue)
{
    catalogue.records.clear();
    const QString text = TextFile::decode(TextFile::readBytes(path), TextFile::Fallback::Utf8);
    const std::vector<QStringView> lines = TextFile::lineViews(text);
    if (lines.size() < static_cast<size_t>(kMinLines))
        return TooShort;

    const QStringView head = lines[0];
    if (!head.contains(QLatin1String("ResVersion=")))
        return OldFormat;
    const qsizetype eq = head.indexOf(u'=');
    const int format = toInt(head.mid(eq + 1, 3));
    if (format < kOldestFormat)
        return OldFormat;

    size_t at = 1;
    const QLatin1String versionKey("version=");
    const qsizetype v = lines[1].indexOf(versionKey);
    if (v >= 0) {
        catalogue.versionText = lines[1].mid(v + versionKey.size()).toString();
        at = 2;
    }
    catalogue.makers = TextFile::splitTab(lines[at]);
    catalogue.years = TextFile::splitTab(lines[at + 1]);
    catalogue.cpus = TextFile::splitTab(lines[at + 2]);
    catalogue.sounds = TextFile::splitTab(TextFile::trimmed(lines[at + 3]));
    at += 4;

    const size_t count = qMin(lines.size() - at, static_cast<size_t>(kMaxRecords));
    catalogue.records.clear();
    catalogue.records.reserve(count);
    adviseHugePages(catalogue.records.data(), count * sizeof(TRecordset));
    catalogue.records.resize(count);
    // Converts the record lines [from, to) into their places; returns the
    // position of the first line that does not convert, or TO.
    auto convert = [&](size_t from, size_t to) {
        std::vector<QStringView> fields;
        fields.reserve(kFieldCount + 1);
        for (size_t i = from; i < to; ++i) {
            TextFile::splitTabViews(lines[at + i], fields);
            if (fields.size() < static_cast<size_t>(kFieldCount))
                return i;
            TRecordset &r = catalogue.records[i];
            try {
                readRecord(fields, r, i > from ? &catalogue.records[i - 1] : nullptr);
            } catch (const TextFile::ReadError &) {
                return i;
            }
            r.DescJ = r.DescE;
            r.Kana = r.DescE;
            r.ID = static_cast<quint16>(i);
            r.IDString = QString::number(r.ID);
        }
        return to;
    };
    // A large catalogue is converted in two halves at once; the first bad line
    // of the first half, else of the second, ends the records as one pass would.
    size_t end;
    if (count >= KESTRELAN_CATALOGUE_SPLIT) {
        const size_t mid = count / 2;
        auto second = std::async(std::launch::async, [&convert, mid, count] {
            reserveThreadHeap(std::size_t(24) << 20);
            return convert(mid, count);
        });
        const size_t firstBad = convert(0, mid);
        const size_t secondBad = second.get();
        end = firstBad < mid ? firstBad : secondBad;
    } else {
        end = convert(0, count);
    }
    catalogue.records.resize(end);
    return Loaded;
}

int minimumRecords(const QString &versionText)
{
    return kMinLines - (versionText.isEmpty() ? 5 : 6);
}

QString startupMessage(int result)
{
    if (result == OldFormat)
        return QStringLiteral("データファイルのフォーマットが更新されました。  \r\n\r\n「kestrelan.data」ファイルを削除して、再起動して下さい。  ");
    if (result == TooShort)
        return QStringLiteral("データファイル「kestrelan.data」の読み込みに失敗しました。  \r\n\r\n（MAMEの更新に伴い、LIST.XMLフォーマットが変更された可能性があります。）");
    return QString();
}

namespace {

// One record line straight into UTF-8: no line text, no number texts, no
// copies of the fields. The catalogue's field order lives here only. Room
// for the longest line the record can make is taken first, and the bytes are
// put in place by hand: appending each piece to the array cost more than the
// conversion itself.
class RecordBytes {
public:
    RecordBytes(QByteArray &out, const TRecordset &r) : m_out(out), m_begin(out.size())
    {
        // A UTF-16 unit makes at most three bytes; the numbers, flags and tabs take under 200.
        qsizetype units = 0;
        for (const QString *t : {&r.ZipName, &r.DescE, &r.Maker, &r.Year, &r.CloneOf, &r.RomOf, &r.SampleOf,
                                 &r.CPUs, &r.Sounds, &r.Screens, &r.Source, &r.CHD})
            units += t->size();
        const qsizetype room = m_begin + 3 * units + 256;
        if (out.capacity() < room)
            out.reserve(qMax(room, out.capacity() * 2));
        out.resize(room);
        m_at = out.data() + m_begin;
    }
    // Gives back the room not used.
    ~RecordBytes() { m_out.resize(m_at - m_out.data()); }

    void text(const QString &t)
    {
        const QChar *p = t.constData();
        const qsizetype n = t.size();
        qsizetype i = 0;
        while (i < n && p[i].unicode() < 0x80)
            ++i;
        if (i == n) {
            // ASCII, as nearly every field is: each character is its byte.
            for (qsizetype k = 0; k < n; ++k) {
                const char16_t c = p[k].unicode();
                m_at[k] = (c == u'\t' || c == u'\r' || c == u'\n') ? ' ' : static_cast<char>(c);
            }
            m_at += n;
        } else {
            const QByteArray utf8 = fieldText(t).toUtf8();
            std::memcpy(m_at, utf8.constData(), static_cast<size_t>(utf8.size()));
            m_at += utf8.size();
        }
    }
    void number(long long v) { m_at = std::to_chars(m_at, m_at + 24, v).ptr; }
    void flag(bool b)
    {
        if (b) {
            *m_at++ = '-';
            *m_at++ = '1';
        } else {
            *m_at++ = '0';
        }
    }
    void tab() { *m_at++ = '\t'; }
    void lineEnd()
    {
        *m_at++ = '\r';
        *m_at++ = '\n';
    }

private:
    QByteArray &m_out;
    qsizetype m_begin;
    char *m_at = nullptr;
};

void appendRecord(QByteArray &out, const TRecordset &r)
{
    RecordBytes b(out, r);
    for (const QString *t : {&r.ZipName, &r.DescE, &r.Maker, &r.Year, &r.CloneOf, &r.RomOf, &r.SampleOf}) {
        b.text(*t);
        b.tab();
    }
    b.number(r.MasterID == kNoRecord ? -1 : r.MasterID); b.tab();
    for (bool f : {r.Master, r.Vector, r.LightGun, r.Analog, r.Status, r.Vertical}) {
        b.flag(f);
        b.tab();
    }
    b.number(r.Channels); b.tab();
    b.text(r.CPUs); b.tab();
    b.text(r.Sounds); b.tab();
    b.text(r.Screens); b.tab();
    for (long long v : {static_cast<long long>(r.NumScreens), static_cast<long long>(r.Palettesize),
                        static_cast<long long>(r.ResX), static_cast<long long>(r.ResY)}) {
        b.number(v);
        b.tab();
    }
    for (TGameStatus g : {r.Color, r.Sound, r.GFX, r.Protect, r.Cocktail, r.SaveState}) {
        b.number(static_cast<int>(g));
        b.tab();
    }
    b.text(r.Source); b.tab();
    b.text(r.CHD); b.tab();
    for (bool f : {r.CHDOnly, r.CHDMerge, r.LD, r.CHDNoDump}) {
        b.flag(f);
        b.tab();
    }
    b.flag(r.isMechanical);
    b.lineEnd();
}

} // namespace

QString recordLine(const TRecordset &r)
{
    QByteArray bytes;
    appendRecord(bytes, r);
    bytes.chop(2); // the line end
    return QString::fromUtf8(bytes);
}

bool write(const QString &path, const Catalogue &catalogue)
{
    QStringList head;
    head.append(QStringLiteral("ResVersion=%1").arg(kFormatNumber));
    if (!catalogue.versionText.isEmpty())
        head.append(QStringLiteral("version=") + fieldText(catalogue.versionText));
    head.append(TextFile::joinFields(catalogue.makers));
    head.append(TextFile::joinFields(catalogue.years));
    head.append(TextFile::joinFields(catalogue.cpus));
    head.append(TextFile::joinFields(catalogue.sounds));

    // The record lines go straight into UTF-8, each half of them on a core of its own.
    auto encode = [&catalogue](size_t from, size_t to) {
        QByteArray bytes;
        bytes.reserve(static_cast<qsizetype>((to - from) * 300));
        for (size_t i = from; i < to; ++i)
            appendRecord(bytes, catalogue.records[i]);
        return bytes;
    };
    const size_t n = catalogue.records.size();
    auto later = std::async(std::launch::async, encode, n / 2, n);
    QByteArray bytes = QByteArrayLiteral("\xEF\xBB\xBF");
    for (const QString &l : head) {
        bytes += l.toUtf8();
        bytes += "\r\n";
    }
    // The parts go to the file one after the other, not joined first.
    const QByteArray first = encode(0, n / 2);
    return TextFile::writeBytes(path, {bytes, first, later.get()});
}

} // namespace CatalogueFile
