#include "Unit1/Form1.h"

#include "Common/CatalogueFile.h"
#include "Common/Favorites.h"
#include "Common/InfoPanel.h"
#include "Common/TextFile.h"
#include "Common/TitleList.h"
#include "Unit1/GameListModel.h"
#include "Unit1/GameTableView.h"
#include "Unit1/Icons.h"
#include "Unit1/MainStatusBar.h"
#include "Unit2/Form2.h"
#include "Unit2/ImportRun.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QKeyEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char *const kFirstEntries[] = {"(製造元)", "(年代)", "(CPU)", "(音源)"};

QFont toQFont(const FontValue &f)
{
    QFont font(f.face);
    font.setPointSize(f.size > 0 ? f.size : 9);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeOut);
    return font;
}

FontValue toFontValue(const QFont &font, const FontValue &base)
{
    FontValue f = base;
    f.charset = 1;
    f.face = font.family();
    f.size = font.pointSize() > 0 ? font.pointSize() : base.size;
    f.bold = font.bold();
    f.italic = font.italic();
    f.underline = font.underline();
    f.strikeOut = font.strikeOut();
    return f;
}

QPlainTextEdit *memo(const char *name, QWidget *parent)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(QString::fromLatin1(name));
    m->setReadOnly(true);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return m;
}

QLineEdit *field(const char *name, QWidget *parent, bool readOnly = true)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    return e;
}

} // namespace

TForm1::TForm1(const QString &programDir, QWidget *parent) : QMainWindow(parent), m_programDir(programDir)
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("Kestrelan"));
    setMinimumSize(640, 300);
    createActions();
    buildLayout();
    createMenus();
    connectHandlers();
    m_list.attach(&m_catalogue, &m_hide, &m_mess, &m_versions);
    resize(m_settings.windowWidth, m_settings.windowHeight);
    m_form2 = new TForm2(m_settings, m_programDir, this);
    clearGameInfo();
    updateActions();
}

TForm1::~TForm1()
{
    // The widgets go before the window's QObject part: no focus report may reach them then.
    disconnect(qApp, nullptr, this, nullptr);
}

