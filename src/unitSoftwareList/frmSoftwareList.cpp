/*
 * Shows the software lists of the machine chosen in the main window, lets the user pick one, and
 * shows its items filtered by the search text and sorted by a column. The lists are read either at
 * once by init() or on a background reader, and loaded() adopts the result and replays any machine
 * requested while reading. setSoftlist() refills the combo box with the machine's lists, and
 * RefreshList() computes m_sub, the filtered and sorted indices into the chosen list, which
 * SoftwareListModel reads through borrowed pointers. A change of the current row goes to
 * ListView1SelectItem(), which sets m_selected and the status panels that launch, copy and the
 * lastSelect memory rely on.
 */
#include "unitSoftwareList/frmSoftwareList.h"

#include "Unit1/WindowPlacement.h"

#include "Common/BigReadHeap.h"
#include "Common/Settings.h"
#include "Common/TextFile.h"
#include "Unit1/GameTableView.h"
#include "Unit1/SortArrow.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QBrush>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <utility>

// Rows of the shown list: row → item of the current list, nothing stored.
class SoftwareListModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Swaps the list, the row map and the language inside one model reset. The model holds only
    // these pointers, never copies, so the owner must keep both alive until the next show() call,
    // or pass nullptr to show nothing.
    void show(const TSoftlist2 *list, const std::vector<int> *rows, bool japanese)
    {
        beginResetModel();
        m_list = list;
        m_rows = rows;
        m_japanese = japanese;
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A flat table: child indexes have no rows, and there are no rows until both a list and a
        // row map are shown.
        return parent.isValid() || !m_list || !m_rows ? 0 : int(m_rows->size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : SoftwareList::kColumns;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // Bounds the row against the current row map, so a stale index from before a reset reads
        // nothing.
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        // Odd rows get a light grey (245) background and even rows the default, giving alternating
        // stripes.
        if (role == Qt::BackgroundRole)
            return index.row() % 2 ? QVariant(QBrush(QColor(245, 245, 245))) : QVariant();
        if (role != Qt::DisplayRole)
            return {};
        // The shown row indexes the row map, and the row map indexes softwares. For example, row 2
        // with m_rows {7, 3, 9} reads softwares[9].
        const TSoftware &s = m_list->softwares[size_t((*m_rows)[size_t(index.row())])];
        switch (index.column()) {
        case 0:
            return SoftwareList::shownTitle(s, m_japanese);
        case 1:
            return s.name;
        case 2:
            return s.publisher;
        case 3:
            return s.year;
        case 4:
            return s.cloneof;
        }
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return SoftwareList::columnCaptions().value(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    // Both are borrowed from the form, and nullptr means no list is shown.
    const TSoftlist2 *m_list = nullptr;
    const std::vector<int> *m_rows = nullptr;
    bool m_japanese = true;
};

// Builds a vertical stack of four parts: the combo and search bar, the table, the always-on-top
// bar and a three-panel status bar. It then wires the signals and ends with RefreshList(), which,
// with the combo still empty, puts the table and search box into their disabled, empty state.
TfrmSoftwareList::TfrmSoftwareList(const QString &programDir, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_dir(programDir)
{
    setObjectName(QStringLiteral("TfrmSoftwareList"));
    setWindowTitle(QStringLiteral("ソフトウェアリスト"));
    setFont(QFont(QStringLiteral("メイリオ"), font().pointSize()));
    setMinimumSize(450, 300);
    resize(623, 770);

    auto *top = new QWidget(this);
    top->setFixedHeight(41);
    cmbSoftlist = new QComboBox(top);
    cmbSoftlist->setObjectName(QStringLiteral("cmbSoftlist"));
    cmbSoftlist->setEnabled(false);
    SearchBox1 = new QLineEdit(top);
    SearchBox1->setObjectName(QStringLiteral("SearchBox1"));
    SearchBox1->setMaxLength(28);
    SearchBox1->setClearButtonEnabled(true);
    SearchBox1->setFixedWidth(180);
    auto *topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(8, 6, 8, 6);
    topLayout->addWidget(cmbSoftlist, 1);
    topLayout->addWidget(SearchBox1);

    ListView1 = new GameTableView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setFont(QFont(QStringLiteral("Tahoma"), font().pointSize()));
    // The row height follows the table's own font: its line height plus 4 pixels.
    ListView1->verticalHeader()->setDefaultSectionSize(ListView1->fontMetrics().height() + 4);
    m_model = new SoftwareListModel(this);
    ListView1->setModel(m_model);
    const int widths[SoftwareList::kColumns] = {250, 75, 155, 45, 70};
    for (int c = 0; c < SoftwareList::kColumns; ++c)
        ListView1->setColumnWidth(c, widths[c]);
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);

    auto *bottom = new QWidget(this);
    // The bottom bar is 57 - 22 = 35 pixels high.
    bottom->setFixedHeight(57 - 22);
    chkAlwaysOnTop = new QCheckBox(QStringLiteral("常に手前に表示"), bottom);
    chkAlwaysOnTop->setObjectName(QStringLiteral("chkAlwaysOnTop"));
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(8, 4, 8, 4);
    bottomLayout->addWidget(chkAlwaysOnTop);
    bottomLayout->addStretch(1);

    auto *status = new QWidget(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setFixedHeight(22);
    QFont small = font();
    small.setPointSize(8);
    auto *statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->setSpacing(0);
    // Panel 0 shows the counts, panel 1 the description and panel 2 the support text. resizeEvent
    // later overrides panel 1's width.
    const int panelWidths[3] = {100, 400, 100};
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(status);
        m_panels[i]->setAlignment(Qt::AlignCenter);
        m_panels[i]->setFrameShape(QFrame::Panel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        m_panels[i]->setFont(small);
        m_panels[i]->setFixedWidth(panelWidths[i]);
        statusLayout->addWidget(m_panels[i]);
    }
    statusLayout->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(ListView1, 1);
    layout->addWidget(bottom);
    layout->addWidget(status);

    Timer1 = new QTimer(this);
    // Restarting a running single-shot timer postpones it, so keystrokes less than 5 ms apart
    // merge into one refresh.
    Timer1->setInterval(5);
    Timer1->setSingleShot(true);

    actCopyZipName = new QAction(QStringLiteral("ZIP名をコピーする"), this);
    actCopyZipName->setObjectName(QStringLiteral("actCopyZipName"));
    // Ctrl+C works anywhere in the window, but it stays disabled until an item is selected.
    actCopyZipName->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    actCopyZipName->setShortcutContext(Qt::WindowShortcut);
    actCopyZipName->setEnabled(false);
    addAction(actCopyZipName);
    auto *menu = new QMenu(this);
    menu->addAction(actCopyZipName);

    showMessage = [this](const QString &text) { QMessageBox::warning(this, QStringLiteral("Kestrelan"), text); };

    // activated fires only on the user's choice, not on setCurrentIndex, so setSoftlist() calls
    // RefreshList() itself.
    connect(cmbSoftlist, QOverload<int>::of(&QComboBox::activated), this, [this] { RefreshList(); });
    connect(SearchBox1, &QLineEdit::textChanged, this, [this] {
        // applySettings() raises this flag so that the stored search text does not schedule a
        // refresh by itself.
        if (!DoNotUpdateListView)
            Timer1->start();
    });
    connect(Timer1, &QTimer::timeout, this, [this] { RefreshList(); });
    // RefreshList() sets the current row, which lands here and sets m_selected, lastSelect and the
    // panels.
    connect(ListView1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ListView1SelectItem(); });
    connect(ListView1, &QAbstractItemView::doubleClicked, this, [this] { launch(); });
    connect(ListView1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int logical) { ListView1ColumnClick(logical); });
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &p) { menu->popup(ListView1->viewport()->mapToGlobal(p)); });
    connect(actCopyZipName, &QAction::triggered, this, [this] {
        if (!m_selected.isEmpty())
            QApplication::clipboard()->setText(m_selected);
    });
    connect(chkAlwaysOnTop, &QCheckBox::clicked, this, &TfrmSoftwareList::chkAlwaysOnTopClick);
    // Type-to-find in the table searches the titles of the shown rows in m_sub. It gives -1 when
    // no list is current.
    ListView1->setIncrementalFind([this](const QString &text, int start, bool wrap) {
        const TSoftlist2 *list = m_data.list(m_currentIndex);
        return list ? SoftwareList::findTitle(*list, m_sub, text, start, wrap, m_lang == QLatin1String("ja")) : -1;
    });
    // The filter handles Enter, Backspace and the search box's focus changes.
    SearchBox1->installEventFilter(this);
    ListView1->installEventFilter(this);
    cmbSoftlist->installEventFilter(this);
    chkAlwaysOnTop->installEventFilter(this);

    // m_columnSort starts at 1, so the first column is sorted with the arrow in its positive
    // direction.
    SetListViewColumnSortMark(m_columnSort);
    RefreshList();
}

