/*
 * Declares the main window, which keeps the library, the settings and the favourites list by
 * value. It reaches every panel, dialog and controller through a pointer, and other windows read
 * these through const getters. Startup must run in order: createActions fills the action registry
 * before buildLayout, because the layout uses action(name) results without checks. buildLayout
 * must then create the menu bar before createMenus adds menus to it. applyLayout and gatherLayout
 * move the stored window and panel sizes between Settings and the widgets, in opposite directions.
 */
#pragma once

#include "Common/FilterState.h"
#include "Common/Library.h"
#include "Common/Selection.h"
#include "Common/Settings.h"
#include "Unit1/ActionRegistry.h"
#include "Unit1/MainMenus.h"

#include <QMainWindow>

// Forward declarations are enough because the class holds these types only as pointers.
class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QSplitter;
class QTableView;
class QTimer;
class QToolButton;
class FilterBar;
class DetailFilterBar;
class GameInfoView;
class GameListModel;
class LaunchController;
class DatTextView;
class ScreenshotController;
class ScreenshotView;
class PictureKindChooser;
class TitleEditor;
class JoystickPoller;
class CleanupController;
class TForm5;
class TForm6;
class FavoritesMenu;
class ScanController;
class GameTableView;
class MainStatusBar;
class TForm2;
class TfrmSoftwareList;
class WindowSnapper;
class TfrmCommand;
class TfrmHttp;
class MameOriginBar;
class PlayRecorder;
class PlayHistoryView;
class TfrmRomAudit;
class RomAuditPanel;

