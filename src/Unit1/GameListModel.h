#pragma once

#include "Common/Catalogue.h"

#include <QAbstractTableModel>

#include <functional>
#include <vector>

class GameList;

// The game list's rows: row → catalogue position through the engine's rows;
// texts are produced when a row is drawn.
class GameListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int RecordRole = Qt::UserRole + 1;

    GameListModel(const Catalogue &catalogue, const GameList &list, QObject *parent);

    // The rows changed as a whole (a rebuild or a sort).
    void reload();
    // The visible texts changed (titles, language, ROM flags).
    void refresh();
    void setEnglish(bool english) { m_english = english; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static int rowImage(const TRecordset &r);
    static QStringList captions();

    // A column after the six, drawn by its owner: DATA gets the record and the role.
    struct ExtraColumn {
        QString caption;
        std::function<QVariant(int record, int role)> data;
    };
    // Its logical index.
    int addColumn(ExtraColumn column);

private:
    // The list's own columns, before the added ones.
    static constexpr int ownColumns() { return 6; }

    const Catalogue &m_c;
    const GameList &m_list;
    bool m_english = false;
    std::vector<ExtraColumn> m_extra;
};

// The family list of the edit panel.
class FamilyListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    FamilyListModel(const Catalogue &catalogue, QObject *parent);

    void setRecords(std::vector<int> records);
    const std::vector<int> &records() const { return m_records; }
    void setEnglish(bool english) { m_english = english; }
    void refresh();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const Catalogue &m_c;
    std::vector<int> m_records;
    bool m_english = false;
};
