/*
 * Provides two table models over the catalogue that share one cell function, cellData, so texts,
 * icons, odd-row shading and the record role look the same in both lists. GameListModel maps each
 * row through the GameList engine's row order to a catalogue position. It shows six own columns
 * followed by any columns that other owners add with addColumn. FamilyListModel shows an explicit
 * vector of positions in seven fixed columns. Neither model stores cell text: reload and
 * setRecords reset views after the rows change, and refresh signals that every cell changed after
 * texts change.
 */
#include "Unit1/GameListModel.h"

#include "Common/GameList.h"
#include "Unit1/Icons.h"

#include <QBrush>
#include <QColor>

namespace {

// Light grey background for odd view rows (1, 3, 5 …); even rows get no brush.
const QColor kOddRow(245, 245, 245);

} // namespace

GameListModel::GameListModel(const Catalogue &catalogue, const GameList &list, QObject *parent)
    : QAbstractTableModel(parent), m_c(catalogue), m_list(list)
{
}

void GameListModel::reload()
{
    // The model holds no rows of its own, because rowCount reads m_list live. An empty reset pair
    // is enough to make views query everything again.
    beginResetModel();
    endResetModel();
}

void GameListModel::refresh()
{
    // With no rows, index(-1, …) would be invalid, so no signal is sent.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int GameListModel::rowCount(const QModelIndex &parent) const
{
    // The list reports zero rows until the engine's keys are ready, so views never read rows()
    // before then.
    return parent.isValid() || !m_list.keysReady() ? 0 : static_cast<int>(m_list.rows().size());
}

int GameListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ownColumns() + static_cast<int>(m_extra.size());
}

int GameListModel::addColumn(ExtraColumn column)
{
    // A new column always goes at the end, and its logical index is the old count: with six own
    // columns and one added, the next one gets 7.
    const int logical = columnCount();
    beginInsertColumns(QModelIndex(), logical, logical);
    m_extra.push_back(std::move(column));
    endInsertColumns();
    return logical;
}

int GameListModel::rowImage(const TRecordset &r)
{
    // Each false flag adds a bit that Icons::row decodes. For example, Status false, Master true
    // and ROM false give 2+0+4 = 6, which is drawn as a red filled circle, faded and struck
    // through.
    return (r.Status ? 0 : 2) + (r.Master ? 0 : 1) + (r.ROM ? 0 : 4);
}

QStringList GameListModel::captions()
{
    return {QStringLiteral("ゲーム名"), QStringLiteral("ZIP名"), QStringLiteral("メーカー"),
            QStringLiteral("年度"), QStringLiteral("マスタ"), QStringLiteral("ドライバ")};
}

// One cell of either list: the same texts, icons and odd-row colour; the
// family list's seventh column marks untranslated titles.
static QVariant cellData(const Catalogue &c, int record, int row, int column, int role, bool english)
{
    // An unknown position yields an empty value for every role.
    if (!c.hasRecord(record))
        return {};
    const TRecordset &r = c[record];
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case 0: return english ? r.DescE : r.DescJ;
        case 1: return r.ZipName;
        case 2: return r.Maker;
        case 3: return r.Year;
        case 4: return r.CloneOf;
        case 5: return r.Source;
        default:
            // Column 6 and beyond show a cross when both the Japanese title and the kana equal the
            // English title, and a circle otherwise.
            return (r.DescJ == r.DescE && r.Kana == r.DescE) ? QStringLiteral("×") : QStringLiteral("○");
        }
    case Qt::DecorationRole:
        return column == 0 ? QVariant(Icons::row(GameListModel::rowImage(r))) : QVariant();
    case Qt::BackgroundRole:
        // Parity comes from the view row, not the record, so the shading follows the displayed
        // order after sorting.
        return row % 2 ? QVariant(QBrush(kOddRow)) : QVariant();
    case GameListModel::RecordRole:
        // RecordRole lets other code map a view row back to its catalogue position.
        return record;
    default:
        return {};
    }
}

QVariant GameListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int record = m_list.rows()[size_t(index.row())];
    // The column is shifted past the own columns: column 7 becomes extra 1.
    const int extra = index.column() - ownColumns();
    // Added columns answer only display, alignment and tooltip roles. Other roles fall through to
    // cellData, so those cells still get odd-row shading and RecordRole.
    if (extra >= 0 && extra < static_cast<int>(m_extra.size())
        && (role == Qt::DisplayRole || role == Qt::TextAlignmentRole || role == Qt::ToolTipRole))
        return m_c.hasRecord(record) ? m_extra[size_t(extra)].data(record, role) : QVariant();
    return cellData(m_c, record, index.row(), index.column(), role, m_english);
}

QVariant GameListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return {};
    // Sections below six take the fixed captions; later sections take the caption their owner
    // gave.
    return section < ownColumns() ? captions()[section] : m_extra[size_t(section - ownColumns())].caption;
}

FamilyListModel::FamilyListModel(const Catalogue &catalogue, QObject *parent)
    : QAbstractTableModel(parent), m_c(catalogue)
{
}

void FamilyListModel::setRecords(std::vector<int> records)
{
    beginResetModel();
    // The vector is moved in between the reset calls, so views never see the new rows before the
    // reset begins.
    m_records = std::move(records);
    endResetModel();
}

void FamilyListModel::refresh()
{
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int FamilyListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_records.size());
}

int FamilyListModel::columnCount(const QModelIndex &parent) const
{
    // The seventh column is the translation mark that cellData produces in its default case.
    return parent.isValid() ? 0 : 7;
}

QVariant FamilyListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    return cellData(m_c, m_records[size_t(index.row())], index.row(), index.column(), role, m_english);
}

QVariant FamilyListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char *const captions[] = {"ゲーム名", "ZIP名", "メーカー", "年度", "マスタ", "ソース", "訳"};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 7)
        return {};
    return QString::fromUtf8(captions[section]);
}
