/*
 * Adds three play-history columns (play count, last play, total time) to the game list model. They
 * stay hidden until chosen from the header's context menu, and the list is sorted by them through
 * the GameList lead key. The class also fills a read-only plays field in the info panel for the
 * selected record and rebuilds the recent-games menu each time it opens. PlayRecorder's changed
 * signal refreshes the model, sorts again and shows the record again. Column visibility, widths
 * and the sort are saved to, and restored from, a tab-separated file in the program folder.
 */
#include "Unit1/PlayHistoryView.h"

#include "Common/Catalogue.h"
#include "Common/GameList.h"
#include "Common/Launcher.h"
#include "Common/PlayRecorder.h"
#include "Common/TextFile.h"
#include "Unit1/GameListModel.h"
#include "Unit1/Icons.h"
#include "Unit1/LaunchController.h"
#include "Unit1/SortArrow.h"

#include <QAction>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QDir>
#include <QMessageBox>
#include <QScrollBar>
#include <QTableView>

namespace {

// The most machines the recent-games menu asks the history for.
constexpr int kRecentGames = 20;
// Must be the first line of the state file; restoreState ignores any file whose first line
// differs.
const QString kPlayColumnsFormat = QStringLiteral("kestrelan-playcolumns\t1");

} // namespace

QString PlayHistoryView::caption(Column c)
{
    switch (c) {
    case Count: return QStringLiteral("プレイ回数");
    case Last: return QStringLiteral("最終プレイ");
    case Time: return QStringLiteral("合計時間");
    }
    return QString();
}

PlayHistoryView::PlayHistoryView(PlayRecorder &recorder, const Catalogue &catalogue, GameList &list,
                                 GameListModel *model, const Settings &settings, const QString &programDir,
                                 LaunchController *launcher, const Widgets &widgets, QObject *parent)
    : QObject(parent), m_recorder(recorder), m_c(catalogue), m_list(list), m_model(model), m_settings(settings),
      m_programDir(programDir), m_launcher(launcher), m_w(widgets)
{
    // Default for showMessage: a warning box over the list's window, or without a parent when
    // there is no list. Recorder failures go through it.
    showMessage = [this](const QString &text) {
        QMessageBox::warning(m_w.list ? m_w.list->window() : nullptr, QStringLiteral("Kestrelan"), text);
    };
    const PlayHistory &h = m_recorder.history();
    auto figures = [this, &h](int record) { return h.figuresOf(m_c[record].ZipName); };
    auto right = QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
    // m_first is the model column of the first play column. The three columns are added one after
    // another, and saved sort columns are stored relative to m_first.
    m_first = m_model->addColumn({caption(Count), [figures, right](int record, int role) -> QVariant {
                                      const int n = figures(record).count;
                                      if (role == Qt::TextAlignmentRole)
                                          return right;
                                      // Alignment is given for every record but text only for a
                                      // count above zero, so unplayed rows stay blank.
                                      return role == Qt::DisplayRole && n > 0 ? QVariant(QString::number(n)) : QVariant();
                                  }});
    m_model->addColumn({caption(Last), [figures](int record, int role) -> QVariant {
                            const QDateTime last = figures(record).last;
                            if (role != Qt::DisplayRole || !last.isValid())
                                return {};
                            // Shown in local time as year/month/day hours:minutes; an invalid time
                            // leaves the cell blank.
                            return last.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm"));
                        }});
    m_model->addColumn({caption(Time), [figures, right](int record, int role) -> QVariant {
                            const PlayHistory::Figures f = figures(record);
                            if (role == Qt::TextAlignmentRole)
                                return right;
                            if (role != Qt::DisplayRole || f.count == 0)
                                return {};
                            return PlayHistory::duration(f.seconds);
                        }});
    if (m_w.list) {
        QHeaderView *header = m_w.list->horizontalHeader();
        // All three columns start hidden; restoreState or the header menu shows them.
        for (int c = Count; c <= Time; ++c)
            header->setSectionHidden(column(Column(c)), true);
        header->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(header, &QWidget::customContextMenuRequested, this, &PlayHistoryView::headerMenu);
    }
    if (m_w.infoPanel) {
        // The plays row is added only when the panel uses a grid layout. It goes below the last
        // row, with the label in column 0 and the field spanning columns 1 and 2.
        if (auto *grid = qobject_cast<QGridLayout *>(m_w.infoPanel->layout())) {
            m_field = new QLineEdit(m_w.infoPanel);
            m_field->setObjectName(QStringLiteral("edtPlays"));
            m_field->setReadOnly(true);
            const int row = grid->rowCount();
            grid->addWidget(new QLabel(QStringLiteral("プレイ:"), m_w.infoPanel), row, 0);
            grid->addWidget(m_field, row, 1, 1, 2);
        }
    }
    if (m_w.recent)
        connect(m_w.recent, &QMenu::aboutToShow, this, &PlayHistoryView::buildRecentMenu);
    connect(&m_recorder, &PlayRecorder::changed, this, &PlayHistoryView::historyChanged);
    connect(&m_recorder, &PlayRecorder::failed, this, [this](const QString &text) { showMessage(text); });
}

