#pragma once

#include "Common/Catalogue.h"
#include "unitFavorites/FavoriteTree.h"

#include <QDialog>
#include <QMetaType>
#include <QStringList>
#include <QTreeWidget>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPushButton;

// The payload of a game node.
struct TFavData {
    QString zip;
};
Q_DECLARE_METATYPE(TFavData)

// The editor's tree: accepts only its own nodes, over a node, by the tree's rules.
class FavoritesTreeWidget : public QTreeWidget {
    Q_OBJECT

public:
    static constexpr int IdRole = Qt::UserRole + 1;
    static constexpr int DataRole = Qt::UserRole + 2;
    static QString mimeType() { return QStringLiteral("application/x-kestrelan-favorite"); }

    explicit FavoritesTreeWidget(QWidget *parent = nullptr);

    std::function<bool(int dragged, int target)> canDrop;
    std::function<void(int dragged, int target)> dropped;

    // The node a drag carries when it comes from this tree; -1 otherwise.
    int draggedId(const QMimeData *mime) const;
    int idAt(const QPoint &viewportPos) const;

protected:
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    bool accepts(const QMimeData *mime, const QPoint &pos) const;
};

// The favourites editor: folders and games arranged by dragging, written back on OK.
class TfrmFavorites : public QDialog {
    Q_OBJECT

public:
    TfrmFavorites(const Catalogue &catalogue, bool english, QWidget *parent = nullptr);

    // The tree of LINES; false with the message in ERROR when a line cannot be read.
    bool setLines(const QStringList &lines, QString *error = nullptr);
    // The list as OK writes it.
    QStringList lines() const { return m_tree.toLines(); }
    const FavoriteTree &tree() const { return m_tree; }
    // The item of node ID.
    QTreeWidgetItem *itemOf(int id) const;
    int selectedId() const;

    // The Yes/No question before a deletion; replaceable so that tests answer it.
    std::function<bool(const QString &text)> ask;

    FavoritesTreeWidget *TreeView1 = nullptr;
    QPushButton *btnNewFolder = nullptr;
    QPushButton *btnMoveOut = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnSaveClose = nullptr;
    QPushButton *btnCancel = nullptr;
    QAction *actNewFolder = nullptr;
    QAction *actDeleteTreeNode = nullptr;
    QAction *actMoveOutTreeNode = nullptr;
    QMenu *PopupMenu1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild(int select);
    void updateActions();
    void actNewFolderExecute();
    void actDeleteTreeNodeExecute();
    void actMoveOutTreeNodeExecute();
    QString nodeCaption(const FavoriteTree::Node &node) const;

    const Catalogue &m_catalogue;
    bool m_english;
    FavoriteTree m_tree;
    bool m_filling = false;
};
