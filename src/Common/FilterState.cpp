/*
 * Holds the filter bar's combo entries, the entry chosen in each, and the value last applied, and
 * turns them into settings and into the list's query. setEntries must run before any choice,
 * because every index is checked against the entries. A new choice is compared with the applied
 * value to decide whether the list must be rebuilt, and markApplied records it once the rebuild is
 * done.
 */
#include "Common/FilterState.h"

#include "Common/Catalogue.h"
#include "Common/Settings.h"
#include "Common/Vocabulary.h"

#include <optional>

namespace {
// The entry-0 captions of the Maker, Year, Cpu and Sound combos, in that order. Entry 0 stands for
// no filter.
const char *const kFirstEntries[] = {"(製造元)", "(年代)", "(CPU)", "(音源)"};
}

void FilterState::setEntries(const Catalogue &catalogue, const VersionTable &versions)
{
    QStringList etc;
    for (const EtcFilter &f : etcFilters())
        etc << QString::fromUtf8(f.caption);
    m_entries[Etc] = etc;
    m_entries[Maker] = QStringList{QString::fromUtf8(kFirstEntries[0])} + catalogue.makers;
    m_entries[Year] = QStringList{QString::fromUtf8(kFirstEntries[1])} + catalogue.years;
    m_entries[Cpu] = QStringList{QString::fromUtf8(kFirstEntries[2])} + catalogue.cpus;
    m_entries[Sound] = QStringList{QString::fromUtf8(kFirstEntries[3])} + catalogue.sounds;
    m_entries[Version] = versions.comboItems();
    reset();
}

void FilterState::setCurrent(Kind kind, int index)
{
    m_current[kind] = index >= 0 && index < m_entries[kind].size() ? index : 0;
}

// The value a filter is compared by: its text, or its entry index for the
// property and version filters.
QString FilterState::value(Kind kind) const
{
    if (kind == Etc || kind == Version)
        return QString::number(m_current[kind]);
    return m_entries[kind].value(m_current[kind]);
}

FilterState::Choice FilterState::choose(Kind kind, int index, bool searchEmpty)
{
    setCurrent(kind, index);
    // A rebuild is skipped only when the value is unchanged and the search is empty. With search
    // text, the same choice still rebuilds.
    if (value(kind) == m_applied[kind] && searchEmpty)
        return kind == Etc ? Choice::Beep : Choice::Nothing;
    return Choice::Rebuild;
}

void FilterState::markApplied(Kind kind)
{
    m_applied[kind] = value(kind);
}

void FilterState::markAllApplied()
{
    for (int k = 0; k < KindCount; ++k)
        markApplied(Kind(k));
}

void FilterState::reset()
{
    m_current.fill(0);
    markAllApplied();
}

// Etc's applied value is its index stored as text, so toInt recovers it.
int FilterState::appliedEtc() const
{
    return m_applied[Etc].toInt();
}

void FilterState::choose(Kind kind, const std::optional<QString> &text)
{
    if (!text)
        return;
    const QStringList &e = m_entries[kind];
    // Starts at 1, so the first entry's caption is never matched. No match leaves the current
    // entry unchanged.
    for (int i = 1; i < e.size(); ++i) {
        if (e[i].compare(*text, Qt::CaseInsensitive) == 0) {
            m_current[kind] = i;
            return;
        }
    }
}

void FilterState::restore(const Settings &s)
{
    choose(Year, s.searchYear);
    choose(Maker, s.searchMaker);
    choose(Cpu, s.searchCpu);
    choose(Sound, s.searchSound);
    choose(Version, s.searchVersion);
    // Etc is kept by index, and setCurrent turns an index out of range into 0.
    setCurrent(Etc, s.searchEtc);
    markAllApplied();
}

void FilterState::store(Settings &s) const
{
    auto chosen = [this](Kind k) {
        return m_current[k] > 0 ? std::optional<QString>(m_entries[k].value(m_current[k])) : std::nullopt;
    };
    // The property filter is stored as applied; the other combos are stored as currently chosen.
    s.searchEtc = appliedEtc();
    s.searchYear = chosen(Year);
    s.searchMaker = chosen(Maker);
    s.searchCpu = chosen(Cpu);
    s.searchSound = chosen(Sound);
    s.searchVersion = chosen(Version);
}

void FilterState::fill(ListQuery &q) const
{
    auto text = [this](Kind k) { return m_current[k] > 0 ? m_entries[k].value(m_current[k]) : QString(); };
    q.maker = text(Maker);
    q.year = text(Year);
    q.cpu = text(Cpu);
    q.sound = text(Sound);
    q.version = m_current[Version];
    q.etc = m_current[Etc];
}

ListQuery FilterState::savedQuery(const Settings &s) const
{
    ListQuery q;
    q.search = s.searchWord;
    // Modes 1 to 4 pass through; anything else becomes 0.
    q.searchMode = s.searchMode > 0 && s.searchMode <= 4 ? s.searchMode : 0;
    fill(q);
    q.hideMechanical = s.hideMechanical;
    q.hideGambling = s.hideGambling;
    q.hideMess = s.hideMess;
    q.kana = s.searchKana;
    return q;
}
