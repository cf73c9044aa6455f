#pragma once

#include <QHash>
#include <QKeySequence>
#include <QString>

class QAction;
class QMenu;
class QWidget;

// The window's named actions. Features find their actions here by name and
// bind their own handlers; menus hold lines that mirror them.
class ActionRegistry {
public:
    explicit ActionRegistry(QWidget *owner) : m_owner(owner) {}

    // A command whose part of the program is not built yet stays visible but disabled.
    QAction *add(const char *name, const char *caption, const QKeySequence &key = {}, bool built = true);
    QAction *get(const QString &name) const { return m_actions.value(name); }
    QAction *operator()(const char *name) const { return get(QString::fromLatin1(name)); }
    const QHash<QString, QAction *> &all() const { return m_actions; }
    QWidget *owner() const { return m_owner; }

    // Puts the action itself in MENU: one QAction per command, so its shortcut
    // is never ambiguous whatever menus show it. A caption of the line's own
    // (the menus word some commands differently, with their own mnemonic) is
    // the action's text while that menu is open; a line that follows the
    // caption shows the action's caption as it changes, with the line's mnemonic.
    enum class Caption { Own, Follow };
    QAction *menuItem(QMenu *menu, const char *name, const char *caption = nullptr, Caption mode = Caption::Own) const;

    // What MENU shows for ACTION (the line's caption when it has one).
    static QString menuCaption(const QMenu *menu, const QAction *action);

    // The action's CAPTION with the mnemonic of the line's caption OWN (unless CAPTION has one inside).
    static QString followedCaption(const QString &caption, const QString &own);

private:
    QWidget *m_owner;
    QHash<QString, QAction *> m_actions;
};
