/*
 * Turns the catalogue into the list's rows in display order. catalogueChanged() turns each
 * sortable field into a per-record rank vector in which equal texts get equal ranks.
 * computeOrder() then sorts every record once over those ranks into m_order, with m_place as its
 * inverse. rebuild() only filters: it counts kept records in m_count, then collects them in
 * display order. Lowered and kana-folded search texts are made at the first search of each kind,
 * keysReady() guards every use of the ranks, and indexRows() keeps m_rowOf (each record's first
 * row) in step with m_rows.
 */
#include "Common/GameList.h"

#include "Common/BigReadHeap.h"
#include "Common/CollationRanks.h"
#include "Common/HideSubsets.h"
#include "Common/KanaFold.h"
#include "Common/TextFile.h"
#include "Common/Vocabulary.h"

#include "Common/TextSet.h"

#include <QCollator>
#include <QHash>

#include <algorithm>
#include <functional>
#include <future>

namespace {

// Ranks of the records' texts in FIELD: equal texts share a rank, and so do
// texts the comparison cannot tell apart. Only the distinct texts are sorted;
// MAKELESS gets them and returns the comparison of two distinct positions.
template <typename MakeLess>
std::vector<quint32> ranks(const Catalogue &c, QString TRecordset::*field, MakeLess makeLess)
{
    // Each distinct text gets an index in first-seen order, and of[i] maps record i to it, so the
    // sort sees each text only once however many records share it.
    QHash<QString, int> distinctIndex;
    std::vector<QString> distinct;
    std::vector<int> of(c.records.size());
    for (size_t i = 0; i < c.records.size(); ++i) {
        const QString &v = c.records[i].*field;
        auto it = distinctIndex.constFind(v);
        if (it == distinctIndex.constEnd()) {
            it = distinctIndex.insert(v, static_cast<int>(distinct.size()));
            distinct.push_back(v);
        }
        of[i] = it.value();
    }
    // LESS compares positions in distinct; std::sort needs it to be a strict weak order.
    const auto less = makeLess(distinct);
    std::vector<int> order(distinct.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    std::sort(order.begin(), order.end(), less);
    std::vector<quint32> rankOfDistinct(distinct.size());
    quint32 rank = 0;
    // Walking the sorted order, the rank rises only when the previous text is strictly less, so
    // texts the comparison ties share one rank: sorted "abc", "ABC", "b" under a case-blind LESS
    // give 0, 0, 1.
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && less(order[i - 1], order[i]))
            ++rank;
        rankOfDistinct[size_t(order[i])] = rank;
    }
    std::vector<quint32> out(c.records.size());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = rankOfDistinct[size_t(of[i])];
    return out;
}

std::vector<quint32> asciiRanks(const Catalogue &c, QString TRecordset::*field)
{
    // Texts for which TextFile::compareAsciiCI returns 0 fall into one rank.
    return ranks(c, field, [](const std::vector<QString> &d) {
        return [&d](int a, int b) { return TextFile::compareAsciiCI(d[size_t(a)], d[size_t(b)]) < 0; };
    });
}

// The user locale's collation, ignoring case, through one sort key per
// distinct text (or the ranks KEPT has of the same texts).
std::vector<quint32> localeRanks(const Catalogue &c, QString TRecordset::*field, CollationRanks *kept,
                                 const QString &name)
{
    // One text per record, duplicates included; KEPT is asked under NAME, and without it the ranks
    // are made from scratch.
    std::vector<QString> texts;
    texts.reserve(c.records.size());
    for (const TRecordset &r : c.records)
        texts.push_back(r.*field);
    return kept ? kept->ranks(name, texts) : CollationRanks::rankTexts(texts);
}

// The catalogue is kept in zip-name order, so its ranks are its positions;
// only an unordered catalogue needs a sort.
std::vector<quint32> zipRanks(const Catalogue &c)
{
    // One pass: an equal neighbour keeps the rank and a greater one starts the next. The first
    // pair out of order (cmp > 0) drops the pass for the full sort. For example, zips a, A, b give
    // 0, 0, 1.
    std::vector<quint32> out(c.records.size());
    quint32 rank = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        if (i > 0) {
            const int cmp = TextFile::compareAsciiCI(c.records[i - 1].ZipName, c.records[i].ZipName);
            if (cmp > 0)
                return asciiRanks(c, &TRecordset::ZipName);
            if (cmp < 0)
                ++rank;
        }
        out[i] = rank;
    }
    return out;
}

