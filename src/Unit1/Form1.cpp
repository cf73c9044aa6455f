/*
 * The main window builds its actions, layout and menus, creates the controllers that each run one
 * part of it, and wires them all to one Selection. User input from the game list, the family list,
 * the search box and the filters ends in Selection::select or clear. connectSelectionRoad then
 * passes each change to the panes in a fixed order and finishes with updateActions. FormShow()
 * runs the start after the constructor: it loads the catalogue, fills the filters, applies the
 * settings and leaves the dat and software-list reading until after the first paint. closeEvent
 * saves only when the start succeeded and the catalogue is not empty.
 */
#include "Unit1/Form1.h"
#include "Unit1/WindowPlacement.h"

#include "Common/BigReadHeap.h"
#include "Common/CatalogueFile.h"
#include "Common/Favorites.h"
#include "Common/InfoPanel.h"
#include "Common/Launcher.h"
#include "Common/TextFile.h"
#include "Unit1/CleanupController.h"
#include "Unit1/DatTextView.h"
#include "Unit1/FilterBar.h"
#include "Unit1/DetailFilterBar.h"
#include "Unit1/FontValues.h"
#include "Unit1/GameInfoView.h"
#include "Unit1/GameListModel.h"
#include "Unit1/GameTableView.h"
#include "Unit1/HintTiming.h"
#include "Unit1/Icons.h"
#include "Unit1/JoystickPoller.h"
#include "Unit1/LaunchController.h"
#include "Unit1/MainStatusBar.h"
#include "Unit1/MameOriginBar.h"
#include "Unit1/PlayHistoryView.h"
#include "Common/PlayRecorder.h"
#include "Unit1/ScanController.h"
#include "Unit1/SortArrow.h"
#include "Unit1/WindowSnapper.h"
#include "Unit1/PictureKindChooser.h"
#include "Unit1/ScreenshotController.h"
#include "Unit1/ScreenshotView.h"
#include "Unit1/SortArrow.h"
#include "Unit1/TitleEditor.h"
#include "Unit2/Form2.h"
#include "unitHttp/frmHttp.h"
#include "Unit2/ImportRun.h"
#include "unitAbout/Form5.h"
#include "unitScreenShotCleaner/Form6.h"
#include "unitFavorites/FavoritesMenu.h"
#include "unitSoftwareList/frmSoftwareList.h"
#include "unitCommandViewer/frmCommand.h"
#include "unitRomAudit/RomAuditPanel.h"
#include "unitRomAudit/frmRomAudit.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

namespace {

// Indexed by search mode 0 to 4, the same numbers m_searchMode and the stored searchMode hold.
const char *const kSearchModes[] = {"actSAll", "actSDesc", "actSZip", "actSSource", "actSMaker"};

// A widget in which Backspace deletes text.
bool editsText(const QWidget *w)
{
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return !e->isReadOnly();
    if (auto *e = qobject_cast<const QPlainTextEdit *>(w))
        return !e->isReadOnly();
    if (auto *e = qobject_cast<const QTextEdit *>(w))
        return !e->isReadOnly();
    // A combo box counts as editing text only when it is editable; a spin box always counts.
    if (auto *c = qobject_cast<const QComboBox *>(w))
        return c->isEditable();
    return qobject_cast<const QAbstractSpinBox *>(w) != nullptr;
}

} // namespace

