/*
 * A dialog for editing the favourites as a tree, with a tree view that handles its own drag and
 * drop. The FavoriteTree in m_tree is the model. New folder, delete, move out and drop change
 * m_tree first, then rebuild() clears the view, recreates every item from the tree and reselects a
 * node by id. A folder rename is the exception: it is made in the item and copied into m_tree.
 * Each item carries its node id under IdRole, so selections and drops map back to the tree by id.
 * Drop decisions go from the view to the dialog through the canDrop and dropped callbacks.
 */
#include "unitFavorites/frmFavorites.h"

#include "unitFavorites/FavoriteList.h"
#include "Unit1/Icons.h"

#include <QAction>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Our drags carry the tree's address beside the node, so a drag from
// another tree (or another program) is told apart.
QByteArray dragPayload(const FavoritesTreeWidget *tree, int id)
{
    // The payload is the view's address in decimal, one space, then the node id; draggedId splits
    // it at that space.
    return QByteArray::number(reinterpret_cast<quintptr>(tree)) + ' ' + QByteArray::number(id);
}

} // namespace

FavoritesTreeWidget::FavoritesTreeWidget(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("TreeView1"));
    setHeaderHidden(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    // InternalMove only sets the mode; startDrag and dropEvent below keep the view from moving or
    // removing items itself.
    setDragDropMode(QAbstractItemView::InternalMove);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The user cannot collapse items; together with the itemCollapsed handler in the dialog, every
    // folder stays open.
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    // Editing starts with the edit key or a click on an already selected item; only folder items
    // get ItemIsEditable, so only folders can be renamed.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

QStringList FavoritesTreeWidget::mimeTypes() const
{
    return {mimeType()};
}

QMimeData *FavoritesTreeWidget::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    if (items.isEmpty())
        return nullptr;
    auto *mime = new QMimeData;
    // Only the first item is carried; with single selection there is at most one.
    mime->setData(mimeType(), dragPayload(this, items.first()->data(0, IdRole).toInt()));
    return mime;
}

int FavoritesTreeWidget::draggedId(const QMimeData *mime) const
{
    if (!mime || !mime->hasFormat(mimeType()))
        return -1;
    const QList<QByteArray> parts = mime->data(mimeType()).split(' ');
    bool ok1 = false, ok2 = false;
    // A payload from a different view address, or one without exactly two parts, yields -1.
    if (parts.size() != 2 || parts[0].toULongLong(&ok1) != reinterpret_cast<quintptr>(this))
        return -1;
    const int id = parts[1].toInt(&ok2);
    return ok1 && ok2 ? id : -1;
}

int FavoritesTreeWidget::idAt(const QPoint &viewportPos) const
{
    const QTreeWidgetItem *item = itemAt(viewportPos);
    return item ? item->data(0, IdRole).toInt() : -1;
}

bool FavoritesTreeWidget::accepts(const QMimeData *mime, const QPoint &pos) const
{
    const int d = draggedId(mime);
    const int t = idAt(pos);
    // Without a canDrop callback nothing is accepted.
    return d >= 0 && t >= 0 && canDrop && canDrop(d, t);
}

void FavoritesTreeWidget::dragEnterEvent(QDragEnterEvent *event)
{
    // Entry accepts any drag from this view; the target check waits for dragMoveEvent, where a
    // position is known.
    if (draggedId(event->mimeData()) >= 0)
        event->acceptProposedAction();
    else
        event->ignore();
}

