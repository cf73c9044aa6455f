/*
 * Builds the ROM audit window and wires it to the audit job. The window turns its scope choice
 * into set names and starts the job, and the job's progress signals drive the bar and the status
 * label. When the job finishes, the window refilters the last outcome's results, stores their
 * verdicts in a file in the program folder and shows the summary. Two table models read the job's
 * last outcome through the window: the set model maps each row through shownRows() to a result,
 * and the ROM model shows the ROMs of the set chosen in the set list. Stored verdicts are read
 * again only when the file's size or modification time has changed.
 */
#include "unitRomAudit/frmRomAudit.h"

#include "Common/Library.h"
#include "Common/RomScan.h"
#include "Common/Selection.h"
#include "Common/Settings.h"
#include "Common/SignalProgress.h"
#include "Common/TextFile.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

using RomAudit::SetVerdict;

namespace {

// ROM verdicts reuse these colours: the ROM model maps NoGoodDump to BestAvailable and every other
// non-ok ROM verdict to Bad.
QColor auditVerdictColour(SetVerdict v)
{
    switch (v) {
    case SetVerdict::Good:
        return QColor(0x1b, 0x7a, 0x2e);
    case SetVerdict::BestAvailable:
        return QColor(0x9a, 0x6a, 0x00);
    case SetVerdict::Bad:
        return QColor(0xc0, 0x1c, 0x1c);
    case SetVerdict::NotFound:
    case SetVerdict::NoRoms:
        return QColor(0x70, 0x70, 0x70);
    }
    return {};
}

// Both tables share this setup: whole-row single selection, read-only cells, rows one font line
// plus 4 pixels high, and the last column filling the remaining width.
QTableView *romAuditTable(const char *name, QWidget *parent)
{
    auto *v = new QTableView(parent);
    v->setObjectName(QString::fromLatin1(name));
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setWordWrap(false);
    v->setAlternatingRowColors(true);
    v->verticalHeader()->hide();
    v->verticalHeader()->setDefaultSectionSize(v->fontMetrics().height() + 4);
    v->horizontalHeader()->setHighlightSections(false);
    v->horizontalHeader()->setStretchLastSection(true);
    return v;
}

} // namespace

// The result list: one row per shown set.
class RomAuditSetModel : public QAbstractTableModel {
public:
    // Holds no data of its own: rows come from the window's shownRows and the job's last outcome,
    // so reload must follow every change to either.
    RomAuditSetModel(const TfrmRomAudit &window, QObject *parent) : QAbstractTableModel(parent), m_w(window) {}

    // An empty reset: the data already lives in the window, so this only tells the views that
    // m_shown or the results changed.
    void reload()
    {
        beginResetModel();
        endResetModel();
    }
    // Maps a view row to the result at that shown position, and gives nullptr for a row out of
    // range. For example, with shown {4, 9}, row 1 gives results[9]. It relies on refilter leaving
    // m_shown empty whenever the job has no outcome.
    const RomAudit::SetResult *result(int row) const
    {
        const std::vector<int> &shown = m_w.shownRows();
        if (row < 0 || row >= static_cast<int>(shown.size()))
            return nullptr;
        return &m_w.job()->last().results[static_cast<size_t>(shown[static_cast<size_t>(row)])];
    }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_w.shownRows().size());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 5; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        const RomAudit::SetResult *r = result(index.row());
        if (!r)
            return {};
        // Only the verdict column gets a colour, and only the two count columns are right-aligned.
        if (role == Qt::ForegroundRole && index.column() == 2)
            return auditVerdictColour(r->verdict);
        if (role == Qt::TextAlignmentRole && index.column() >= 3)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case 0:
            return r->name;
        case 1:
            return m_w.title(r->name);
        case 2:
            return RomAudit::verdictText(r->verdict);
        case 3:
            return r->ok;
        case 4:
            return r->bad;
        }
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Captions in column order; data's switch uses the same order.
        static const char *const captions[] = {"セット", "ゲーム名", "判定", "正常", "不良"};
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 5)
            return {};
        return QString::fromUtf8(captions[section]);
    }