// The order matters. The actions exist before the layout and menus that look them up by name, the
// Selection before the views that read it, and every controller before connectHandlers and
// connectSelectionRoad connect to them.
TForm1::TForm1(const QString &programDir, QWidget *parent)
    : QMainWindow(parent), m_programDir(programDir), m_library(programDir), m_actions(this)
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("Kestrelan"));
    setMinimumSize(640, 300);
    // Parented to the window, which owns it; no pointer is kept.
    new HintTiming(this);
    createMainActions(m_actions);
    buildLayout();
    m_menus = buildMainMenus(m_actions, m_menuBar, this);
    PopupActionBar1 = m_menus.PopupActionBar1;
    PopupActionBar2 = m_menus.PopupActionBar2;
    PopupActionBar3 = m_menus.PopupActionBar3;
    PopupActionBar4 = m_menus.PopupActionBar4;
    m_selection = new Selection(m_library.catalogue, this);
    GameInfoWidgets w;
    w.Edit1 = Edit1;
    w.Label1 = Label1;
    w.edtDescJ = edtDescJ;
    w.edtKana = edtKana;
    w.ListView2 = ListView2;
    w.Memo1 = Memo1;
    w.Panel9 = Panel9;
    w.edtZipName = edtZipName;
    w.memCPU = memCPU;
    w.memSound = memSound;
    w.memDisp = memDisp;
    w.edtSource = edtSource;
    w.memInput = memInput;
    w.StatusBar1 = StatusBar1;
    m_info = new GameInfoView(m_library.catalogue, w, this);
    m_info->setDetails(&m_library.details);
    // The combos are passed in FilterState::Kind order.
    m_filters = new FilterBar({cmbEtc, cmbYear, cmbMaker, cmbCPU, cmbSound, cmbVersion}, this);
    m_detailBar = new DetailFilterBar(Panel16, action("actVDetailBar"), this);
    connect(m_detailBar, &DetailFilterBar::changed, this, &TForm1::UpdateListView);
    m_launch = new LaunchController(this, m_settings, m_programDir, m_actions.all(), ComboBox1, this);
    m_launch->setCatalogue(&m_library.catalogue);
    m_plays = new PlayRecorder(m_programDir, this);
    m_launch->setRecorder(m_plays);
    m_dat = new DatTextView(m_library.catalogue, m_library.dats, m_settings, Memo1, action("actHistoryFont"), this);
    // The callback gets the picture's wanted WIDTH and HEIGHT. The other pane of each splitter is
    // given a large size, so that pane takes most of the space.
    m_shots = new ScreenshotController(m_library.catalogue, m_settings, m_programDir, m_actions.all(), Image1,
                                       [this](int width, int height) {
                                           m_mainSplit->setSizes({100000, width});
                                           m_rightSplit->setSizes({height, 100000});
                                       }, this);
    connect(cmbPictureKind, &PictureKindChooser::kindChanged, m_shots, &ScreenshotController::setKind);
    // Finds the edit panel's push buttons by object name.
    auto button = [this](const char *name) { return Panel7->findChild<QPushButton *>(QString::fromLatin1(name)); };
    m_titles = new TitleEditor(m_library, m_settings, *m_selection, m_info,
                               {Edit1, Label1, edtDescJ, edtKana, button("Button1"), button("Button2"),
                                button("Button3"), ListView1, ListView2, StatusBar1},
                               m_actions.all(), [this] { UpdateListView(); }, this);
    m_joystick = new JoystickPoller(this, m_settings, ListView1, ListView2, action("actPlay"), this);
    m_joystick->bindActions(action("actJoySelect"), action("actOJoyPOV"));
    m_about = new TForm5(this);
    m_cleaner = new TForm6(m_library.catalogue, m_settings, m_programDir, this);
    m_cleanup = new CleanupController(this, m_settings, m_programDir, m_actions.all(), {ListView1, ListView2}, this);
    m_favMenu = new FavoritesMenu(this, m_favorites, m_library.catalogue, m_settings, m_programDir, m_actions.all(),
                                  m_menus.favorites, m_launch, this);
    m_favMenu->english = [this] { return EnglishTitles; };
    m_playView = new PlayHistoryView(*m_plays, m_library.catalogue, m_library.list, m_model, m_settings, m_programDir,
                                     m_launch, {ListView1, m_menus.recent, Panel9}, this);
    m_playView->english = [this] { return EnglishTitles; };
    // After the play view reorders the list, the current zip's row is selected again as a
    // reselect, so the selection is not published a second time.
    m_playView->reordered = [this] {
        const int row = m_library.list.rowOfZip(CurrentZip);
        if (row >= 0)
            selectListRow(row, true);
    };
    m_scan = new ScanController(this, m_library.catalogue, m_settings, m_programDir, m_actions.all(), this);
    // A scan changes what both list models show, so both are refreshed.
    connect(m_scan, &ScanController::scanned, this, [this] {
        m_model->refresh();
        m_info->familyModel()->refresh();
    });
    m_sw = new TfrmSoftwareList(m_programDir, this);
    m_sw->bindActions(action("actVSoftwarelist"), action("actDelAllCfg"));
    connect(m_sw, &TfrmSoftwareList::runSoft, m_launch, &LaunchController::RunSoft);
    // The start's reading is over once the software lists are in.
    connect(m_sw, &TfrmSoftwareList::loadFinished, this, [] { settleProgramHeap(); });
    m_snap = new WindowSnapper(this, m_sw, this);
    // A window of its own beside this one, as the other satellite windows.
    m_command = new TfrmCommand(m_programDir);
    m_command->bindAction(action("actVCommand"));
    m_http = new TfrmHttp(m_programDir, m_settings, this);
    m_origin = new MameOriginBar(m_programDir, this);
    // The origin bar goes just above the main splitter, and only when the splitter's parent has a
    // box layout.
    if (auto *box = qobject_cast<QBoxLayout *>(m_mainSplit->parentWidget()->layout()))
        box->insertWidget(box->indexOf(m_mainSplit), m_origin);
    connect(m_origin, &MameOriginBar::importRequested, action("actOUpdateRes"), &QAction::trigger);
    // An empty notice clears the status bar's message.
    connect(m_origin, &MameOriginBar::notice, StatusBar1, [this](const QString &text) {
        if (text.isEmpty())
            StatusBar1->clearMessage();
        else
            StatusBar1->showMessage(text);
    });
    // Before the start is done nothing is checked, because FormShow checks once itself at its end.
    connect(m_launch, &LaunchController::profileChanged, this, [this] {
        if (m_startupDone)
            checkMameOrigin();
    });
    m_audit = new TfrmRomAudit(m_library, m_settings, m_programDir, *m_selection, new RomAuditJob(m_programDir, this), this);
    m_audit->bindActions(action("actFRomAudit"), action("actRRomAudit"));
    // The verdict's line closes the information panel: its fixed height leaves the panels' sizes as they were.
    m_auditPanel = new RomAuditPanel(m_library.catalogue, [this](const QString &zip) { return m_audit->panelState(zip); }, Panel9);
    auto *infoGrid = static_cast<QGridLayout *>(Panel9->layout());
    // Added on a new last row spanning three columns of the information grid.
    infoGrid->addWidget(m_auditPanel, infoGrid->rowCount(), 0, 1, 3);
    connect(m_audit->job(), &RomAuditJob::started, m_auditPanel, &RomAuditPanel::refresh);
    connect(m_audit->job(), &RomAuditJob::finished, m_auditPanel, &RomAuditPanel::refresh);
    connectHandlers();
    connectSelectionRoad();
    // Placed where it was left before it is first shown: a window manager
    // then maps it there, instead of at a place of its own choosing that the
    // start's placement would have to race. A bad file is the start's to report.
    Settings stored;
    // Only the head of the settings file is read here. A read error falls back to default values
    // for the placement.
    try {
        SettingsFile::LoadSettingsHead(m_programDir, stored);
    } catch (const TextFile::ReadError &) {
        stored = Settings();
    }
    WindowPlacement::place(this, QRect(stored.windowX, stored.windowY, stored.windowWidth, stored.windowHeight));
    m_form2 = new TForm2(m_settings, m_programDir, this);
    // Cleared last, once every subscriber of the selection is connected.
    m_selection->clear();
}