bool startsWithAsciiCI(QStringView text, QStringView prefix)
{
    // A prefix longer than the text cannot match; only the text's first prefix.size() characters
    // are compared.
    if (prefix.size() > text.size())
        return false;
    return TextFile::compareAsciiCI(text.left(prefix.size()), prefix) == 0;
}

} // namespace

void GameList::attach(const Catalogue *catalogue, const HideSubsets *hide, const MessFilter *mess,
                      const VersionTable *versions)
{
    // The pointers are stored, not owned. m_c must be non-null from here on, since
    // catalogueChanged() dereferences it at once.
    m_c = catalogue;
    m_hide = hide;
    m_mess = mess;
    m_versions = versions;
    catalogueChanged();
}

void GameList::catalogueChanged()
{
    // The rows are dropped first, because their record numbers belong to the previous catalogue.
    m_rows.clear();
    m_rowOf.clear();
    const Catalogue &c = *m_c;
    m_recordOfZip.clear();
    m_recordOfZip.reserve(c.size());
    // Filled from the last record down, so that insert() leaves each zip name mapped to its first
    // record.
    for (int i = c.size(); i-- > 0;)
        m_recordOfZip.insert(c[i].ZipName, i);
    // The reading's collation keys are the costliest part: they are made on
    // the other core meanwhile.
    CollationRanks *kept = m_collation;
    // The worker holds c by reference; that reference stays valid because kana.get() below waits
    // for it before this method returns.
    auto kana = std::async(std::launch::async,
                           [&c, kept] {
                               // Reserves 8 << 20 bytes (8 MiB) for the worker thread's heap
                               // before it makes the keys.
                               reserveThreadHeap(std::size_t(8) << 20);
                               return localeRanks(c, &TRecordset::Kana, kept, QStringLiteral("Kana"));
                           });
    m_rankZip = zipRanks(c);
    m_rankYear = asciiRanks(c, &TRecordset::Year);
    m_rankCloneOf = asciiRanks(c, &TRecordset::CloneOf);
    m_rankSource = asciiRanks(c, &TRecordset::Source);
    m_rankMaker = localeRanks(c, &TRecordset::Maker, m_collation, QStringLiteral("Maker"));
    categoryRanks();
    // The search texts are only marked stale here; they are made again at the next search that
    // needs them.
    m_loweredValid = false;
    // m_count holds the per-record hit counts that rebuild() fills and then empties; its size is
    // one of keysReady()'s checks.
    m_count.assign(c.records.size(), 0);
    // Clearing m_foldKana is what marks the folded texts stale, since rebuild() tests its size.
    m_foldKana.clear();
    // get() blocks until the worker is done and rethrows anything the worker threw.
    m_rankKana = kana.get();
    m_englishKeysValid = false;
    // The English ranks are made only while English titles are shown; otherwise setEnglish() makes
    // them on the switch.
    if (m_english)
        computeEnglishKeys();
    // The rows were cleared above, so there is nothing to resort.
    computeOrder();
}

void GameList::categoryRanks()
{
    // Without an index that covers all n records, every record gets rank 0, so key 7 never
    // separates two records and the next key decides.
    const int n = m_c ? m_c->size() : 0;
    if (m_details && m_details->covers(n))
        m_rankCategory = m_details->categoryRanks();
    else
        m_rankCategory.assign(size_t(n), 0);
}

void GameList::detailsChanged()
{
    categoryRanks();
    // Category ranks feed computeOrder(), and resort() then moves the current rows to the new
    // order.
    computeOrder();
    resort();
}

void GameList::titlesChanged()
{
    m_loweredValid = false;
    m_foldKana.clear();
    // Nothing else to do meanwhile: the keys are made on both cores in there.
    m_rankKana = localeRanks(*m_c, &TRecordset::Kana, m_collation, QStringLiteral("Kana"));
    m_englishKeysValid = false;
    if (m_english)
        computeEnglishKeys();
    computeOrder();
    resort();
}

