/*
 * Turns each catalogue record's players, buttons, controls, year and category into small numbers,
 * and turns the detail row's six combo choices into a DetailQuery that DetailIndex::accepts checks
 * against those numbers. DetailIndex::build runs once per catalogue. It reads the catalogue, the
 * optional controls table and the categories, and fills one array per part, indexed by record.
 * DetailFilterState::setEntries takes the category lists and the simultaneous flag from a built
 * index, so it must run after build. Each combo keeps a caption and a word per entry, with entry 0
 * meaning any, and query(), store() and restore() all work through those words.
 */
#include "Common/DetailFilter.h"

#include "Common/Catalogue.h"
#include "Common/Categories.h"
#include "Common/MachineInputs.h"
#include "Common/Settings.h"
#include "Common/TextFile.h"

#include <QHash>

#include <algorithm>

namespace DetailFilter {

namespace {
// Bit positions of the first four controlKinds() entries. controlBits sets these itself from a
// joystick's ways, and every other kind takes the bit of its own position.
enum : int { kJoy = 0, kJoy2, kJoy4, kJoy8 };
} // namespace

// Order matters: an entry's position is its bit in controlBits and the control number in
// DetailQuery. The first four must stay joy, joy2, joy4 and joy8 to match the enum above. With 20
// entries, every bit fits a quint32.
const std::vector<ControlKind> &controlKinds()
{
    static const std::vector<ControlKind> kinds{
        {"joy", "ジョイスティック"},
        {"joy2", "ジョイスティック（2方向）"},
        {"joy4", "ジョイスティック（4方向）"},
        {"joy8", "ジョイスティック（8方向）"},
        {"doublejoy", "ダブルジョイスティック"},
        {"triplejoy", "トリプルジョイスティック"},
        {"stick", "アナログスティック"},
        {"paddle", "パドル"},
        {"dial", "ダイヤル"},
        {"trackball", "トラックボール"},
        {"mouse", "マウス"},
        {"lightgun", "ライトガン"},
        {"positional", "ポジショナル"},
        {"pedal", "ペダル"},
        {"only_buttons", "ボタンのみ"},
        {"keypad", "キーパッド"},
        {"keyboard", "キーボード"},
        {"mahjong", "麻雀パネル"},
        {"hanafuda", "花札パネル"},
        {"gambling", "ギャンブルパネル"},
    };
    return kinds;
}

// Linear, case-blind search over the names. An empty word, as query() passes when no control is
// chosen, matches none and gives -1.
int controlKindOf(const QString &name)
{
    const auto &kinds = controlKinds();
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (name.compare(QLatin1String(kinds[i].name), Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

quint32 controlBits(const MachineInputs::Machine &m)
{
    // Built once, on the first call: every kind after joy8, keyed by its exact name. For example,
    // a control of type "dial" maps to position 8. Unlike controlKindOf, this lookup is
    // case-sensitive.
    static const QHash<QString, int> byType = [] {
        QHash<QString, int> h;
        const auto &kinds = controlKinds();
        for (size_t i = kJoy8 + 1; i < kinds.size(); ++i)
            h.insert(QString::fromLatin1(kinds[i].name), static_cast<int>(i));
        return h;
    }();
    quint32 bits = 0;
    for (const MachineInputs::Control &c : m.controls) {
        // A joystick always sets the plain joy bit and at most one ways bit. Any other ways text,
        // including an empty one, leaves only the joy bit set.
        if (c.type == QLatin1String("joy")) {
            bits |= 1u << kJoy;
            // A joystick held to two ways, across or up and down, is a 2-way one.
            if (c.ways == QLatin1String("2") || c.ways == QLatin1String("vertical2"))
                bits |= 1u << kJoy2;
            else if (c.ways == QLatin1String("4"))
                bits |= 1u << kJoy4;
            else if (c.ways == QLatin1String("8"))
                bits |= 1u << kJoy8;
            continue;
        }
        // Types missing from the table add no bit.
        const int k = byType.value(c.type, -1);
        if (k >= 0)
            bits |= 1u << k;
    }
    return bits;
}

namespace {
// The tool's players words, indexed by bucket minus one. playersOf and playersWord both index this
// array, so it must stay in step with bucketOf's buckets 1 to 4.
const char *const kPlayerWords[] = {"1", "2", "3-4", "more"};

// Maps a head count to the bucket DetailQuery::players uses: 0 or less gives 0 (unknown), 1 gives
// 1, 2 gives 2, 3 or 4 give 3, and 5 or more give 4. For example, 6 players gives 4.
int bucketOf(int players)
{
    return players <= 0 ? 0 : players == 1 ? 1 : players == 2 ? 2 : players <= 4 ? 3 : 4;
}
} // namespace

// A trailing "sim" in any case is cut off and sets the flag. The search then starts at "2", so
// "1sim" gives 0. For example, "3-4SIM" becomes "3-4", matches at i 2, and returns 3 with
// *simultaneous true. The flag is written only on a match.
int playersOf(const QString &word, bool *simultaneous)
{
    const bool sim = word.endsWith(QLatin1String("sim"), Qt::CaseInsensitive);
    const QString w = sim ? word.chopped(3) : word;
    for (int i = sim ? 1 : 0; i < 4; ++i) {
        if (w.compare(QLatin1String(kPlayerWords[i]), Qt::CaseInsensitive) == 0) {
            if (simultaneous)
                *simultaneous = sim;
            return i + 1;
        }
    }
    return 0;
}

// The inverse of playersOf: bucket 3 with simultaneous gives "3-4sim". A bucket outside 1 to 4, or
// simultaneous with bucket 1, gives an empty word, which playersOf maps back to 0.
QString playersWord(int bucket, bool simultaneous)
{
    if (bucket < 1 || bucket > 4 || (simultaneous && bucket == 1))
        return QString();
    return QString::fromLatin1(kPlayerWords[bucket - 1]) + (simultaneous ? QStringLiteral("sim") : QString());
}

bool yearSpan(QStringView year, int &low, int &high)
{
    // MAME's years are four places, a "?" for each one not known; "1991?" is 1991.
    if (year.size() < 4 || !year[0].isDigit())
        return false;
    int lo = 0, hi = 0;
    for (int i = 0; i < 4; ++i) {
        const QChar c = year[i];
        if (c.isDigit() && c.unicode() < 128) {
            lo = lo * 10 + (c.unicode() - '0');
            hi = hi * 10 + (c.unicode() - '0');
        } else if (c == u'?') {
            lo = lo * 10;
            hi = hi * 10 + 9;
        } else {
            return false;
        }
    }
    if (year.size() > 4 && year.mid(4) != u"?")
        return false;
    low = lo;
    high = hi;
    return true;
}

bool parseYears(const QString &text, int &from, int &to)
{
    const qsizetype dash = text.indexOf(u'-');
    if (dash < 0 || text.indexOf(u'-', dash + 1) >= 0)
        return false;
    const QString a = text.left(dash).trimmed(), b = text.mid(dash + 1).trimmed();
    if (a.isEmpty() && b.isEmpty())
        return false;
    int lo = 0, hi = 0;
    from = to = -1;
    if (!a.isEmpty()) {
        if (!yearSpan(a, lo, hi))
            return false;
        from = lo;
    }
    if (!b.isEmpty()) {
        if (!yearSpan(b, lo, hi))
            return false;
        to = hi;
    }
    return true;
}

} // namespace DetailFilter

// Empties every array and list and drops both flags. build() calls this first, so nothing from an
// earlier catalogue remains.
void DetailIndex::clear()
{
    for (auto *v : {&m_yearLow, &m_yearHigh, &m_category, &m_main})
        v->clear();
    for (auto *v : {&m_playersBucket, &m_simultaneousBucket, &m_buttons})
        v->clear();
    m_controls.clear();
    m_inputs.clear();
    m_categories.clear();
    m_mains.clear();
    m_mainOf.clear();
    m_hasInputs = false;
    m_hasSimultaneous = false;
}

// Every per-record array is sized to the record count before anything is filled, so accepts() can
// index any record. A value of -1 marks an unknown year or category, and 0 an unknown count. With
// a null inputs table, players, buttons and controls stay 0 for every record.
void DetailIndex::build(const Catalogue &c, const MachineInputs::Table *inputs, const Categories &categories)
{
    clear();
    m_hasInputs = inputs != nullptr;
    m_hasSimultaneous = categories.hasSimultaneous();
    const size_t n = c.records.size();
    for (auto *v : {&m_yearLow, &m_yearHigh, &m_category, &m_main})
        v->assign(n, -1);
    for (auto *v : {&m_playersBucket, &m_simultaneousBucket, &m_buttons})
        v->assign(n, 0);
    m_controls.assign(n, 0);
    m_inputs.assign(n, nullptr);
    // The distinct categories first, sorted, each with its first level.
    std::vector<QString> of(n);
    // At first, seen only marks which names have been met. After sorting, it is reused to map each
    // category to its sorted position.
    QHash<QString, int> seen;
    for (size_t i = 0; i < n; ++i) {
        of[i] = categories.of(c.records[i].ZipName);
        if (!of[i].isEmpty() && !seen.contains(of[i])) {
            seen.insert(of[i], 0);
            m_categories << of[i];
        }
    }
    // Compares ignoring case first, then breaks ties by exact comparison, so names differing only
    // in case still get a fixed order.
    auto byText = [](const QString &a, const QString &b) {
        const int ci = TextFile::compareAsciiCI(a, b);
        return ci != 0 ? ci < 0 : a < b;
    };
    std::sort(m_categories.begin(), m_categories.end(), byText);
    // First levels are collected from the sorted categories and deduplicated. They are then sorted
    // on their own and indexed, so m_mainOf can give each category's first-level position.
    QHash<QString, int> mainIndex;
    for (const QString &cat : std::as_const(m_categories)) {
        const QString main = Categories::mainOf(cat);
        if (!mainIndex.contains(main)) {
            mainIndex.insert(main, 0);
            m_mains << main;
        }
    }
    std::sort(m_mains.begin(), m_mains.end(), byText);
    for (int i = 0; i < m_mains.size(); ++i)
        mainIndex[m_mains[i]] = i;
    for (int i = 0; i < m_categories.size(); ++i) {
        seen[m_categories[i]] = i;
        m_mainOf.push_back(mainIndex.value(Categories::mainOf(m_categories[i])));
    }

    // This second pass fills each record, relying on of[], the remapped seen, and m_mainOf.
    for (size_t i = 0; i < n; ++i) {
        const TRecordset &r = c.records[i];
        int lo = 0, hi = 0;
        if (DetailFilter::yearSpan(r.Year, lo, hi)) {
            m_yearLow[i] = static_cast<std::int16_t>(lo);
            m_yearHigh[i] = static_cast<std::int16_t>(hi);
        }
        // Set for every record, even without a controls table, from the categories' simultaneous
        // count and bucketed the same way as players.
        m_simultaneousBucket[i] = static_cast<std::uint8_t>(DetailFilter::bucketOf(categories.simultaneous(r.ZipName)));
        // Categories past what a row holds (never near in the files) stay without one.
        const int k = of[i].isEmpty() ? -1 : seen.value(of[i]);
        // The bound keeps k within int16_t, the element type of m_category and m_main.
        if (k >= 0 && k < 32768) {
            m_category[i] = static_cast<std::int16_t>(k);
            m_main[i] = static_cast<std::int16_t>(m_mainOf[static_cast<size_t>(k)]);
        }
        const MachineInputs::Machine *m = inputs ? inputs->find(r.ZipName) : nullptr;
        if (!m)
            continue;
        m_inputs[i] = m;
        m_playersBucket[i] = static_cast<std::uint8_t>(DetailFilter::bucketOf(m->players));
        // Capped at 255 so the count fits the uint8_t array.
        m_buttons[i] = static_cast<std::uint8_t>(qMin(255, MachineInputs::buttons(*m)));
        m_controls[i] = DetailFilter::controlBits(*m);
    }
}

// Null for an index out of range, or for a record with no controls entry.
const MachineInputs::Machine *DetailIndex::inputsOf(int record) const
{
    return record >= 0 && static_cast<size_t>(record) < m_inputs.size() ? m_inputs[static_cast<size_t>(record)] : nullptr;
}

// Empty for a record out of range or one without a category. Otherwise, this is the text at the
// record's sorted index.
QString DetailIndex::categoryOf(int record) const
{
    if (record < 0 || static_cast<size_t>(record) >= m_category.size())
        return QString();
    const int k = m_category[static_cast<size_t>(record)];
    return k < 0 ? QString() : m_categories[k];
}

// Categories are numbered in sorted order, so the index itself is the rank. Records without a
// category get the category count, one past the last rank, so they sort after all others.
std::vector<quint32> DetailIndex::categoryRanks() const
{
    std::vector<quint32> out(m_category.size());
    const quint32 none = static_cast<quint32>(m_categories.size());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = m_category[i] < 0 ? none : static_cast<quint32>(m_category[i]);
    return out;
}

// Rebuilds all six combos from scratch and then puts each back on entry 0. In every kind, entry 0
// is a caption with an empty word, meaning no filter. Players offers the simultaneous entries only
// when the index has that data; for example, bucket 2 with simultaneous gives the word "2sim".
void DetailFilterState::setEntries(const Catalogue &catalogue, const DetailIndex &index)
{
    for (auto &e : m_entries)
        e.clear();
    for (auto &w : m_words)
        w.clear();
    auto add = [this](Kind k, const QString &caption, const QString &word) {
        m_entries[k] << caption;
        m_words[k] << word;
    };
    add(Players, QStringLiteral("(人数)"), QString());
    static const char *const players[] = {"1人", "2人", "3〜4人", "5人以上"};
    for (int i = 0; i < 4; ++i)
        add(Players, QString::fromUtf8(players[i]), DetailFilter::playersWord(i + 1));
    if (index.hasSimultaneous()) {
        static const char *const together[] = {"2人同時", "3〜4人同時", "5人以上同時"};
        for (int i = 0; i < 3; ++i)
            add(Players, QString::fromUtf8(together[i]), DetailFilter::playersWord(i + 2, true));
    }
    add(Buttons, QStringLiteral("(ボタン)"), QString());
    for (int b = 1; b <= 10; ++b)
        add(Buttons, QStringLiteral("%1ボタン以上").arg(b), QString::number(b));
    add(Control, QStringLiteral("(操作)"), QString());
    for (const DetailFilter::ControlKind &k : DetailFilter::controlKinds())
        add(Control, QString::fromUtf8(k.caption), QString::fromLatin1(k.name));
    add(YearFrom, QStringLiteral("(年から)"), QString());
    add(YearTo, QStringLiteral("(年まで)"), QString());
    // Only years that yearSpan accepts become entries. The same text serves as caption and word
    // for both bounds.
    for (const QString &y : catalogue.years) {
        int lo = 0, hi = 0;
        if (!DetailFilter::yearSpan(y, lo, hi))
            continue;
        add(YearFrom, y, y);
        add(YearTo, y, y);
    }
    // Each first level, then its categories below it.
    add(Category, QStringLiteral("(カテゴリ)"), QString());
    // m_categoryTarget runs parallel to the Category entries. Entry 0 holds (-1,-1), a first-level
    // entry holds (m,-1), and a category entry holds (-1,k); query() copies these into
    // categoryMain and category.
    m_categoryTarget.assign(1, {-1, -1});
    for (int m = 0; m < index.mains().size(); ++m) {
        const QString &main = index.mains()[m];
        add(Category, main, main);
        m_categoryTarget.emplace_back(m, -1);
        for (int k = 0; k < index.categories().size(); ++k) {
            const QString &cat = index.categories()[k];
            // A category whose text equals its first level gets no entry of its own, because the
            // first-level entry already selects it.
            if (index.mainOfCategory(k) != m || cat == main)
                continue;
            add(Category, QStringLiteral("　") + cat, cat);
            m_categoryTarget.emplace_back(-1, k);
        }
    }
    reset();
}

// An index out of range falls back to entry 0, meaning no filter.
void DetailFilterState::setCurrent(Kind kind, int index)
{
    m_current[kind] = index >= 0 && index < m_entries[kind].size() ? index : 0;
}

// The search starts at 1, so entry 0's empty word is never matched. A word with no match leaves
// the current entry unchanged.
bool DetailFilterState::choose(Kind kind, const QString &word)
{
    const QStringList &w = m_words[kind];
    for (int i = 1; i < w.size(); ++i) {
        if (w[i].compare(word, Qt::CaseInsensitive) == 0) {
            m_current[kind] = i;
            return true;
        }
    }
    return false;
}

void DetailFilterState::reset()
{
    m_current.fill(0);
}

// True when any combo is off its first entry.
bool DetailFilterState::isSet() const
{
    return std::any_of(m_current.begin(), m_current.end(), [](int c) { return c > 0; });
}

// Each part is parsed back from the chosen entry's word. "3-4sim" gives players 3 with
// simultaneous true, and the Buttons word "5" gives 5. An empty word gives 0, -1, or no year
// bound. Year bounds take the low end of the from-year and the high end of the to-year.
DetailQuery DetailFilterState::query() const
{
    DetailQuery q;
    auto word = [this](Kind k) { return m_current[k] > 0 ? m_words[k].value(m_current[k]) : QString(); };
    q.players = DetailFilter::playersOf(word(Players), &q.simultaneous);
    q.buttons = word(Buttons).toInt();
    q.control = DetailFilter::controlKindOf(word(Control));
    int lo = 0, hi = 0;
    if (DetailFilter::yearSpan(word(YearFrom), lo, hi))
        q.yearFrom = lo;
    if (DetailFilter::yearSpan(word(YearTo), lo, hi))
        q.yearTo = hi;
    // The bounds check stops a current index past the end of m_categoryTarget from being read.
    if (m_current[Category] > 0 && size_t(m_current[Category]) < m_categoryTarget.size()) {
        q.categoryMain = m_categoryTarget[size_t(m_current[Category])].first;
        q.category = m_categoryTarget[size_t(m_current[Category])].second;
    }
    return q;
}

// Starts from reset(), then matches each stored word. A word that no longer has an entry leaves
// that combo on entry 0.
void DetailFilterState::restore(const Settings &s)
{
    reset();
    for (int k = 0; k < KindCount; ++k) {
        if (s.detailFilters[size_t(k)])
            choose(Kind(k), *s.detailFilters[size_t(k)]);
    }
}

// Stores the word rather than the index, and nullopt for a combo on entry 0, so restore() can find
// the entry by its word.
void DetailFilterState::store(Settings &s) const
{
    for (int k = 0; k < KindCount; ++k) {
        s.detailFilters[size_t(k)] = m_current[k] > 0 ? std::optional<QString>(m_words[k].value(m_current[k]))
                                                      : std::nullopt;
    }
}