TForm1::~TForm1()
{
    // The widgets go before the window's QObject part: no focus report or key may reach them then.
    qApp->removeEventFilter(this);
    disconnect(qApp, nullptr, this, nullptr);
    // The command viewer has no parent, so it is deleted here.
    delete m_command;
}

const FilterState &TForm1::filters() const
{
    return m_filters->state();
}

void TForm1::connectSelectionRoad()
{
    // The road of a selection, in its order: the window's own state, the
    // command viewer (also while it is hidden), the information area with the
    // edit panel's fields and the status bar, the ROM audit's verdict beside
    // it, the title editor, the history
    // memo, the screenshot, the software list, then the actions that depend
    // on the game.
    connect(m_selection, &Selection::changed, this, &TForm1::selectionChanged);
    // The viewer gets the record's zip and its master's zip, or its own zip again when it has no
    // master; with no record, two empty strings.
    connect(m_selection, &Selection::changed, m_command, [this](int record) {
        const Catalogue &c = m_library.catalogue;
        if (!c.hasRecord(record))
            return m_command->LoadCommand(QString(), QString());
        const TRecordset &r = c[record];
        m_command->LoadCommand(r.ZipName, c.hasRecord(r.MasterID) ? c[r.MasterID].ZipName : r.ZipName);
    });
    connect(m_selection, &Selection::changed, m_info, &GameInfoView::show);
    connect(m_selection, &Selection::changed, m_playView, &PlayHistoryView::show);
    connect(m_selection, &Selection::changed, m_auditPanel, &RomAuditPanel::show);
    connect(m_selection, &Selection::changed, m_titles, &TitleEditor::show);
    connect(m_selection, &Selection::changed, m_dat, &DatTextView::show);
    connect(m_selection, &Selection::changed, m_shots, &ScreenshotController::show);
    connect(m_selection, &Selection::changed, m_sw, [this] { m_sw->setSoftlist(m_selection->zip(), false); });
    connect(m_selection, &Selection::changed, m_launch, [this] {
        // The second argument tells whether the list has any rows.
        m_launch->setCurrentZip(CurrentZip, !m_library.list.rows().empty());
    });
    connect(m_selection, &Selection::changed, m_cleanup, [this] {
        m_cleanup->setGame(CurrentZip, CurrentDriver,
                           m_selection->hasRecord() ? m_library.catalogue[m_selection->record()].Source : QString());
    });
    connect(m_selection, &Selection::changed, m_favMenu, [this] {
        m_favMenu->setCurrentZip(CurrentZip, !m_library.list.rows().empty());
    });
    connect(m_selection, &Selection::changed, this, &TForm1::updateActions);
}

// An empty selection clears the refine hint but keeps CurrentZip, so a rebuilt list can still find
// the last game. CurrentDriver and the hint come only from the game list, so picking a family
// member leaves them as they were.
void TForm1::selectionChanged(int record, Selection::Source source)
{
    CurrentIndex = record;
    if (source == Selection::None) {
        m_refineHint.clear();
        return;
    }
    const TRecordset &r = m_library.catalogue[record];
    EditIndex = record;
    CurrentZip = r.ZipName;
    if (source == Selection::GameList) {
        m_refineHint = r.Source;
        CurrentDriver = r.Source;
    }
}

