/*
 * Holds the favourites editor's tree and converts it to and from the list's lines. fromLines adds
 * nodes in line order and reads each game's prefix as an absolute display position; toLines writes
 * those positions back in the same scheme. Every node gets a fresh id from m_next, starting at 1,
 * which no rearrangement changes; find, place and position locate ids by walking top-level nodes
 * and their children. The editing calls rearrange m_nodes directly and keep the one-level shape,
 * because folders are only ever placed at the top level.
 */
#include "unitFavorites/FavoriteTree.h"

#include "unitFavorites/FavoriteList.h"

FavoriteTree FavoriteTree::fromLines(const QStringList &lines, QString *error)
{
    FavoriteTree tree;
    // Position among all nodes → id, in display order as they are added.
    QVector<int> byPosition;
    // Runs parallel to byPosition, so a prefix naming a game's position is told apart from one
    // naming a folder.
    QVector<bool> positionIsFolder;
    for (const QString &line : lines) {
        const QString prefix = FavoriteList::prefix(line);
        const QString value = FavoriteList::value(line);
        if (prefix == QLatin1String("f")) {
            byPosition.append(tree.addFolder(value));
            positionIsFolder.append(true);
            continue;
        }
        bool ok = false;
        // "-1" parses to -1, which matches no position and sends the game to the top level.
        const int n = prefix.toInt(&ok);
        if (!ok) {
            if (error)
                *error = QStringLiteral("'%1' is not a valid integer value").arg(prefix);
            // Returning a fresh tree discards every node read so far; the message reaches the
            // caller only when ERROR is non-null.
            return FavoriteTree();
        }
        int parent = -1;
        // Example: lines "f A", "-1 x", "0 y". A is at position 0 and x at 1; "0" names A, so y
        // joins A, and after the recount y is at 1 and x at 2.
        if (n >= 0 && n < byPosition.size() && positionIsFolder[n])
            parent = byPosition[n];
        tree.addGame(value, parent);
        // Positions count in display order, so a member added to an earlier
        // folder would shift every later position: recount.
        byPosition.clear();
        positionIsFolder.clear();
        for (const Node &top : tree.m_nodes) {
            byPosition.append(top.id);
            positionIsFolder.append(top.folder);
            for (const Node &c : top.children) {
                byPosition.append(c.id);
                positionIsFolder.append(false);
            }
        }
    }
    return tree;
}

QStringList FavoriteTree::toLines() const
{
    QStringList out;
    int position = 0;
    for (const Node &top : m_nodes) {
        // Positions count top-level nodes and children together, exactly as fromLines recounts
        // them, so the written numbers read back to the same folders.
        const int parent = position++;
        if (top.folder)
            out.append(QStringLiteral("f\t") + top.text);
        else
            out.append(QStringLiteral("-1\t") + top.text);
        for (const Node &c : top.children) {
            ++position;
            out.append(QString::number(parent) + u'\t' + c.text);
        }
    }
    return out;
}

int FavoriteTree::count() const
{
    int n = 0;
    for (const Node &top : m_nodes)
        n += 1 + top.children.size();
    return n;
}

const FavoriteTree::Node *FavoriteTree::find(int id) const
{
    // The const is cast away only to share the search; the returned pointer is const, so nothing
    // is changed through it.
    return const_cast<FavoriteTree *>(this)->findMutable(id);
}

FavoriteTree::Node *FavoriteTree::findMutable(int id)
{
    for (Node &top : m_nodes) {
        if (top.id == id)
            return &top;
        for (Node &c : top.children)
            if (c.id == id)
                return &c;
    }
    return nullptr;
}

std::optional<FavoriteTree::Place> FavoriteTree::place(int id) const
{
    for (int t = 0; t < m_nodes.size(); ++t) {
        // A child index of -1 marks a top-level node, which is what Place::member() tests.
        if (m_nodes[t].id == id)
            return Place{t, -1};
        const QVector<Node> &children = m_nodes[t].children;
        for (int c = 0; c < children.size(); ++c)
            if (children[c].id == id)
                return Place{t, c};
    }
    return std::nullopt;
}

