#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// The favourites editor's tree as plain data, with its rules: one level of
// folders, games at the top level or inside a folder. Nodes are named by ids
// that stay the same while the tree is rearranged.
class FavoriteTree {
public:
    struct Node {
        int id = 0;
        bool folder = false;
        QString text; // folder name or zip name
        QVector<Node> children;
    };

    // Where a node sits: its top-level index and, for a member, its index in the folder.
    struct Place {
        int top = -1;
        int child = -1;
        bool member() const { return child >= 0; }
    };

    // The tree of the list's lines. A member line goes into the node at the
    // position its prefix names; a member line before any folder, or naming a
    // position that holds no folder, goes to the top level. A prefix that is
    // not a number fails with ERROR set and an empty tree.
    static FavoriteTree fromLines(const QStringList &lines, QString *error = nullptr);
    // The lines in display order: "f" TAB name, or the parent's absolute
    // position (or "-1") TAB zip.
    QStringList toLines() const;

    const QVector<Node> &nodes() const { return m_nodes; }
    int count() const;
    const Node *find(int id) const;
    std::optional<Place> place(int id) const;
    // The node's position among all nodes in display order.
    int position(int id) const;

    int addGame(const QString &zip, int folderId = -1);
    int addFolder(const QString &name);

    // A new folder right after the top-level node of SELECTED (or after the
    // folder of a selected member); at the end with nothing selected.
    int newFolder(int selected, const QString &name);
    void remove(int id);
    // A member goes to the top level directly after its folder.
    bool moveOut(int id);
    bool rename(int id, const QString &name);

    // Accepted when the dragged node is a game or the target a top-level node.
    bool canDrop(int dragged, int target) const;
    // Returns false (nothing changed) when the drop is not accepted.
    bool drop(int dragged, int target);

private:
    Node *findMutable(int id);
    Node take(int id);
    int m_next = 1;
    QVector<Node> m_nodes;
};
