// The main window's widgets, its panels and the sizes they keep.
#include "Unit1/Form1.h"
#include "Unit1/WindowPlacement.h"

#include "Unit1/GameListModel.h"
#include "Unit1/GameTableView.h"
#include "Unit1/Icons.h"
#include "Unit1/MainStatusBar.h"
#include "Unit1/PictureKindChooser.h"
#include "Unit1/ScreenshotView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Makes a read-only multi-line box with both scroll bars off, named so findChild can reach it.
// Callers that want scrolling turn a bar back on, as Memo1 does.
QPlainTextEdit *memo(const char *name, QWidget *parent)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(QString::fromLatin1(name));
    m->setReadOnly(true);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return m;
}

// Makes a line edit with the given object name, read-only unless readOnly is false. Every call
// here keeps the default.
QLineEdit *field(const char *name, QWidget *parent, bool readOnly = true)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    return e;
}

} // namespace

// Builds the widgets top to bottom: the tool strip, the filter rows, then the splitters holding
// the list, editor, screenshot, memo and information panels. It uses action(...) results without
// checks, so createActions must have run first. The popup menus are only read inside click
// handlers, so createMenus may come later.
void TForm1::buildLayout()
{
    // Tool bar: the menu bar, then the buttons, the profile selector and the search box.
    auto *panel2 = new QWidget(this);
    panel2->setObjectName(QStringLiteral("Panel2"));
    panel2->setFixedHeight(32);
    auto *top = new QHBoxLayout(panel2);
    top->setContentsMargins(0, 0, 4, 0);
    m_menuBar = new QMenuBar(panel2);
    // Keeps the menu bar inside this strip beside the buttons rather than moving it to a
    // platform-wide menu bar.
    m_menuBar->setNativeMenuBar(false);
    top->addWidget(m_menuBar);
    top->addStretch();
    // A default action gives the button the action's icon, tooltip, enabled and checked state, and
    // makes a click trigger it.
    auto toolButton = [&](const char *name, QAction *a) {
        auto *b = new QToolButton(panel2);
        b->setObjectName(QString::fromLatin1(name));
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setAutoRaise(true);
        return b;
    };
    sbtHTTP = toolButton("sbtHTTP", action("actFHttp"));
    sbtMAME = toolButton("sbtMAME", action("actOSelMAME"));
    top->addWidget(sbtHTTP);
    top->addWidget(sbtMAME);
    auto *searchSplit = m_searchSplit = new QSplitter(Qt::Horizontal, panel2);
    searchSplit->setObjectName(QStringLiteral("Splitter4"));
    searchSplit->setHandleWidth(8);
    ComboBox1 = new QComboBox(searchSplit);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(70);
    edtSearch = new QLineEdit(searchSplit);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    edtSearch->setMaxLength(28);
    edtSearch->setMinimumWidth(70);
    // The leading icon opens the search-mode menu just below the box. PopupActionBar3 is read at
    // click time, after createMenus has made it.
    QAction *modeButton = edtSearch->addAction(Icons::main(Icons::Expand), QLineEdit::LeadingPosition);
    modeButton->setObjectName(QStringLiteral("edtSearchLeft"));
    connect(modeButton, &QAction::triggered, this, [this] {
        PopupActionBar3->popup(edtSearch->mapToGlobal(edtSearch->rect().bottomLeft()));
    });
    // The trailing icon resets the search through actSReset, the same action Escape triggers.
    QAction *clearButton = edtSearch->addAction(Icons::main(Icons::Clear), QLineEdit::TrailingPosition);
    clearButton->setObjectName(QStringLiteral("edtSearchRight"));
    connect(clearButton, &QAction::triggered, this, [this] { action("actSReset")->trigger(); });
    searchSplit->addWidget(ComboBox1);
    searchSplit->addWidget(edtSearch);
    // The selector keeps its width when the window is resized; the search box takes the rest.
    searchSplit->setStretchFactor(0, 0);
    searchSplit->setStretchFactor(1, 1);
    // This is only a first split; applyLayout sets the stored width again.
    searchSplit->setSizes({m_settings.searchBarWidth, 300});
    top->addWidget(searchSplit, 1);
    sbtEng = toolButton("sbtEng", action("actEng"));
    sbtFilter = toolButton("sbtFilter", action("actVSearchBar"));
    top->addWidget(sbtEng);
    top->addWidget(sbtFilter);
    // The whole strip takes the main window's menu-bar slot, so the menus and the tools share one
    // 32-pixel row.
    setMenuWidget(panel2);

    auto *central = new QWidget(this);
    auto *centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);

    // Filter bar.
    Panel12 = new QWidget(central);
    Panel12->setObjectName(QStringLiteral("Panel12"));
    Panel12->setFixedHeight(34);
    auto *filterLayout = new QHBoxLayout(Panel12);
    filterLayout->setContentsMargins(2, 2, 2, 2);
    auto *searchBarButton = new QToolButton(Panel12);
    searchBarButton->setObjectName(QStringLiteral("SpeedButton4"));
    searchBarButton->setDefaultAction(action("actVSearchBar"));
    searchBarButton->setAutoRaise(true);
    filterLayout->addWidget(searchBarButton);
    // Each combo sizes itself from a minimum of four characters plus its icon rather than from its
    // longest entry, so long maker or CPU names do not widen the bar.
    auto combo = [&](const char *name) {
        auto *c = new QComboBox(Panel12);
        c->setObjectName(QString::fromLatin1(name));
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(4);
        return c;
    };
    cmbEtc = combo("cmbEtc");
    cmbEtc->setFixedWidth(110);
    cmbYear = combo("cmbYear");
    cmbYear->setFixedWidth(65);
    cmbMaker = combo("cmbMaker");
    cmbCPU = combo("cmbCPU");
    cmbSound = combo("cmbSound");
    cmbVersion = combo("cmbVersion");
    filterLayout->addWidget(cmbEtc);
    filterLayout->addWidget(cmbYear);
    // The four flexible combos share the width left by the fixed ones using these weights, which
    // add to 1000. With 500 spare pixels, cmbSound gets about 165 and cmbVersion about 104.
    filterLayout->addWidget(cmbMaker, 229);
    filterLayout->addWidget(cmbCPU, 231);
    filterLayout->addWidget(cmbSound, 331);
    filterLayout->addWidget(cmbVersion, 209);
    // Unlike the search box's clear icon, this button is not bound to an action; its click
    // triggers actSReset.
    auto *reset = new QToolButton(Panel12);
    reset->setObjectName(QStringLiteral("SpeedButton1"));
    reset->setIcon(Icons::main(Icons::Clear));
    reset->setFixedWidth(24);
    reset->setAutoRaise(true);
    connect(reset, &QToolButton::clicked, this, [this] { action("actSReset")->trigger(); });
    filterLayout->addWidget(reset);
    // Starts hidden; setSearchBarVisible shows it according to the stored searchBar setting.
    Panel12->hide();
    centralLayout->addWidget(Panel12);
    Panel16 = new QWidget(central);
    Panel16->setObjectName(QStringLiteral("Panel16"));
    Panel16->setFixedHeight(30);
    centralLayout->addWidget(Panel16);

    m_mainSplit = new QSplitter(Qt::Horizontal, central);
    m_mainSplit->setObjectName(QStringLiteral("Splitter1"));
    m_mainSplit->setHandleWidth(4);
    // No panel can be dragged down to nothing; the handles stop at each child's minimum size.
    m_mainSplit->setChildrenCollapsible(false);
    centralLayout->addWidget(m_mainSplit, 1);

    // Left: the game list and the edit panel.
    m_leftSplit = new QSplitter(Qt::Vertical, m_mainSplit);
    m_leftSplit->setObjectName(QStringLiteral("Splitter2"));
    m_leftSplit->setHandleWidth(4);
    m_leftSplit->setChildrenCollapsible(false);
    ListView1 = new GameTableView(m_leftSplit);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setMinimumHeight(178);
    // The model reads the library's catalogue and list, and it is owned by the window, not by the
    // view.
    m_model = new GameListModel(m_library.catalogue, m_library.list, this);
    ListView1->setModel(m_model);
    ListView1->setColumnWidth(GameListModel::kCategoryColumn, 160);
    // The view emits customContextMenuRequested instead of opening a menu of its own.
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);

    Panel7 = new QWidget(m_leftSplit);
    Panel7->setObjectName(QStringLiteral("Panel7"));
    // These limits match the 168 to 500 clamp that applyLayout puts on the stored editor height.
    Panel7->setMinimumHeight(168);
    Panel7->setMaximumHeight(500);
    auto *edit = new QGridLayout(Panel7);
    edit->setContentsMargins(4, 4, 4, 4);
    auto *hideEditor = new QToolButton(Panel7);
    hideEditor->setObjectName(QStringLiteral("SpeedButton2"));
    // The button hides the panel with an icon of its own: as the action's
    // button it would take the action's (missing) icon and show its caption.
    hideEditor->setToolButtonStyle(Qt::ToolButtonIconOnly);
    hideEditor->setIcon(Icons::main(Icons::Collapse));
    hideEditor->setAutoRaise(true);
    connect(hideEditor, &QToolButton::clicked, this, [this] { action("actVEditor")->trigger(); });
    // The tooltip follows the action's icon text, set now and again on every change of actVEditor.
    // Using hideEditor as the connection's context ends the link when the button is destroyed.
    auto editorTip = [this, hideEditor] { hideEditor->setToolTip(action("actVEditor")->iconText()); };
    editorTip();
    connect(action("actVEditor"), &QAction::changed, hideEditor, editorTip);
    Edit1 = field("Edit1", Panel7);
    // This bold copy of the edit's font is reused for edtZipName in the information panel.
    QFont bold = Edit1->font();
    bold.setBold(true);
    Edit1->setFont(bold);
    Edit1->setFrame(false);
    Label1 = new QLabel(Panel7);
    Label1->setObjectName(QStringLiteral("Label1"));
    edtDescJ = field("edtDescJ", Panel7);
    edtKana = field("edtKana", Panel7);
    auto button = [&](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromUtf8(caption), Panel7);
        b->setObjectName(QString::fromLatin1(name));
        b->setEnabled(false); // the title editor's buttons
        return b;
    };
    QPushButton *resetAll = button("Button3", "全セットリセット");
    QPushButton *autoKana = button("Button2", "かな自動処理");
    QPushButton *undo = button("Button1", "元に戻す");
    // Grid columns: 0 holds the hide button, 1 the captions, 2 and 3 the fields, and 4 the
    // buttons. Label1 sits beside Edit1, while the other fields span both columns 2 and 3.
    edit->addWidget(hideEditor, 0, 0);
    edit->addWidget(new QLabel(QStringLiteral("英語名"), Panel7), 0, 1);
    edit->addWidget(Edit1, 0, 2);
    edit->addWidget(Label1, 0, 3);
    edit->addWidget(resetAll, 0, 4);
    edit->addWidget(new QLabel(QStringLiteral("日本語名"), Panel7), 1, 1);
    edit->addWidget(edtDescJ, 1, 2, 1, 2);
    edit->addWidget(autoKana, 1, 4);
    edit->addWidget(new QLabel(QStringLiteral("よみがな"), Panel7), 2, 1);
    edit->addWidget(edtKana, 2, 2, 1, 2);
    edit->addWidget(undo, 2, 4);
    ListView2 = new QTableView(Panel7);
    ListView2->setObjectName(QStringLiteral("ListView2"));
    ListView2->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView2->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView2->verticalHeader()->hide();
    // Each row is one text line plus 4 pixels high.
    ListView2->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    ListView2->horizontalHeader()->setSectionsMovable(true);
    ListView2->setWordWrap(false);
    ListView2->setContextMenuPolicy(Qt::CustomContextMenu);
    // The table spans all five columns of row 3. Row 3 takes all spare height and column 2 takes
    // all spare width.
    edit->addWidget(ListView2, 3, 0, 1, 5);
    edit->setColumnStretch(2, 1);
    edit->setRowStretch(3, 1);
    // Starts hidden; applyLayout shows it when the stored editVisible setting asks for it.
    Panel7->hide();

    // Right: the screenshot area, the history memo and the information area.
    Panel3 = new QWidget(m_mainSplit);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    // The 200-pixel minimum matches the qMax(200, ...) that applyLayout puts on the stored width.
    Panel3->setMinimumWidth(200);
    auto *rightLayout = new QVBoxLayout(Panel3);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    // The kind of picture, above the screenshot area so that the area keeps the sizes of its presets.
    cmbPictureKind = new PictureKindChooser(m_settings, m_programDir, Panel3);
    cmbPictureKind->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbPictureKind->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    rightLayout->addWidget(cmbPictureKind);
    m_rightSplit = new QSplitter(Qt::Vertical, Panel3);
    m_rightSplit->setObjectName(QStringLiteral("Splitter3"));
    m_rightSplit->setHandleWidth(6);
    m_rightSplit->setChildrenCollapsible(false);
    rightLayout->addWidget(m_rightSplit, 1);
    Panel15 = new QFrame(m_rightSplit);
    Panel15->setObjectName(QStringLiteral("Panel15"));
    Panel15->setFrameShape(QFrame::StyledPanel);
    // Held between 244 and 644 pixels, the same range that applyLayout clamps the stored
    // screenshot height to.
    Panel15->setMinimumHeight(244);
    Panel15->setMaximumHeight(644);
    Panel15->setAutoFillBackground(true);
    Panel15->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right-click anywhere on the panel opens the screenshot menu at the cursor, with the point
    // mapped from panel to screen coordinates.
    connect(Panel15, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupActionBar2->popup(Panel15->mapToGlobal(p)); });
    auto *shotLayout = new QVBoxLayout(Panel15);
    shotLayout->setContentsMargins(0, 0, 0, 0);
    Image1 = new ScreenshotView(Panel15);
    // With no context menu of its own, the view leaves right-clicks to its parent Panel15.
    Image1->setContextMenuPolicy(Qt::NoContextMenu); // the panel's menu
    shotLayout->addWidget(Image1);
    Memo1 = memo("Memo1", m_rightSplit);
    Memo1->setMinimumHeight(100);
    // The history memo shows its scroll bar exactly when its text does not fit.
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    Panel9 = new QWidget(Panel3);
    Panel9->setObjectName(QStringLiteral("Panel9"));
    auto *info = new QGridLayout(Panel9);
    info->setContentsMargins(4, 4, 4, 4);
    info->setVerticalSpacing(2);
    edtZipName = field("edtZipName", Panel9);
    edtZipName->setFont(bold);
    // The Expand icon matches m_infoExpanded's starting value of true; setInfoExpanded swaps it.
    SpeedButton3 = new QToolButton(Panel9);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton3->setIcon(Icons::main(Icons::Expand));
    SpeedButton3->setAutoRaise(true);
    memCPU = memo("memCPU", Panel9);
    memSound = memo("memSound", Panel9);
    memDisp = memo("memDisp", Panel9);
    edtSource = field("edtSource", Panel9);
    memInput = memo("memInput", Panel9);
    info->addWidget(edtZipName, 0, 0, 1, 2);
    info->addWidget(SpeedButton3, 0, 2);
    // Captions align to the top so they line up with the first line of their multi-line boxes.
    info->addWidget(new QLabel(QStringLiteral("CPU:"), Panel9), 1, 0, Qt::AlignTop);
    info->addWidget(memCPU, 1, 1, 1, 2);
    info->addWidget(new QLabel(QStringLiteral("音源:"), Panel9), 2, 0, Qt::AlignTop);
    info->addWidget(memSound, 2, 1, 1, 2);
    info->addWidget(new QLabel(QStringLiteral("表示:"), Panel9), 3, 0, Qt::AlignTop);
    info->addWidget(memDisp, 3, 1, 1, 2);
    info->addWidget(new QLabel(QStringLiteral("操作:"), Panel9), 4, 0, Qt::AlignTop);
    info->addWidget(memInput, 4, 1, 1, 2);
    info->addWidget(new QLabel(QStringLiteral("ソース:"), Panel9), 5, 0);
    info->addWidget(edtSource, 5, 1, 1, 2);
    // Spare height splits 3:2:2:2, so of 90 spare pixels the CPU box gets 30 and each other box
    // gets 20.
    info->setRowStretch(1, 3);
    info->setRowStretch(2, 2);
    info->setRowStretch(3, 2);
    info->setRowStretch(4, 2);
    info->setColumnStretch(1, 1);
    Panel9->setFixedHeight(297);
    rightLayout->addWidget(Panel9);
    // Each splitter keeps its panel's stored size when the window is resized:
    // the information panel's width, the edit panel's and the screenshot's heights.
    m_mainSplit->setStretchFactor(0, 1);
    m_mainSplit->setStretchFactor(1, 0);
    m_leftSplit->setStretchFactor(0, 1);
    m_leftSplit->setStretchFactor(1, 0);
    m_rightSplit->setStretchFactor(0, 0);
    m_rightSplit->setStretchFactor(1, 1);

    setCentralWidget(central);
    StatusBar1 = new MainStatusBar(this);
    // The status bar draws with the CPU box's font, so both use the same text style.
    StatusBar1->setDrawingFont(memCPU->font());
    setStatusBar(StatusBar1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(10);
}