void TForm1::connectHandlers()
{
    // Timer1 debounces typing: each text change restarts it and the search runs when it fires.
    // While SuppressListUpdate is set, programmatic clears start nothing.
    connect(Timer1, &QTimer::timeout, this, [this] { action("actSearch")->trigger(); });
    connect(edtSearch, &QLineEdit::textChanged, this, [this] {
        if (!SuppressListUpdate)
            Timer1->start();
    });
    // Enter moves the focus into the list only when there are rows to land on.
    connect(edtSearch, &QLineEdit::returnPressed, this, [this] {
        if (!m_library.list.rows().empty())
            ListView1->setFocus();
    });
    // The window sees every key before its controls (Backspace below).
    qApp->installEventFilter(this);
    connect(action("actSearch"), &QAction::triggered, this, &TForm1::actSearchExecute);
    // Each search-mode action passes its index to setSearchMode.
    for (int m = 0; m < 5; ++m)
        connect(action(QString::fromLatin1(kSearchModes[m])), &QAction::triggered, this, [this, m] { setSearchMode(m); });
    connect(action("actSKana"), &QAction::triggered, this, [this](bool on) {
        m_settings.searchKana = on;
        actSearchExecute();
    });
    connect(action("actSFocus"), &QAction::triggered, this, [this] {
        if (edtSearch->isEnabled())
            edtSearch->setFocus();
    });
    connect(action("actSReset"), &QAction::triggered, this, &TForm1::actSResetExecute);
    connect(m_filters, &FilterBar::chosen, this, &TForm1::filterChosen);
    // toggleHide gets a reference to the settings flag and flips it in place.
    connect(action("actVHideMechanical"), &QAction::triggered, this, [this] { toggleHide(m_settings.hideMechanical); });
    connect(action("actVHideGambling"), &QAction::triggered, this, [this] { toggleHide(m_settings.hideGambling); });
    connect(action("actVHideMESS"), &QAction::triggered, this, [this] { toggleHide(m_settings.hideMess); });
    connect(action("actEng"), &QAction::triggered, this, &TForm1::actEngExecute);
    connect(action("actRRefine"), &QAction::triggered, this, [this] {
        if (!m_refineHint.isEmpty())
            edtSearch->setText(m_refineHint);
    });
    connect(action("actCopyZipName"), &QAction::triggered, this, [this] {
        if (!CurrentZip.isEmpty())
            QApplication::clipboard()->setText(CurrentZip);
    });
    connect(action("actTreeList"), &QAction::triggered, this, [this](bool on) { m_settings.listTree = on; });
    connect(action("actVInfoPane"), &QAction::triggered, this, [this] { setInfoPanelVisible(Panel3->isHidden()); });
    connect(action("actVEditor"), &QAction::triggered, this, [this] { setEditorVisible(Panel7->isHidden()); });
    connect(action("actVSearchBar"), &QAction::triggered, this, [this] { setSearchBarVisible(Panel12->isHidden()); });
    connect(action("actExit"), &QAction::triggered, this, &QWidget::close);
    connect(action("Action1"), &QAction::triggered, this, &QWidget::showMinimized);
    connect(action("actListFont"), &QAction::triggered, this, [this] {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, ListView1->font(), this, QString(), QFontDialog::ScalableFonts);
        if (ok)
            applyListFont(toFontValue(font, m_settings.listFont));
    });
    // ROW picks which text is copied. Nothing happens without a valid current record, and the beep
    // confirms the copy.
    auto copyRow = [this](QString (*row)(const Catalogue &, int)) {
        if (!m_library.catalogue.hasRecord(CurrentIndex))
            return;
        QApplication::clipboard()->setText(row(m_library.catalogue, CurrentIndex));
        QApplication::beep();
    };
    connect(action("actHistory"), &QAction::triggered, this, [copyRow] { copyRow(&InfoPanel::historyRow); });
    connect(action("actHistory2"), &QAction::triggered, this, [copyRow] { copyRow(&InfoPanel::familyZips); });
    connect(action("actOUpdateRes"), &QAction::triggered, this, &TForm1::actOUpdateResExecute);
    connect(action("actFHttp"), &QAction::triggered, this, &TForm1::actFHttpExecute);
    connect(m_http, &TfrmHttp::quitRequested, this, &QWidget::close);
    action("actOAbout")->setEnabled(true);
    connect(action("actOAbout"), &QAction::triggered, m_about, &QDialog::exec);
    action("actFCleanupSnaps")->setEnabled(true);
    connect(action("actFCleanupSnaps"), &QAction::triggered, m_cleaner, &QDialog::exec);
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { setInfoExpanded(!m_infoExpanded); });

    connect(ListView1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TForm1::columnClicked);
    // After a column is resized, the sort mark is set again from the first sort key.
    connect(ListView1->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this] { SetSortMark(m_library.list.sortKeys()[0]); });
    connect(ListView1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TForm1::ListView1SelectItem);
    connect(ListView2->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TForm1::ListView2SelectItem);
    connect(ListView1, &QAbstractItemView::activated, this, [this] { action("actPlay")->trigger(); });
    connect(ListView2, &QAbstractItemView::activated, this, [this] { action("actPlay")->trigger(); });
    // Typing into the list searches through the game list itself, from START, wrapping when WRAP
    // is set.
    ListView1->setIncrementalFind([this](const QString &text, int start, bool wrap) {
        return m_library.list.incrementalFind(text, start, wrap);
    });
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupActionBar1->popup(ListView1->viewport()->mapToGlobal(p)); });
    connect(ListView2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupActionBar4->popup(ListView2->viewport()->mapToGlobal(p)); });
    // Copy and delete-all depend on which list has focus, so every focus change refreshes the
    // actions.
    connect(qApp, &QApplication::focusChanged, this, [this] { updateActions(); });
    connect(m_launch, &LaunchController::captionChanged, this, &QWidget::setWindowTitle);
    connect(m_launch, &LaunchController::foldersChanged, this, &TForm1::foldersChanged);
    // The other-profiles submenus are filled each time their popup opens.
    connect(PopupActionBar1, &QMenu::aboutToShow, this, [this] { m_launch->populateOtherProfileMenu(m_menus.otherProfiles1); });
    connect(PopupActionBar4, &QMenu::aboutToShow, this, [this] { m_launch->populateOtherProfileMenu(m_menus.otherProfiles4); });
    // Every menu-bar menu and popup refreshes the actions before it shows.
    for (QMenu *m : m_menuBar->findChildren<QMenu *>())
        connect(m, &QMenu::aboutToShow, this, &TForm1::updateActions);
    for (QMenu *m : {PopupActionBar1, PopupActionBar2, PopupActionBar3, PopupActionBar4})
        connect(m, &QMenu::aboutToShow, this, &TForm1::updateActions);
}

// Refreshes enabled states, check marks and captions from the present state: the controllers
// first, then the window's own actions.
void TForm1::updateActions()
{
    if (m_launch)
        m_launch->updateActions();
    if (m_joystick)
        m_joystick->updateActions();
    if (m_cleanup)
        m_cleanup->updateActions();
    const bool listFocus = ListView1->hasFocus() || ListView2->hasFocus();
    action("actCopyZipName")->setEnabled(listFocus);
    QAction *refine = action("actRRefine");
    refine->setText(m_refineHint.isEmpty() ? QStringLiteral("ソースで絞り込む(&S)")
                                           : QStringLiteral("「") + m_refineHint + QStringLiteral("」で絞り込む(&S)"));
    refine->setEnabled(!m_refineHint.isEmpty());
    // The hide-MESS toggle is usable only once the MESS data is loaded.
    action("actVHideMESS")->setEnabled(m_library.mess.loaded());
    action("actVHideMechanical")->setChecked(m_settings.hideMechanical);
    action("actVHideGambling")->setChecked(m_settings.hideGambling);
    action("actVHideMESS")->setChecked(m_settings.hideMess);
    action("actTreeList")->setChecked(m_settings.listTree);
    action("actVInfoPane")->setText(Panel3->isHidden() ? QStringLiteral("情報パネルを表示") : QStringLiteral("情報パネルを隠す"));
    action("actVEditor")->setText(Panel7->isHidden() ? QStringLiteral("編集パネルを表示") : QStringLiteral("編集パネルを隠す"));
    action("actVSearchBar")->setText(Panel12->isHidden() ? QStringLiteral("検索パネルを表示") : QStringLiteral("検索パネルを隠す"));
}

