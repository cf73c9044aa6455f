/*
 * Loads the software lists from a folder under the program directory and applies the list window's
 * rules for filtering, sorting, type-ahead and window placement. readFiles reads the data text and
 * the optional master file. build parses them with the stats file into a Content of lists, a name
 * index and a master map, and adopt or init makes that content current; init first writes the
 * stats of the lists already held. Each list caches its lowered texts and locale ranks in mutable
 * members, rebuilt whenever their length differs from the item count. sortRows fills the rank
 * caches before sorting, so a comparison only reads them.
 */
#include "unitSoftwareList/SoftwareLists.h"

#include "Common/CollationRanks.h"
#include "Common/TextFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// Only A–Z are lowered, and every other character stays as it is: "Sega X" becomes "sega x", while
// full-width letters are left unchanged.
QString asciiLower(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    return out;
}

// Places of the items in the locale order of FIELD (case ignored); equal
// texts share a place.
std::vector<quint32> localeRanks(const std::vector<TSoftware> &items, QString TSoftware::*field)
{
    // The texts are collected in item order, so rank i belongs to item i.
    std::vector<QString> texts;
    texts.reserve(items.size());
    for (const TSoftware &item : items)
        texts.push_back(item.*field);
    return CollationRanks::rankTexts(texts);
}

// The cache counts as valid while its length matches the item count. The list can stay const
// because the cache is mutable.
const std::vector<TSoftlist2::Folded> &foldedOf(const TSoftlist2 &list)
{
    if (list.folded.size() != list.softwares.size()) {
        list.folded.clear();
        list.folded.reserve(list.softwares.size());
        for (const TSoftware &s : list.softwares)
            list.folded.push_back({asciiLower(s.name), asciiLower(s.alt), asciiLower(s.desc), asciiLower(s.publisher)});
    }
    return list.folded;
}

// CACHE is the list's altRank or publisherRank, rebuilt by the same length rule as foldedOf.
const std::vector<quint32> &ranksOf(const TSoftlist2 &list, std::vector<quint32> &cache, QString TSoftware::*field)
{
    if (cache.size() != list.softwares.size())
        cache = localeRanks(list.softwares, field);
    return cache;
}

// Maps any value to -1, 0 or 1 (-7 gives -1), so CompareSoftware can negate it for a descending
// sort.
int sign(int v)
{
    return (v > 0) - (v < 0);
}

} // namespace

// ERROR is cleared first, so a missing data file gives false with an empty message. Only a read
// failure fills it in.
bool SoftwareLists::readFiles(const QString &exeDir, Files &files, QString *error)
{
    const QDir folder(QDir(exeDir).filePath(folderName()));
    const QString dataPath = folder.filePath(dataFileName());
    if (error)
        error->clear();
    if (!QFileInfo::exists(dataPath))
        return false;
    try {
        // One text and views into it: the file has a line per item of every list.
        files.data = TextFile::decode(TextFile::readBytes(dataPath), TextFile::Fallback::Utf8);
        // The master file is optional. If its read throws, the result is false even though the
        // data text was already stored in FILES.
        const QString masterPath = folder.filePath(masterFileName());
        if (QFileInfo::exists(masterPath))
            files.master = TextFile::readLines(masterPath);
    } catch (const TextFile::ReadError &e) {
        if (error)
            *error = e.message();
        return false;
    }
    return true;
}