// The English title's keys, made when the list first shows English titles.
void GameList::computeEnglishKeys()
{
    const Catalogue &c = *m_c;
    // The English title is ranked by the ASCII comparison, not by the locale collation the reading
    // uses.
    m_rankDescE = asciiRanks(c, &TRecordset::DescE);
    m_englishKeysValid = true;
}

// The lower-cased texts the plain search looks in, made at the first search
// rather than at every load.
void GameList::computeLowered()
{
    const Catalogue &c = *m_c;
    // Each vector is emptied and refilled in record order, so index i of each one is record i.
    for (auto *v : {&m_lowZip, &m_lowDescJ, &m_lowDescE, &m_lowSource, &m_lowMaker}) {
        v->clear();
        v->reserve(c.records.size());
    }
    for (const TRecordset &r : c.records) {
        m_lowZip.push_back(r.ZipName.toLower());
        m_lowDescJ.push_back(r.DescJ.toLower());
        m_lowDescE.push_back(r.DescE.toLower());
        m_lowSource.push_back(r.Source.toLower());
        m_lowMaker.push_back(r.Maker.toLower());
    }
    m_loweredValid = true;
}

void GameList::computeOrder()
{
    // Keys of another catalogue (a load that catalogueChanged() has not seen yet): no order until then.
    if (!keysReady()) {
        m_order.clear();
        m_place.clear();
        return;
    }
    const int n = m_c ? m_c->size() : 0;
    m_order.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        m_order[size_t(i)] = i;
    // Index k is sort key k: 1 title (English ranks or reading ranks, by language), 2 zip, 3
    // maker, 4 year, 5 clone-of, 6 source, 7 category. Slot 0 is unused because a key's sign is
    // its direction, and 0 has no sign.
    const std::vector<quint32> *byKey[8] = {nullptr,        m_english ? &m_rankDescE : &m_rankKana,
                                            &m_rankZip,     &m_rankMaker,
                                            &m_rankYear,    &m_rankCloneOf,
                                            &m_rankSource,  &m_rankCategory};
    const SortKeys keys = m_keys;
    // The lead key applies only with a direction and exactly one value per record; values sized
    // for another catalogue are ignored.
    const bool lead = m_leadDirection != 0 && m_lead.size() == size_t(n);
    std::sort(m_order.begin(), m_order.end(), [&](int a, int b) {
        if (lead && m_lead[size_t(a)] != m_lead[size_t(b)])
            return m_leadDirection > 0 ? m_lead[size_t(a)] < m_lead[size_t(b)] : m_lead[size_t(a)] > m_lead[size_t(b)];
        for (qint8 key : keys) {
            // The magnitude picks the column and the sign the direction, so -3 sorts makers
            // descending; entries outside 1..7, such as 0, are skipped.
            const int k = key < 0 ? -key : key;
            if (k < 1 || k > 7)
                continue;
            const quint32 ra = (*byKey[k])[size_t(a)], rb = (*byKey[k])[size_t(b)];
            if (ra != rb)
                return key > 0 ? ra < rb : ra > rb;
        }
        // When every key ties, the record number decides, which makes the order total and the same
        // on every run.
        return a < b;
    });
    // m_place is the inverse of m_order: record m_order[i] sits at place i.
    m_place.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        m_place[size_t(m_order[size_t(i)])] = i;
}

void GameList::setEnglish(bool english)
{
    if (english == m_english)
        return;
    m_english = english;
    // English ranks made for an earlier catalogue are marked stale by catalogueChanged(), so they
    // are remade here on demand.
    if (m_english && !m_englishKeysValid)
        computeEnglishKeys();
    computeOrder();
    resort();
}

void GameList::setSortKeys(const SortKeys &keys)
{
    m_keys = keys;
    computeOrder();
    resort();
}

void GameList::setLeadKey(std::vector<qint64> values, int direction)
{
    m_lead = std::move(values);
    m_leadDirection = direction;
    computeOrder();
    resort();
}

