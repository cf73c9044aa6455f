#pragma once

#include "Common/GameList.h"

#include <QString>
#include <QStringList>

#include <array>

class Catalogue;
struct Settings;
struct VersionTable;

// The filter bar: the entries of its six combos, the entry chosen in each,
// and the value each last applied to the list. The window's combos mirror
// it; kestrelan-tool builds its query from it as well.
class FilterState {
public:
    enum Kind { Etc, Year, Maker, Cpu, Sound, Version, KindCount };

    // Every combo's entries (first entries included), each back on its first entry.
    void setEntries(const Catalogue &catalogue, const VersionTable &versions);
    const QStringList &entries(Kind kind) const { return m_entries[kind]; }

    int current(Kind kind) const { return m_current[kind]; }
    void setCurrent(Kind kind, int index);

    enum class Choice { Nothing, Beep, Rebuild };
    // The user chose entry INDEX of KIND. Choosing the applied value again
    // while the search box is empty does nothing (and beeps for the property
    // filter); anything else rebuilds the list, after which the caller marks
    // the value applied.
    Choice choose(Kind kind, int index, bool searchEmpty);
    void markApplied(Kind kind);
    void markAllApplied();
    // Every combo back on its first entry, applied.
    void reset();
    // The property filter's applied entry (what the settings keep).
    int appliedEtc() const;

    // The stored selections, matched without regard to case; all applied.
    void restore(const Settings &settings);
    // The chosen selections into the settings.
    void store(Settings &settings) const;

    // The filter part of the list's query, from the chosen entries.
    void fill(ListQuery &query) const;
    // The whole query the settings describe (search word, mode, filters, hiding).
    ListQuery savedQuery(const Settings &settings) const;

private:
    QString value(Kind kind) const;
    void choose(Kind kind, const std::optional<QString> &text);

    std::array<QStringList, KindCount> m_entries;
    std::array<int, KindCount> m_current{};
    std::array<QString, KindCount> m_applied;
};
