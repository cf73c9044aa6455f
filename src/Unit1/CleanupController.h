#pragma once

#include "Common/MameFiles.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QAction;
class QWidget;
struct Settings;

// The per-game commands on MAME's files and the web look-ups: the four
// deletions with their questions, Testers, ArcadeDB and the driver source on
// GitHub. It follows the selection; its rules live in GameFiles and WebLookup.
class CleanupController : public QObject {
    Q_OBJECT

public:
    // LISTS are the widgets whose focus allows "delete all" (the two lists).
    CleanupController(QWidget *window, const Settings &settings, const QString &programDir,
                      const QHash<QString, QAction *> &actions, QList<QWidget *> lists, QObject *parent = nullptr);

    // The selection: the zip name, the game list's driver, and the source of the selected game.
    void setGame(const QString &zip, const QString &driver, const QString &source);
    // actDelUpdate and the captions of the look-ups.
    void updateActions();

    // Replaceable so that tests answer them: a Yes/No question, an error box, the browser.
    std::function<bool(const QString &text)> ask;
    std::function<void(const QString &text)> fail;
    std::function<void(const QUrl &url)> openUrl;

private:
    QAction *action(const char *name) const { return m_actions.value(QString::fromLatin1(name)); }
    bool listHasFocus() const;
    void clean(CleanupKind kind);
    void delCfg();
    void delNv();
    void delAutosave();
    void delAll();

    QWidget *m_window;
    const Settings &m_settings;
    QString m_programDir;
    QHash<QString, QAction *> m_actions;
    QList<QWidget *> m_lists;
    QString m_zip;
    QString m_driver;
    QString m_source;
};
