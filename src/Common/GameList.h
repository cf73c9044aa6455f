#pragma once

#include "Common/Catalogue.h"
#include "Common/DetailFilter.h"

#include <QHash>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class HideSubsets;
class MessFilter;
struct VersionTable;

using SortKeys = std::array<qint8, 6>;

// What narrows the game list: the search box, or the filters while it is empty.
struct ListQuery {
    QString search;          // the search box's text as typed
    int searchMode = 0;      // 0 all, 1 title, 2 zip name, 3 driver source, 4 maker
    QString maker;           // empty: no filter (the combos' first entries map to empty)
    QString year;
    QString cpu;
    QString sound;
    int version = 0;         // cmbVersion's item index; 0 for none
    int etc = 0;             // cmbEtc's item index
    bool hideMechanical = false;
    bool hideGambling = false;
    bool hideMess = false;
    bool kana = false;       // the search also looks in the reading, kana and widths folded
    DetailQuery detail;      // the second filter row: with the search and with the filters alike
};

// The game-list engine shared by the main window and kestrelan-tool: it turns
// the catalogue into the rows of the list, in display order. Comparison keys
// are computed once per record when titles or the catalogue change, so that
// a rebuild is a filter pass and a walk of a precomputed order.
class CollationRanks;

class GameList {
public:
    void attach(const Catalogue *catalogue, const HideSubsets *hide, const MessFilter *mess,
                const VersionTable *versions);

    // The second row's index; its categories are sort key 7.
    void setDetails(const DetailIndex *details) { m_details = details; }
    const DetailIndex *details() const { return m_details; }
    // Where the collation ranks of the readings and makers are kept between
    // starts; none: they are made at every load.
    void setCollationRanks(CollationRanks *ranks) { m_collation = ranks; }
    // After the index was made again for the same catalogue (the category files were read again).
    void detailsChanged();

    // After a catalogue load (every key) or a change of titles (title keys and search texts).
    void catalogueChanged();
    void titlesChanged();

    void setEnglish(bool english);
    bool english() const { return m_english; }
    void setSortKeys(const SortKeys &keys);
    const SortKeys &sortKeys() const { return m_keys; }

    // Rebuilds the rows for the query.
    const std::vector<int> &rebuild(const ListQuery &query);
    const std::vector<int> &rows() const { return m_rows; }
    // Re-sorts the current rows after a change of the sort keys or the language.
    void resort();

    // The shown title of a record.
    const QString &title(int record) const;
    // After an edit of one record's title or reading: its search texts follow.
    void recordTitlesChanged(int record);

    // The first row showing ZIP, or -1.
    int rowOfZip(const QString &zip) const;
    // Type-ahead: the first row from START whose shown title begins with TEXT (ASCII case ignored).
    int incrementalFind(const QString &text, int start, bool wrap) const;

    // A column click on key K (1..7): the same key again reverses it, another one moves to the front.
    static void columnClick(SortKeys &keys, int k);
    // The key of a column caption ("ゲーム名" 1 … "ドライバ" 6, "カテゴリ" 7; anything else 1).
    static int keyOfCaption(const QString &caption);
    // "1,2,3,4,5,6" as sort_history writes it; false for text that is not six keys.
    static bool parseSortKeys(const QString &text, SortKeys &keys);

    // A key before the six: one value per record, ascending (1) or descending
    // (-1); 0 or values of another catalogue leave the six keys alone.
    void setLeadKey(std::vector<qint64> values, int direction);
    int leadDirection() const { return m_leadDirection; }

    // The keys belong to the catalogue as it is now.
    bool keysReady() const;

private:
    bool passesFilters(const TRecordset &r, const ListQuery &q) const;
    bool matchesSearch(int record, const QString &lowered, int mode) const;
    bool matchesFolded(int record, const QString &folded, int mode) const;
    void computeFolded();
    void computeEnglishKeys();
    void computeLowered();
    void computeOrder();
    void categoryRanks();
    void indexRows(const std::vector<int> &previous);

    const Catalogue *m_c = nullptr;
    const HideSubsets *m_hide = nullptr;
    const MessFilter *m_mess = nullptr;
    const VersionTable *m_versions = nullptr;
    const DetailIndex *m_details = nullptr;
    bool m_english = false;
    bool m_englishKeysValid = false;
    SortKeys m_keys{1, 2, 3, 4, 5, 6};
    std::vector<qint64> m_lead;
    int m_leadDirection = 0;

    // Rank of each record under each comparison (equal texts, equal ranks).
    std::vector<quint32> m_rankKana, m_rankDescE, m_rankZip, m_rankMaker, m_rankYear, m_rankCloneOf, m_rankSource;
    std::vector<quint32> m_rankCategory;
    // Lower-cased search texts per record.
    std::vector<QString> m_lowZip, m_lowDescJ, m_lowDescE, m_lowSource, m_lowMaker;
    bool m_loweredValid = false;
    CollationRanks *m_collation = nullptr;
    // The same folded for the reading search, made at its first use.
    std::vector<QString> m_foldZip, m_foldDescJ, m_foldDescE, m_foldSource, m_foldMaker, m_foldKana;
    // Every record in display order under the current keys, and each record's place in it.
    std::vector<int> m_order;
    std::vector<int> m_place;
    std::vector<int> m_rows;
    // Each record's first row (-1 when not listed), and the first record of each zip name.
    std::vector<int> m_rowOf;
    QHash<QString, int> m_recordOfZip;
    std::vector<std::uint8_t> m_count;
};
