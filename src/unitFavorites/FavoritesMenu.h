#pragma once

#include "Common/Catalogue.h"
#include "Common/Settings.h"

#include <QHash>
#include <QMessageBox>
#include <QObject>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;
class QWidget;
class LaunchController;

// The main window's favourites: the add and edit actions, the favourites
// menu built each time it opens, and starting a favourite.
class FavoritesMenu : public QObject {
    Q_OBJECT

public:
    FavoritesMenu(QWidget *window, QStringList &favorites, const Catalogue &catalogue, const Settings &settings,
                  const QString &programDir, const QHash<QString, QAction *> &actions, QMenu *menu,
                  LaunchController *launcher, QObject *parent = nullptr);

    // The selection changed: the zip name of the selected game (empty for none).
    void setCurrentZip(const QString &zip, bool listHasRows);

    void actFavoriteAddExecute();
    void actFavOpenExecute();
    // Starts the game of line LINE with the current profile, when it is usable.
    void RunFavorite2(int line);
    // Replaces last opening's entries by the list's.
    void buildMenu();

    // Whether the captions use the English titles.
    std::function<bool()> english = [] { return false; };
    std::function<void(QMessageBox::Icon icon, const QString &text)> showMessage;
    std::function<void()> beep;
    // Runs the editor; replaceable so that tests drive it.
    std::function<int(QDialog *dialog)> runDialog;

private:
    QWidget *m_window;
    QStringList &m_favorites;
    const Catalogue &m_catalogue;
    const Settings &m_settings;
    QString m_programDir;
    QAction *m_add;
    QAction *m_open;
    QMenu *m_menu;
    LaunchController *m_launcher;
    QList<QAction *> m_built;
    QString m_zip;
};