TfrmSoftwareList::~TfrmSoftwareList() = default;

namespace {

// The lists as read on the reading's thread.
std::function<TfrmSoftwareList::Read()> readerOf(const QString &exeDir)
{
    return [exeDir] {
        // Reserves 24 << 20 = 25,165,824 bytes through reserveThreadHeap on the reading's thread
        // before it reads.
        reserveThreadHeap(std::size_t(24) << 20);
        TfrmSoftwareList::Read read;
        // A failed read leaves content empty and puts its message in error.
        read.content = SoftwareLists::read(exeDir, &read.error);
        return read;
    };
}

} // namespace

// Shared start of both background readings. The statistics are saved only when lists from an
// earlier reading are loaded, so a first reading writes nothing. m_available is false until
// loaded() runs, which keeps the show action disabled.
void TfrmSoftwareList::beginReading()
{
    m_read.cancel();
    if (m_data.loaded()) {
        setSoftlist(QString(), false);
        saveIni();
    }
    m_available = false;
    updateToggleAction();
}

void TfrmSoftwareList::initInBackground(const QString &exeDir)
{
    beginReading();
    m_read.start(readerOf(exeDir), [this](Read read) { loaded(std::move(read)); });
}

void TfrmSoftwareList::initAfterFirstPaint(const QString &exeDir, QWidget *painted)
{
    beginReading();
    m_read.startAfterFirstPaint(painted, readerOf(exeDir), [this](Read read) { loaded(std::move(read)); });
}