void TForm1::unhandledError(const QString &message)
{
    // With m_startupDone cleared, closeEvent saves nothing.
    m_startupDone = false;
    QMessageBox::critical(this, QStringLiteral("Kestrelan"), message);
}

void TForm1::UpdateCaption()
{
    m_launch->setVersionText(m_library.catalogue.versionText);
}

void TForm1::showReport(const Library::Report &report)
{
    // A language-file error is shown as critical, then each warning in its own box.
    if (!report.langError.isEmpty())
        QMessageBox::critical(this, QStringLiteral("エラー"), report.langError);
    for (const QString &w : report.warnings)
        QMessageBox::warning(this, QStringLiteral("Kestrelan"), w);
}

// Nothing may point into the catalogue while it is replaced.
void TForm1::forgetCatalogue()
{
    m_selection->clear();
    m_info->forgetFamily();
}

// Collects the search text, the search mode, both filter rows, the hide flags and the kana option
// into the query the game list is rebuilt from.
ListQuery TForm1::currentQuery() const
{
    ListQuery q;
    q.search = edtSearch->text();
    q.searchMode = m_searchMode;
    m_filters->state().fill(q);
    q.detail = m_detailBar->state().query();
    q.hideMechanical = m_settings.hideMechanical;
    q.hideGambling = m_settings.hideGambling;
    q.hideMess = m_settings.hideMess;
    q.kana = m_settings.searchKana;
    return q;
}

void TForm1::UpdateListView()
{
    // m_rebuilding keeps a rebuild from starting again while one runs, for example from a
    // selection handler.
    if (SuppressListUpdate || m_rebuilding)
        return;
    m_rebuilding = true;
    GameList &list = m_library.list;
    list.rebuild(currentQuery());
    m_model->setEnglish(EnglishTitles);
    m_model->reload();
    const int rows = static_cast<int>(list.rows().size());
    // The current zip's row is selected again as a reselect, without publishing the selection.
    // When that zip has been filtered out, row 0 is selected and published. An empty list clears
    // the selection and the title panel.
    if (rows > 0) {
        const int p = list.rowOfZip(CurrentZip);
        ListView1->clearSelection();
        if (p >= 0)
            selectListRow(p, true);
        else
            selectListRow(0, false);
    } else {
        CurrentZip.clear();
        CurrentDriver.clear();
        m_selection->clear();
        StatusBar1->setPanelText(MainStatusBar::Title, QString());
    }
    m_info->setEnglish(EnglishTitles);
    // Shows listed rows over the catalogue's size, for example "120 / 40000".
    StatusBar1->setPanelText(MainStatusBar::Count, QStringLiteral("%1 / %2").arg(rows).arg(m_library.catalogue.size()));
    m_rebuilding = false;
}

void TForm1::selectListRow(int row, bool reselect)
{
    const QModelIndex index = m_model->index(row, 0);
    // While Reselecting is set, ListView1SelectItem ignores the current-row change, except during
    // the start.
    Reselecting = reselect;
    // A changed current row runs the selection handler; the same row again does not.
    ListView1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // When the current row stays the same, no currentRowChanged is emitted, so the handler is
    // called directly if that row now holds another record. Example: after a rebuild, row 0 stays
    // current but shows a different game.
    if (!reselect && ListView1->selectionModel()->currentIndex() == index
        && CurrentIndex != m_library.list.rows()[size_t(row)])
        ListView1SelectItem();
    Reselecting = false;
    ListView1->scrollTo(index, QAbstractItemView::EnsureVisible);
}

void TForm1::actSearchExecute()
{
    // When every record is listed and the search text is blank, there is nothing to undo, so
    // nothing runs. Otherwise a text search clears the filters before the rebuild.
    const bool wholeList = static_cast<int>(m_library.list.rows().size()) == m_library.catalogue.size();
    if (wholeList && TextFile::trimmed(edtSearch->text()).isEmpty())
        return;
    m_filters->reset();
    UpdateListView();
}

void TForm1::setSearchMode(int mode)
{
    m_searchMode = mode;
    action(QString::fromLatin1(kSearchModes[mode]))->setChecked(true);
    actSearchExecute();
}

void TForm1::filterChosen(FilterState::Kind kind, int index)
{
    FilterState &state = m_filters->state();
    // Choices made while the list is held back only record the index.
    if (SuppressListUpdate) {
        state.setCurrent(kind, index);
        return;
    }
    // The state decides from the pick and from whether the search box is empty: beep, ignore, or
    // rebuild.
    switch (state.choose(kind, index, edtSearch->text().isEmpty())) {
    case FilterState::Choice::Beep:
        QApplication::beep();
        return;
    case FilterState::Choice::Nothing:
        return;
    case FilterState::Choice::Rebuild:
        break;
    }
    // The search box is cleared with suppression on, so its textChanged does not start the search
    // timer. The pick is marked applied only after the rebuild has used it.
    SuppressListUpdate = true;
    edtSearch->clear();
    SuppressListUpdate = false;
    UpdateListView();
    state.markApplied(kind);
}

void TForm1::actSResetExecute()
{
    // When every record is already listed, there is nothing to reset.
    if (static_cast<int>(m_library.list.rows().size()) == m_library.catalogue.size())
        return;
    SuppressListUpdate = true;
    edtSearch->clear();
    m_filters->reset();
    SuppressListUpdate = false;
    UpdateListView();
}