bool GameList::keysReady() const
{
    const size_t n = m_c ? m_c->records.size() : 0;
    // Sizes are the test: until catalogueChanged() has rebuilt these vectors, a catalogue of a
    // different size fails.
    return m_rankZip.size() == n && m_rankKana.size() == n && m_count.size() == n && m_rankCategory.size() == n;
}

void GameList::resort()
{
    if (!keysReady()) {
        m_rows.clear();
        m_rowOf.clear();
        return;
    }
    // Sorting by place restores display order. Passing the same rows as previous resets exactly
    // the entries being rewritten.
    std::sort(m_rows.begin(), m_rows.end(), [&](int a, int b) { return m_place[size_t(a)] < m_place[size_t(b)]; });
    indexRows(m_rows);
}

const QString &GameList::title(int record) const
{
    const TRecordset &r = (*m_c)[record];
    return m_english ? r.DescE : r.DescJ;
}

bool GameList::matchesSearch(int i, const QString &s, int mode) const
{
    // The title searched follows the shown language. S must already be lower-cased, and the m_low
    // vectors must be made.
    const QString &title = m_english ? m_lowDescE[size_t(i)] : m_lowDescJ[size_t(i)];
    switch (mode) {
    case 1: return title.contains(s);
    // Modes 1 to 4 pick one field; any other mode looks in all four.
    case 2: return m_lowZip[size_t(i)].contains(s);
    case 3: return m_lowSource[size_t(i)].contains(s);
    case 4: return m_lowMaker[size_t(i)].contains(s);
    default:
        return m_lowZip[size_t(i)].contains(s) || title.contains(s) || m_lowSource[size_t(i)].contains(s)
            || m_lowMaker[size_t(i)].contains(s);
    }
}

bool GameList::matchesFolded(int i, const QString &s, int mode) const
{
    const size_t k = size_t(i);
    // Title matches test the shown title and the reading, both folded; computeFolded() must have
    // run first.
    const bool title = (m_english ? m_foldDescE[k] : m_foldDescJ[k]).contains(s) || m_foldKana[k].contains(s);
    switch (mode) {
    case 1: return title;
    case 2: return m_foldZip[k].contains(s);
    case 3: return m_foldSource[k].contains(s);
    case 4: return m_foldMaker[k].contains(s);
    default:
        return m_foldZip[k].contains(s) || title || m_foldSource[k].contains(s) || m_foldMaker[k].contains(s);
    }
}

void GameList::computeFolded()
{
    const Catalogue &c = *m_c;
    // rebuild() decides whether these texts exist by m_foldKana's size alone, so every vector is
    // rebuilt together in record order.
    for (auto *v : {&m_foldZip, &m_foldDescJ, &m_foldDescE, &m_foldSource, &m_foldMaker, &m_foldKana}) {
        v->clear();
        v->reserve(c.records.size());
    }
    for (const TRecordset &r : c.records) {
        m_foldZip.push_back(KanaFold::fold(r.ZipName));
        m_foldDescJ.push_back(KanaFold::fold(r.DescJ));
        m_foldDescE.push_back(KanaFold::fold(r.DescE));
        m_foldSource.push_back(KanaFold::fold(r.Source));
        m_foldMaker.push_back(KanaFold::fold(r.Maker));
        m_foldKana.push_back(KanaFold::fold(r.Kana));
    }
}

void GameList::recordTitlesChanged(int record)
{
    // Record numbers outside the catalogue are ignored.
    if (!m_c || !m_c->hasRecord(record))
        return;
    const TRecordset &r = (*m_c)[record];
    const size_t k = size_t(record);
    // Lowered texts are patched only if they exist; otherwise the next computeLowered() reads the
    // new title anyway.
    if (m_loweredValid && k < m_lowDescJ.size())
        m_lowDescJ[k] = r.DescJ.toLower();
    // Folded texts are patched only if they exist; otherwise computeFolded() picks up the edit
    // later.
    if (k < m_foldKana.size()) {
        m_foldDescJ[k] = KanaFold::fold(r.DescJ);
        m_foldKana[k] = KanaFold::fold(r.Kana);
    }
}