void TForm1::buildLayout()
{
    // Tool bar: the menu bar, then the buttons, the profile selector and the search box.
    auto *panel2 = new QWidget(this);
    panel2->setObjectName(QStringLiteral("Panel2"));
    panel2->setFixedHeight(32);
    auto *top = new QHBoxLayout(panel2);
    top->setContentsMargins(0, 0, 4, 0);
    m_menuBar = new QMenuBar(panel2);
    m_menuBar->setNativeMenuBar(false);
    top->addWidget(m_menuBar);
    top->addStretch();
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
    auto *searchSplit = new QSplitter(Qt::Horizontal, panel2);
    searchSplit->setObjectName(QStringLiteral("Splitter4"));
    searchSplit->setHandleWidth(8);
    ComboBox1 = new QComboBox(searchSplit);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(70);
    edtSearch = new QLineEdit(searchSplit);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    edtSearch->setMaxLength(28);
    edtSearch->setMinimumWidth(70);
    QAction *modeButton = edtSearch->addAction(Icons::main(33), QLineEdit::LeadingPosition);
    modeButton->setObjectName(QStringLiteral("edtSearchLeft"));
    connect(modeButton, &QAction::triggered, this, [this] {
        PopupActionBar3->popup(edtSearch->mapToGlobal(edtSearch->rect().bottomLeft()));
    });
    QAction *clearButton = edtSearch->addAction(Icons::main(27), QLineEdit::TrailingPosition);
    clearButton->setObjectName(QStringLiteral("edtSearchRight"));
    connect(clearButton, &QAction::triggered, this, [this] { action("actSReset")->trigger(); });
    searchSplit->addWidget(ComboBox1);
    searchSplit->addWidget(edtSearch);
    searchSplit->setSizes({m_settings.searchBarWidth, 300});
    top->addWidget(searchSplit, 1);
    sbtEng = toolButton("sbtEng", action("actEng"));
    sbtFilter = toolButton("sbtFilter", action("actVSearchBar"));
    top->addWidget(sbtEng);
    top->addWidget(sbtFilter);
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
    filterLayout->addWidget(cmbMaker, 229);
    filterLayout->addWidget(cmbCPU, 231);
    filterLayout->addWidget(cmbSound, 331);
    filterLayout->addWidget(cmbVersion, 209);
    auto *reset = new QToolButton(Panel12);
    reset->setObjectName(QStringLiteral("SpeedButton1"));
    reset->setIcon(Icons::main(27));
    reset->setFixedWidth(24);
    reset->setAutoRaise(true);
    connect(reset, &QToolButton::clicked, this, [this] { action("actSReset")->trigger(); });
    filterLayout->addWidget(reset);
    Panel12->hide();
    centralLayout->addWidget(Panel12);

    m_mainSplit = new QSplitter(Qt::Horizontal, central);
    m_mainSplit->setObjectName(QStringLiteral("Splitter1"));
    m_mainSplit->setHandleWidth(4);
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
    m_model = new GameListModel(m_catalogue, m_list, this);
    ListView1->setModel(m_model);
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);

    Panel7 = new QWidget(m_leftSplit);
    Panel7->setObjectName(QStringLiteral("Panel7"));
    Panel7->setMinimumHeight(168);
    Panel7->setMaximumHeight(500);
    auto *edit = new QGridLayout(Panel7);
    edit->setContentsMargins(4, 4, 4, 4);
    auto *hideEditor = new QToolButton(Panel7);
    hideEditor->setObjectName(QStringLiteral("SpeedButton2"));
    hideEditor->setDefaultAction(action("actVEditor"));
    hideEditor->setToolButtonStyle(Qt::ToolButtonIconOnly);
    hideEditor->setIcon(Icons::main(32));
    Edit1 = field("Edit1", Panel7);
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
    m_familyModel = new FamilyListModel(m_catalogue, this);
    ListView2->setModel(m_familyModel);
    ListView2->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView2->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView2->verticalHeader()->hide();
    ListView2->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    ListView2->horizontalHeader()->setSectionsMovable(true);
    ListView2->setWordWrap(false);
    ListView2->setContextMenuPolicy(Qt::CustomContextMenu);
    edit->addWidget(ListView2, 3, 0, 1, 5);
    edit->setColumnStretch(2, 1);
    edit->setRowStretch(3, 1);
    Panel7->hide();

    // Right: the screenshot area, the history memo and the information area.
    Panel3 = new QWidget(m_mainSplit);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setMinimumWidth(200);
    auto *rightLayout = new QVBoxLayout(Panel3);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    m_rightSplit = new QSplitter(Qt::Vertical, Panel3);
    m_rightSplit->setObjectName(QStringLiteral("Splitter3"));
    m_rightSplit->setHandleWidth(6);
    m_rightSplit->setChildrenCollapsible(false);
    rightLayout->addWidget(m_rightSplit, 1);
    Panel15 = new QFrame(m_rightSplit);
    Panel15->setObjectName(QStringLiteral("Panel15"));
    Panel15->setFrameShape(QFrame::StyledPanel);
    Panel15->setMinimumHeight(244);
    Panel15->setMaximumHeight(644);
    Panel15->setAutoFillBackground(true);
    Panel15->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Panel15, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupActionBar2->popup(Panel15->mapToGlobal(p)); });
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
    SpeedButton3 = new QToolButton(Panel9);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton3->setIcon(Icons::main(33));
    SpeedButton3->setAutoRaise(true);
    memCPU = memo("memCPU", Panel9);
    memSound = memo("memSound", Panel9);
    memDisp = memo("memDisp", Panel9);
    edtSource = field("edtSource", Panel9);
    info->addWidget(edtZipName, 0, 0, 1, 2);
    info->addWidget(SpeedButton3, 0, 2);
    info->addWidget(new QLabel(QStringLiteral("CPU:"), Panel9), 1, 0, Qt::AlignTop);
    info->addWidget(memCPU, 1, 1, 1, 2);
    info->addWidget(new QLabel(QStringLiteral("音源:"), Panel9), 2, 0, Qt::AlignTop);
    info->addWidget(memSound, 2, 1, 1, 2);
    info->addWidget(new QLabel(QStringLiteral("表示:"), Panel9), 3, 0, Qt::AlignTop);
    info->addWidget(memDisp, 3, 1, 1, 2);
    info->addWidget(new QLabel(QStringLiteral("ソース:"), Panel9), 4, 0);
    info->addWidget(edtSource, 4, 1, 1, 2);
    info->setRowStretch(1, 3);
    info->setRowStretch(2, 2);
    info->setRowStretch(3, 2);
    info->setColumnStretch(1, 1);
    Panel9->setFixedHeight(297);
    rightLayout->addWidget(Panel9);
    m_mainSplit->setStretchFactor(0, 1);
    m_mainSplit->setStretchFactor(1, 0);

    setCentralWidget(central);
    StatusBar1 = new MainStatusBar(this);
    StatusBar1->setDrawingFont(memCPU->font());
    setStatusBar(StatusBar1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(10);
}