void TForm1::actEngExecute()
{
    // m_engRunning keeps a second trigger from running while the rebuild and redraw of the first
    // are still going.
    if (m_engRunning)
        return;
    m_engRunning = true;
    EnglishTitles = !EnglishTitles;
    m_settings.englishDesc = EnglishTitles;
    action("actEng")->setIcon(Icons::main(EnglishTitles ? Icons::EnglishTitles : Icons::JapaneseTitles));
    m_library.list.setEnglish(EnglishTitles);
    UpdateListView();
    m_sw->updateLang(EnglishTitles ? QStringLiteral("en") : QStringLiteral("ja"));
    if (m_library.catalogue.hasRecord(CurrentIndex))
        m_info->ShowGameInfo(CurrentIndex);
    m_engRunning = false;
}

void TForm1::toggleHide(bool &flag)
{
    flag = !flag;
    updateActions();
    UpdateListView();
}

void TForm1::columnClicked(int logical)
{
    GameList &list = m_library.list;
    // Clicks on the play view's columns are handled by it. With an empty list, a click does
    // nothing.
    if (m_playView->columnClicked(logical) || list.rows().empty())
        return;
    SortKeys keys = list.sortKeys();
    // The clicked header's caption is mapped to a sort key. The new keys go to the list and to the
    // settings.
    GameList::columnClick(keys, GameList::keyOfCaption(m_model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString()));
    SetSortMark(keys[0]);
    list.setSortKeys(keys);
    m_settings.sortKeys = keys;
    // Painting is held off while the model reloads and the current game's row is selected again.
    ListView1->setUpdatesEnabled(false);
    m_model->reload();
    const int row = list.rowOfZip(CurrentZip);
    if (row >= 0)
        selectListRow(row, true);
    ListView1->setUpdatesEnabled(true);
}

void TForm1::SetSortMark(int key)
{
    // The play view's own mark, when shown, takes precedence.
    if (m_playView && m_playView->showSortMark())
        return;
    // The key's sign gives the direction and its size the column, counted from 1. Example: -3
    // marks section 2 as descending. A key of 0, or one past kGameListAllColumns, hides the
    // indicator.
    const int k = key < 0 ? -key : key;
    if (k < 1 || k > kGameListAllColumns) {
        ListView1->horizontalHeader()->setSortIndicatorShown(false);
        return;
    }
    SortArrow::show(ListView1->horizontalHeader(), k - 1, key > 0);
}

void TForm1::ListView1SelectItem()
{
    // Reselects are dropped, except during the start, when the first selection must reach the
    // panes.
    if (Reselecting && !Starting)
        return;
    if (m_library.list.rows().empty())
        return;
    const QModelIndex current = ListView1->selectionModel()->currentIndex();
    if (!current.isValid()) {
        m_selection->clear();
        return;
    }
    m_selection->select(m_model->data(current, GameListModel::RecordRole).toInt(), Selection::GameList);
}

void TForm1::ListView2SelectItem()
{
    // The information view is moving the family list's current row itself; that move is not a user
    // choice.
    if (m_info->selectingFamily())
        return;
    const QModelIndex current = ListView2->selectionModel()->currentIndex();
    if (!current.isValid())
        return;
    m_selection->select(m_info->familyModel()->data(current, GameListModel::RecordRole).toInt(), Selection::FamilyList);
}

void TForm1::applyListFont(const FontValue &value)
{
    m_settings.listFont = value;
    const QFont font = toQFont(value);
    ListView1->setFont(font);
    ListView2->setFont(font);
    Panel12->setFont(font);
    Panel16->setFont(font);
    // The row height is the font's line height plus 4 pixels, for example 16 + 4 = 20.
    const int row = QFontMetrics(font).height() + 4;
    ListView1->verticalHeader()->setDefaultSectionSize(row);
    ListView2->verticalHeader()->setDefaultSectionSize(row);
}

void TForm1::applySettings()
{
    const Settings &s = m_settings;
    applyLayout(s);
    applyListFont(s.listFont);
    m_dat->applyFont();
    cmbPictureKind->refresh();
    m_shots->applySettings();
    action("actSKana")->setChecked(s.searchKana);
    // Widths and order apply only up to the header's present column count. Each stored logical
    // column is moved to the visual place its position in ORDER gives.
    auto columns = [](QTableView *view, const QList<int> &widths, const QList<int> &order) {
        QHeaderView *h = view->horizontalHeader();
        for (int c = 0; c < widths.size() && c < h->count(); ++c)
            view->setColumnWidth(c, widths[c]);
        for (int v = 0; v < order.size() && v < h->count(); ++v) {
            const int logical = order[v];
            if (logical >= 0 && logical < h->count())
                h->moveSection(h->visualIndex(logical), v);
        }
    };
    columns(ListView1, s.columnWidths, s.columnOrder);
    columns(ListView2, s.slColumnWidths, s.slColumnOrder);

    // The filter state is restored, then shown on the combos.
    m_filters->state().restore(s);
    m_filters->showState();
    m_detailBar->applySettings(s);

    m_library.list.setSortKeys(s.sortKeys);
    EnglishTitles = s.englishDesc;
    m_library.list.setEnglish(EnglishTitles);
    // Mode 0 is the default, so only modes 1 to 4 are set here; any other stored value is ignored.
    if (s.searchMode > 0 && s.searchMode <= 4) {
        m_searchMode = s.searchMode;
        action(QString::fromLatin1(kSearchModes[s.searchMode]))->setChecked(true);
    }
    // The stored game becomes CurrentZip, so the first UpdateListView selects its row.
    CurrentZip = s.defaultGame;
    updateActions();
}