// Expanded, the panel gets a fixed 300 pixels. Collapsed, it fits one and a half zip-name rows
// plus 8, so a size hint of 22 gives qRound(33) + 8 = 41 pixels.
void TForm1::setInfoExpanded(bool expanded)
{
    m_infoExpanded = expanded;
    if (expanded) {
        Panel9->setFixedHeight(300);
        SpeedButton3->setIcon(Icons::main(Icons::Expand));
    } else {
        Panel9->setFixedHeight(qRound(edtZipName->sizeHint().height() * 1.5) + 8);
        SpeedButton3->setIcon(Icons::main(Icons::Collapse));
    }
    // findChildren searches all depths, so every label and box in the panel is hidden or shown.
    // Only the zip name field and its button are never touched.
    for (QWidget *w : Panel9->findChildren<QWidget *>()) {
        if (w != edtZipName && w != SpeedButton3)
            w->setVisible(expanded);
    }
}

void TForm1::setEditorVisible(bool visible)
{
    // If keyboard focus is on the editor's table or fields, or on one of these information boxes,
    // it moves to the game list before the editor panel changes visibility.
    QWidget *focus = QApplication::focusWidget();
    if (focus == ListView2 || focus == edtDescJ || focus == edtKana || focus == memCPU || focus == memSound
        || focus == memDisp || focus == edtSource)
        ListView1->setFocus();
    Panel7->setVisible(visible);
    // Showing the editor shortens the game list, so the current row is scrolled back into view.
    if (visible)
        ListView1->scrollTo(ListView1->currentIndex(), QAbstractItemView::EnsureVisible);
    updateActions();
}