int FavoriteTree::position(int id) const
{
    int p = 0;
    for (const Node &top : m_nodes) {
        if (top.id == id)
            return p;
        ++p;
        for (const Node &c : top.children) {
            if (c.id == id)
                return p;
            ++p;
        }
    }
    return -1;
}

int FavoriteTree::addGame(const QString &zip, int folderId)
{
    Node n;
    n.id = m_next++;
    n.text = zip;
    // A folderId that names no node, or names a game, puts the game at the top level instead.
    if (Node *folder = folderId >= 0 ? findMutable(folderId) : nullptr; folder && folder->folder)
        folder->children.append(n);
    else
        m_nodes.append(n);
    return n.id;
}

int FavoriteTree::addFolder(const QString &name)
{
    Node n;
    n.id = m_next++;
    n.folder = true;
    n.text = name;
    m_nodes.append(n);
    return n.id;
}

int FavoriteTree::newFolder(int selected, const QString &name)
{
    Node n;
    n.id = m_next++;
    n.folder = true;
    n.text = name;
    const auto p = place(selected);
    // A selected member yields its folder's top index, so the new folder follows that folder. With
    // no selection, or with the selection in the last top-level node, the folder is appended.
    if (!p || p->top == m_nodes.size() - 1)
        m_nodes.append(n);
    else
        m_nodes.insert(p->top + 1, n);
    return n.id;
}

FavoriteTree::Node FavoriteTree::take(int id)
{
    const auto p = place(id);
    Node n;
    // An unknown id returns a default Node (id 0) and leaves the tree unchanged.
    if (!p)
        return n;
    if (p->member())
        n = m_nodes[p->top].children.takeAt(p->child);
    else
        n = m_nodes.takeAt(p->top);
    return n;
}

void FavoriteTree::remove(int id)
{
    take(id);
}

bool FavoriteTree::moveOut(int id)
{
    const auto p = place(id);
    // Top-level nodes and unknown ids are refused.
    if (!p || !p->member())
        return false;
    const Node n = take(id);
    // P was read before the take, and removing a child does not shift top-level indices, so p->top
    // + 1 is still directly after the folder.
    m_nodes.insert(p->top + 1, n);
    return true;
}

bool FavoriteTree::rename(int id, const QString &name)
{
    Node *n = findMutable(id);
    if (!n || !n->folder)
        return false;
    n->text = name;
    return true;
}

bool FavoriteTree::canDrop(int dragged, int target) const
{
    const Node *d = find(dragged);
    const auto t = place(target);
    if (!d || !t || dragged == target)
        return false;
    // A folder may only land beside a top-level node; a game may go anywhere, including into a
    // folder or beside a member.
    return !d->folder || !t->member();
}

bool FavoriteTree::drop(int dragged, int target)
{
    if (!canDrop(dragged, target))
        return false;
    const Place from = *place(dragged);
    const Place to = *place(target);
    const bool targetIsFolder = find(target)->folder;
    const bool draggedIsFolder = find(dragged)->folder;
    // A game dropped on a folder becomes that folder's last member, even when it was already
    // inside that folder.
    if (!draggedIsFolder && targetIsFolder) {
        const Node n = take(dragged);
        findMutable(target)->children.append(n);
        return true;
    }
    // At the target's level: before it unless the dragged node came from a
    // smaller index among its own siblings.
    const int fromIndex = from.member() ? from.child : from.top;
    const int toIndex = to.member() ? to.child : to.top;
    // Example: siblings a, b, c. Dragging a (0) onto c (2) gives before = false and leaves b, c,
    // a; dragging c onto a gives before = true and leaves c, a, b.
    const bool before = fromIndex >= toIndex;
    const Node n = take(dragged);
    // The target's place is looked up again, because taking the dragged node can shift the
    // target's index.
    const Place t = *place(target);
    QVector<Node> &level = t.member() ? m_nodes[t.top].children : m_nodes;
    const int index = t.member() ? t.child : t.top;
    level.insert(before ? index : index + 1, n);
    return true;
}