void TForm1::gatherSettings()
{
    Settings &s = m_settings;
    gatherLayout(s);
    m_command->gatherSettings(s);
    s.defaultGame = CurrentZip;
    s.searchWord = edtSearch->text();
    s.searchMode = m_searchMode;
    m_filters->state().store(s);
    m_detailBar->gatherSettings(s);
    s.sortKeys = m_library.list.sortKeys();
    s.englishDesc = EnglishTitles;
    // The settings keep the list's own columns only (the play history's are added after them).
    auto columns = [](QTableView *view, QList<int> &widths, QList<int> &order, int count) {
        QHeaderView *h = view->horizontalHeader();
        widths.clear();
        order.clear();
        for (int c = 0; c < count; ++c)
            widths << view->columnWidth(c);
        for (int v = 0; v < h->count(); ++v) {
            if (h->logicalIndex(v) < count)
                order << h->logicalIndex(v);
        }
    };
    // The play view's Count column marks where its added columns begin.
    columns(ListView1, s.columnWidths, s.columnOrder, m_playView->column(PlayHistoryView::Count));
    columns(ListView2, s.slColumnWidths, s.slColumnOrder, ListView2->horizontalHeader()->count());
    m_sw->gatherSettings(s);
}

// After the settings dialog's OK: what is read from the changed folders is read again.
void TForm1::foldersChanged(bool datChanged, bool langChanged)
{
    cmbPictureKind->refresh();
    m_shots->foldersChanged();
    if (datChanged || langChanged) {
        // Both the dat and the language folders feed the dat tables, so either change reloads them
        // and redraws the memo.
        m_library.loadDats(m_settings);
        m_dat->ShowDatText(CurrentIndex);
    }
    if (datChanged)
        m_command->LoadCommandDat(m_library.filePath(m_settings.datDirectory));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Library::Report report;
    if (langChanged) {
        m_library.rereadTitles(m_settings, report, true);
        m_library.list.titlesChanged();
    }
    // The list is rebuilt and the selected game shown again, so that the
    // panes follow the new folders (a new snapshot folder shows its picture).
    UpdateListView();
    // The current row stays the same, so no current-row change fires; the handler is called so the
    // panes follow the new folders.
    if (ListView1->selectionModel()->currentIndex().isValid())
        ListView1SelectItem();
    QApplication::restoreOverrideCursor();
    if (langChanged)
        showReport(report);
}

// Returns false when the start cannot go on: the data file could not be renamed, the first-run
// dialog was cancelled, or the catalogue could not be read.
bool TForm1::FormShow()
{
    setWindowTitle(QStringLiteral("Kestrelan"));
    m_settings.SetDefaults();
    QDir::setCurrent(m_programDir);
    const QString data = m_library.filePath(CatalogueFile::fileName());
    const QString old = m_library.filePath(CatalogueFile::oldFileName());
    // The old data file is renamed only when the new one does not exist yet. A failed rename stops
    // the start.
    if (QFileInfo::exists(old) && !QFileInfo::exists(data) && !QFile::rename(old, data)) {
        QMessageBox::warning(this, QStringLiteral("Kestrelan"),
                             QStringLiteral("データファイルのファイル名が変更されました。  \r\n\r\n「kestrelan.res」ファイルを「kestrelan.data」に改名して再起動して下さい。  "));
        return false;
    }
    QString firstMame;
    // With no data file at all, the first-run dialog must be accepted. Its MAME path becomes the
    // first profile further down.
    if (!QFileInfo::exists(data)) {
        if (m_form2->exec() != QDialog::Accepted)
            return false;
        firstMame = QDir::fromNativeSeparators(m_form2->Edit2->text());
    }
    // Nothing may point into the catalogue while it is replaced.
    forgetCatalogue();
    // Starting lets ListView1SelectItem publish reselects. The snapper stays off while the start
    // moves windows.
    Starting = true;
    m_snap->setActive(false);
    // The dat files are read once the window is on screen.
    const Library::Report report = m_library.start(m_settings, Library::Dats::Later);
    m_model->reload();
    if (!report.ok()) {
        Starting = false;
        QMessageBox::warning(this, QStringLiteral("Kestrelan"), CatalogueFile::startupMessage(report.result));
        return false;
    }
    showReport(report);
    const QString plays = m_plays->open();
    if (!plays.isEmpty())
        m_playView->showMessage(plays);
    const Favorites::ReadResult fav = Favorites::read(m_programDir);
    m_favorites = fav.lines;
    if (fav.truncated)
        QMessageBox::critical(this, QStringLiteral("Kestrelan"), Favorites::tooManyMessage());
    m_filters->fill(m_library.catalogue, m_library.versions);
    m_detailBar->fill(m_library.catalogue, m_library.details);
    applySettings();
    m_playView->restoreState(m_programDir);
    const QScreen *screen = QGuiApplication::primaryScreen();
    // The software list is placed from this window's geometry, the screen's width and the bottom
    // of its available area.
    m_sw->applySettings(m_settings, geometry(), screen->geometry().width(),
                        screen->availableGeometry().y() + screen->availableGeometry().height());
    m_sw->initAfterFirstPaint(m_programDir, ListView1->viewport());
    if (EnglishTitles)
        m_sw->updateLang(QStringLiteral("en"));
    // The dat files and the command dat are read after the game list's viewport is first painted.
    m_dat->readAfterFirstPaint(ListView1->viewport(), m_library, m_settings);
    m_command->LoadCommandDatAfterFirstPaint(m_library.filePath(m_settings.datDirectory), ListView1->viewport());
    m_command->applySettings(m_settings, geometry().top());
    action("actEng")->setIcon(Icons::main(EnglishTitles ? Icons::EnglishTitles : Icons::JapaneseTitles));
    SetSortMark(m_library.list.sortKeys()[0]);
    // The MAME that built the first catalogue becomes the first profile, so that Enter plays at once.
    if (!firstMame.isEmpty())
        Launcher::addFirstProfile(m_settings, firstMame);
    m_launch->fillProfileSelector();
    edtSearch->setText(m_settings.searchWord);
    UpdateCaption();
    UpdateListView();
    ListView1->setFocus();
    // The satellite windows come back as they were left, without taking the
    // keyboard from the game list.
    auto showQuietly = [](QWidget *w) {
        w->setAttribute(Qt::WA_ShowWithoutActivating, true);
        w->show();
        w->setAttribute(Qt::WA_ShowWithoutActivating, false);
    };
    if (m_settings.swVisible)
        showQuietly(m_sw);
    // The windows' own placements are settled before the user's moves count.
    m_snap->activateWhenSettled([this] {
        return WindowPlacement::settled(this) && (!m_sw->isVisible() || WindowPlacement::settled(m_sw));
    });
    if (m_settings.cvVisible)
        showQuietly(m_command);
    // Showing a satellite can leave another window active, so this one is activated again.
    if (m_settings.swVisible || m_settings.cvVisible)
        activateWindow();
    Starting = false;
    m_startupDone = true;
    checkMameOrigin();
    return true;
}