private:
    const TfrmRomAudit &m_w;
};

// The ROMs and disks of the set chosen in the result list.
class RomAuditRomModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Keeps a pointer into the job's last results, not a copy; refilter resets it to nullptr each
    // time it rebuilds the shown list.
    void show(const RomAudit::SetResult *set)
    {
        beginResetModel();
        m_set = set;
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() || !m_set ? 0 : static_cast<int>(m_set->roms.size());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 5; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!m_set || index.row() < 0 || index.row() >= rowCount())
            return {};
        const RomAudit::RomResult &r = m_set->roms[static_cast<size_t>(index.row())];
        const RomTable::Rom *rom = r.rom;
        // Ok ROMs keep the default colour; NoGoodDump is shown like a best-available set, and any
        // other failure like a bad set.
        if (role == Qt::ForegroundRole && index.column() == 1 && r.verdict != RomAudit::RomVerdict::Ok)
            return auditVerdictColour(r.verdict == RomAudit::RomVerdict::NoGoodDump ? SetVerdict::BestAvailable : SetVerdict::Bad);
        if (role == Qt::TextAlignmentRole && index.column() == 2)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case 0:
            return rom ? rom->name : QString();
        case 1:
            return RomAudit::verdictText(r.verdict);
        case 2:
            // The cell stays empty when the result has no table entry or when the entry's size is
            // negative.
            return rom && rom->size >= 0 ? QString::number(rom->size) : QString();
        case 3:
            return RomAuditReport::detailText(r);
        case 4:
            return QDir::toNativeSeparators(r.where);
        }
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const char *const captions[] = {"ROM", "判定", "サイズ", "期待値と検出値", "場所"};
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 5)
            return {};
        return QString::fromUtf8(captions[section]);
    }

private:
    const RomAudit::SetResult *m_set = nullptr;
};