bool GameList::passesFilters(const TRecordset &r, const ListQuery &q) const
{
    // etc 0 means no filter, and an index past the end of etcFilters() is ignored too.
    if (q.etc > 0 && q.etc < static_cast<int>(etcFilters().size()) && !etcFilters()[size_t(q.etc)].accepts(r))
        return false;
    // The year must match exactly; the maker, CPU and sound filters only need containment.
    if (!q.year.isEmpty() && r.Year != q.year)
        return false;
    if (!q.maker.isEmpty() && !r.Maker.contains(q.maker))
        return false;
    if (!q.cpu.isEmpty() && !r.CPUs.contains(q.cpu))
        return false;
    if (!q.sound.isEmpty() && !r.Sounds.contains(q.sound))
        return false;
    return true;
}

const std::vector<int> &GameList::rebuild(const ListQuery &q)
{
    // The old rows are kept in previous so that indexRows() resets only their m_rowOf entries.
    std::vector<int> previous;
    previous.swap(m_rows);
    // With no catalogue or stale keys, m_rows stays empty and every former row becomes unlisted.
    if (!m_c || m_c->isEmpty() || !keysReady()) {
        indexRows(previous);
        return m_rows;
    }
    const Catalogue &c = *m_c;
    // The search text is lower-cased with the full mapping, like the record texts.
    const QString search = TextFile::trimmed(q.search).toString().toLower();
    // hidden is the precomputed subset for the hide flags, in record order.
    const std::vector<int> &hidden = m_hide->base(q.hideMechanical, q.hideGambling, q.hideMess);
    // The second row narrows whatever the search or the filters keep.
    const DetailIndex *detail = m_details && q.detail.active() && m_details->covers(c.size()) ? m_details : nullptr;
    qsizetype kept = 0;
    // The kana search folds the trimmed query without lower-casing it, matching the folded record
    // texts.
    if (!search.isEmpty() && q.kana) {
        if (m_foldKana.size() != c.records.size())
            computeFolded();
        const QString folded = KanaFold::fold(TextFile::trimmed(q.search).toString());
        for (int i : hidden) {
            if ((!detail || detail->accepts(i, q.detail)) && matchesFolded(i, folded, q.searchMode)) {
                ++m_count[size_t(i)];
                ++kept;
            }
        }
    } else if (!search.isEmpty()) {
        if (!m_loweredValid || m_lowZip.size() != c.records.size())
            computeLowered();
        for (int i : hidden) {
            if ((!detail || detail->accepts(i, q.detail)) && matchesSearch(i, search, q.searchMode)) {
                ++m_count[size_t(i)];
                ++kept;
            }
        }
    } else {
        // The filters apply only when the search is empty. A chosen version lists zip names
        // instead of walking hidden.
        const int v = m_versions ? m_versions->tableIndexForCombo(q.version) : -1;
        auto consider = [&](int i) {
            // The row's small numbers first: a record it refuses is never read.
            if ((!detail || detail->accepts(i, q.detail)) && passesFilters(c[i], q)) {
                // The count is capped at 255 so the 8-bit counter never wraps. A zip that a
                // version list names twice gives its record two rows.
                if (m_count[size_t(i)] < 255)
                    ++m_count[size_t(i)];
                ++kept;
            }
        };
        if (v >= 0) {
            for (const QString &zip : m_versions->zips[size_t(v)]) {
                const int i = c.FindZip(zip);
                // Version zips bypass hidden, so the hide flags are checked here for each zip, and
                // zips missing from the catalogue are skipped.
                if (i < 0 || HideSubsets::excluded(c[i], *m_mess, q.hideMechanical, q.hideGambling, q.hideMess))
                    continue;
                consider(i);
            }
        } else {
            for (int i : hidden)
                consider(i);
        }
    }
    m_rows.reserve(size_t(kept));
    // When kept is under a sixteenth of all records (for example, 50 of 1000: 800 < 1000),
    // scanning m_count in record order and then sorting by place beats walking m_order. Otherwise
    // m_order gives display order with no sort. Both paths reset every count to 0 for the next
    // rebuild.
    if (kept * 16 < qsizetype(m_order.size())) {
        // Few rows (a narrow second row): found in record order and sorted,
        // rather than picked out of the whole display order.
        for (size_t i = 0; i < m_count.size(); ++i) {
            for (std::uint8_t k = m_count[i]; k > 0; --k)
                m_rows.push_back(static_cast<int>(i));
            m_count[i] = 0;
        }
        // Repeated rows of one record have equal places, so the stable sort keeps them next to
        // each other.
        std::stable_sort(m_rows.begin(), m_rows.end(),
                         [this](int a, int b) { return m_place[size_t(a)] < m_place[size_t(b)]; });
    } else {
        for (int i : m_order) {
            for (std::uint8_t k = m_count[size_t(i)]; k > 0; --k)
                m_rows.push_back(i);
            m_count[size_t(i)] = 0;
        }
    }
    indexRows(previous);
    return m_rows;
}