void FavoritesTreeWidget::dragMoveEvent(QDragMoveEvent *event)
{
    // The base call comes first because it sets the event's acceptance itself; the lines below
    // then override that decision.
    QTreeWidget::dragMoveEvent(event); // auto-scroll and the indicator
    if (accepts(event->mimeData(), event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void FavoritesTreeWidget::dropEvent(QDropEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (!accepts(event->mimeData(), pos)) {
        event->ignore();
        return;
    }
    const int d = draggedId(event->mimeData());
    const int t = idAt(pos);
    // The tree is rebuilt from the rules; the view must not move items itself.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The callback receives ids rather than items, since the rebuild it triggers replaces every
    // item.
    if (dropped)
        dropped(d, t);
}

void FavoritesTreeWidget::startDrag(Qt::DropActions supportedActions)
{
    // The view's own drag would remove the selected rows after a move; here
    // the drop rebuilds the tree from the rules, so the drag only carries the node.
    Q_UNUSED(supportedActions)
    QTreeWidgetItem *item = currentItem();
    // With no current item there is nothing to drag.
    if (!item)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(mimeData({item}));
    drag->setPixmap(item->icon(0).pixmap(16, 16));
    // exec blocks until the drop is done, and its result is ignored, so no rows are removed
    // whatever action the target reports.
    drag->exec(Qt::MoveAction);
}

void FavoritesTreeWidget::mousePressEvent(QMouseEvent *event)
{
    // A right click selects the node under the mouse before the menu opens.
    if (event->button() == Qt::RightButton) {
        // A right click on empty space leaves the current item as it is.
        if (QTreeWidgetItem *item = itemAt(event->position().toPoint()))
            setCurrentItem(item);
    }
    QTreeWidget::mousePressEvent(event);
}

TfrmFavorites::TfrmFavorites(const Catalogue &catalogue, bool english, QWidget *parent)
    : QDialog(parent), m_catalogue(catalogue), m_english(english)
{
    // Builds the widgets, routes each button through its action so that buttons, shortcuts and the
    // popup menu share one handler, and wires the view's signals to the tree.
    setObjectName(QStringLiteral("frmFavorites"));
    setWindowTitle(QStringLiteral("お気に入りの編集"));
    setMinimumSize(600, 600);
    const QString hint = QStringLiteral("フォルダは1階層まで追加できます。並べ替えはドラッグで行います。");
    setToolTip(hint);

    TreeView1 = new FavoritesTreeWidget(this);
    TreeView1->setToolTip(hint);
    auto *hintLabel = new QLabel(hint, this);
    hintLabel->setObjectName(QStringLiteral("lblHint"));

    actNewFolder = new QAction(QStringLiteral("新規フォルダ"), this);
    actNewFolder->setObjectName(QStringLiteral("actNewFolder"));
    actNewFolder->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    actDeleteTreeNode = new QAction(QStringLiteral("削除..."), this);
    actDeleteTreeNode->setObjectName(QStringLiteral("actDeleteTreeNode"));
    actDeleteTreeNode->setShortcut(QKeySequence(Qt::Key_Delete));
    actMoveOutTreeNode = new QAction(QStringLiteral("フォルダから出す"), this);
    actMoveOutTreeNode->setObjectName(QStringLiteral("actMoveOutTreeNode"));
    for (QAction *a : {actNewFolder, actDeleteTreeNode, actMoveOutTreeNode}) {
        // The actions are added to the dialog itself, so with WindowShortcut, Ctrl+N and Delete
        // work wherever the focus is inside the dialog.
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    PopupMenu1 = new QMenu(this);
    PopupMenu1->addAction(actNewFolder);
    PopupMenu1->addAction(actMoveOutTreeNode);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(actDeleteTreeNode);

    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // With auto-default off, a focused button never takes over the default role, so OK stays
        // the default button.
        b->setAutoDefault(false);
        return b;
    };
    btnNewFolder = button("btnNewFolder", actNewFolder->text());
    btnMoveOut = button("btnMoveOut", actMoveOutTreeNode->text());
    btnDelete = button("btnDelete", actDeleteTreeNode->text());
    btnSaveClose = button("btnSaveClose", QStringLiteral("OK"));
    btnCancel = button("btnCancel", QStringLiteral("キャンセル"));
    btnSaveClose->setDefault(true);

    auto *side = new QVBoxLayout;
    side->addWidget(btnNewFolder);
    side->addWidget(btnMoveOut);
    side->addWidget(btnDelete);
    side->addStretch(1);
    side->addWidget(btnSaveClose);
    side->addWidget(btnCancel);
    auto *body = new QHBoxLayout;
    body->addWidget(TreeView1, 1);
    body->addLayout(side);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(hintLabel);
    layout->addLayout(body, 1);

    // Like FavoritesMenu's function members, ask can be replaced after construction; by default it
    // asks a Yes/No question.
    ask = [this](const QString &text) {
        return QMessageBox::question(this, QStringLiteral("削除確認"), text, QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes;
    };

    connect(actNewFolder, &QAction::triggered, this, &TfrmFavorites::actNewFolderExecute);
    connect(actDeleteTreeNode, &QAction::triggered, this, &TfrmFavorites::actDeleteTreeNodeExecute);
    connect(actMoveOutTreeNode, &QAction::triggered, this, &TfrmFavorites::actMoveOutTreeNodeExecute);
    connect(btnNewFolder, &QPushButton::clicked, actNewFolder, &QAction::trigger);
    connect(btnMoveOut, &QPushButton::clicked, actMoveOutTreeNode, &QAction::trigger);
    connect(btnDelete, &QPushButton::clicked, actDeleteTreeNode, &QAction::trigger);
    // The buttons follow their actions' enabled state through changed, so updateActions only needs
    // to set the actions.
    connect(actMoveOutTreeNode, &QAction::changed, btnMoveOut, [this] { btnMoveOut->setEnabled(actMoveOutTreeNode->isEnabled()); });
    connect(actDeleteTreeNode, &QAction::changed, btnDelete, [this] { btnDelete->setEnabled(actDeleteTreeNode->isEnabled()); });
    connect(btnSaveClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A click makes the node current before it selects it: both changes count.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, &TfrmFavorites::updateActions);
    connect(TreeView1, &QTreeWidget::itemSelectionChanged, this, &TfrmFavorites::updateActions);
    // Any collapse is undone at once, so every folder stays expanded.
    connect(TreeView1, &QTreeWidget::itemCollapsed, TreeView1, [](QTreeWidgetItem *item) { item->setExpanded(true); });
    connect(TreeView1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) {
        // rebuild sets item text while filling; m_filling keeps those changes from reaching
        // rename.
        if (m_filling)
            return;
        // rename ignores games, so only folder names reach the tree; a game item's text is its
        // caption and is never written back.
        m_tree.rename(item->data(0, FavoritesTreeWidget::IdRole).toInt(), item->text(0));
    });
    connect(TreeView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(TreeView1->viewport()->mapToGlobal(pos)); });
    TreeView1->canDrop = [this](int d, int t) { return m_tree.canDrop(d, t); };
    // A successful drop rebuilds the view with the dragged node selected; a refused drop changes
    // nothing.
    TreeView1->dropped = [this](int d, int t) {
        if (m_tree.drop(d, t))
            rebuild(d);
    };
    updateActions();
}

bool TfrmFavorites::setLines(const QStringList &lines, QString *error)
{
    QString message;
    // fromLines sets a message only on failure, so an empty list still loads as an empty tree.
    FavoriteTree tree = FavoriteTree::fromLines(lines, &message);
    if (!message.isEmpty()) {
        if (error)
            *error = message;
        return false;
    }
    // The tree is replaced only after a successful parse, so a failed call leaves the current tree
    // and view unchanged.
    m_tree = tree;
    rebuild(-1);
    return true;
}

QString TfrmFavorites::nodeCaption(const FavoriteTree::Node &node) const
{
    return node.folder ? node.text : FavoriteList::gameCaption(m_catalogue, node.text, m_english);
}

void TfrmFavorites::rebuild(int select)
{
    // The flag stays set while items are created, so the itemChanged signals from setText and
    // setData are ignored.
    m_filling = true;
    TreeView1->clear();
    QTreeWidgetItem *selected = nullptr;
    auto make = [&](const FavoriteTree::Node &node) {
        auto *item = new QTreeWidgetItem;
        item->setText(0, nodeCaption(node));
        item->setData(0, FavoritesTreeWidget::IdRole, node.id);
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
        if (node.folder) {
            item->setIcon(0, Icons::main(FavoriteList::kFolderImage));
            // Folders alone are editable. Games also accept drops, so the view can show its
            // indicator; whether a drop is accepted is still decided by canDrop.
            flags |= Qt::ItemIsEditable | Qt::ItemIsDropEnabled;
        } else {
            const int record = m_catalogue.FindZip(node.text);
            if (m_catalogue.hasRecord(record)) {
                const TRecordset &r = m_catalogue[record];
                // Example: Status set, Master unset and ROM unset give 0 + 1 + 4 = 5 in the row
                // image list.
                item->setIcon(0, Icons::row((r.Status ? 0 : 2) + (r.Master ? 0 : 1) + (r.ROM ? 0 : 4)));
            } else {
                item->setIcon(0, Icons::main(FavoriteList::kUnknownImage));
            }
            item->setData(0, FavoritesTreeWidget::DataRole, QVariant::fromValue(TFavData{node.text}));
            flags |= Qt::ItemIsDropEnabled;
        }
        item->setFlags(flags);
        if (node.id == select)
            selected = item;
        return item;
    };
    for (const FavoriteTree::Node &top : m_tree.nodes()) {
        QTreeWidgetItem *item = make(top);
        TreeView1->addTopLevelItem(item);
        for (const FavoriteTree::Node &c : top.children)
            item->addChild(make(c));
    }
    TreeView1->expandAll();
    m_filling = false;
    // Selecting after m_filling is cleared lets the resulting signals run updateActions; the
    // explicit call below covers the case with nothing selected.
    if (selected) {
        TreeView1->setCurrentItem(selected);
        TreeView1->scrollToItem(selected);
    }
    updateActions();
}

QTreeWidgetItem *TfrmFavorites::itemOf(int id) const
{
    // Only two levels are searched, since the tree never nests deeper.
    for (int t = 0; t < TreeView1->topLevelItemCount(); ++t) {
        QTreeWidgetItem *top = TreeView1->topLevelItem(t);
        if (top->data(0, FavoritesTreeWidget::IdRole).toInt() == id)
            return top;
        for (int c = 0; c < top->childCount(); ++c)
            if (top->child(c)->data(0, FavoritesTreeWidget::IdRole).toInt() == id)
                return top->child(c);
    }
    return nullptr;
}

int TfrmFavorites::selectedId() const
{
    const QTreeWidgetItem *item = TreeView1->currentItem();
    // A current item that is not selected counts as no selection; -1 matches no node, because ids
    // start at 1.
    return item && item->isSelected() ? item->data(0, FavoritesTreeWidget::IdRole).toInt() : -1;
}

void TfrmFavorites::updateActions()
{
    const int id = selectedId();
    const auto place = m_tree.place(id);
    actDeleteTreeNode->setEnabled(place.has_value());
    // Only members can be moved out; for top-level games and folders the action stays disabled.
    actMoveOutTreeNode->setEnabled(place && place->member());
}

void TfrmFavorites::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (parentWidget()) {
        const QRect owner = parentWidget()->window()->frameGeometry();
        // The dialog is centred on the owner window's frame each time it is shown.
        move(owner.center() - rect().center());
    }
    TreeView1->setFocus();
}

void TfrmFavorites::actNewFolderExecute()
{
    // With nothing selected, selectedId() gives -1 and the new folder is appended at the end.
    const int id = m_tree.newFolder(selectedId(), QStringLiteral("新しいフォルダ"));
    rebuild(id);
    if (QTreeWidgetItem *item = itemOf(id))
        TreeView1->scrollToItem(item);
    // Focus goes back to the tree after a button click, so the keyboard shortcuts and editing keys
    // act on it.
    TreeView1->setFocus();
}

void TfrmFavorites::actDeleteTreeNodeExecute()
{
    const int id = selectedId();
    const FavoriteTree::Node *node = m_tree.find(id);
    if (!node)
        return;
    // A folder's question warns that its members are deleted with it; a game's question shows its
    // caption.
    const QString text = node->folder
        ? QStringLiteral("フォルダ「") + node->text + QStringLiteral("」を削除しますか?\r\n\r\nフォルダ内の項目も削除されます。")
        : QStringLiteral("以下のお気に入り項目を削除しますか？\r\n\r\n") + nodeCaption(*node);
    if (ask(text)) {
        m_tree.remove(id);
        // Nothing is selected afterwards, so delete and move out stay disabled until the user
        // picks a node.
        rebuild(-1);
    }
    TreeView1->setFocus();
}

void TfrmFavorites::actMoveOutTreeNodeExecute()
{
    const int id = selectedId();
    // moveOut refuses top-level nodes and leaves the view alone; on success the moved node stays
    // selected.
    if (m_tree.moveOut(id))
        rebuild(id);
}
