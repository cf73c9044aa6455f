#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class Catalogue;
class Categories;
struct Settings;

namespace MachineInputs {
class Table;
struct Machine;
} // namespace MachineInputs

// What the second filter row asks for; each part set narrows the list,
// beside the six filters and the search.
struct DetailQuery {
    int players = 0;       // 0 any; 1 one, 2 two, 3 three or four, 4 five or more
    bool simultaneous = false; // PLAYERS counts those who may play at once (nplayers.ini)
    int buttons = 0;       // at least this many (0 any)
    int control = -1;      // an entry of DetailFilter::controlKinds(), -1 any
    int yearFrom = -1;     // -1: no lower bound
    int yearTo = -1;       // -1: no upper bound
    int categoryMain = -1; // a first level of DetailIndex::mains(), -1 any
    int category = -1;     // a category of DetailIndex::categories(), -1 any

    bool active() const
    {
        return players > 0 || buttons > 0 || control >= 0 || yearFrom >= 0 || yearTo >= 0 || categoryMain >= 0
            || category >= 0;
    }
};

namespace DetailFilter {

// The kinds of control the row offers: MAME's control types, the joystick by its ways too.
struct ControlKind {
    const char *name;    // the tool's word: MAME's type, or joy2 / joy4 / joy8
    const char *caption; // UTF-8
};
const std::vector<ControlKind> &controlKinds();
int controlKindOf(const QString &name); // -1 for none
// A bit per entry of controlKinds() for each control the machine has.
quint32 controlBits(const MachineInputs::Machine &m);

// The players buckets by the tool's word: "1", "2", "3-4", "more", and
// "2sim", "3-4sim", "moresim" for players at once; 0 for none.
int playersOf(const QString &word, bool *simultaneous = nullptr);
QString playersWord(int bucket, bool simultaneous = false);

// The years a year text may stand for: "1991" 1991–1991, "199?" 1990–1999,
// "19??" 1900–1999; false for "????" or a text that is no year.
bool yearSpan(QStringView year, int &low, int &high);
// "FROM-TO" of the tool ("1991-1995", "199?-", "-1995"); false for anything else.
bool parseYears(const QString &text, int &from, int &to);

} // namespace DetailFilter

// The parts of each record the row filters on, made once per catalogue so
// that a rebuild only compares small numbers.
class DetailIndex {
public:
    void build(const Catalogue &catalogue, const MachineInputs::Table *inputs, const Categories &categories);
    void clear();

    bool accepts(int record, const DetailQuery &q) const
    {
        const size_t i = static_cast<size_t>(record);
        if (q.players > 0 && (q.simultaneous ? m_simultaneousBucket[i] : m_playersBucket[i]) != q.players)
            return false;
        if (q.buttons > 0 && m_buttons[i] < q.buttons)
            return false;
        if (q.control >= 0 && !(m_controls[i] & (1u << q.control)))
            return false;
        if (q.yearFrom >= 0 && (m_yearLow[i] < 0 || m_yearLow[i] < q.yearFrom))
            return false;
        if (q.yearTo >= 0 && (m_yearHigh[i] < 0 || m_yearHigh[i] > q.yearTo))
            return false;
        if (q.categoryMain >= 0 && m_main[i] != q.categoryMain)
            return false;
        if (q.category >= 0 && m_category[i] != q.category)
            return false;
        return true;
    }
    // Made for a catalogue of this many records.
    bool covers(int records) const { return static_cast<int>(m_category.size()) == records; }

    // The controls file was there and belongs to the catalogue.
    bool hasInputs() const { return m_hasInputs; }
    // nplayers.ini was read: the players at once can be asked for.
    bool hasSimultaneous() const { return m_hasSimultaneous; }
    const MachineInputs::Machine *inputsOf(int record) const;
    // Every category and every first level, sorted.
    const QStringList &categories() const { return m_categories; }
    const QStringList &mains() const { return m_mains; }
    QString categoryOf(int record) const;
    // The sort rank of each record's category (those without one last).
    std::vector<quint32> categoryRanks() const;
    int mainOfCategory(int category) const { return m_mainOf[static_cast<size_t>(category)]; }

private:
    // One array per part, so that a rebuild reads only the parts it asks about.
    std::vector<std::int16_t> m_yearLow, m_yearHigh;
    std::vector<std::uint8_t> m_playersBucket, m_simultaneousBucket, m_buttons;
    std::vector<quint32> m_controls;
    std::vector<std::int16_t> m_category, m_main;
    std::vector<const MachineInputs::Machine *> m_inputs;
    QStringList m_categories;
    QStringList m_mains;
    std::vector<int> m_mainOf;
    bool m_hasInputs = false;
    bool m_hasSimultaneous = false;
};

// The row's six combos: their entries, the one chosen in each, the query
// they make and what the settings keep of them. The window's combos mirror
// it; kestrelan-tool makes its query the same way.
class DetailFilterState {
public:
    enum Kind { Players, Buttons, Control, YearFrom, YearTo, Category, KindCount };

    void setEntries(const Catalogue &catalogue, const DetailIndex &index);
    const QStringList &entries(Kind kind) const { return m_entries[kind]; }
    int current(Kind kind) const { return m_current[kind]; }
    void setCurrent(Kind kind, int index);
    // The entry whose stored word is WORD (letter case ignored); false when there is none.
    bool choose(Kind kind, const QString &word);
    void reset();
    bool isSet() const;

    DetailQuery query() const;
    void restore(const Settings &settings);
    void store(Settings &settings) const;

private:
    std::array<QStringList, KindCount> m_entries;
    std::array<QStringList, KindCount> m_words; // what the settings store for each entry
    std::array<int, KindCount> m_current{};
    std::vector<std::pair<int, int>> m_categoryTarget; // (main, category) of each category entry
};