// The error is shown even when content also came. m_pendingZip is emptied before setSoftlist()
// runs, and the machine last chosen during the reading is shown now. loadFinished is emitted
// whatever the outcome.
void TfrmSoftwareList::loaded(Read read)
{
    if (!read.error.isEmpty())
        showMessage(read.error);
    if (read.content)
        m_data.adopt(std::move(*read.content));
    m_available = read.content.has_value();
    updateToggleAction();
    const QString zip = std::exchange(m_pendingZip, QString());
    if (!zip.isEmpty())
        setSoftlist(zip, false);
    emit loadFinished();
}

// A synchronous read that drops any background reading and any machine it was holding for.
bool TfrmSoftwareList::init(const QString &exeDir)
{
    m_read.cancel();
    m_pendingZip.clear();
    m_available = false;
    QString error;
    const bool ok = m_data.init(exeDir, &error);
    if (!error.isEmpty())
        showMessage(error);
    m_available = ok;
    updateToggleAction();
    return ok;
}

// Clears the shown machine, reads the lists again, then forces the machine back. forceUpdate makes
// the same zip refill the combo from the new data. The result is init()'s success.
bool TfrmSoftwareList::reloadAfterImport(const QString &zip)
{
    setSoftlist(QString(), false);
    const bool ok = init(m_dir);
    setSoftlist(zip, true);
    return ok;
}