int GameList::rowOfZip(const QString &zip) const
{
    const auto at = m_recordOfZip.constFind(zip);
    // Returns -1 for an unknown zip, or when m_rowOf has not been sized yet. Otherwise m_rowOf
    // itself holds -1 for an unlisted record.
    if (at == m_recordOfZip.cend() || size_t(*at) >= m_rowOf.size())
        return -1;
    return m_rowOf[size_t(*at)];
}

void GameList::indexRows(const std::vector<int> &previous)
{
    const size_t n = m_c ? m_c->records.size() : 0;
    // A change of catalogue size needs a fresh table. Otherwise only the previous rows' entries
    // are reset, so the cost follows the row count rather than the catalogue size.
    if (m_rowOf.size() != n) {
        m_rowOf.assign(n, -1);
    } else {
        for (int i : previous)
            m_rowOf[size_t(i)] = -1;
    }
    // A record listed twice (a version folder may name it twice) is found at its first row.
    for (size_t row = m_rows.size(); row-- > 0;)
        m_rowOf[size_t(m_rows[row])] = static_cast<int>(row);
}

int GameList::incrementalFind(const QString &text, int start, bool wrap) const
{
    const int n = static_cast<int>(m_rows.size());
    if (n == 0)
        return -1;
    // START is clamped into the rows. The walk runs to the end, goes on from row 0 when WRAP is
    // set, and stops on reaching START again, so each row is tested at most once.
    start = qBound(0, start, n - 1);
    for (int row = start;;) {
        if (startsWithAsciiCI(title(m_rows[size_t(row)]), text))
            return row;
        if (++row >= n) {
            if (!wrap)
                return -1;
            row = 0;
        }
        if (row == start)
            return -1;
    }
}

void GameList::columnClick(SortKeys &keys, int k)
{
    // Clicking the leading key only flips its sign.
    if (std::abs(keys[0]) == k) {
        keys[0] = static_cast<qint8>(-keys[0]);
        return;
    }
    size_t j = 0;
    // Otherwise keys[0..j] shift back one place over the clicked key's old slot, and the key goes
    // to the front ascending. {1,2,3,4,5,6} with k = 4 gives j = 3 and {4,1,2,3,5,6}; with k = 7,
    // j = 5 and key 6 falls off, giving {7,1,2,3,4,5}.
    while (j < keys.size() && std::abs(keys[j]) != k)
        ++j;
    if (j == keys.size())
        j = keys.size() - 1; // a key not in the list: the last entry makes room
    for (size_t i = j; i > 0; --i)
        keys[i] = keys[i - 1];
    keys[0] = static_cast<qint8>(k);
}

int GameList::keyOfCaption(const QString &caption)
{
    static const char *const captions[] = {"ゲーム名", "ZIP名", "メーカー", "年度", "マスタ", "ドライバ", "カテゴリ"};
    // Caption i (decoded from UTF-8) maps to key i + 1.
    for (int i = 0; i < 7; ++i) {
        if (caption == QString::fromUtf8(captions[i]))
            return i + 1;
    }
    return 1;
}

bool GameList::parseSortKeys(const QString &text, SortKeys &keys)
{
    const QStringList parts = text.split(u',');
    // Fewer than six fields fails, and fields after the sixth are ignored. keys is written only
    // when all six parse; their range is not checked here.
    if (parts.size() < 6)
        return false;
    SortKeys k{};
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        const int v = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return false;
        k[size_t(i)] = static_cast<qint8>(v);
    }
    keys = k;
    return true;
}