// The layout is built top to bottom and then wired. The closing updateScopeTexts and
// updateControls calls fill the scope combo's blank items and match the buttons to the job's
// current state.
TfrmRomAudit::TfrmRomAudit(const Library &library, const Settings &settings, const QString &programDir,
                           const Selection &selection, RomAuditJob *job, QWidget *parent)
    : QWidget(parent, Qt::Window), m_library(library), m_settings(settings), m_programDir(programDir),
      m_selection(selection), m_job(job)
{
    setObjectName(QStringLiteral("frmRomAudit"));
    m_verdictsPath = QDir(programDir).filePath(RomAudit::StoredVerdicts::fileName());
    setWindowTitle(QStringLiteral("ROM監査"));
    resize(760, 560);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("深さ:"), this));
    cmbDepth = new QComboBox(this);
    cmbDepth->setObjectName(QStringLiteral("cmbDepth"));
    cmbDepth->addItem(QStringLiteral("クイック（名前・サイズ・CRCを目録で照合）"));
    cmbDepth->addItem(QStringLiteral("フル（中身のCRC・SHA-1を計算）"));
    top->addWidget(cmbDepth);
    top->addSpacing(8);
    top->addWidget(new QLabel(QStringLiteral("対象:"), this));
    cmbScope = new QComboBox(this);
    cmbScope->setObjectName(QStringLiteral("cmbScope"));
    // Three blank items in Scope order (All, Filtered, Selected). updateScopeTexts gives them
    // their texts, and startAudit casts the index straight to Scope.
    cmbScope->addItems({QString(), QString(), QString()});
    top->addWidget(cmbScope, 1);
    btnStart = new QPushButton(QStringLiteral("監査開始(&S)"), this);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    btnStart->setDefault(true);
    top->addWidget(btnStart);

    auto *progress = new QHBoxLayout;
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // A range of 0..1000 makes the bar per-mille, which the amountChanged handler scales to.
    ProgressBar1->setRange(0, 1000);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    progress->addWidget(ProgressBar1, 1);
    btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    progress->addWidget(btnCancel);

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(QStringLiteral("判定:"), this));
    cmbFilter = new QComboBox(this);
    cmbFilter->setObjectName(QStringLiteral("cmbFilter"));
    // Items are added in Filter enum order, so refilter and saveReport can cast the combo index
    // directly to Filter.
    for (int f = 0; f < RomAuditReport::kFilterCount; ++f)
        cmbFilter->addItem(RomAuditReport::filterText(static_cast<RomAuditReport::Filter>(f)));
    filterRow->addWidget(cmbFilter);
    filterRow->addStretch();
    btnSave = new QPushButton(QStringLiteral("結果を保存(&V)..."), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    filterRow->addWidget(btnSave);

    auto *split = new QSplitter(Qt::Vertical, this);
    split->setChildrenCollapsible(false);
    lvSets = romAuditTable("lvSets", split);
    m_sets = new RomAuditSetModel(*this, this);
    lvSets->setModel(m_sets);
    lvSets->setColumnWidth(0, 110);
    lvSets->setColumnWidth(1, 330);
    lvSets->setColumnWidth(2, 110);
    lvSets->setColumnWidth(3, 60);
    lvRoms = romAuditTable("lvRoms", split);
    m_roms = new RomAuditRomModel(this);
    lvRoms->setModel(m_roms);
    lvRoms->setColumnWidth(0, 140);
    lvRoms->setColumnWidth(1, 110);
    lvRoms->setColumnWidth(2, 70);
    lvRoms->setColumnWidth(3, 300);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    auto *close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    bottom->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(progress);
    layout->addWidget(lblStatus);
    layout->addLayout(filterRow);
    layout->addWidget(split, 1);
    layout->addLayout(bottom);

    // Default dialogs; both members may be replaced or cleared, and every caller checks them
    // before use.
    askSavePath = [this] {
        return QFileDialog::getSaveFileName(this, QStringLiteral("ROM監査の結果を保存"),
                                            QDir(m_programDir).filePath(QStringLiteral("romaudit.txt")),
                                            QStringLiteral("テキストファイル (*.txt);;すべてのファイル (*)"));
    };
    fail = [this](const QString &text) { QMessageBox::warning(this, QStringLiteral("Kestrelan"), text); };

    connect(btnStart, &QPushButton::clicked, this, &TfrmRomAudit::startAudit);
    connect(btnCancel, &QPushButton::clicked, m_job, &RomAuditJob::cancel);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(cmbFilter, &QComboBox::currentIndexChanged, this, &TfrmRomAudit::refilter);
    connect(lvSets->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TfrmRomAudit::showRoms);
    // An empty path, whether from a cancelled dialog or a missing askSavePath, saves nothing.
    connect(btnSave, &QPushButton::clicked, this, [this] {
        const QString path = askSavePath ? askSavePath() : QString();
        if (!path.isEmpty())
            saveReport(path);
    });
    connect(m_job, &RomAuditJob::started, this, &TfrmRomAudit::jobStarted);
    connect(m_job, &RomAuditJob::finished, this, &TfrmRomAudit::jobFinished);
    connect(m_job->progress(), &SignalProgress::textChanged, lblStatus, &QLabel::setText);
    // A total of zero or less sets the range to 0..0, which QProgressBar shows as a busy
    // indicator. Otherwise done*1000/total is clamped to 0..1000; for example, 250 of 1000 gives
    // 250, and a done count beyond the total gives 1000.
    connect(m_job->progress(), &SignalProgress::amountChanged, ProgressBar1, [this](qint64 done, qint64 total) {
        ProgressBar1->setRange(0, total > 0 ? 1000 : 0);
        if (total > 0)
            ProgressBar1->setValue(static_cast<int>(qBound(qint64(0), done * 1000 / total, qint64(1000))));
    });
    // The scope texts name the selected game, and the audit-selected action needs a selection, so
    // both follow selection changes.
    connect(&m_selection, &Selection::changed, this, [this] {
        updateScopeTexts();
        updateControls();
    });
    updateScopeTexts();
    updateControls();
}