void TfrmSoftwareList::setSoftlist(const QString &zip, bool forceUpdate)
{
    // While reading, only the latest zip is kept, and earlier calls are overwritten.
    if (loading()) {
        m_pendingZip = zip;
        return;
    }
    // Without lists, or for the machine already shown, nothing changes unless forceUpdate cleared
    // m_lastZip.
    if (!m_available || zip == m_lastZip)
        return;
    // The combo's item count before this call. Forcing counts it as 0, so the empty check below
    // does not apply.
    int remembered = cmbSoftlist->count();
    if (forceUpdate) {
        m_lastZip.clear();
        remembered = 0;
    }
    bool changed = false;
    std::vector<SoftwareList::Entry> entries = SoftwareList::entriesOf(m_data, zip);
    // A machine whose lists are all missing from _softlist.data has none to show.
    if (!entries.empty()) {
        // The combo is rebuilt only when the set of lists differs. A machine with the same lists
        // as the last one keeps the combo and its choice, and only the title changes.
        changed = m_lastZip.isEmpty() || m_data.listsOf(m_lastZip) != m_data.listsOf(zip);
        if (changed) {
            m_entries = std::move(entries);
            // The combo's signals are held while it is refilled and reselected.
            const QSignalBlocker block(cmbSoftlist);
            cmbSoftlist->clear();
            for (const SoftwareList::Entry &e : m_entries)
                cmbSoftlist->addItem(e.text);
            cmbSoftlist->setEnabled(true);
            // The first choice comes from m_history through SoftwareList::preselected().
            cmbSoftlist->setCurrentIndex(SoftwareList::preselected(m_entries, m_history));
        }
        m_lastZip = zip;
        // The title names the zip and counts the combo's items, for example 3 lists.
        setWindowTitle(QStringLiteral("ソフトウェアリスト - ") + zip + QStringLiteral(" - リスト数: ")
                       + QString::number(cmbSoftlist->count()));
    } else {
        {
            const QSignalBlocker block(cmbSoftlist);
            cmbSoftlist->clear();
        }
        m_entries.clear();
        cmbSoftlist->setEnabled(false);
        SearchBox1->setEnabled(false);
        m_lastZip.clear();
        setWindowTitle(QStringLiteral("ソフトウェアリスト"));
        for (int i = 0; i < 3; ++i)
            setPanel(i, QString());
    }
    // For example, going from a machine with 4 lists to one with none leaves the combo empty, so
    // the refresh empties the table.
    if (remembered != 0 && cmbSoftlist->count() == 0) {
        RefreshList();
        return;
    }
    // Refreshing only on a change or when forced keeps the search result and selection when the
    // lists stay the same.
    if (changed || forceUpdate)
        RefreshList();
}

void TfrmSoftwareList::updateLang(const QString &newLang)
{
    m_lang = newLang;
    RefreshList();
}

bool TfrmSoftwareList::saveIni()
{
    if (m_data.saveIni(m_dir))
        return true;
    // The message names the statistics file under the program folder, written with the platform's
    // separators.
    showMessage(QStringLiteral("「%1」に書き込めませんでした。")
                    .arg(QDir::toNativeSeparators(QDir(m_dir).filePath(SoftwareLists::folderName() + u'/'
                                                                       + SoftwareLists::statsFileName()))));
    return false;
}

void TfrmSoftwareList::RefreshList()
{
    // The title column, the filter and find all follow this language flag.
    const bool japanese = m_lang == QLatin1String("ja");
    const int entry = cmbSoftlist->currentIndex();
    // The combo index must point into m_entries, or the else branch resets everything.
    if (cmbSoftlist->count() > 0 && entry >= 0 && size_t(entry) < m_entries.size()) {
        const SoftwareList::Entry &e = m_entries[size_t(entry)];
        m_currentName = e.name;
        // Every refresh with a chosen list records it in m_history.
        SoftwareList::pushHistory(m_history, m_currentName);
        m_currentIndex = e.list;
        const TSoftlist2 *list = m_data.list(m_currentIndex);
        // m_sub gets the indices of matching items in the order of the signed sort column.
        m_sub = SoftwareList::FilterSoftlist(*list, SearchBox1->text(), japanese, m_columnSort);
        setPanel(0, SoftwareList::countText(int(m_sub.size()), int(list->softwares.size())));
        m_model->show(list, &m_sub, japanese);
        ListView1->setEnabled(true);
        SearchBox1->setEnabled(true);
        if (!m_sub.empty()) {
            int row = 0;
            // Reselects the item last selected in this list by scanning m_sub. If that item is
            // filtered out or unset, the first row is chosen.
            if (!list->lastSelect.isEmpty()) {
                for (size_t i = 0; i < m_sub.size(); ++i) {
                    if (list->softwares[size_t(m_sub[i])].name == list->lastSelect) {
                        row = int(i);
                        break;
                    }
                }
            }
            const QModelIndex index = m_model->index(row, 0);
            // Setting the current row triggers ListView1SelectItem() through currentRowChanged.
            ListView1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                                    | QItemSelectionModel::Rows);
            ListView1->scrollTo(index, QAbstractItemView::EnsureVisible);
        } else {
            // Nothing shown, nothing to start or copy.
            m_selected.clear();
            setPanel(1, QString());
            setPanel(2, QString());
        }
    } else {
        // With no chosen list, the selection, name, index and rows are reset, and the model is
        // shown nothing.
        m_selected.clear();
        m_currentName.clear();
        m_currentIndex = -1;
        m_sub.clear();
        m_model->show(nullptr, nullptr, japanese);
        ListView1->setEnabled(false);
        SearchBox1->setEnabled(false);
        setPanel(0, QString());
    }
    // The copy action follows m_selected on every path.
    actCopyZipName->setEnabled(!m_selected.isEmpty());
}