void TForm1::checkMameOrigin()
{
    const TMameExe *p = Launcher::currentProfile(m_settings);
    // With no profile or an empty exe path, the check gets an empty path.
    const QString exe = p && !p->ExePath.isEmpty() ? Launcher::resolve(p->ExePath, m_programDir) : QString();
    m_origin->check(exe, m_library.catalogue.versionText);
}

// After a cloud update that saved files: what was read from them is read again.
void TForm1::actFHttpExecute()
{
    if (m_http->exec() != QDialog::Accepted)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Library::Report report;
    // Which files are read again depends on whether the MESS filter was updated. The dats are
    // reloaded, and the version entries are refilled with every other filter choice kept.
    m_library.rereadCloudFiles(m_settings, m_http->wasMESSFltUpdated(), report);
    m_library.loadDats(m_settings);
    m_filters->refillVersions(m_library.catalogue, m_library.versions);
    UpdateListView();
    updateActions();
    if (m_library.catalogue.hasRecord(CurrentIndex))
        m_info->ShowGameInfo(CurrentIndex);
    m_dat->ShowDatText(CurrentIndex);
    QApplication::restoreOverrideCursor();
    showReport(report);
}

void TForm1::actOUpdateResExecute()
{
    // The dialog is told the present version and machine count before it runs.
    m_form2->setPreviousVersion(m_library.catalogue.versionText);
    m_form2->setPreviousMachines(m_library.catalogue.size());
    if (m_form2->exec() != QDialog::Accepted)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    forgetCatalogue();
    const Library::Report report = m_library.reload(m_settings);
    m_model->reload();
    // On a failed reload, the temporary list XML is removed, the error names the likely cause, and
    // the window closes without saving.
    if (!report.ok()) {
        QApplication::restoreOverrideCursor();
        QFile::remove(m_library.filePath(ImportRun::listXmlTmp()));
        const QString second = report.result == CatalogueFile::OldFormat
            ? QStringLiteral("正しいMAME本体を選択してください。")
            : QStringLiteral("MAME側のLIST.XMLフォーマットが変更された可能性があります。");
        QMessageBox::critical(this, QStringLiteral("Kestrelan"),
                              QStringLiteral("データファイルの読み込みに失敗しました。\r\n") + second);
        // Nothing is saved after a catalogue that cannot be read back.
        m_startupDone = false;
        close();
        return;
    }
    // The filters return to their first entries for the new catalogue. The software list reloads
    // around the current zip before the list is rebuilt.
    m_filters->fill(m_library.catalogue, m_library.versions);
    m_playView->catalogueChanged();
    m_detailBar->fill(m_library.catalogue, m_library.details);
    UpdateCaption();
    m_sw->reloadAfterImport(CurrentZip);
    UpdateListView();
    updateActions();
    QApplication::restoreOverrideCursor();
    showReport(report);
    checkMameOrigin();
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // Queued, so the selection happens after the line edit's own focus and mouse handling.
    if (watched == edtSearch && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, edtSearch, &QLineEdit::selectAll);
    // Backspace anywhere in the window puts the focus into the search box,
    // and the key goes on to its target, unless the focused control edits
    // text with it (the title fields among them).
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Backspace
        && watched == QApplication::focusWidget()) {
        auto *focus = static_cast<QWidget *>(watched);
        if (focus->window() == this && focus != edtDescJ && focus != edtKana && !editsText(focus))
            action("actSFocus")->trigger();
    }
    // The base handler's result is returned, so the key is never swallowed here.
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::changeEvent(QEvent *event)
{
    // On activation, with the game list focused the refine hint is renewed and the current
    // record's screenshot shown again. With the family list focused, the edited record's
    // screenshot is shown.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && ListView1->hasFocus()) {
        m_refineHint = m_library.catalogue.hasRecord(CurrentIndex) ? m_library.catalogue[CurrentIndex].Source : QString();
        if (m_library.catalogue.hasRecord(CurrentIndex))
            m_shots->ShowScreenshot(CurrentIndex);
    } else if (event->type() == QEvent::ActivationChange && isActiveWindow() && ListView2->hasFocus()
               && m_library.catalogue.hasRecord(EditIndex)) {
        m_shots->ShowScreenshot(EditIndex);
    }
    QMainWindow::changeEvent(event);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // The title editor may refuse the close, for example over unsaved edits, and then the window
    // stays open.
    if (!m_titles->confirmClose()) {
        event->ignore();
        return;
    }
    // Saving runs only after a successful start with a catalogue. Each failed write is reported,
    // but the close goes on.
    if (m_startupDone && !m_library.catalogue.isEmpty()) {
        gatherSettings();
        if (!Favorites::write(m_programDir, m_favorites))
            QMessageBox::critical(this, QStringLiteral("Kestrelan"), QStringLiteral("お気に入りファイル書き込み失敗。"));
        if (!SettingsFile::SaveSettings(m_programDir, m_settings, m_library.catalogue))
            QMessageBox::critical(this, QStringLiteral("Kestrelan"), QStringLiteral("設定ファイル書き込み失敗。"));
        m_sw->saveIni();
        m_playView->saveState(m_programDir);
    }
    event->accept();
}
