#pragma once

#include "Common/Selection.h"

#include <QObject>
#include <QString>

#include <functional>

class Catalogue;
class GameList;
class GameListModel;
class LaunchController;
class PlayRecorder;
class QLineEdit;
class QMenu;
class QTableView;
class QWidget;
struct Settings;

// What the main window shows of the play history: three optional columns of
// the game list (play count, last played, total time) that also sort it, the
// recent-games submenu and the count and time of the selected game.
class PlayHistoryView : public QObject {
    Q_OBJECT

public:
    struct Widgets {
        QTableView *list = nullptr;  // the game list
        QMenu *recent = nullptr;     // "最近遊んだゲーム"
        QWidget *infoPanel = nullptr; // the information fields' panel (a grid layout)
    };
    PlayHistoryView(PlayRecorder &recorder, const Catalogue &catalogue, GameList &list, GameListModel *model,
                    const Settings &settings, const QString &programDir, LaunchController *launcher,
                    const Widgets &widgets, QObject *parent = nullptr);

    enum Column { Count, Last, Time };
    // The logical column of each.
    int column(Column c) const { return m_first + c; }
    // The header's caption of each.
    static QString caption(Column c);

    // A header click: true when it was one of our columns (the list is then
    // sorted by it: most, newest or longest first, again reversed). A click
    // on another column ends our order, and the six keys go on as before.
    bool columnClicked(int logical);
    // Our column that sorts the list, or -1.
    int sortColumn() const;
    // Shows the header's arrow on our sorting column; false when none sorts.
    bool showSortMark();
    // After a new catalogue: the order follows its records.
    void catalogueChanged();

    void setColumnShown(Column c, bool shown);

    // Which of our columns show, their widths and whether one sorts the list,
    // kept in a file of their own beside the settings.
    static QString stateFileName(); // "kestrelan.playcolumns"
    void restoreState(const QString &programDir);
    bool saveState(const QString &programDir) const;

    // The selection's subscriber: the information panel's figures.
    void show(int record, Selection::Source source);
    // Fills the recent menu (it does so itself each time it opens).
    void buildRecentMenu();
    // Starts ZIP with the current profile, when it is usable (as a favourite starts).
    void runRecent(const QString &zip);

    // The titles shown are the English ones.
    std::function<bool()> english = [] { return false; };
    // Called after the list was put in a new order: the window selects its game again.
    std::function<void()> reordered = [] {};
    std::function<void(const QString &text)> showMessage;

private:
    void historyChanged();
    void applyOrder();
    void headerMenu(const QPoint &at);

    PlayRecorder &m_recorder;
    const Catalogue &m_c;
    GameList &m_list;
    GameListModel *m_model;
    const Settings &m_settings;
    QString m_programDir;
    LaunchController *m_launcher;
    Widgets m_w;
    QLineEdit *m_field = nullptr;
    int m_first = -1;
    int m_sortColumn = -1;
    int m_direction = -1;
    int m_record = -1;
};