SoftwareLists::Content SoftwareLists::build(const QString &exeDir, Files files, QString *error)
{
    const QDir folder(QDir(exeDir).filePath(folderName()));
    QHash<QString, QString> stats;
    const QString statsPath = folder.filePath(statsFileName());
    if (QFileInfo::exists(statsPath)) {
        // The remembered items are a convenience: without them the lists still open.
        try {
            // Lines with no fields are skipped. A line with a single field maps its name to an
            // empty selection, and a repeated name keeps its last line.
            for (const QString &line : TextFile::readLines(statsPath)) {
                const QStringList f = TextFile::splitTab(line);
                if (!f.isEmpty())
                    stats.insert(f[0], f.value(1));
            }
        } catch (const TextFile::ReadError &e) {
            if (error)
                *error = e.message();
        }
    }
    Content c;
    // Years, publishers, parents and support values repeat: one copy of each.
    TextFile::StringPool pool;
    std::vector<QStringView> f;
    for (QStringView line : TextFile::lineViews(files.data)) {
        TextFile::splitTabViews(line, f);
        // A three-field line starts a new list. Lines with any field count other than 3 or 7 are
        // ignored.
        if (f.size() == 3) {
            TSoftlist2 list;
            list.name = f[0].toString();
            list.desc = f[1].toString();
            list.lastSelect = stats.value(list.name);
            // The index keeps the first position of a repeated list name, and the later list is
            // still appended.
            if (!c.index.contains(list.name))
                c.index.insert(list.name, int(c.lists.size()));
            c.lists.push_back(std::move(list));
        } else if (f.size() == 7 && !c.lists.empty()) {
            // An item line before any header belongs to no list.
            TSoftware s;
            s.name = f[0].toString();
            s.cloneof = pool.intern(f[1]);
            s.desc = f[2].toString();
            // An empty Japanese title falls back to the description, so the shown title is blank
            // only when both are.
            s.alt = f[3].isEmpty() ? s.desc : f[3].toString();
            s.year = pool.intern(f[4]);
            s.publisher = pool.intern(f[5]);
            s.supported = pool.intern(f[6]);
            c.lists.back().softwares.push_back(std::move(s));
        }
    }
    for (const QString &line : files.master) {
        const QStringList fields = TextFile::splitTab(line);
        if (fields.isEmpty())
            continue;
        // The first field is the machine's ZIP and the rest are its list names. A repeated ZIP
        // keeps its last line.
        c.master.insert(fields[0], fields.mid(1));
    }
    return c;
}

bool SoftwareLists::init(const QString &exeDir, QString *error)
{
    Files files;
    // A failed read returns before anything is written or replaced, so the lists already held
    // stay.
    if (!readFiles(exeDir, files, error))
        return false;
    // The choices made in the lists loaded now are written before the file
    // is read back, so that none made since the last start is lost.
    if (m_loaded && !saveIni(exeDir) && error)
        *error = QStringLiteral("「%1」に書き込めませんでした。")
                     .arg(QDir::toNativeSeparators(
                         QDir(QDir(exeDir).filePath(folderName())).filePath(statsFileName())));
    // build reads the stats file that saveIni has just written, so the held lastSelect values
    // carry over.
    adopt(build(exeDir, std::move(files), error));
    return true;
}

// Static and touches no member, so it can run off the GUI thread while the caller later hands its
// result to adopt.
std::optional<SoftwareLists::Content> SoftwareLists::read(const QString &exeDir, QString *error)
{
    Files files;
    if (!readFiles(exeDir, files, error))
        return std::nullopt;
    return build(exeDir, std::move(files), error);
}

void SoftwareLists::adopt(Content content)
{
    m_lists = std::move(content.lists);
    m_index = std::move(content.index);
    m_master = std::move(content.master);
    m_loaded = true;
}

bool SoftwareLists::saveIni(const QString &exeDir) const
{
    // Having nothing to write counts as success, so callers report only a failed write.
    if (!m_loaded)
        return true;
    const QDir folder(QDir(exeDir).filePath(folderName()));
    if (!folder.exists())
        return true;
    QStringList lines;
    lines.reserve(int(m_lists.size()));
    for (const TSoftlist2 &l : m_lists)
        lines << TextFile::joinFields({l.name, l.lastSelect});
    return TextFile::writeLines(folder.filePath(statsFileName()), lines, TextFile::Encoding::Utf8Bom);
}

