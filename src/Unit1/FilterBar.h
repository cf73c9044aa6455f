#pragma once

#include "Common/FilterState.h"

#include <QObject>

#include <array>

class QComboBox;
class Catalogue;
struct VersionTable;

// The filter bar's six combos over the filter state: filled from the
// catalogue, set from the state, reporting the user's choices.
class FilterBar : public QObject {
    Q_OBJECT

public:
    // The combos in FilterState::Kind order.
    FilterBar(const std::array<QComboBox *, FilterState::KindCount> &combos, QObject *parent);

    FilterState &state() { return m_state; }
    const FilterState &state() const { return m_state; }
    QComboBox *combo(FilterState::Kind kind) const { return m_combos[kind]; }

    // Every combo's entries from the catalogue and the version table, each on its first entry.
    void fill(const Catalogue &catalogue, const VersionTable &versions);
    // After a new version table: the entries again, every choice kept but the
    // version folder's, which goes back to its first entry.
    void refillVersions(const Catalogue &catalogue, const VersionTable &versions);
    // The combos show the state's chosen entries.
    void showState();
    // Every filter back on its first entry, applied.
    void reset();

signals:
    // The user chose an entry (the state is not changed yet).
    void chosen(FilterState::Kind kind, int index);

private:
    std::array<QComboBox *, FilterState::KindCount> m_combos;
    FilterState m_state;
};