void TForm1::connectHandlers()
{
    connect(Timer1, &QTimer::timeout, this, [this] { action("actSearch")->trigger(); });
    connect(edtSearch, &QLineEdit::textChanged, this, [this] {
        if (!SuppressListUpdate)
            Timer1->start();
    });
    connect(edtSearch, &QLineEdit::returnPressed, this, [this] {
        if (!m_list.rows().empty())
            ListView1->setFocus();
    });
    edtSearch->installEventFilter(this);
    ListView1->installEventFilter(this);
    ListView2->installEventFilter(this);
    connect(action("actSearch"), &QAction::triggered, this, &TForm1::actSearchExecute);
    const char *modes[] = {"actSAll", "actSDesc", "actSZip", "actSSource", "actSMaker"};
    for (int m = 0; m < 5; ++m)
        connect(action(QString::fromLatin1(modes[m])), &QAction::triggered, this, [this, m] { setSearchMode(m); });
    connect(action("actSFocus"), &QAction::triggered, this, [this] {
        if (edtSearch->isEnabled())
            edtSearch->setFocus();
    });
    connect(action("actSReset"), &QAction::triggered, this, &TForm1::actSResetExecute);
    for (QComboBox *c : {cmbEtc, cmbYear, cmbMaker, cmbCPU, cmbSound, cmbVersion})
        connect(c, qOverload<int>(&QComboBox::activated), this, [this, c] { filterChanged(c); });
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
    connect(action("actVInfoPane"), &QAction::triggered, this, [this] { setInfoPanelVisible(!Panel3->isVisible()); });
    connect(action("actVEditor"), &QAction::triggered, this, [this] { setEditorVisible(!Panel7->isVisible()); });
    connect(action("actVSearchBar"), &QAction::triggered, this, [this] { setSearchBarVisible(!Panel12->isVisible()); });
    connect(action("actExit"), &QAction::triggered, this, &QWidget::close);
    connect(action("Action1"), &QAction::triggered, this, &QWidget::showMinimized);
    connect(action("actListFont"), &QAction::triggered, this, [this] {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, ListView1->font(), this, QString(), QFontDialog::ScalableFonts);
        if (ok)
            applyListFont(toFontValue(font, m_settings.listFont));
    });
    connect(action("actHistory"), &QAction::triggered, this, [this] {
        if (!m_catalogue.hasRecord(CurrentIndex))
            return;
        QApplication::clipboard()->setText(InfoPanel::historyRow(m_catalogue, CurrentIndex));
        QApplication::beep();
    });
    connect(action("actHistory2"), &QAction::triggered, this, [this] {
        if (!m_catalogue.hasRecord(CurrentIndex))
            return;
        QApplication::clipboard()->setText(InfoPanel::familyZips(m_catalogue, CurrentIndex));
        QApplication::beep();
    });
    connect(action("actOUpdateRes"), &QAction::triggered, this, &TForm1::actOUpdateResExecute);
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { setInfoExpanded(!m_infoExpanded); });

    connect(ListView1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TForm1::columnClicked);
    connect(ListView1->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this] { SetSortMark(m_list.sortKeys()[0]); });
    connect(ListView1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TForm1::ListView1SelectItem);
    connect(ListView2->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TForm1::ListView2SelectItem);
    connect(ListView1, &QAbstractItemView::activated, this, [this] { action("actPlay")->trigger(); });
    connect(ListView2, &QAbstractItemView::activated, this, [this] { action("actPlay")->trigger(); });
    ListView1->setIncrementalFind([this](const QString &text, int start, bool wrap) {
        return m_list.incrementalFind(text, start, wrap);
    });
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupActionBar1->popup(ListView1->viewport()->mapToGlobal(p)); });
    connect(ListView2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupActionBar4->popup(ListView2->viewport()->mapToGlobal(p)); });
    connect(qApp, &QApplication::focusChanged, this, [this] { updateActions(); });
    connect(ComboBox1, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
        m_settings.profileNo = i;
        updateActions();
    });
}

void TForm1::updateActions()
{
    const bool listFocus = ListView1->hasFocus() || ListView2->hasFocus();
    action("actCopyZipName")->setEnabled(listFocus);
    QAction *refine = action("actRRefine");
    refine->setText(m_refineHint.isEmpty() ? QStringLiteral("ソースで絞り込む(&S)")
                                           : QStringLiteral("「") + m_refineHint + QStringLiteral("」で絞り込む(&S)"));
    refine->setEnabled(!m_refineHint.isEmpty());
    action("actVHideMESS")->setEnabled(m_mess.loaded());
    action("actVHideMechanical")->setChecked(m_settings.hideMechanical);
    action("actVHideGambling")->setChecked(m_settings.hideGambling);
    action("actVHideMESS")->setChecked(m_settings.hideMess);
    action("actTreeList")->setChecked(m_settings.listTree);
    action("actVInfoPane")->setText(Panel3->isVisible() ? QStringLiteral("情報パネルを隠す") : QStringLiteral("情報パネルを表示"));
    action("actVEditor")->setText(Panel7->isVisible() ? QStringLiteral("編集パネルを隠す") : QStringLiteral("編集パネルを表示"));
    action("actVSearchBar")->setText(Panel12->isVisible() ? QStringLiteral("検索パネルを隠す") : QStringLiteral("検索パネルを表示"));
}