// Either action may be null. The audit action is kept so that updateControls can enable it only
// when no audit runs and a record is selected.
void TfrmRomAudit::bindActions(QAction *open, QAction *auditSelected)
{
    if (open) {
        open->setEnabled(true);
        connect(open, &QAction::triggered, this, [this] {
            show();
            raise();
            activateWindow();
        });
    }
    m_auditSelected = auditSelected;
    if (auditSelected)
        connect(auditSelected, &QAction::triggered, this, &TfrmRomAudit::auditSelected);
    updateControls();
}

// Prefers the catalogue record's description, English or Japanese per the list's setting. For a
// zip outside the catalogue it uses the description from the last outcome's table, and it returns
// empty when neither has it.
QString TfrmRomAudit::title(const QString &zip) const
{
    const int record = m_library.catalogue.FindZip(zip);
    if (m_library.catalogue.hasRecord(record))
        return m_library.list.english() ? m_library.catalogue[record].DescE : m_library.catalogue[record].DescJ;
    if (m_job->hasOutcome() && m_job->last().table) {
        if (const RomTable::Set *set = m_job->last().table->find(zip))
            return set->description;
    }
    return {};
}

RomAudit::Options TfrmRomAudit::options() const
{
    RomAudit::Options o;
    // Combo index 1 is Full; any other index, including -1, is Quick.
    o.depth = cmbDepth->currentIndex() == 1 ? RomAudit::Depth::Full : RomAudit::Depth::Quick;
    o.romPaths = RomScan::resolvedFolders(m_settings.romPaths, m_programDir);
    return o;
}

// Scope All passes an empty name list, which the job takes as every set of its table. For the
// other scopes an empty list therefore has to be refused with a beep rather than started. qMax
// maps a combo index of -1 to All.
bool TfrmRomAudit::startAudit()
{
    if (m_job->running())
        return false;
    const auto scope = static_cast<RomAuditReport::Scope>(qMax(0, cmbScope->currentIndex()));
    const QStringList names = RomAuditReport::scopeSets(scope, m_library.catalogue, m_library.list.rows(), m_selection.record());
    if (scope != RomAuditReport::Scope::All && names.isEmpty()) {
        QApplication::beep();
        return false;
    }
    return m_job->start(names, options());
}

// Unlike startAudit, this fails silently without a selection. It ignores the scope combo but takes
// the depth from cmbDepth through options().
bool TfrmRomAudit::auditSelected()
{
    if (m_job->running())
        return false;
    const QStringList names = RomAuditReport::scopeSets(RomAuditReport::Scope::Selected, m_library.catalogue,
                                                        m_library.list.rows(), m_selection.record());
    if (names.isEmpty())
        return false;
    return m_job->start(names, options());
}

void TfrmRomAudit::jobStarted()
{
    ProgressBar1->setRange(0, 1000);
    ProgressBar1->setValue(0);
    lblStatus->setText(QStringLiteral("監査しています..."));
    updateControls();
}

// While an audit runs, an empty name list means the whole table, so every zip counts as running;
// otherwise only the listed zips do. Any other zip gets its stored verdict if there is one, and
// otherwise the default state with known false.
RomAuditReport::PanelState TfrmRomAudit::panelState(const QString &zip)
{
    RomAuditReport::PanelState state;
    if (m_job->running()) {
        const QStringList &names = m_job->runningNames();
        state.running = names.isEmpty() || names.contains(zip);
        if (state.running)
            return state;
    }
    readVerdicts();
    if (const RomAudit::StoredVerdict *v = m_verdicts.find(zip))
        return RomAuditReport::panelState(*v);
    return state;
}

// A missing file counts as size -1. The initial size of -2 makes the first call load even then,
// and later calls on a file still missing skip reloading until it appears or changes. A load error
// is kept in m_verdictsError for showEvent and verdictsError().
void TfrmRomAudit::readVerdicts()
{
    const QFileInfo info(m_verdictsPath);
    const qint64 size = info.exists() ? info.size() : -1;
    if (size == m_verdictsSize && info.lastModified() == m_verdictsTime)
        return;
    m_verdictsSize = size;
    m_verdictsTime = info.lastModified();
    m_verdictsError.clear();
    m_verdicts.load(m_verdictsPath, &m_verdictsError);
}

