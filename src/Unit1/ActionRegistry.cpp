#include "Unit1/ActionRegistry.h"

#include <QAction>
#include <QMenu>
#include <QRegularExpression>
#include <QWidget>

QAction *ActionRegistry::add(const char *name, const char *caption, const QKeySequence &key, bool built)
{
    auto *a = new QAction(QString::fromUtf8(caption), m_owner);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    a->setEnabled(built);
    a->setProperty("built", built);
    m_owner->addAction(a);
    m_actions.insert(a->objectName(), a);
    return a;
}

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
    static const QRegularExpression mnemonic(QStringLiteral("\\(&.\\)$"));
    const QRegularExpressionMatch m = mnemonic.match(own);
    QString text = caption;
    text.remove(mnemonic);
    return m.hasMatch() ? text + m.captured(0) : text;
}

QAction *ActionRegistry::menuItem(QMenu *menu, const char *name, const char *caption, Caption mode) const
{
    QAction *a = (*this)(name);
    Q_ASSERT(a);
    if (!caption) {
        menu->addAction(a);
        return a;
    }
    const QString own = QString::fromUtf8(caption);
    auto *line = new QAction(own, menu);
    line->setObjectName(a->objectName() + QStringLiteral("_menu"));
    auto sync = [a, line, own, mode] {
        if (mode == Caption::Follow)
            line->setText(followedCaption(a->text(), own));
        line->setEnabled(a->isEnabled());
        line->setCheckable(a->isCheckable());
        line->setChecked(a->isChecked());
        line->setIcon(a->icon());
        line->setShortcut(a->shortcut());
        line->setShortcutContext(Qt::WidgetShortcut);
    };
    sync();
    QObject::connect(a, &QAction::changed, line, sync);
    QObject::connect(line, &QAction::triggered, a, [a] { a->trigger(); });
    menu->addAction(line);
    return line;
}