void TForm1::unhandledError(const QString &message)
{
    m_startupDone = false;
    QMessageBox::critical(this, QStringLiteral("Kestrelan"), message);
}

void TForm1::UpdateCaption()
{
    const QString v = m_catalogue.versionText.trimmed();
    setWindowTitle(v.isEmpty() ? QStringLiteral("Kestrelan") : QStringLiteral("Kestrelan - MAME %1").arg(v));
}

int TForm1::LoadResource()
{
    CurrentIndex = -1;
    SubListID = -1;
    m_familyModel->setRecords({});
    m_model->reload();
    const int result = CatalogueFile::load(QDir(m_programDir).filePath(CatalogueFile::fileName()), m_catalogue);
    fillCombos();
    m_versions = ReadVersionIni(QDir(m_programDir).filePath(m_settings.versionIniDirectory));
    cmbVersion->clear();
    cmbVersion->addItems(m_versions.comboItems());
    m_hide.BuildHideSubsets(m_catalogue, m_mess);
    m_model->reload();
    return result;
}

void TForm1::fillCombos()
{
    SuppressListUpdate = true;
    const QList<std::pair<QComboBox *, const QStringList *>> combos{
        {cmbMaker, &m_catalogue.makers}, {cmbYear, &m_catalogue.years}, {cmbCPU, &m_catalogue.cpus},
        {cmbSound, &m_catalogue.sounds}};
    for (int i = 0; i < combos.size(); ++i) {
        QComboBox *c = combos[i].first;
        c->clear();
        c->addItem(QString::fromUtf8(kFirstEntries[i]));
        c->addItems(*combos[i].second);
        c->setCurrentIndex(0);
    }
    cmbEtc->clear();
    for (const EtcFilter &f : etcFilters())
        cmbEtc->addItem(f.icon >= 0 ? Icons::action(f.icon) : QIcon(), QString::fromUtf8(f.caption));
    cmbEtc->setCurrentIndex(0);
    recordApplied(cmbEtc);
    SuppressListUpdate = false;
}

void TForm1::readTitles(bool withLang)
{
    if (TitleList::ReadTitleList(m_catalogue, m_programDir) || !withLang)
        return;
    const TitleList::LangResult r =
        TitleList::ReadLang(m_catalogue, QDir(m_programDir).filePath(m_settings.langDirectory));
    if (r == TitleList::LangResult::LstError || r == TitleList::LangResult::ReadingsError)
        QMessageBox::critical(this, QStringLiteral("エラー"), TitleList::langErrorMessage(r));
}

ListQuery TForm1::currentQuery() const
{
    ListQuery q;
    q.search = edtSearch->text();
    q.searchMode = m_searchMode;
    auto text = [](const QComboBox *c) { return c->currentIndex() > 0 ? c->currentText() : QString(); };
    q.maker = text(cmbMaker);
    q.year = text(cmbYear);
    q.cpu = text(cmbCPU);
    q.sound = text(cmbSound);
    q.version = qMax(0, cmbVersion->currentIndex());
    q.etc = qMax(0, cmbEtc->currentIndex());
    q.hideMechanical = m_settings.hideMechanical;
    q.hideGambling = m_settings.hideGambling;
    q.hideMess = m_settings.hideMess;
    return q;
}

void TForm1::UpdateListView()
{
    if (SuppressListUpdate || m_rebuilding)
        return;
    m_rebuilding = true;
    m_list.rebuild(currentQuery());
    m_model->setEnglish(EnglishTitles);
    m_model->reload();
    const int rows = static_cast<int>(m_list.rows().size());
    if (rows > 0) {
        const int p = m_list.rowOfZip(CurrentZip);
        ListView1->clearSelection();
        if (p >= 0)
            selectListRow(p, true);
        else
            selectListRow(0, false);
    } else {
        clearGameInfo();
        CurrentZip.clear();
        StatusBar1->setPanelText(3, QString());
    }
    m_familyModel->setEnglish(EnglishTitles);
    m_familyModel->refresh();
    StatusBar1->setPanelText(0, QStringLiteral("%1 / %2").arg(rows).arg(m_catalogue.size()));
    m_rebuilding = false;
}

void TForm1::selectListRow(int row, bool reselect)
{
    const QModelIndex index = m_model->index(row, 0);
    Reselecting = reselect;
    // A changed current row runs the selection handler; the same row again does not.
    ListView1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!reselect && ListView1->selectionModel()->currentIndex() == index && CurrentIndex != m_list.rows()[size_t(row)])
        ListView1SelectItem();
    Reselecting = false;
    ListView1->scrollTo(index, QAbstractItemView::EnsureVisible);
}