// Does nothing without a table or with no results. After a successful save it records the file's
// new size and time, so the next readVerdicts does not reload what was just written.
void TfrmRomAudit::storeVerdicts()
{
    const RomAuditJob::Outcome &o = m_job->last();
    if (!o.table || o.results.empty())
        return;
    // An import may have marked verdicts stale in the file since it was read.
    readVerdicts();
    m_verdicts.store(o.results, *o.table, o.options.depth, o.when.toUTC());
    if (!m_verdicts.save(m_verdictsPath)) {
        if (fail)
            fail(QStringLiteral("監査結果を保存できませんでした。  \r\n\r\n") + QDir::toNativeSeparators(m_verdictsPath));
        return;
    }
    const QFileInfo info(m_verdictsPath);
    m_verdictsSize = info.size();
    m_verdictsTime = info.lastModified();
    m_verdictsError.clear();
}

// The bar ends full for a complete audit and empty for a cancelled one. refilter runs before the
// error check so the list matches the outcome either way, and an outcome with an error stores no
// verdicts.
void TfrmRomAudit::jobFinished()
{
    const RomAuditJob::Outcome &o = m_job->last();
    ProgressBar1->setRange(0, 1000);
    ProgressBar1->setValue(o.complete ? 1000 : 0);
    updateControls();
    refilter();
    if (!o.error.isEmpty()) {
        lblStatus->setText(QStringLiteral("監査できませんでした。"));
        if (fail)
            fail(o.error);
        return;
    }
    // The sets a cancelled audit did are kept as well: their verdicts are whole.
    storeVerdicts();
    QString status = RomAuditReport::summaryText(o.results);
    if (!o.complete)
        status = QStringLiteral("キャンセルしました。") + status;
    lblStatus->setText(status);
}

// Must run after every new outcome, because m_shown holds positions into results that a finished
// audit replaces.
void TfrmRomAudit::refilter()
{
    // The set chosen before stays chosen (when the filter keeps it); by name,
    // since a finished audit has replaced the results the rows pointed into.
    const QString current = m_currentSet;
    const auto filter = static_cast<RomAuditReport::Filter>(qMax(0, cmbFilter->currentIndex()));
    m_shown = m_job->hasOutcome() ? RomAuditReport::filtered(m_job->last().results, filter) : std::vector<int>();
    // The ROM list is emptied before the set model resets; the setCurrentIndex call below refills
    // it through showRoms.
    m_roms->show(nullptr);
    m_sets->reload();
    // The default is the first shown row. The loop moves to the row named m_currentSet if the
    // filter kept it; for example, with "b" current and names a, b, c shown, it picks row 1.
    int row = m_shown.empty() ? -1 : 0;
    for (int i = 0; i < static_cast<int>(m_shown.size()) && !current.isEmpty(); ++i) {
        if (m_sets->result(i)->name == current)
            row = i;
    }
    // After the reset the view has no current row, so this emits currentRowChanged and showRoms
    // fills the ROM list.
    if (row >= 0)
        lvSets->setCurrentIndex(m_sets->index(row, 0));
    btnSave->setEnabled(m_job->hasOutcome() && m_job->last().error.isEmpty() && !m_job->running());
}

// m_currentSet changes only for a real row, so the row -1 seen around a reset keeps the remembered
// name for the next refilter.
void TfrmRomAudit::showRoms()
{
    const RomAudit::SetResult *set = m_sets->result(lvSets->currentIndex().row());
    if (set)
        m_currentSet = set->name;
    m_roms->show(set);
}

