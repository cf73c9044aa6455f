/*
 * Holds the lookup tables behind the version, driver-source and property filters. `version.ini` is
 * read into a `VersionTable` of version names with their zip lists; the combo shows these newest
 * first, so combo positions must be mapped back to table positions. `MessFilter` loads driver
 * sources from `mess.flt` and matches them ignoring case. The built-in gambling prefixes are
 * deduplicated and sorted once, on first use. `etcFilters` pairs each property-filter caption with
 * an icon index and a record predicate.
 */
#include "Common/Vocabulary.h"

#include "Common/TextFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

QString versionComboFirstEntry()
{
    return QStringLiteral("(バージョン)");
}

// Reverses the table after the fixed first entry; for names [a, b, c] the items are ["(バージョン)", c,
// b, a].
QStringList VersionTable::comboItems() const
{
    QStringList items{versionComboFirstEntry()};
    for (qsizetype i = names.size() - 1; i >= 0; --i)
        items.append(names[i]);
    return items;
}

// Undoes the reversal of comboItems: with three names, combo 1 gives table 2 (c) and combo 3 gives
// table 0 (a); combo 0 and anything past n give -1.
int VersionTable::tableIndexForCombo(int comboIndex) const
{
    const int n = static_cast<int>(names.size());
    if (comboIndex <= 0 || comboIndex > n)
        return -1;
    return n - comboIndex;
}

VersionTable parseVersionIni(const QStringList &lines)
{
    VersionTable table;
    const qsizetype n = lines.size();
    qsizetype i = 0;
    // Only acts when line i holds MARKER, then stops on the first empty line, so i is left on the
    // blank line that ends the section.
    auto skipSection = [&](const QLatin1String &marker) {
        if (i < n && lines[i].contains(marker)) {
            while (i < n && !lines[i].isEmpty())
                ++i;
        }
    };
    skipSection(QLatin1String("[FOLDER_SETTINGS]"));
    // Steps over one line, the blank one that ends the folder settings, before the root folder
    // section is looked for.
    ++i;
    skipSection(QLatin1String("[ROOT_FOLDER]"));
    for (; i < n; ++i) {
        const QStringView t = TextFile::trimmed(lines[i]);
        if (t.isEmpty())
            continue;
        // A bracketed line starts a new version with an empty zip list; names and zips therefore
        // always stay the same length.
        if (t.startsWith(u'[') && t.endsWith(u']') && t.size() >= 2) {
            QString name = t.mid(1, t.size() - 2).toString();
            // A name such as "[.37b16]" becomes "0.37b16".
            if (name.startsWith(u'.'))
                name.prepend(u'0');
            table.names.append(name);
            table.zips.emplace_back();
        } else if (!table.zips.empty()) {
            table.zips.back().append(t.toString());
        }
    }
    return table;
}

VersionTable ReadVersionIni(const QString &folderDirectory)
{
    const QString path = QDir(folderDirectory).filePath(QStringLiteral("version.ini"));
    if (!QFileInfo::exists(path))
        return {};
    return parseVersionIni(TextFile::readLines(path, TextFile::Fallback::Utf8));
}

// Keeps the lines as written for sources(), and a lower-cased copy in m_folded so that isMess
// ignores letter case. setLines leaves m_loaded unchanged.
void MessFilter::setLines(const QStringList &lines)
{
    m_sources.clear();
    m_folded.clear();
    for (const QString &l : lines) {
        if (l.startsWith(QLatin1String("//")))
            continue;
        // Also drops a line that starts with ".cpp": the extension must come after at least one
        // character.
        if (l.indexOf(QLatin1String(".cpp")) < 1)
            continue;
        m_sources.append(l);
        m_folded.insert(l.toLower());
    }
}

bool MessFilter::ReadMessFilter(const QString &programDir)
{
    const QString path = QDir(programDir).filePath(QStringLiteral("mess.flt"));
    if (!QFileInfo::exists(path)) {
        clear();
        return false;
    }
    // Read with the UTF-8 fallback; the lines replace any earlier list.
    setLines(TextFile::readLines(path, TextFile::Fallback::Utf8));
    m_loaded = true;
    return true;
}

void MessFilter::clear()
{
    m_sources.clear();
    m_folded.clear();
    m_loaded = false;
}

bool MessFilter::isMess(const QString &source) const
{
    return !m_folded.isEmpty() && m_folded.contains(source.toLower());
}

const QStringList &gamblingPrefixes()
{
    // Built once, on first call. The literal list names "procon" twice; the contains check keeps
    // one copy, and the sort gives a fixed order.
    static const QStringList list = [] {
        QStringList l;
        for (const char *p : {"mpu2", "mpu3", "mpu4", "mpu5", "bfm", "jpm", "mayga", "ecoinf", "itgamb",
                              "aristm", "magic", "procon", "astrafr", "pluto", "acesp", "bingo", "sumt",
                              "astropc", "atronic", "cupi", "extre", "gamto", "wms", "konend", "belatr",
                              "bingor", "calo", "funw", "global", "goldnp", "goldst", "norau", "peplus",
                              "4ros", "5clo", "astrc", "chsup", "sigmab5", "adp", "statriv", "blitz68",
                              "coinmst", "procon"}) {
            const QString s = QString::fromLatin1(p);
            if (!l.contains(s))
                l.append(s);
        }
        std::sort(l.begin(), l.end());
        return l;
    }();
    return list;
}

// True for "poker" anywhere in the source, or for a source that starts with any built-in prefix.
bool IsGambling(QStringView source)
{
    if (source.contains(QLatin1String("poker")))
        return true;
    for (const QString &p : gamblingPrefixes()) {
        if (source.startsWith(p))
            return true;
    }
    return false;
}

const std::array<EtcFilter, 16> &etcFilters()
{
    // Each entry gives a caption, an icon index and a predicate over one record. Entry 0 accepts
    // every record; the others test a single flag or field.
    static const std::array<EtcFilter, 16> table{{
        {"(フィルタ)", -1, [](const TRecordset &) { return true; }},
        {"マスタセット", 8, [](const TRecordset &r) { return r.Master; }},
        {"クローンセット", 10, [](const TRecordset &r) { return !r.Master; }},
        {"動作可能", 8, [](const TRecordset &r) { return r.Status; }},
        {"動作不可", 9, [](const TRecordset &r) { return !r.Status; }},
        {"CHDゲーム", 11, [](const TRecordset &r) { return !r.CHD.isEmpty(); }},
        {"ベクタゲーム", 12, [](const TRecordset &r) { return r.Vector; }},
        {"光線銃ゲーム", 30, [](const TRecordset &r) { return r.LightGun; }},
        {"LDゲーム", 36, [](const TRecordset &r) { return r.LD; }},
        {"縦画面", 14, [](const TRecordset &r) { return r.Vertical; }},
        {"横画面", 15, [](const TRecordset &r) { return !r.Vertical; }},
        {"アナログ操作", 12, [](const TRecordset &r) { return r.Analog; }},
        {"サンプル使用", 13, [](const TRecordset &r) { return !r.SampleOf.isEmpty(); }},
        {"サンプル不明", 29, [](const TRecordset &r) { return !r.SampleOf.isEmpty() && !r.Sample; }},
        {"ROMあり", 8, [](const TRecordset &r) { return r.ROM; }},
        {"ROMなし", 19, [](const TRecordset &r) { return !r.ROM; }},
    }};
    return table;
}