void PlayHistoryView::setColumnShown(Column c, bool shown)
{
    if (!m_w.list)
        return;
    QHeaderView *header = m_w.list->horizontalHeader();
    const bool wasHidden = header->isSectionHidden(column(c));
    header->setSectionHidden(column(c), !shown);
    // Sizing happens only on a change from hidden to shown, so a width already set by the user, or
    // restored, is kept.
    if (!shown || !wasHidden)
        return;
    // Wide enough for its caption and its longest value.
    static const char *const widest[] = {"99999", "0000/00/00 00:00", "000:00:00"};
    // The width is the larger of two: the widest sample value plus 16, or the caption plus 24. The
    // last-play column, for example, measures "0000/00/00 00:00".
    const int text = m_w.list->fontMetrics().horizontalAdvance(QString::fromLatin1(widest[c])) + 16;
    const int title = header->fontMetrics().horizontalAdvance(caption(c)) + 24;
    header->resizeSection(column(c), qMax(title, text));
}

QString PlayHistoryView::stateFileName()
{
    return QStringLiteral("kestrelan.playcolumns");
}

void PlayHistoryView::restoreState(const QString &programDir)
{
    const QString path = QDir(programDir).filePath(stateFileName());
    // A missing file or list leaves the columns hidden and unsorted.
    if (!m_w.list || !QFileInfo::exists(path))
        return;
    QStringList lines;
    try {
        lines = TextFile::readLines(path);
    } catch (const TextFile::ReadError &) {
        return; // a view state that cannot be read is only a view state
    }
    if (lines.value(0) != kPlayColumnsFormat)
        return;
    for (const QString &line : lines.mid(1)) {
        const QStringList f = TextFile::splitTab(line);
        bool okColumn = false, okValue = false, okWidth = false;
        const int c = f.value(1).toInt(&okColumn);
        const int value = f.value(2).toInt(&okValue);
        // Each line is either "column", index, shown, width or "sort", index, direction. The index
        // is relative to the first play column, and lines with a bad index are skipped.
        if (!okColumn || !okValue || c < Count || c > Time)
            continue;
        if (f.value(0) == u"column" && f.size() == 4) {
            const int width = f.value(3).toInt(&okWidth);
            setColumnShown(Column(c), value != 0);
            // setColumnShown runs first, so a saved width in the range 20 to 2000 overrides its
            // default sizing; any other width is ignored.
            if (okWidth && width >= 20 && width <= 2000)
                m_w.list->horizontalHeader()->resizeSection(column(Column(c)), width);
        } else if (f.value(0) == u"sort" && f.size() == 3 && (value == 1 || value == -1)) {
            m_sortColumn = column(Column(c));
            m_direction = value;
            applyOrder();
        }
    }
}

bool PlayHistoryView::saveState(const QString &programDir) const
{
    // Without a list there is nothing to save, and that counts as success.
    if (!m_w.list)
        return true;
    const QHeaderView *header = m_w.list->horizontalHeader();
    QStringList lines{kPlayColumnsFormat};
    for (int c = Count; c <= Time; ++c) {
        const int logical = column(Column(c));
        lines << QStringLiteral("column\t%1\t%2\t%3")
                     .arg(c)
                     .arg(header->isSectionHidden(logical) ? 0 : 1)
                     .arg(header->sectionSize(logical));
    }
    // The sort line is written only while the list still has a lead direction. Its column is made
    // relative to m_first, as restoreState expects.
    if (sortColumn() >= 0)
        lines << QStringLiteral("sort\t%1\t%2").arg(sortColumn() - m_first).arg(m_direction);
    return TextFile::writeLines(QDir(programDir).filePath(stateFileName()), lines, TextFile::Encoding::Utf8);
}

void PlayHistoryView::headerMenu(const QPoint &at)
{
    // The menu is built anew for each request, and exec blocks until it closes. Its actions, and
    // so their toggled connections, go with it.
    QMenu menu(m_w.list);
    for (int c = Count; c <= Time; ++c) {
        QAction *a = menu.addAction(caption(Column(c)));
        a->setCheckable(true);
        a->setChecked(!m_w.list->horizontalHeader()->isSectionHidden(column(Column(c))));
        connect(a, &QAction::toggled, this, [this, c](bool on) {
            setColumnShown(Column(c), on);
            // A column that is switched on is scrolled into view on the current row.
            if (on && m_w.list->currentIndex().isValid())
                m_w.list->scrollTo(m_w.list->model()->index(m_w.list->currentIndex().row(), column(Column(c))));
        });
    }
    menu.exec(m_w.list->horizontalHeader()->mapToGlobal(at));
}