// The report covers exactly the rows m_shown holds, under the filter the combo shows now, with
// depth, time, folders and completeness taken from the outcome.
bool TfrmRomAudit::saveReport(const QString &path)
{
    if (!m_job->hasOutcome())
        return false;
    const RomAuditJob::Outcome &o = m_job->last();
    RomAuditReport::ReportInput in;
    in.results = &o.results;
    in.shown = m_shown;
    in.title = [this](const QString &zip) { return title(zip); };
    in.depth = o.options.depth;
    in.when = o.when;
    in.romPaths = o.options.romPaths;
    in.filter = static_cast<RomAuditReport::Filter>(qMax(0, cmbFilter->currentIndex()));
    in.complete = o.complete;
    // Written as UTF-8 with a byte order mark.
    if (TextFile::writeLines(path, RomAuditReport::reportLines(in), TextFile::Encoding::Utf8Bom))
        return true;
    if (fail)
        fail(QStringLiteral("ファイルを保存できませんでした。  \r\n\r\n") + QDir::toNativeSeparators(path));
    return false;
}

void TfrmRomAudit::updateScopeTexts()
{
    const Catalogue &c = m_library.catalogue;
    const int record = m_selection.record();
    cmbScope->setItemText(0, QStringLiteral("すべてのセット"));
    // The count is that of the list's current rows, which is what Scope::Filtered would audit.
    cmbScope->setItemText(1, QStringLiteral("表示中のリスト（%1 件）").arg(m_library.list.rows().size()));
    cmbScope->setItemText(2, c.hasRecord(record) ? QStringLiteral("選択中のゲーム（%1）").arg(c[record].ZipName)
                                                 : QStringLiteral("選択中のゲーム"));
}

// Depth, scope and start are locked while an audit runs. Saving also needs an outcome without an
// error.
void TfrmRomAudit::updateControls()
{
    const bool running = m_job->running();
    btnStart->setEnabled(!running);
    cmbDepth->setEnabled(!running);
    cmbScope->setEnabled(!running);
    btnCancel->setEnabled(running);
    btnSave->setEnabled(!running && m_job->hasOutcome() && m_job->last().error.isEmpty());
    if (m_auditSelected)
        m_auditSelected->setEnabled(!running && m_selection.hasRecord());
}

// Only the first showing with a parent is placed. The size is capped at the screen's available
// area less 40 by 60, the window is centred on the parent's frame, and it is then clamped to a
// 10-pixel margin at the sides and 30 at top and bottom. qMax keeps each upper bound from falling
// below its lower bound when the window still does not fit.
void TfrmRomAudit::showEvent(QShowEvent *event)
{
    // The first showing: over the main window, and whole on its screen.
    if (!m_placed && parentWidget()) {
        m_placed = true;
        const QRect area = parentWidget()->screen()->availableGeometry();
        QRect r(QPoint(), size().boundedTo(area.size() - QSize(40, 60)));
        r.moveCenter(parentWidget()->frameGeometry().center());
        r.moveLeft(qBound(area.left() + 10, r.left(), qMax(area.left() + 10, area.right() - r.width() - 10)));
        r.moveTop(qBound(area.top() + 30, r.top(), qMax(area.top() + 30, area.bottom() - r.height() - 30)));
        setGeometry(r);
    }
    // Scope texts and stored verdicts may have changed while the window was hidden.
    updateScopeTexts();
    readVerdicts();
    // The stored-verdict count, or the file's read error, is shown only before any audit, so it
    // does not overwrite the progress or summary text.
    if (!m_job->running() && !m_job->hasOutcome())
        lblStatus->setText(m_verdictsError.isEmpty()
                               ? QStringLiteral("保存された判定: %1 セット").arg(m_verdicts.size())
                               : m_verdictsError);
    QWidget::showEvent(event);
}

void TfrmRomAudit::keyPressEvent(QKeyEvent *event)
{
    // Escape cancels a running audit rather than closing the window; a further press once the job
    // has stopped closes it.
    if (event->key() == Qt::Key_Escape) {
        if (m_job->running())
            m_job->cancel();
        else
            close();
        return;
    }
    QWidget::keyPressEvent(event);
}