// The main window. It owns the program-wide state (the library, the
// settings, the favourites, the selection) and wires the panels that show
// it; each panel's rules live in its own class.
class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    // The program directory is kept in m_programDir and handed to the picture-kind chooser that
    // buildLayout creates.
    explicit TForm1(const QString &programDir, QWidget *parent = nullptr);
    ~TForm1() override;

    // The start sequence; false when it ended the program (a message was shown).
    bool FormShow();
    void UpdateListView();
    void actOUpdateResExecute();
    void actFHttpExecute();

    // Returns the action that addAction registered under this object name. The layout and the
    // menus use the result without a check, so the name must match one made in createActions.
    QAction *action(const QString &name) const { return m_actions.get(name); }
    const QHash<QString, QAction *> &actions() const { return m_actions.all(); }
    const Library &library() const { return m_library; }
    const Catalogue &catalogue() const { return m_library.catalogue; }
    const Settings &settings() const { return m_settings; }
    const GameList &gameList() const { return m_library.list; }
    const FilterState &filters() const;
    DetailFilterBar *detailFilters() const { return m_detailBar; }
    Selection *selection() const { return m_selection; }
    LaunchController *launcher() const { return m_launch; }
    ScreenshotController *screenshots() const { return m_shots; }
    TitleEditor *titleEditor() const { return m_titles; }
    JoystickPoller *joystick() const { return m_joystick; }
    CleanupController *cleanup() const { return m_cleanup; }
    TForm5 *aboutBox() const { return m_about; }
    TForm6 *screenshotCleaner() const { return m_cleaner; }
    FavoritesMenu *favoritesMenu() const { return m_favMenu; }
    ScanController *scanner() const { return m_scan; }
    PlayRecorder *playRecorder() const { return m_plays; }
    PlayHistoryView *playHistory() const { return m_playView; }
    const QStringList &favorites() const { return m_favorites; }
    TForm2 *importDialog() const { return m_form2; }
    TfrmSoftwareList *softwareList() const { return m_sw; }
    WindowSnapper *snapper() const { return m_snap; }
    TfrmCommand *commandViewer() const { return m_command; }
    DatTextView *datText() const { return m_dat; }
    TfrmHttp *cloudDialog() const { return m_http; }
    MameOriginBar *mameOriginBar() const { return m_origin; }
    TfrmRomAudit *romAudit() const { return m_audit; }
    RomAuditPanel *romAuditPanel() const { return m_auditPanel; }
    bool startupDone() const { return m_startupDone; }
    // The handler of errors that no handler caught.
    void unhandledError(const QString &message);

    // Main-window state that several parts read.
    QString CurrentZip;
    QString CurrentDriver;
    int CurrentIndex = -1;
    int EditIndex = -1;
    bool Starting = false;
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
    QWidget *Panel16 = nullptr; // the second filter row
    GameTableView *ListView1 = nullptr;
    QWidget *Panel7 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *edtDescJ = nullptr;
    QLineEdit *edtKana = nullptr;
    QTableView *ListView2 = nullptr;
    QWidget *Panel3 = nullptr;
    PictureKindChooser *cmbPictureKind = nullptr;
    QFrame *Panel15 = nullptr;
    ScreenshotView *Image1 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QWidget *Panel9 = nullptr;
    QLineEdit *edtZipName = nullptr;
    QPlainTextEdit *memCPU = nullptr;
    QPlainTextEdit *memSound = nullptr;
    QPlainTextEdit *memDisp = nullptr;
    QLineEdit *edtSource = nullptr;
    QPlainTextEdit *memInput = nullptr;
    QToolButton *SpeedButton3 = nullptr;
    MainStatusBar *StatusBar1 = nullptr;
    // Filled by createMenus. 1 is the game list's context menu, 2 the screenshot panel's, 3 the
    // search-mode menu opened from the search box, and 4 the shorter list menu without ArcadeDB
    // and the panel toggles.
    QMenu *PopupActionBar1 = nullptr;
    QMenu *PopupActionBar2 = nullptr;
    QMenu *PopupActionBar3 = nullptr;
    QMenu *PopupActionBar4 = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Form1Layout.cpp: the widgets, the panels and their sizes.
    void buildLayout();
    // Collapsing leaves only the zip name field and its button visible and shrinks the information
    // panel to fit them.
    void setInfoExpanded(bool expanded);
    void setEditorVisible(bool visible);
    void setInfoPanelVisible(bool visible);
    void setSearchBarVisible(bool visible);
    // applyLayout copies stored sizes and visibilities from Settings into the widgets.
    // gatherLayout reads them back and codes the window state as 0 minimised, 1 normal, 2
    // maximised.
    void applyLayout(const Settings &s);
    void gatherLayout(Settings &s) const;

    void connectHandlers();
    void connectSelectionRoad();
    // Runs after the editor, information panel and search bar toggles. It also runs whenever a
    // main or context menu is about to open, since createMenus connects aboutToShow to it.
    void updateActions();
    void showReport(const Library::Report &report);
    ListQuery currentQuery() const;

    void actSearchExecute();
    void setSearchMode(int mode);
    void filterChosen(FilterState::Kind kind, int index);
    void actSResetExecute();
    void actEngExecute();
    void toggleHide(bool &flag);
    void columnClicked(int logical);
    void SetSortMark(int key);
    void ListView1SelectItem();
    void ListView2SelectItem();
    void selectionChanged(int record, Selection::Source source);
    void applyListFont(const FontValue &font);
    void applySettings();
    void gatherSettings();
    void foldersChanged(bool datChanged, bool langChanged);
    void selectListRow(int row, bool reselect);
    void UpdateCaption();
    void forgetCatalogue();
    // Whether the catalogue is the current profile's MAME's; answered in the background.
    void checkMameOrigin();

    QString m_programDir;
    Library m_library;
    Settings m_settings;
    QStringList m_favorites;
    // Holds every action made by addAction, keyed by its object name.
    ActionRegistry m_actions;
    MainMenus m_menus;
    Selection *m_selection = nullptr;
    GameInfoView *m_info = nullptr;
    FilterBar *m_filters = nullptr;
    DetailFilterBar *m_detailBar = nullptr;
    LaunchController *m_launch = nullptr;
    DatTextView *m_dat = nullptr;
    ScreenshotController *m_shots = nullptr;
    TitleEditor *m_titles = nullptr;
    JoystickPoller *m_joystick = nullptr;
    CleanupController *m_cleanup = nullptr;
    TForm5 *m_about = nullptr;
    TForm6 *m_cleaner = nullptr;
    FavoritesMenu *m_favMenu = nullptr;
    ScanController *m_scan = nullptr;
    PlayRecorder *m_plays = nullptr;
    PlayHistoryView *m_playView = nullptr;
    bool m_startupDone = false;
    bool m_rebuilding = false;
    bool m_engRunning = false;
    // Tracks the last setInfoExpanded call; gatherLayout saves it as infoVisible.
    bool m_infoExpanded = true;
    int m_searchMode = 0;
    QString m_refineHint;

    GameListModel *m_model = nullptr;
    // Set up by buildLayout as a single-shot timer with a 10 ms interval.
    QTimer *Timer1 = nullptr;
    // Main splits game list side | information panel; left splits game list / editor; right splits
    // screenshot / history memo; search splits profile selector | search box. gatherLayout saves
    // sizes from each.
    QSplitter *m_mainSplit = nullptr;
    QSplitter *m_leftSplit = nullptr;
    QSplitter *m_rightSplit = nullptr;
    QSplitter *m_searchSplit = nullptr;
    QMenuBar *m_menuBar = nullptr;
    // These buttons take their icon, state and trigger from an action through setDefaultAction.
    QToolButton *sbtHTTP = nullptr;
    QToolButton *sbtMAME = nullptr;
    QToolButton *sbtEng = nullptr;
    QToolButton *sbtFilter = nullptr;
    TForm2 *m_form2 = nullptr;
    TfrmSoftwareList *m_sw = nullptr;
    WindowSnapper *m_snap = nullptr;
    TfrmCommand *m_command = nullptr;
    TfrmHttp *m_http = nullptr;
    MameOriginBar *m_origin = nullptr;
    TfrmRomAudit *m_audit = nullptr;
    RomAuditPanel *m_auditPanel = nullptr;
};
