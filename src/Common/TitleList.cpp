/*
 * Fills the catalogue's Japanese titles and readings from two sources, and writes title lists
 * back. ReadTitleList first resets every record to its English title. It then parses mame32j.lst
 * (or mame32jp.lst) into views of TAB lines and gives them to records by zip name. ReadLang reads
 * two zero-separated string pools under ja_JP, pairs readings with titles, and gives them to
 * records by English title, marking each filled record with Flag. The writers build TAB lines
 * through joinFields and pass them to TextFile::writeLines.
 */
#include "Common/TitleList.h"

#include "Common/CursorMatch.h"
#include "Common/TextFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <future>

// A list of this many bytes or more is decoded in two halves at once (fewer in the fuzzing build).
#ifndef KESTRELAN_TITLES_SPLIT
#define KESTRELAN_TITLES_SPLIT (1 << 20)
#endif

namespace TitleList {

namespace {

// Views into the decoded file: only the titles that are applied become strings.
struct TMame32j {
    // Views into texts[] of ReadTitleList, valid only while it runs.
    QStringView Zip;
    QStringView DescJ;
    QStringView Kana;
};

struct TMMOList {
    QString DescE;
    QString DescJ;
    QString Kana;
    bool Flag = false;
};

} // namespace

bool ReadTitleList(Catalogue &catalogue, const QString &programDir)
{
    // Titles that already are the English one (as after a load) are left as
    // they are: assigning a shared string costs an atomic operation each.
    for (TRecordset &r : catalogue.records) {
        if (!r.DescJ.isSharedWith(r.DescE))
            r.DescJ = r.DescE;
        if (!r.Kana.isSharedWith(r.DescE))
            r.Kana = r.DescE;
        // ReadLang sets Flag on each record it fills; it starts cleared here.
        r.Flag = false;
    }
    const QDir dir(programDir);
    QString path = dir.filePath(QStringLiteral("mame32j.lst"));
    if (!QFileInfo::exists(path)) {
        path = dir.filePath(QStringLiteral("mame32jp.lst"));
        // With neither file, the records keep the English titles just set.
        if (!QFileInfo::exists(path))
            return false;
    }

    // A file that cannot be read throws ReadError out of this function.
    const QByteArray bytes = TextFile::readBytes(path);
    auto parse = [](QStringView text, std::vector<TMame32j> &out) {
        const auto lines = TextFile::lineViews(text);
        out.reserve(lines.size());
        std::vector<QStringView> f;
        for (QStringView line : lines) {
            TextFile::splitTabViews(line, f);
            // Lines with fewer than two fields are skipped; a missing third field gives an empty
            // reading.
            if (f.size() < 2)
                continue;
            out.push_back({f[0], f[1], f.size() > 2 ? f[2] : QStringView()});
        }
    };
    // A large UTF-8 or Shift_JIS list is decoded and split in two halves at
    // once, cut after a line feed (a byte that is never part of a character
    // in either). The entries view the two texts, which live until the end.
    QString texts[2];
    std::vector<TMame32j> entries;
    // UTF-16 is never split, since a 0x0A byte there may be half of a code unit.
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    // The cut is the first LF at or after the middle, or -1 when there is none, in which case the
    // whole list is decoded at once.
    const qsizetype cut = utf16 || bytes.size() < KESTRELAN_TITLES_SPLIT ? -1 : bytes.indexOf('\n', bytes.size() / 2);
    if (cut > 0) {
        // Only the head can carry a mark. The tail is decoded as UTF-8 when the head had one, and
        // otherwise as ANSI, the fallback used for the head.
        const bool utf8 = bytes.startsWith("\xEF\xBB\xBF");
        const QByteArray head = bytes.left(cut + 1);
        const QByteArray tail = bytes.mid(cut + 1);
        std::vector<TMame32j> second;
        auto other = std::async(std::launch::async, [&] {
            texts[1] = utf8 ? QString::fromUtf8(tail) : TextFile::decodeAnsi(tail);
            parse(texts[1], second);
        });
        texts[0] = TextFile::decode(head, TextFile::Fallback::Ansi);
        parse(texts[0], entries);
        // Waits for the other half, and rethrows anything it threw, before its results are read.
        other.get();
        // The second half's entries follow the first's, so file order is kept.
        entries.insert(entries.end(), second.begin(), second.end());
    } else {
        texts[0] = TextFile::decode(bytes, TextFile::Fallback::Ansi);
        parse(texts[0], entries);
    }
    auto apply = [](TRecordset &r, const TMame32j &e) {
        r.DescJ = e.DescJ.toString();
        r.Kana = e.Kana.toString();
    };

    // In a catalogue in strictly ascending order (as the import writes it) the
    // cursor of the merge below never passes an entry that a later record
    // could take, so the merge gives each record the first entry of its zip
    // name in file order; a hash finds that without sorting the entries.
    const auto &recs = catalogue.records;
    // Any pair not strictly ascending, an equal zip name included, sends the records to the
    // sorting path.
    const bool ascending = std::adjacent_find(recs.begin(), recs.end(), [](const TRecordset &a, const TRecordset &b) {
                               return TextFile::compareAsciiCI(a.ZipName, b.ZipName) >= 0;
                           }) == recs.end();
    if (ascending) {
        QHash<QStringView, int> first;
        first.reserve(static_cast<qsizetype>(entries.size()));
        // Walking backwards lets the earliest entry overwrite later ones. Example: "pacman" at
        // entries 9 and 5 stores 9, then 5, and 5 stays.
        for (int i = static_cast<int>(entries.size()) - 1; i >= 0; --i)
            first.insert(entries[static_cast<size_t>(i)].Zip, i);
        for (TRecordset &r : catalogue.records) {
            const auto it = first.constFind(QStringView(r.ZipName));
            if (it != first.constEnd())
                apply(r, entries[static_cast<size_t>(it.value())]);
        }
        return true;
    }

    // The stable sort keeps file order among entries of the same zip name.
    std::stable_sort(entries.begin(), entries.end(), [](const TMame32j &a, const TMame32j &b) {
        return TextFile::compareAsciiCI(a.Zip, b.Zip) < 0;
    });
    ForwardCursorMatch<QStringView> match(static_cast<int>(entries.size()),
                                          [&](int i) { return entries[static_cast<size_t>(i)].Zip; });
    for (TRecordset &r : catalogue.records) {
        // take gives an entry index, or a negative value when the record has none.
        const int e = match.take(QStringView(r.ZipName));
        if (e >= 0)
            apply(r, entries[static_cast<size_t>(e)]);
    }
    return true;
}

// The strings start at the first 4-byte group whose byte 3 is not zero and whose byte 2 is at
// least 14; with no such group the result is empty. From there each zero byte ends a string,
// decoded as ANSI, and bytes after the last zero are dropped. Example: "ab\0c\0d" from the start
// gives "ab" and "c".
std::optional<std::vector<QString>> mmoStrings(const QByteArray &bytes)
{
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype start = -1;
    for (qsizetype g = 0; g + 4 <= n; g += 4) {
        if (b[g + 3] != 0 && b[g + 2] >= 14) {
            start = g;
            break;
        }
    }
    if (start < 0)
        return std::nullopt;
    std::vector<QString> strings;
    qsizetype from = start;
    for (qsizetype i = start; i < n; ++i) {
        if (b[i] == 0) {
            strings.push_back(TextFile::decodeAnsi(QByteArray(bytes.constData() + from, i - from)));
            from = i + 1;
        }
    }
    return strings;
}

// A file that cannot be read gives no pool, which ReadLang reports as an error of that file.
static std::optional<std::vector<QString>> readPool(const QString &path)
{
    try {
        return mmoStrings(TextFile::readBytes(path));
    } catch (const TextFile::ReadError &) {
        return std::nullopt;
    }
}

LangResult ReadLang(Catalogue &catalogue, const QString &langDir)
{
    const QDir dir(QDir(langDir).filePath(QStringLiteral("ja_JP")));
    const QString lstPath = dir.filePath(QStringLiteral("lst.mmo"));
    const QString readingsPath = dir.filePath(QStringLiteral("readings.mmo"));
    // With either file missing, nothing is changed.
    if (!QFileInfo::exists(lstPath) || !QFileInfo::exists(readingsPath))
        return LangResult::Missing;

    const auto lst = readPool(lstPath);
    if (!lst)
        return LangResult::LstError;
    std::vector<TMMOList> entries;
    entries.reserve(lst->size() / 2);
    // The strings go in pairs, English then Japanese; the reading starts as the English title, and
    // an odd string at the end is ignored.
    for (size_t i = 0; i + 1 < lst->size(); i += 2)
        entries.push_back({(*lst)[i], (*lst)[i + 1], (*lst)[i], false});
    // Sorted by English title, stably, so equal titles keep their file order.
    std::stable_sort(entries.begin(), entries.end(), [](const TMMOList &a, const TMMOList &b) {
        return TextFile::compareAsciiCI(a.DescE, b.DescE) < 0;
    });

    const auto readings = readPool(readingsPath);
    if (!readings)
        return LangResult::ReadingsError;
    {
        // Each reading goes to the first entry of its title that has none yet.
        QHash<QString, std::pair<std::vector<int>, size_t>> byTitle;
        byTitle.reserve(static_cast<qsizetype>(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i)
            byTitle[entries[i].DescE].first.push_back(static_cast<int>(i));
        for (size_t i = 0; i + 1 < readings->size(); i += 2) {
            auto it = byTitle.find((*readings)[i]);
            if (it == byTitle.end() || it->second >= it->first.size())
                continue;
            TMMOList &e = entries[static_cast<size_t>(it->first[it->second++])];
            e.Kana = (*readings)[i + 1];
            e.Flag = true;
        }
    }

    // Record indices sorted by English title, so the cursor can walk them alongside the sorted
    // entries.
    std::vector<int> order(catalogue.records.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return TextFile::compareAsciiCI(catalogue[a].DescE, catalogue[b].DescE) < 0;
    });
    ForwardCursorMatch<> match(static_cast<int>(order.size()),
                             [&](int i) { return catalogue[order[static_cast<size_t>(i)]].DescE; });
    for (const TMMOList &e : entries) {
        // Records already filled in this pass are passed over, so two entries with one title go to
        // two different records.
        const int p = match.take(e.DescE, [&](int pos) { return !catalogue[order[static_cast<size_t>(pos)]].Flag; });
        if (p < 0)
            continue;
        TRecordset &r = catalogue[order[static_cast<size_t>(p)]];
        r.DescJ = e.DescJ;
        r.Kana = e.Kana;
        r.Flag = true;
    }
    return LangResult::Applied;
}

QString langErrorMessage(LangResult result)
{
    switch (result) {
    case LangResult::LstError:
        return QStringLiteral("lst.mmoの読み込み時にエラーが起きました。\r\n\r\nたぶんmmoファイル側に問題があります。 ");
    case LangResult::ReadingsError:
        return QStringLiteral("readings.mmoの読み込み時にエラーが起きました。\r\n\r\nたぶんファイルに問題があります。  ");
    // Missing and Applied give no message.
    default:
        return QString();
    }
}

QStringList titleListLines(const Catalogue &catalogue, bool utf8Form)
{
    QStringList lines;
    for (const TRecordset &r : catalogue.records) {
        // Only records with a reading of their own are written.
        if (r.Kana == r.DescE)
            continue;
        QString kana = r.Kana;
        // In the UTF-8 form only the reading has '-' replaced by '~'.
        if (utf8Form)
            kana.replace(u'-', u'~');
        lines.append(TextFile::joinFields({r.ZipName, r.DescJ, kana}));
    }
    return lines;
}

QStringList englishListLines(const Catalogue &catalogue)
{
    QStringList lines;
    lines.reserve(catalogue.size());
    for (const TRecordset &r : catalogue.records)
        lines.append(TextFile::joinFields({r.ZipName, r.DescE, r.Source, r.CloneOf}));
    return lines;
}

bool WriteTitleListAnsi(const Catalogue &catalogue, const QString &path)
{
    // CP932 without a mark, '-' kept.
    return TextFile::writeLines(path, titleListLines(catalogue, false), TextFile::Encoding::Ansi);
}

bool WriteTitleListUtf8(const Catalogue &catalogue, const QString &path)
{
    // UTF-8 with a mark, '-' in readings written as '~'.
    return TextFile::writeLines(path, titleListLines(catalogue, true), TextFile::Encoding::Utf8Bom);
}

bool WriteEnglishList(const Catalogue &catalogue, const QString &path)
{
    return TextFile::writeLines(path, englishListLines(catalogue), TextFile::Encoding::Ansi);
}

} // namespace TitleList