TSoftlist2 *SoftwareLists::list(int index)
{
    return index >= 0 && size_t(index) < m_lists.size() ? &m_lists[size_t(index)] : nullptr;
}

const TSoftlist2 *SoftwareLists::list(int index) const
{
    return index >= 0 && size_t(index) < m_lists.size() ? &m_lists[size_t(index)] : nullptr;
}

int SoftwareLists::indexOf(const QString &name) const
{
    return m_index.value(name, -1);
}

namespace SoftwareList {

const QString &shownTitle(const TSoftware &item, bool japanese)
{
    return japanese ? item.alt : item.desc;
}

std::vector<int> FilterSoftlist(const TSoftlist2 &list, const QString &text, bool japanese, int columnSort)
{
    const QString filter = asciiLower(TextFile::trimmed(text).toString());
    std::vector<int> rows;
    const int n = int(list.softwares.size());
    // An empty filter lists every position 0..n-1 and never builds the folded cache.
    if (filter.isEmpty()) {
        rows.resize(size_t(n));
        for (int i = 0; i < n; ++i)
            rows[size_t(i)] = i;
    } else {
        const auto &folded = foldedOf(list);
        for (int i = 0; i < n; ++i) {
            const TSoftlist2::Folded &f = folded[size_t(i)];
            // The trimmed, lowered text " Mario " becomes "mario" and matches the folded title
            // "super mario". The title searched follows JAPANESE.
            if (f.name.contains(filter) || (japanese ? f.alt : f.desc).contains(filter) || f.publisher.contains(filter))
                rows.push_back(i);
        }
    }
    sortRows(list, rows, columnSort, japanese);
    return rows;
}

int CompareSoftware(const TSoftlist2 &list, int a, int b, int columnSort, bool japanese)
{
    const TSoftware &x = list.softwares[size_t(a)];
    const TSoftware &y = list.softwares[size_t(b)];
    int r = 0;
    // Column 0 or any number outside 1–5 makes every pair equal.
    switch (columnSort < 0 ? -columnSort : columnSort) {
    case 1:
        if (japanese) {
            const auto &rank = ranksOf(list, list.altRank, &TSoftware::alt);
            r = rank[size_t(a)] < rank[size_t(b)] ? -1 : (rank[size_t(a)] > rank[size_t(b)] ? 1 : 0);
        } else {
            // The non-Japanese title is compared by ASCII case, not by locale rank.
            r = TextFile::compareAsciiCI(x.desc, y.desc);
        }
        break;
    case 2:
        r = TextFile::compareAsciiCI(x.name, y.name);
        break;
    case 3: {
        const auto &rank = ranksOf(list, list.publisherRank, &TSoftware::publisher);
        r = rank[size_t(a)] < rank[size_t(b)] ? -1 : (rank[size_t(a)] > rank[size_t(b)] ? 1 : 0);
        break;
    }
    case 4:
        r = TextFile::compareAsciiCI(x.year, y.year);
        break;
    case 5:
        r = TextFile::compareAsciiCI(x.cloneof, y.cloneof);
        break;
    default:
        return 0;
    }
    // With columnSort -2, names "b" and "a" compare as positive, which becomes -1, so "b" sorts
    // first.
    return columnSort < 0 ? -sign(r) : sign(r);
}

void sortRows(const TSoftlist2 &list, std::vector<int> &rows, int columnSort, bool japanese)
{
    const int column = columnSort < 0 ? -columnSort : columnSort;
    // Fewer than two rows, or an unknown column, leaves ROWS as they are.
    if (column < 1 || column > kColumns || rows.size() < 2)
        return;
    // The ranks are made before the sort, not inside a comparison.
    if (column == 1 && japanese)
        ranksOf(list, list.altRank, &TSoftware::alt);
    if (column == 3)
        ranksOf(list, list.publisherRank, &TSoftware::publisher);
    // stable_sort keeps equal items in the order ROWS had, which FilterSoftlist builds ascending
    // by file position.
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        return CompareSoftware(list, a, b, columnSort, japanese) < 0;
    });
}