int PlayHistoryView::sortColumn() const
{
    // A play column counts as sorted only while GameList keeps a lead direction, whatever
    // m_sortColumn still holds.
    return m_list.leadDirection() != 0 ? m_sortColumn : -1;
}

bool PlayHistoryView::showSortMark()
{
    if (sortColumn() < 0 || !m_w.list)
        return false;
    SortArrow::show(m_w.list->horizontalHeader(), m_sortColumn, m_direction > 0);
    return true;
}

bool PlayHistoryView::columnClicked(int logical)
{
    // A click outside the play columns clears the lead key if one is set, and returns false so the
    // caller's own sorting handles it.
    if (logical < m_first || logical > column(Time)) {
        if (m_list.leadDirection() != 0) {
            m_sortColumn = -1;
            m_list.setLeadKey({}, 0);
        }
        return false;
    }
    // With no rows the click is taken but nothing is sorted.
    if (m_list.rows().empty())
        return true;
    // The first click on a column sorts with direction -1, and another click on the same column
    // flips it. For example, clicking Count, Count, then Last gives -1, 1, -1.
    m_direction = sortColumn() == logical ? -m_direction : -1;
    m_sortColumn = logical;
    applyOrder();
    return true;
}

void PlayHistoryView::applyOrder()
{
    if (m_sortColumn < 0)
        return;
    const PlayHistory &h = m_recorder.history();
    // One value per catalogue record, with 0 for machines never played. History entries whose zip
    // is not in the catalogue are skipped.
    std::vector<qint64> values(size_t(m_c.size()), 0);
    for (auto it = h.figures().cbegin(); it != h.figures().cend(); ++it) {
        const int record = m_c.FindZip(it.key());
        if (record < 0)
            continue;
        const PlayHistory::Figures &f = it.value();
        // The model column is turned back into a Column. Last play sorts by seconds since the
        // epoch; any other column sorts by total seconds.
        switch (m_sortColumn - m_first) {
        case Count: values[size_t(record)] = f.count; break;
        case Last: values[size_t(record)] = f.last.toSecsSinceEpoch(); break;
        default: values[size_t(record)] = f.seconds; break;
        }
    }
    m_list.setLeadKey(std::move(values), m_direction);
    showSortMark();
    // The list keeps its horizontal place: the clicked column stays in view.
    QScrollBar *bar = m_w.list ? m_w.list->horizontalScrollBar() : nullptr;
    const int across = bar ? bar->value() : 0;
    m_model->reload();
    reordered();
    if (bar)
        bar->setValue(across);
}

void PlayHistoryView::catalogueChanged()
{
    // A new catalogue can move records, so the per-record values are rebuilt.
    if (sortColumn() >= 0)
        applyOrder();
}

void PlayHistoryView::historyChanged()
{
    m_model->refresh();
    if (sortColumn() >= 0)
        applyOrder();
    // The current record is shown again so the plays field reflects the new figures.
    show(m_record, Selection::GameList);
}

void PlayHistoryView::show(int record, Selection::Source)
{
    // The record is kept even without a field, so historyChanged can show it again.
    m_record = record;
    if (!m_field)
        return;
    if (!m_c.hasRecord(record)) {
        m_field->clear();
        return;
    }
    m_field->setText(PlayHistory::summary(m_recorder.history().figuresOf(m_c[record].ZipName)));
}

void PlayHistoryView::buildRecentMenu()
{
    QMenu *menu = m_w.recent;
    menu->clear();
    // The menu is cleared and rebuilt from the history each time it is about to show.
    const QStringList machines = m_recorder.history().recentMachines(kRecentGames);
    for (const QString &zip : machines) {
        const int record = m_c.FindZip(zip);
        QString text = record >= 0 ? (english() ? m_c[record].DescE : m_c[record].DescJ) : zip;
        // & is doubled so Qt does not read it as a mnemonic marker.
        text.replace(u'&', QStringLiteral("&&"));
        // A known machine gets its description in the current language and its row icon; an
        // unknown one shows its bare zip name.
        QAction *a = record >= 0 ? menu->addAction(Icons::row(GameListModel::rowImage(m_c[record])), text)
                                 : menu->addAction(text);
        a->setData(zip);
        // A machine the catalogue no longer has cannot be started from here.
        a->setEnabled(record >= 0);
        connect(a, &QAction::triggered, this, [this, zip] { runRecent(zip); });
    }
    if (machines.isEmpty())
        menu->addAction(QStringLiteral("(なし)"))->setEnabled(false);
}

void PlayHistoryView::runRecent(const QString &zip)
{
    const TMameExe *profile = Launcher::currentProfile(m_settings);
    // Nothing happens without a launcher or a usable profile, or when the machine has left the
    // catalogue since the menu was built.
    if (!m_launcher || !profile || !Launcher::usable(*profile, m_programDir) || m_c.FindZip(zip) < 0)
        return;
    m_launcher->RunGame(zip);
}