void TfrmSoftwareList::ListView1SelectItem()
{
    const QModelIndex current = ListView1->selectionModel()->currentIndex();
    // The list is taken writable because the choice is stored in its lastSelect, and RefreshList()
    // restores it next time.
    TSoftlist2 *list = m_data.list(m_currentIndex);
    // Ignores a cleared selection or rows past m_sub, which can occur during a reset.
    if (!current.isValid() || !list || size_t(current.row()) >= m_sub.size())
        return;
    const TSoftware &s = list->softwares[size_t(m_sub[size_t(current.row())])];
    m_selected = s.name;
    list->lastSelect = s.name;
    setPanel(1, s.desc);
    setPanel(2, SoftwareList::supportText(s.supported));
    actCopyZipName->setEnabled(true);
}

void TfrmSoftwareList::ListView1ColumnClick(int logical)
{
    // Maps the header caption to a column, so a section the user moved still sorts by its own
    // column.
    const int clicked = SoftwareList::columnOfCaption(m_model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString());
    // clickedSort() gives the new signed sort value from the old one and the clicked column.
    m_columnSort = SoftwareList::clickedSort(m_columnSort, clicked);
    SetListViewColumnSortMark(m_columnSort);
    RefreshList();
}

void TfrmSoftwareList::SetListViewColumnSortMark(int ColumnIndex)
{
    QHeaderView *h = ListView1->horizontalHeader();
    // The magnitude minus one is the section and the sign is the direction. For example, -3 marks
    // section 2 with the non-positive arrow, while 0 or an out-of-range value hides the mark.
    const int section = std::abs(ColumnIndex) - 1;
    if (section < 0 || section >= SoftwareList::kColumns) {
        h->setSortIndicatorShown(false);
        return;
    }
    SortArrow::show(h, section, ColumnIndex > 0);
}

void TfrmSoftwareList::launch()
{
    if (!m_selected.isEmpty())
        emit runSoft(m_selected);
}

void TfrmSoftwareList::chkAlwaysOnTopClick(bool on)
{
    WindowPlacement::setStaysOnTop(this, on);
}

// Either action may be null. The toggle closes the window when it is visible, and otherwise shows,
// raises and focuses it.
void TfrmSoftwareList::bindActions(QAction *actVSoftwarelist, QAction *actDelAllCfg)
{
    m_toggle = actVSoftwarelist;
    m_delAllCfg = actDelAllCfg;
    if (m_toggle) {
        connect(m_toggle, &QAction::triggered, this, [this] {
            if (isVisible()) {
                close();
            } else {
                show();
                raise();
                activateWindow();
            }
        });
    }
    updateToggleAction();
}

void TfrmSoftwareList::updateToggleAction()
{
    if (!m_toggle)
        return;
    // The text follows visibility, and the action is enabled only while lists are available.
    m_toggle->setText(isVisible() ? QStringLiteral("ソフトウェアリストを閉じる") : QStringLiteral("ソフトウェアリストを開く"));
    m_toggle->setEnabled(m_available);
}

