#pragma once

#include "Unit2/SoftlistImport.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

using SoftlistImport::TSoftware;

// One software list in memory, its items in file order.
struct TSoftlist2 {
    std::vector<TSoftware> softwares;
    QString name;
    QString desc;
    QString lastSelect;

    // Made on first use and kept while the list lives: the ASCII lower-cased
    // texts the filter searches, and the items' places in the locale order of
    // the Japanese title and of the publisher, so that a sort compares numbers.
    struct Folded {
        QString name, alt, desc, publisher;
    };
    mutable std::vector<Folded> folded;
    mutable std::vector<quint32> altRank;
    mutable std::vector<quint32> publisherRank;
};

// The software lists of the program folder: softlists/_softlist.data,
// softlists/_master.csv and the window's own softlists/_stats.ini.
class SoftwareLists {
public:
    static QString folderName() { return QStringLiteral("softlists"); }
    static QString dataFileName() { return QStringLiteral("_softlist.data"); }
    static QString masterFileName() { return QStringLiteral("_master.csv"); }
    static QString statsFileName() { return QStringLiteral("_stats.ini"); }

    // Loads the files from softlists/ under EXEDIR. False, with what was
    // loaded before kept, when _softlist.data is missing or cannot be read
    // (ERROR then says why). Lists already loaded get their _stats.ini
    // written first. A _stats.ini that cannot be read or written is said in
    // ERROR, and the lists load all the same.
    bool init(const QString &exeDir, QString *error = nullptr);
    bool loaded() const { return m_loaded; }

    // What init() reads, for reading it on another thread: the lists of
    // softlists/ under EXEDIR, nullopt when _softlist.data is missing or
    // cannot be read (ERROR as for init()). Nothing is written. adopt()
    // makes them these lists, as init() does.
    struct Content {
        std::vector<TSoftlist2> lists;
        QHash<QString, QStringList> master;
        QHash<QString, int> index;
    };
    static std::optional<Content> read(const QString &exeDir, QString *error = nullptr);
    void adopt(Content content);

    // Writes _stats.ini (one line per list: name, TAB, lastSelect) when lists
    // are loaded and the folder exists. False when the write failed; the old
    // file is kept then.
    bool saveIni(const QString &exeDir) const;

    const std::vector<TSoftlist2> &lists() const { return m_lists; }
    TSoftlist2 *list(int index);
    const TSoftlist2 *list(int index) const;
    // Position of the first list named NAME, -1 when there is none.
    int indexOf(const QString &name) const;

    bool hasMachine(const QString &zip) const { return m_master.contains(zip); }
    // The list names _master.csv gives for ZIP, in its order.
    QStringList listsOf(const QString &zip) const { return m_master.value(zip); }

private:
    struct Files {
        QString data;
        QStringList master;
    };
    static bool readFiles(const QString &exeDir, Files &files, QString *error);
    static Content build(const QString &exeDir, Files files, QString *error);

    std::vector<TSoftlist2> m_lists;
    QHash<QString, QStringList> m_master;
    QHash<QString, int> m_index;
    bool m_loaded = false;
};

// The rules of the software list window over plain data: the window and
// kestrelan-tool show the same rows for the same list, text and sort.
namespace SoftwareList {

constexpr int kHistorySize = 16;
constexpr int kColumns = 5;

// The title the list shows: alt for "ja", desc otherwise.
const QString &shownTitle(const TSoftware &item, bool japanese);

// Positions of the items of LIST that TEXT finds (trimmed, ASCII lower-cased,
// searched in the name, the shown title and the publisher), sorted by COLUMNSORT.
std::vector<int> FilterSoftlist(const TSoftlist2 &list, const QString &text, bool japanese, int columnSort);

// Sorts ROWS (positions in LIST) by column |COLUMNSORT| (1 title, 2 name,
// 3 publisher, 4 year, 5 parent), descending when it is negative; any other
// value keeps their order. Equal items keep their file order.
void sortRows(const TSoftlist2 &list, std::vector<int> &rows, int columnSort, bool japanese);

// CompareSoftware of items A and B of LIST: negative, 0 or positive.
int CompareSoftware(const TSoftlist2 &list, int a, int b, int columnSort, bool japanese);

// The column number a header caption stands for, 0 for none.
int columnOfCaption(const QString &caption);
QStringList columnCaptions();
// columnSort after a click on column CLICKED.
int clickedSort(int columnSort, int clicked);

// Type-ahead: the first row from START on (wrapping to row 0 when WRAP)
// whose shown title begins with TEXT, ignoring ASCII case; -1 for none.
int findTitle(const TSoftlist2 &list, const std::vector<int> &rows, const QString &text, int start, bool wrap,
              bool japanese);

// Status panel 2's text for a supported value.
QString supportText(const QString &supported);
// Status panel 0's text.
QString countText(int shown, int total);

// NAME moved to the front of HISTORY, which keeps at most 16 names.
void pushHistory(QStringList &history, const QString &name);

// The combo box's entries for ZIP: for each of its list names that is
// loaded, the list's position and its entry text. A name _master.csv gives
// but _softlist.data lacks has no entry, so entries and lists stay in step.
struct Entry {
    int list = -1;
    QString name;
    QString text;
};
std::vector<Entry> entriesOf(const SoftwareLists &lists, const QString &zip);
// The entry to preselect: that of the most recent history name ZIP has, else 0.
int preselected(const std::vector<Entry> &entries, const QStringList &history);

// Where a satellite window goes at start: LEFT unless that is not less than
// the screen width minus 10 (then the screen width minus WIDTH); TOP unless
// that is not less than the work area's bottom minus 10 (then MAINTOP).
int placedLeft(int left, int width, int screenWidth);
int placedTop(int top, int workAreaBottom, int mainTop);

} // namespace SoftwareList
