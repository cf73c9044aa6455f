/*
 * Keeps a window's named QActions and lets menus show lines worded differently from the action
 * itself. add() makes each action a child of the owner widget, adds it to that widget so its
 * shortcut works window-wide, and indexes it by object name. menuItem() puts that same action into
 * a menu and, when a line caption is given, attaches one MenuLineCaptions helper per menu that
 * swaps the action's text while the menu is open and puts it back when it closes.
 * followedCaption() merges a changing action caption with a line's mnemonic, and menuCaption()
 * reports what a menu shows for an action.
 */
#include "Unit1/ActionRegistry.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QWidget>

#include <list>

// The action belongs to m_owner and is added to it, so a WindowShortcut fires while that window is
// active, whichever menus also hold it. A second add with the same name replaces the hash entry,
// but the earlier action stays on the owner.
QAction *ActionRegistry::add(const char *name, const char *caption, const QKeySequence &key, bool built)
{
    auto *a = new QAction(QString::fromUtf8(caption), m_owner);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    // The "built" property keeps the flag after later setEnabled calls change the enabled state
    // with the context.
    a->setEnabled(built);
    a->setProperty("built", built);
    m_owner->addAction(a);
    m_actions.insert(a->objectName(), a);
    return a;
}

// Scans CAPTION for '&': a '&' followed by anything but a second '&' is a mnemonic of its own, and
// CAPTION is kept unless it ends with ')'. A "&&" is an escaped ampersand and is stepped over.
// Otherwise a trailing "(&x)" is cut from CAPTION and OWN's trailing "(&x)" is appended. Example:
// caption "Play pacman(&P)" with own "Start(&S)" gives "Play pacman(&S)"; "&Play" stays "&Play";
// "Play" with own "Start" (no match) stays "Play".
QString ActionRegistry::followedCaption(const QString &caption, const QString &own)
{
    // A caption with a mnemonic of its own is shown as it is.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] == u'&') {
            if (caption[i + 1] != u'&' && !caption.endsWith(u')'))
                return caption;
            ++i;
        }
    }
    // Matches only a bracketed mnemonic at the very end, such as "(&S)"; it is built once and
    // shared by every call.
    static const QRegularExpression mnemonic(QStringLiteral("\\(&.\\)$"));
    const QRegularExpressionMatch m = mnemonic.match(own);
    QString text = caption;
    // A caption without a trailing "(&x)" is left as it is.
    text.remove(mnemonic);
    return m.hasMatch() ? text + m.captured(0) : text;
}

namespace {

// The captions one menu gives its lines while it is open. The action's own
// caption comes back when the menu closes, before a chosen line's action runs.
class MenuLineCaptions : public QObject {
public:
    // Parented to the menu, so it lives as long as the menu; the object name is how lineCaptions
    // finds the single helper of a menu. The captions are swapped on aboutToShow and put back on
    // aboutToHide.
    explicit MenuLineCaptions(QMenu *menu) : QObject(menu)
    {
        setObjectName(QStringLiteral("menuLineCaptions"));
        connect(menu, &QMenu::aboutToShow, this, [this] { apply(); });
        connect(menu, &QMenu::aboutToHide, this, [this] { restore(); });
    }

    // Lines live in a std::list, so the Line references taken in the loops below stay valid when
    // more lines are pushed. One action may have several lines, and each is updated.
    void add(QAction *action, const QString &own, ActionRegistry::Caption mode)
    {
        m_lines.push_back({action, own, mode, {}, {}});
        // A handler that renames the action while the menu is open (the update
        // handlers run as a menu opens) renames the action's own caption.
        connect(action, &QAction::changed, this, [this, action] {
            // m_setting drops the changed signal raised by show()'s own setText. While the menu is
            // closed nothing is done, because apply() reads the text afresh on the next open.
            if (!m_open || m_setting)
                return;
            for (Line &l : m_lines)
                if (l.action == action && action->text() != l.shown) {
                    l.base = action->text();
                    show(l);
                }
        });
    }

    // While the menu is open this is the caption already on screen. While it is closed it is the
    // caption the line would show for the action's present text. An action with no line shows its
    // own text.
    QString shownFor(const QAction *action) const
    {
        for (const Line &l : m_lines)
            if (l.action == action)
                return m_open ? l.shown : captionFor(l, action->text());
        return action->text();
    }

private:
    struct Line {
        QPointer<QAction> action;
        QString own;
        ActionRegistry::Caption mode;
        QString base;  // the action's own caption while the menu is open
        QString shown; // what the menu shows
    };

    // In Own mode BASE is ignored and the line always shows its fixed caption.
    static QString captionFor(const Line &l, const QString &base)
    {
        return l.mode == ActionRegistry::Caption::Follow ? ActionRegistry::followedCaption(base, l.own) : l.own;
    }

    void show(Line &l)
    {
        l.shown = captionFor(l, l.base);
        m_setting = true;
        l.action->setText(l.shown);
        m_setting = false;
    }

    // The m_open guard keeps a repeated aboutToShow from taking a swapped caption as the base. A
    // line whose action was deleted (null QPointer) is skipped.
    void apply()
    {
        if (m_open)
            return;
        m_open = true;
        for (Line &l : m_lines) {
            if (!l.action)
                continue;
            l.base = l.action->text();
            show(l);
        }
    }

    // Only a text still equal to what the line showed is put back, so a text set from elsewhere
    // while the menu was open is not overwritten. m_setting keeps these setText calls from
    // reaching the changed handler.
    void restore()
    {
        if (!m_open)
            return;
        m_open = false;
        m_setting = true;
        for (Line &l : m_lines)
            if (l.action && l.action->text() == l.shown)
                l.action->setText(l.base);
        m_setting = false;
    }

    std::list<Line> m_lines;
    bool m_open = false;
    bool m_setting = false;
};

// Only direct children are searched. dynamic_cast yields null for any other child that happens to
// carry the same object name.
MenuLineCaptions *lineCaptions(const QMenu *menu)
{
    return dynamic_cast<MenuLineCaptions *>(
        menu->findChild<QObject *>(QStringLiteral("menuLineCaptions"), Qt::FindDirectChildrenOnly));
}

} // namespace

// The registry's own action is added, not a copy, so its shortcut and enabled state are the same
// in every menu. The name must be registered, which the assert checks in debug builds. The menu's
// helper is made on its first captioned line.
QAction *ActionRegistry::menuItem(QMenu *menu, const char *name, const char *caption, Caption mode) const
{
    QAction *a = (*this)(name);
    Q_ASSERT(a);
    menu->addAction(a);
    if (caption) {
        MenuLineCaptions *captions = lineCaptions(menu);
        if (!captions)
            captions = new MenuLineCaptions(menu);
        captions->add(a, QString::fromUtf8(caption), mode);
    }
    return a;
}

// A menu without a helper shows the action's own text.
QString ActionRegistry::menuCaption(const QMenu *menu, const QAction *action)
{
    const MenuLineCaptions *captions = lineCaptions(menu);
    return captions ? captions->shownFor(action) : action->text();
}