void TfrmSoftwareList::applySettings(const Settings &s, const QRect &mainGeometry, int screenWidth, int workAreaBottom)
{
    // Without a stored place, the window goes to the right of the main window at its top. For
    // example, a main window at x 100 and 800 wide gives left 900.
    const int left = s.swLeft.value_or(mainGeometry.x() + mainGeometry.width());
    const int top = s.swTop.value_or(mainGeometry.y());
    // Stored sizes below the minimum are raised to it, at least 450 × 300.
    const int width = qMax(s.swWidth, minimumWidth());
    const int height = qMax(s.swHeight, minimumHeight());
    WindowPlacement::place(this, QRect(SoftwareList::placedLeft(left, width, screenWidth),
                                       SoftwareList::placedTop(top, workAreaBottom, mainGeometry.y()), width, height));
    chkAlwaysOnTop->setChecked(s.swAlwaysOnTop);
    // setChecked() emits no clicked signal, so the on-top state is applied directly.
    chkAlwaysOnTopClick(s.swAlwaysOnTop);
    QHeaderView *h = ListView1->horizontalHeader();
    // Widths are set by logical column, only for as many columns as are both stored and present.
    for (int c = 0; c < s.swColumnWidths.size() && c < h->count(); ++c)
        ListView1->setColumnWidth(c, s.swColumnWidths[c]);
    for (int v = 0; v < s.swColumnOrder.size() && v < h->count(); ++v) {
        const int logical = s.swColumnOrder[v];
        if (logical >= 0 && logical < h->count())
            h->moveSection(h->visualIndex(logical), v);
    }
    m_columnSort = s.swColumnSort;
    SetListViewColumnSortMark(m_columnSort);
    // The stored search filters only at the next refresh.
    DoNotUpdateListView = true;
    SearchBox1->setText(s.swSearch);
    DoNotUpdateListView = false;
    // The history is cut to kHistorySize entries.
    m_history = s.swHistory.mid(0, SoftwareList::kHistorySize);
}

void TfrmSoftwareList::gatherSettings(Settings &s) const
{
    s.swVisible = isVisible();
    const QRect g = WindowPlacement::stored(this);
    s.swLeft = g.x();
    s.swTop = g.y();
    s.swWidth = g.width();
    s.swHeight = g.height();
    s.swAlwaysOnTop = chkAlwaysOnTop->isChecked();
    const QHeaderView *h = ListView1->horizontalHeader();
    s.swColumnWidths.clear();
    s.swColumnOrder.clear();
    // Widths are stored per logical column, and the order as the logical index at each visual
    // position. This is the form applySettings() reads back.
    for (int c = 0; c < h->count(); ++c)
        s.swColumnWidths << ListView1->columnWidth(c);
    for (int v = 0; v < h->count(); ++v)
        s.swColumnOrder << h->logicalIndex(v);
    s.swColumnSort = m_columnSort;
    // The search is stored without surrounding whitespace.
    s.swSearch = TextFile::trimmed(SearchBox1->text()).toString();
    s.swHistory = m_history;
}

QString TfrmSoftwareList::panelText(int panel) const
{
    // An out-of-range panel gives an empty string.
    return panel >= 0 && panel < 3 ? m_panels[panel]->text() : QString();
}

void TfrmSoftwareList::setPanel(int panel, const QString &text)
{
    // panel must be 0, 1 or 2.
    m_panels[panel]->setText(text);
}

bool TfrmSoftwareList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == SearchBox1) {
        // While the search box has focus, the delete-all command is disabled so that Delete edits
        // the text. On focus out, its earlier enabled state comes back.
        if (event->type() == QEvent::FocusIn && m_delAllCfg) {
            // Delete edits the search text meanwhile.
            m_delAllCfgWasEnabled = m_delAllCfg->isEnabled();
            m_delAllCfg->setEnabled(false);
        } else if (event->type() == QEvent::FocusOut && m_delAllCfg) {
            m_delAllCfg->setEnabled(m_delAllCfgWasEnabled);
        }
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Enter in the search box is consumed, and it moves focus to the table only when the table is
    // enabled.
    if (watched == SearchBox1 && enter) {
        if (ListView1->isEnabled())
            ListView1->setFocus();
        return true;
    }
    // Enter on the table starts the selected item.
    if (watched == ListView1 && enter) {
        launch();
        return true;
    }
    // Backspace elsewhere moves focus to the search box, and the key is not consumed.
    if (watched != SearchBox1 && key == Qt::Key_Backspace && SearchBox1->isEnabled())
        SearchBox1->setFocus();
    return QWidget::eventFilter(watched, event);
}

void TfrmSoftwareList::resizeEvent(QResizeEvent *event)
{
    // Panels 0 and 2 take 100 pixels each, and panel 1 fills the rest. For example, 623 wide gives
    // 423.
    m_panels[1]->setFixedWidth(qMax(0, width() - 200));
    QWidget::resizeEvent(event);
}

void TfrmSoftwareList::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The toggle's text is refreshed once the window is visible.
    updateToggleAction();
    emit shownChanged(true);
}

void TfrmSoftwareList::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // The toggle's text is refreshed once the window is hidden.
    updateToggleAction();
    emit shownChanged(false);
}