void TForm1::setInfoPanelVisible(bool visible)
{
    Panel3->setVisible(visible);
    updateActions();
}

void TForm1::setSearchBarVisible(bool visible)
{
    Panel12->setVisible(visible);
    // The button's icon follows the visibility, switching between two entries of the main icon
    // set.
    action("actVSearchBar")->setIcon(Icons::main(visible ? 32 : 33));
    updateActions();
}


// The stored layout. The window's place is that of its client area, set and
// read alike: a window manager's frame (whose size may not be known yet when
// the window is placed at start) cannot shift it between a close and a start.
void TForm1::applyLayout(const Settings &s)
{
    WindowPlacement::place(this, QRect(s.windowX, s.windowY, s.windowWidth, s.windowHeight));
    // The stored state is applied after the placement: 2 maximises, 0 minimises, and any other
    // value leaves the placed normal window.
    if (s.windowState == 2)
        setWindowState(Qt::WindowMaximized);
    else if (s.windowState == 0)
        setWindowState(Qt::WindowMinimized);
    // The editor, information panel and search bar setters each call updateActions themselves.
    setEditorVisible(s.editVisible);
    setInfoPanelVisible(s.infoPanel);
    setInfoExpanded(s.infoVisible);
    setSearchBarVisible(s.searchBar);
    // The panels with a stored size have no stretch: the other side of each
    // splitter takes whatever the window leaves.
    const int big = 100000;
    // Stored sizes are clamped to the panel limits before use: an editor height of 600 becomes
    // 500, and one of 100 becomes 168.
    m_leftSplit->setSizes({big, qBound(168, s.editHeight, 500)});
    m_mainSplit->setSizes({big, qMax(200, s.subpaneWidth)});
    m_rightSplit->setSizes({qBound(244, s.shotHeight, 644), big});
    m_searchSplit->setSizes({qMax(70, s.searchBarWidth), big});
}

void TForm1::gatherLayout(Settings &s) const
{
    // Reads the client-area rectangle the same way WindowPlacement::place sets it.
    const QRect g = WindowPlacement::stored(this);
    s.windowState = isMaximized() ? 2 : (isMinimized() ? 0 : 1);
    s.windowX = g.x();
    s.windowY = g.y();
    s.windowWidth = g.width();
    s.windowHeight = g.height();
    s.editVisible = !Panel7->isHidden();
    // A hidden splitter child reports a size of 0, so the editor height is read only while the
    // panel shows; otherwise the last stored height stays.
    if (s.editVisible)
        s.editHeight = m_leftSplit->sizes().value(1, s.editHeight);
    s.infoPanel = !Panel3->isHidden();
    s.infoVisible = m_infoExpanded;
    s.searchBar = !Panel12->isHidden();
    s.searchBarWidth = m_searchSplit->sizes().value(0, s.searchBarWidth);
    // The same rule keeps the last information panel width while that panel is hidden.
    if (s.infoPanel)
        s.subpaneWidth = m_mainSplit->sizes().value(1, s.subpaneWidth);
    s.shotHeight = m_rightSplit->sizes().value(0, s.shotHeight);
}