void TForm1::actSearchExecute()
{
    const bool wholeList = static_cast<int>(m_list.rows().size()) == m_catalogue.size();
    if (wholeList && TextFile::trimmed(edtSearch->text()).isEmpty())
        return;
    SuppressListUpdate = true;
    resetFilterCombos();
    SuppressListUpdate = false;
    UpdateListView();
}

void TForm1::resetFilterCombos()
{
    for (QComboBox *c : {cmbMaker, cmbYear, cmbCPU, cmbSound, cmbEtc, cmbVersion}) {
        c->setCurrentIndex(0);
        recordApplied(c);
    }
}

// The value a filter is compared by: its text, or its item index for the
// property and version filters.
QString TForm1::filterValue(const QComboBox *combo) const
{
    return (combo == cmbEtc || combo == cmbVersion) ? QString::number(combo->currentIndex()) : combo->currentText();
}

void TForm1::recordApplied(const QComboBox *combo)
{
    m_applied.insert(combo, filterValue(combo));
}

void TForm1::setSearchMode(int mode)
{
    m_searchMode = mode;
    const char *modes[] = {"actSAll", "actSDesc", "actSZip", "actSSource", "actSMaker"};
    action(QString::fromLatin1(modes[mode]))->setChecked(true);
    actSearchExecute();
}

void TForm1::filterChanged(QComboBox *combo)
{
    if (SuppressListUpdate)
        return;
    const bool same = filterValue(combo) == m_applied.value(combo);
    if (same && edtSearch->text().isEmpty()) {
        if (combo == cmbEtc)
            QApplication::beep();
        return;
    }
    SuppressListUpdate = true;
    edtSearch->clear();
    SuppressListUpdate = false;
    UpdateListView();
    recordApplied(combo);
}

void TForm1::actSResetExecute()
{
    if (static_cast<int>(m_list.rows().size()) == m_catalogue.size())
        return;
    SuppressListUpdate = true;
    edtSearch->clear();
    resetFilterCombos();
    SuppressListUpdate = false;
    UpdateListView();
}

void TForm1::actEngExecute()
{
    if (m_engRunning)
        return;
    m_engRunning = true;
    EnglishTitles = !EnglishTitles;
    m_settings.englishDesc = EnglishTitles;
    action("actEng")->setIcon(Icons::main(EnglishTitles ? 2 : 1));
    m_list.setEnglish(EnglishTitles);
    UpdateListView();
    if (m_catalogue.hasRecord(CurrentIndex))
        ShowGameInfo(CurrentIndex);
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
    if (m_list.rows().empty())
        return;
    SortKeys keys = m_list.sortKeys();
    GameList::columnClick(keys, GameList::keyOfCaption(m_model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString()));
    SetSortMark(keys[0]);
    m_list.setSortKeys(keys);
    m_settings.sortKeys = keys;
    ListView1->setUpdatesEnabled(false);
    m_model->reload();
    const int row = m_list.rowOfZip(CurrentZip);
    if (row >= 0)
        selectListRow(row, true);
    ListView1->setUpdatesEnabled(true);
}

