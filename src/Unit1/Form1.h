#pragma once

#include "Common/Catalogue.h"
#include "Common/GameList.h"
#include "Common/HideSubsets.h"
#include "Common/Settings.h"
#include "Common/Vocabulary.h"

#include <QHash>
#include <QMainWindow>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTableView;
class QTimer;
class QToolButton;
class FamilyListModel;
class GameListModel;
class GameTableView;
class MainStatusBar;
class TForm2;

// The main window. It owns the program-wide state in plain objects; its
// handlers read widgets, call the core and write widgets.
class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(const QString &programDir, QWidget *parent = nullptr);
    ~TForm1() override;

    // The start sequence; false when it ended the program (a message was shown).
    bool FormShow();
    int LoadResource();
    void UpdateListView();
    void actOUpdateResExecute();

    QAction *action(const QString &name) const { return m_actions.value(name); }
    const QHash<QString, QAction *> &actions() const { return m_actions; }
    const Catalogue &catalogue() const { return m_catalogue; }
    const Settings &settings() const { return m_settings; }
    const GameList &gameList() const { return m_list; }
    TForm2 *importDialog() const { return m_form2; }
    bool startupDone() const { return m_startupDone; }
    // The handler of errors that no handler caught.
    void unhandledError(const QString &message);

    // Main-window state that several parts read.
    QString CurrentZip;
    QString CurrentDriver;
    int CurrentIndex = -1;
    int EditIndex = -1;
    int SubListID = -1;
    bool Starting = false;
    bool TitlesEdited = false;
    bool EnglishTitles = false;
    bool SuppressListUpdate = false;
    bool Reselecting = false;

    // Widgets the tests and the other windows reach by name.
    QComboBox *ComboBox1 = nullptr;
    QLineEdit *edtSearch = nullptr;
    QWidget *Panel12 = nullptr;
    QComboBox *cmbEtc = nullptr;
    QComboBox *cmbYear = nullptr;
    QComboBox *cmbMaker = nullptr;
    QComboBox *cmbCPU = nullptr;
    QComboBox *cmbSound = nullptr;
    QComboBox *cmbVersion = nullptr;
    GameTableView *ListView1 = nullptr;
    QWidget *Panel7 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *edtDescJ = nullptr;
    QLineEdit *edtKana = nullptr;
    QTableView *ListView2 = nullptr;
    QWidget *Panel3 = nullptr;
    QFrame *Panel15 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QWidget *Panel9 = nullptr;
    QLineEdit *edtZipName = nullptr;
    QPlainTextEdit *memCPU = nullptr;
    QPlainTextEdit *memSound = nullptr;
    QPlainTextEdit *memDisp = nullptr;
    QLineEdit *edtSource = nullptr;
    QToolButton *SpeedButton3 = nullptr;
    MainStatusBar *StatusBar1 = nullptr;
    QMenu *PopupActionBar1 = nullptr;
    QMenu *PopupActionBar2 = nullptr;
    QMenu *PopupActionBar3 = nullptr;
    QMenu *PopupActionBar4 = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Built in Form1Menus.cpp.
    void createActions();
    void createMenus();
    QAction *addAction(const char *name, const char *caption, const QKeySequence &key = {}, bool built = true);
    QAction *menuItem(QMenu *menu, const char *name, const char *caption = nullptr);
    void updateActions();

    void buildLayout();
    void connectHandlers();
    void fillCombos();
    void resetFilterCombos();
    QString filterValue(const QComboBox *combo) const;
    void recordApplied(const QComboBox *combo);
    ListQuery currentQuery() const;

    void actSearchExecute();
    void setSearchMode(int mode);
    void filterChanged(QComboBox *combo);
    void actSResetExecute();
    void actEngExecute();
    void toggleHide(bool &flag);
    void columnClicked(int logical);
    void SetSortMark(int key);
    void ListView1SelectItem();
    void ListView2SelectItem();
    void ShowGameInfo(int index);
    void ShowInfoFields(int index);
    void EnableGamePanels(bool enabled);
    void DrawStatusStrip();
    void clearGameInfo();
    void setInfoExpanded(bool expanded);
    void setEditorVisible(bool visible);
    void setInfoPanelVisible(bool visible);
    void setSearchBarVisible(bool visible);
    void applyListFont(const FontValue &font);
    void applySettings();
    void gatherSettings();
    void selectListRow(int row, bool reselect);
    void UpdateCaption();
    void readTitles(bool withLang);

    QString m_programDir;
    Catalogue m_catalogue;
    Settings m_settings;
    MessFilter m_mess;
    HideSubsets m_hide;
    VersionTable m_versions;
    GameList m_list;
    QStringList m_favorites;
    bool m_startupDone = false;
    bool m_rebuilding = false;
    bool m_engRunning = false;
    bool m_infoExpanded = true;
    bool m_familySelecting = false;
    int m_searchMode = 0;
    // The last applied value of each filter combo.
    QHash<const QComboBox *, QString> m_applied;
    QString m_refineHint;

    QHash<QString, QAction *> m_actions;
    GameListModel *m_model = nullptr;
    FamilyListModel *m_familyModel = nullptr;
    QTimer *Timer1 = nullptr;
    QSplitter *m_mainSplit = nullptr;
    QSplitter *m_leftSplit = nullptr;
    QSplitter *m_rightSplit = nullptr;
    QMenuBar *m_menuBar = nullptr;
    QToolButton *sbtHTTP = nullptr;
    QToolButton *sbtMAME = nullptr;
    QToolButton *sbtEng = nullptr;
    QToolButton *sbtFilter = nullptr;
    TForm2 *m_form2 = nullptr;
};
