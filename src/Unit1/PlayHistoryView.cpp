#include "Unit1/PlayHistoryView.h"

#include "Common/Catalogue.h"
#include "Common/GameList.h"
#include "Common/Launcher.h"
#include "Common/PlayRecorder.h"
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
#include <QMessageBox>
#include <QTableView>

namespace {

constexpr int kRecentGames = 20;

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
    showMessage = [this](const QString &text) {
        QMessageBox::warning(m_w.list ? m_w.list->window() : nullptr, QStringLiteral("Kestrelan"), text);
    };
    const PlayHistory &h = m_recorder.history();
    auto figures = [this, &h](int record) { return h.figuresOf(m_c[record].ZipName); };
    auto right = QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
    m_first = m_model->addColumn({caption(Count), [figures, right](int record, int role) -> QVariant {
                                      const int n = figures(record).count;
                                      if (role == Qt::TextAlignmentRole)
                                          return right;
                                      return role == Qt::DisplayRole && n > 0 ? QVariant(QString::number(n)) : QVariant();
                                  }});
    m_model->addColumn({caption(Last), [figures](int record, int role) -> QVariant {
                            const QDateTime last = figures(record).last;
                            if (role != Qt::DisplayRole || !last.isValid())
                                return {};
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
        for (int c = Count; c <= Time; ++c)
            header->setSectionHidden(column(Column(c)), true);
        header->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(header, &QWidget::customContextMenuRequested, this, &PlayHistoryView::headerMenu);
    }
    if (m_w.infoPanel) {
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
    header->setSectionHidden(column(c), !shown);
    if (shown && header->sectionSize(column(c)) < 40)
        header->resizeSection(column(c), c == Last ? 120 : 70);
}

void PlayHistoryView::headerMenu(const QPoint &at)
{
    QMenu menu(m_w.list);
    for (int c = Count; c <= Time; ++c) {
        QAction *a = menu.addAction(caption(Column(c)));
        a->setCheckable(true);
        a->setChecked(!m_w.list->horizontalHeader()->isSectionHidden(column(Column(c))));
        connect(a, &QAction::toggled, this, [this, c](bool on) { setColumnShown(Column(c), on); });
    }
    menu.exec(m_w.list->horizontalHeader()->mapToGlobal(at));
}

int PlayHistoryView::sortColumn() const
{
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
    if (logical < m_first || logical > column(Time)) {
        if (m_list.leadDirection() != 0) {
            m_sortColumn = -1;
            m_list.setLeadKey({}, 0);
        }
        return false;
    }
    if (m_list.rows().empty())
        return true;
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
    std::vector<qint64> values(size_t(m_c.size()), 0);
    for (auto it = h.figures().cbegin(); it != h.figures().cend(); ++it) {
        const int record = m_c.FindZip(it.key());
        if (record < 0)
            continue;
        const PlayHistory::Figures &f = it.value();
        switch (m_sortColumn - m_first) {
        case Count: values[size_t(record)] = f.count; break;
        case Last: values[size_t(record)] = f.last.toSecsSinceEpoch(); break;
        default: values[size_t(record)] = f.seconds; break;
        }
    }
    m_list.setLeadKey(std::move(values), m_direction);
    showSortMark();
    m_model->reload();
    reordered();
}

void PlayHistoryView::catalogueChanged()
{
    if (sortColumn() >= 0)
        applyOrder();
}

void PlayHistoryView::historyChanged()
{
    m_model->refresh();
    if (sortColumn() >= 0)
        applyOrder();
    show(m_record, Selection::GameList);
}

void PlayHistoryView::show(int record, Selection::Source)
{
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
    const QStringList machines = m_recorder.history().recentMachines(kRecentGames);
    for (const QString &zip : machines) {
        const int record = m_c.FindZip(zip);
        QString text = record >= 0 ? (english() ? m_c[record].DescE : m_c[record].DescJ) : zip;
        text.replace(u'&', QStringLiteral("&&"));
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
    if (!m_launcher || !profile || !Launcher::usable(*profile, m_programDir) || m_c.FindZip(zip) < 0)
        return;
    m_launcher->RunGame(zip);
}