void TForm1::SetSortMark(int key)
{
    const int k = key < 0 ? -key : key;
    if (k < 1 || k > 6) {
        ListView1->horizontalHeader()->setSortIndicatorShown(false);
        return;
    }
    QSignalBlocker block(ListView1->horizontalHeader());
    ListView1->horizontalHeader()->setSortIndicatorShown(true);
    ListView1->horizontalHeader()->setSortIndicator(k - 1, key > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TForm1::ListView1SelectItem()
{
    if (Reselecting && !Starting)
        return;
    if (m_list.rows().empty())
        return;
    const QModelIndex current = ListView1->selectionModel()->currentIndex();
    if (!current.isValid()) {
        clearGameInfo();
        return;
    }
    const int index = m_model->data(current, GameListModel::RecordRole).toInt();
    CurrentIndex = index;
    EditIndex = index;
    const TRecordset &r = m_catalogue[index];
    ShowGameInfo(index);
    StatusBar1->setPanelText(3, r.DescE);
    const int family = InfoPanel::familyId(m_catalogue, index);
    if (family != SubListID) {
        SubListID = family;
        m_familyModel->setRecords(InfoPanel::family(m_catalogue, index));
    }
    const auto &members = m_familyModel->records();
    const auto at = std::find(members.begin(), members.end(), index);
    if (at != members.end()) {
        m_familySelecting = true;
        const QModelIndex fi = m_familyModel->index(static_cast<int>(at - members.begin()), 0);
        ListView2->selectionModel()->setCurrentIndex(fi, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        ListView2->scrollTo(fi);
        m_familySelecting = false;
    }
    DrawStatusStrip();
    m_refineHint = r.Source;
    CurrentZip = r.ZipName;
    CurrentDriver = r.Source;
    updateActions();
}

void TForm1::ListView2SelectItem()
{
    if (m_familySelecting)
        return;
    const QModelIndex current = ListView2->selectionModel()->currentIndex();
    if (!current.isValid())
        return;
    const int index = m_familyModel->data(current, GameListModel::RecordRole).toInt();
    EditIndex = index;
    CurrentIndex = index;
    ShowGameInfo(index);
    StatusBar1->setPanelText(3, m_catalogue[index].DescE);
    DrawStatusStrip();
    CurrentZip = m_catalogue[index].ZipName;
    updateActions();
}

void TForm1::ShowGameInfo(int index)
{
    EnableGamePanels(true);
    const TRecordset &r = m_catalogue[index];
    edtDescJ->setText(r.DescJ);
    edtKana->setText(r.Kana);
    Edit1->setText(r.DescE);
    Label1->setText(r.DescE != r.DescJ ? QStringLiteral("*") : QString());
    StatusBar1->setPanelText(2, (r.DescJ == r.DescE && r.Kana == r.DescE) ? QStringLiteral("未訳") : QString());
    ShowInfoFields(index);
}

void TForm1::ShowInfoFields(int index)
{
    const TRecordset &r = m_catalogue[index];
    edtZipName->setText(r.ZipName);
    memCPU->setPlainText(InfoPanel::memoText(r.CPUs));
    memSound->setPlainText(InfoPanel::memoText(r.Sounds));
    memDisp->setPlainText(InfoPanel::memoText(r.Screens));
    edtSource->setText(r.Source);
    // Nine lines or more of CPUs get a scroll bar.
    memCPU->setVerticalScrollBarPolicy(memCPU->document()->blockCount() >= 9 ? Qt::ScrollBarAlwaysOn
                                                                              : Qt::ScrollBarAlwaysOff);
    Panel9->update();
}

void TForm1::EnableGamePanels(bool enabled)
{
    for (QWidget *w : std::initializer_list<QWidget *>{Edit1, edtDescJ, edtKana, ListView2, edtZipName})
        w->setEnabled(enabled);
    if (!enabled) {
        StatusBar1->setPanelText(2, QString());
        for (QLineEdit *e : {edtDescJ, edtKana, Edit1, edtSource, edtZipName})
            e->clear();
        for (QPlainTextEdit *m : {memCPU, memSound, memDisp})
            m->clear();
        Label1->clear();
        m_familyModel->setRecords({});
        SubListID = -1;
    }
}

void TForm1::DrawStatusStrip()
{
    const bool game = m_catalogue.hasRecord(CurrentIndex);
    StatusBar1->setStrip(InfoPanel::stripIcons(m_catalogue, CurrentIndex),
                         game ? InfoPanel::stripHint(m_catalogue[CurrentIndex]) : QString());
}

void TForm1::clearGameInfo()
{
    CurrentIndex = -1;
    Memo1->clear();
    EnableGamePanels(false);
    DrawStatusStrip();
    m_refineHint.clear();
    updateActions();
}

void TForm1::setInfoExpanded(bool expanded)
{
    m_infoExpanded = expanded;
    if (expanded) {
        Panel9->setFixedHeight(300);
        SpeedButton3->setIcon(Icons::main(33));
    } else {
        Panel9->setFixedHeight(qRound(edtZipName->sizeHint().height() * 1.5) + 8);
        SpeedButton3->setIcon(Icons::main(32));
    }
    for (QWidget *w : Panel9->findChildren<QWidget *>()) {
        if (w != edtZipName && w != SpeedButton3)
            w->setVisible(expanded);
    }
}

void TForm1::setEditorVisible(bool visible)
{
    QWidget *focus = QApplication::focusWidget();
    if (focus == ListView2 || focus == edtDescJ || focus == edtKana || focus == memCPU || focus == memSound
        || focus == memDisp || focus == edtSource)
        ListView1->setFocus();
    Panel7->setVisible(visible);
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
    action("actVSearchBar")->setIcon(Icons::main(visible ? 32 : 33));
    updateActions();
}

void TForm1::applyListFont(const FontValue &value)
{
    m_settings.listFont = value;
    const QFont font = toQFont(value);
    ListView1->setFont(font);
    ListView2->setFont(font);
    Panel12->setFont(font);
    const int row = QFontMetrics(font).height() + 4;
    ListView1->verticalHeader()->setDefaultSectionSize(row);
    ListView2->verticalHeader()->setDefaultSectionSize(row);
}

void TForm1::applySettings()
{
    const Settings &s = m_settings;
    int x = s.windowX, y = s.windowY;
    resize(s.windowWidth, s.windowHeight);
    move(x, y);
    if (s.windowState == 2)
        setWindowState(Qt::WindowMaximized);
    else if (s.windowState == 0)
        setWindowState(Qt::WindowMinimized);
    setEditorVisible(s.editVisible);
    m_leftSplit->setSizes({qMax(178, s.windowHeight - s.editHeight), qBound(168, s.editHeight, 500)});
    setInfoPanelVisible(s.infoPanel);
    m_mainSplit->setSizes({qMax(200, s.windowWidth - s.subpaneWidth), qMax(200, s.subpaneWidth)});
    m_rightSplit->setSizes({qBound(244, s.shotHeight, 644), 300});
    setInfoExpanded(s.infoVisible);
    setSearchBarVisible(s.searchBar);
    if (auto *split = menuWidget()->findChild<QSplitter *>(QStringLiteral("Splitter4")))
        split->setSizes({qMax(70, s.searchBarWidth), 300});
    applyListFont(s.listFont);
    Memo1->setFont(toQFont(s.historyFont));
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

    SuppressListUpdate = true;
    auto choose = [](QComboBox *c, const std::optional<QString> &text) {
        if (!text)
            return;
        for (int i = 1; i < c->count(); ++i) {
            if (c->itemText(i).compare(*text, Qt::CaseInsensitive) == 0) {
                c->setCurrentIndex(i);
                return;
            }
        }
    };
    choose(cmbYear, s.searchYear);
    choose(cmbMaker, s.searchMaker);
    choose(cmbCPU, s.searchCpu);
    choose(cmbSound, s.searchSound);
    choose(cmbVersion, s.searchVersion);
    cmbEtc->setCurrentIndex(s.searchEtc < cmbEtc->count() ? s.searchEtc : 0);
    // The maker's applied value is taken later in the start, as the others are here.
    for (QComboBox *c : {cmbVersion, cmbEtc, cmbYear, cmbCPU, cmbSound})
        recordApplied(c);
    SuppressListUpdate = false;

    m_list.setSortKeys(s.sortKeys);
    EnglishTitles = s.englishDesc;
    m_list.setEnglish(EnglishTitles);
    if (s.searchMode > 0 && s.searchMode <= 4) {
        const char *modes[] = {"actSAll", "actSDesc", "actSZip", "actSSource", "actSMaker"};
        m_searchMode = s.searchMode;
        action(QString::fromLatin1(modes[s.searchMode]))->setChecked(true);
    }
    CurrentZip = s.defaultGame;
    updateActions();
}

void TForm1::gatherSettings()
{
    Settings &s = m_settings;
    const QRect g = normalGeometry();
    s.windowState = isMaximized() ? 2 : (isMinimized() ? 0 : 1);
    s.windowX = g.x();
    s.windowY = g.y();
    s.windowWidth = g.width();
    s.windowHeight = g.height();
    s.defaultGame = CurrentZip;
    s.searchWord = edtSearch->text();
    s.searchMode = m_searchMode;
    s.searchEtc = m_applied.value(cmbEtc).toInt();
    auto chosen = [](const QComboBox *c) {
        return c->currentIndex() > 0 ? std::optional<QString>(c->currentText()) : std::nullopt;
    };
    s.searchYear = chosen(cmbYear);
    s.searchMaker = chosen(cmbMaker);
    s.searchCpu = chosen(cmbCPU);
    s.searchSound = chosen(cmbSound);
    s.searchVersion = chosen(cmbVersion);
    s.sortKeys = m_list.sortKeys();
    s.editVisible = Panel7->isVisible();
    if (Panel7->isVisible())
        s.editHeight = Panel7->height();
    s.infoPanel = Panel3->isVisible();
    s.infoVisible = m_infoExpanded;
    s.searchBar = Panel12->isVisible();
    s.searchBarWidth = ComboBox1->width();
    if (Panel3->isVisible())
        s.subpaneWidth = Panel3->width();
    s.shotHeight = Panel15->height();
    s.englishDesc = EnglishTitles;
    auto columns = [](QTableView *view, QList<int> &widths, QList<int> &order) {
        QHeaderView *h = view->horizontalHeader();
        widths.clear();
        order.clear();
        for (int c = 0; c < h->count(); ++c)
            widths << view->columnWidth(c);
        for (int v = 0; v < h->count(); ++v)
            order << h->logicalIndex(v);
    };
    columns(ListView1, s.columnWidths, s.columnOrder);
    columns(ListView2, s.slColumnWidths, s.slColumnOrder);
}

bool TForm1::FormShow()
{
    setWindowTitle(QStringLiteral("Kestrelan"));
    m_settings.SetDefaults();
    QDir::setCurrent(m_programDir);
    const QDir dir(m_programDir);
    const QString data = dir.filePath(CatalogueFile::fileName());
    const QString old = dir.filePath(CatalogueFile::oldFileName());
    if (QFileInfo::exists(old) && !QFileInfo::exists(data) && !QFile::rename(old, data)) {
        QMessageBox::warning(this, QStringLiteral("Kestrelan"),
                             QStringLiteral("データファイルのファイル名が変更されました。  \r\n\r\n「kestrelan.res」ファイルを「kestrelan.data」に改名して再起動して下さい。  "));
        return false;
    }
    if (!QFileInfo::exists(data) && m_form2->exec() != QDialog::Accepted)
        return false;
    m_mess.ReadMessFilter(m_programDir);
    const int result = LoadResource();
    if (result != CatalogueFile::Loaded) {
        QMessageBox::warning(this, QStringLiteral("Kestrelan"), CatalogueFile::startupMessage(result));
        return false;
    }
    const Favorites::ReadResult fav = Favorites::read(m_programDir);
    m_favorites = fav.lines;
    if (fav.truncated)
        QMessageBox::critical(this, QStringLiteral("Kestrelan"), Favorites::tooManyMessage());
    SettingsFile::LoadSettings(m_programDir, m_settings);
    applySettings();
    action("actEng")->setIcon(Icons::main(EnglishTitles ? 2 : 1));
    Starting = true;
    readTitles(false);
    m_catalogue.BuildZipIndex();
    SettingsFile::applyStoredFlags(m_catalogue, m_settings.romTemp, m_settings.sampleTemp);
    m_list.catalogueChanged();
    SetSortMark(m_list.sortKeys()[0]);
    recordApplied(cmbMaker);
    ComboBox1->clear();
    for (const TMameExe &p : m_settings.profiles)
        ComboBox1->addItem(p.Title);
    if (!m_settings.profiles.empty()) {
        const int p = m_settings.profileNo;
        ComboBox1->setCurrentIndex(p < 0 || p >= ComboBox1->count() ? 0 : p);
    }
    edtSearch->setText(m_settings.searchWord);
    UpdateCaption();
    UpdateListView();
    ListView1->setFocus();
    Starting = false;
    m_startupDone = true;
    return true;
}

void TForm1::actOUpdateResExecute()
{
    m_form2->setPreviousVersion(m_catalogue.versionText);
    if (m_form2->exec() != QDialog::Accepted)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The scan results of the machines that stay, carried onto the new catalogue.
    std::vector<TROMTemp> roms;
    std::vector<TSampleTemp> samples;
    roms.reserve(m_catalogue.records.size());
    samples.reserve(m_catalogue.records.size());
    for (const TRecordset &r : m_catalogue.records) {
        roms.push_back({r.ZipName, r.ROM});
        samples.push_back({r.ZipName, r.Sample});
    }
    int result = CatalogueFile::TooShort;
    try {
        result = LoadResource();
    } catch (const TextFile::ReadError &) {
        result = CatalogueFile::TooShort;
    }
    if (result != CatalogueFile::Loaded) {
        QApplication::restoreOverrideCursor();
        QFile::remove(QDir(m_programDir).filePath(ImportRun::listXmlTmp()));
        const QString second = result == CatalogueFile::OldFormat
            ? QStringLiteral("正しいMAME本体を選択してください。")
            : QStringLiteral("MAME側のLIST.XMLフォーマットが変更された可能性があります。");
        QMessageBox::critical(this, QStringLiteral("Kestrelan"),
                              QStringLiteral("データファイルの読み込みに失敗しました。\r\n") + second);
        // Nothing is saved after a catalogue that cannot be read back.
        m_startupDone = false;
        close();
        return;
    }
    m_catalogue.BuildZipIndex();
    readTitles(true);
    SettingsFile::applyStoredFlags(m_catalogue, roms, samples);
    UpdateCaption();
    m_applied.insert(cmbEtc, QStringLiteral("0"));
    m_mess.ReadMessFilter(m_programDir);
    m_hide.BuildHideSubsets(m_catalogue, m_mess);
    m_list.catalogueChanged();
    UpdateListView();
    updateActions();
    QApplication::restoreOverrideCursor();
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtSearch && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, edtSearch, &QLineEdit::selectAll);
    // The window sees Backspace before its controls: outside the title fields
    // it puts the focus into the search box, and the key goes on to its target.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Backspace) {
        QWidget *focus = QApplication::focusWidget();
        if (focus && focus->window() == this && focus != edtDescJ && focus != edtKana && focus != edtSearch)
            action("actSFocus")->trigger();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && ListView1->hasFocus())
        m_refineHint = m_catalogue.hasRecord(CurrentIndex) ? m_catalogue[CurrentIndex].Source : QString();
    QMainWindow::changeEvent(event);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (m_startupDone && !m_catalogue.isEmpty()) {
        gatherSettings();
        if (!Favorites::write(m_programDir, m_favorites))
            QMessageBox::critical(this, QStringLiteral("Kestrelan"), QStringLiteral("お気に入りファイル書き込み失敗。"));
        if (!SettingsFile::SaveSettings(m_programDir, m_settings, m_catalogue))
            QMessageBox::critical(this, QStringLiteral("Kestrelan"), QStringLiteral("設定ファイル書き込み失敗。"));
    }
    event->accept();
}