QStringList columnCaptions()
{
    return {QStringLiteral("ゲーム名"), QStringLiteral("ZIP名"), QStringLiteral("メーカー"), QStringLiteral("年度"),
            QStringLiteral("マスタ")};
}

int columnOfCaption(const QString &caption)
{
    // An unknown caption gives -1 + 1 = 0. The caption "年度" is at index 3, so it gives column 4.
    return int(columnCaptions().indexOf(caption)) + 1;
}

int clickedSort(int columnSort, int clicked)
{
    // A click on the sorted column flips its direction (3 becomes -3, and -3 becomes 3). A click
    // on another column sorts it ascending (3 then clicked 2 gives 2).
    if (std::abs(columnSort) == clicked)
        return -columnSort;
    return clicked;
}

int findTitle(const TSoftlist2 &list, const std::vector<int> &rows, const QString &text, int start, bool wrap,
              bool japanese)
{
    const int n = int(rows.size());
    if (n == 0)
        return -1;
    // START is clamped into the rows, so 10 with five rows becomes 4.
    start = qBound(0, start, n - 1);
    for (int row = start;;) {
        const QString &title = shownTitle(list.softwares[size_t(rows[size_t(row)])], japanese);
        // The length check comes first so the prefix taken is exactly TEXT's length.
        if (title.size() >= text.size() && TextFile::compareAsciiCI(QStringView(title).left(text.size()), text) == 0)
            return row;
        // Without WRAP the search stops at the last row. With WRAP and three rows from start 1, it
        // visits rows 1, 2 and 0, then stops at 1 and returns -1.
        if (++row >= n) {
            if (!wrap)
                return -1;
            row = 0;
        }
        if (row == start)
            return -1;
    }
}

QString supportText(const QString &supported)
{
    // Each text carries its trailing space. A value other than these three gives an empty text.
    if (supported == QLatin1String("yes"))
        return QStringLiteral("動作可能 ");
    if (supported == QLatin1String("partial"))
        return QStringLiteral("部分サポート ");
    if (supported == QLatin1String("no"))
        return QStringLiteral("未サポート ");
    return QString();
}

QString countText(int shown, int total)
{
    return QStringLiteral("%1 / %2").arg(shown).arg(total);
}

void pushHistory(QStringList &history, const QString &name)
{
    // Removing every copy first keeps each name once: [a,b,c] after pushing b becomes [b,a,c].
    history.removeAll(name);
    history.insert(0, name);
    while (history.size() > kHistorySize)
        history.removeLast();
}

std::vector<Entry> entriesOf(const SoftwareLists &lists, const QString &zip)
{
    std::vector<Entry> out;
    for (const QString &name : lists.listsOf(zip)) {
        const int i = lists.indexOf(name);
        // Names that the master file gives but that no loaded list has are skipped, so each
        // entry's list position is valid.
        if (i < 0)
            continue;
        out.push_back({i, name, lists.lists()[size_t(i)].desc + QStringLiteral(" (") + name + u')'});
    }
    return out;
}

int preselected(const std::vector<Entry> &entries, const QStringList &history)
{
    // History order is the outer loop, so the most recent name wins over entry order. The result
    // is 0 even when ENTRIES is empty.
    for (const QString &name : history) {
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].name == name)
                return int(i);
        }
    }
    return 0;
}

int placedLeft(int left, int width, int screenWidth)
{
    // With left 1915, width 400 and a screen 1920 wide, 1915 is not below 1910, so the result is
    // 1520.
    return left < screenWidth - 10 ? left : screenWidth - width;
}

int placedTop(int top, int workAreaBottom, int mainTop)
{
    // TOP is kept while it is more than 10 above the work area's bottom; otherwise the window
    // takes the main window's top.
    return top < workAreaBottom - 10 ? top : mainTop;
}

} // namespace SoftwareList
