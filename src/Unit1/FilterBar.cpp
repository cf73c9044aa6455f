/*
 * Keeps the filter combos in step with a FilterState. The combos only report picks through
 * chosen(); the caller decides whether the state changes. fill() and showState() set the combos
 * with their signals blocked, so filling never looks like a user choice.
 */
#include "Unit1/FilterBar.h"

#include "Common/Settings.h"
#include "Common/Vocabulary.h"
#include "Unit1/Icons.h"

#include <QComboBox>
#include <QSignalBlocker>

FilterBar::FilterBar(const std::array<QComboBox *, FilterState::KindCount> &combos, QObject *parent)
    : QObject(parent), m_combos(combos)
{
    for (int k = 0; k < FilterState::KindCount; ++k) {
        const auto kind = FilterState::Kind(k);
        connect(m_combos[k], qOverload<int>(&QComboBox::activated), this,
                [this, kind](int index) { emit chosen(kind, index); });
    }
}

void FilterBar::refillVersions(const Catalogue &catalogue, const VersionTable &versions)
{
    // The choices are stored in a scratch Settings with the version choice cleared. fill() then
    // replaces every entry list and puts every combo on entry 0, and restore() puts the other
    // choices back.
    Settings chosen;
    m_state.store(chosen);
    chosen.searchVersion.reset();
    fill(catalogue, versions);
    m_state.restore(chosen);
    showState();
}

void FilterBar::fill(const Catalogue &catalogue, const VersionTable &versions)
{
    m_state.setEntries(catalogue, versions);
    for (int k = 0; k < FilterState::KindCount; ++k) {
        QComboBox *c = m_combos[k];
        const QSignalBlocker block(c);
        c->clear();
        // The Etc combo gets one item per etcFilters entry, with its icon when the icon index is 0
        // or more. Its text comes from the state's entries by position, and value() yields an
        // empty string past their end.
        if (k == FilterState::Etc) {
            const auto &filters = etcFilters();
            for (size_t i = 0; i < filters.size(); ++i)
                c->addItem(filters[i].icon >= 0 ? Icons::action(filters[i].icon) : QIcon(),
                           m_state.entries(FilterState::Etc).value(int(i)));
        } else {
            c->addItems(m_state.entries(FilterState::Kind(k)));
        }
        c->setCurrentIndex(0);
    }
}

void FilterBar::showState()
{
    for (int k = 0; k < FilterState::KindCount; ++k) {
        const QSignalBlocker block(m_combos[k]);
        m_combos[k]->setCurrentIndex(m_state.current(FilterState::Kind(k)));
    }
}

void FilterBar::reset()
{
    m_state.reset();
    showState();
}
