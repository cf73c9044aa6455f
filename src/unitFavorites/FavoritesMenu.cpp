/*
 * Connects the main window's add and edit actions to the favourites list, which it holds by
 * reference, and rebuilds the favourites menu every time that menu is about to show. Adding goes
 * through FavoriteList::add. Editing runs TfrmFavorites on the list and writes its lines back only
 * when the dialog is accepted. Each game action in the menu stores the index of its line, and
 * RunFavorite2 reads that line when the action fires. showMessage, beep and runDialog are function
 * members whose Qt defaults can be replaced after construction.
 */
#include "unitFavorites/FavoritesMenu.h"

#include "Common/Launcher.h"
#include "Unit1/Icons.h"
#include "Unit1/LaunchController.h"
#include "unitFavorites/FavoriteList.h"
#include "unitFavorites/frmFavorites.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <exception>

FavoritesMenu::FavoritesMenu(QWidget *window, QStringList &favorites, const Catalogue &catalogue,
                             const Settings &settings, const QString &programDir,
                             const QHash<QString, QAction *> &actions, QMenu *menu, LaunchController *launcher,
                             QObject *parent)
    : QObject(parent), m_window(window), m_favorites(favorites), m_catalogue(catalogue), m_settings(settings),
      m_programDir(programDir), m_add(actions.value(QStringLiteral("actFavoriteAdd"))),
      m_open(actions.value(QStringLiteral("actFavOpen"))), m_menu(menu), m_launcher(launcher)
{
    // These defaults are assigned here, so a replacement has to be set after the constructor has
    // run.
    showMessage = [this](QMessageBox::Icon icon, const QString &text) {
        QMessageBox box(icon, QStringLiteral("Kestrelan"), text, QMessageBox::Ok, m_window);
        box.exec();
    };
    beep = [] { QApplication::beep(); };
    runDialog = [](QDialog *dialog) { return dialog->exec(); };
    connect(m_add, &QAction::triggered, this, &FavoritesMenu::actFavoriteAddExecute);
    connect(m_open, &QAction::triggered, this, &FavoritesMenu::actFavOpenExecute);
    // Editing is always available; adding stays disabled until setCurrentZip reports rows.
    m_open->setEnabled(true);
    m_add->setEnabled(false);
    if (m_menu)
        connect(m_menu, &QMenu::aboutToShow, this, &FavoritesMenu::buildMenu);
}

void FavoritesMenu::setCurrentZip(const QString &zip, bool listHasRows)
{
    m_zip = zip;
    // Enablement follows whether the list has rows, not whether ZIP is empty;
    // actFavoriteAddExecute handles the empty case.
    m_add->setEnabled(listHasRows);
}

void FavoritesMenu::actFavoriteAddExecute()
{
    // This also guards direct calls: nothing happens while the action is disabled or no zip is
    // set.
    if (!m_add->isEnabled() || m_zip.isEmpty())
        return;
    switch (FavoriteList::add(m_favorites, m_zip)) {
    case FavoriteList::AddResult::Added:
        // A successful add is confirmed only by a beep, without a message.
        beep();
        break;
    case FavoriteList::AddResult::AlreadyThere:
        showMessage(QMessageBox::Critical, FavoriteList::alreadyThereMessage(m_zip));
        break;
    case FavoriteList::AddResult::Full:
        showMessage(QMessageBox::Critical, FavoriteList::fullMessage());
        break;
    }
}

void FavoritesMenu::actFavOpenExecute()
{
    TfrmFavorites dialog(m_catalogue, english(), m_window);
    QString error;
    // Lines that fail to parse keep the editor from opening; the parse error is shown instead.
    if (!dialog.setLines(m_favorites, &error)) {
        showMessage(QMessageBox::Critical, error);
        return;
    }
    if (runDialog(&dialog) == QDialog::Accepted)
        m_favorites = dialog.lines();
}

void FavoritesMenu::RunFavorite2(int line)
{
    const TMameExe *profile = Launcher::currentProfile(m_settings);
    // LINE comes from the last built menu; the bounds check keeps an out-of-range index from
    // indexing the list. The line's value is the zip to start.
    if (!profile || !Launcher::usable(*profile, m_programDir) || line < 0 || line >= m_favorites.size())
        return;
    m_launcher->RunGame(FavoriteList::value(m_favorites[line]));
}

void FavoritesMenu::buildMenu()
{
    // A folder's entry is its submenu's menuAction, so deleting the submenu also takes its member
    // actions, which it owns; plain game actions are deleted alone. deleteLater defers the
    // deletion.
    for (QAction *a : m_built) {
        m_menu->removeAction(a);
        if (QMenu *sub = a->menu())
            sub->deleteLater();
        else
            a->deleteLater();
    }
    m_built.clear();
    if (m_favorites.isEmpty())
        return;
    // Captions are shown as they are: an "&" in a title is no mnemonic.
    auto shown = [](QString caption) { return caption.replace(u'&', QStringLiteral("&&")); };
    auto gameAction = [this, shown](const FavoriteList::MenuEntry &e, QObject *owner) {
        auto *a = new QAction(Icons::main(e.image), shown(e.caption), owner);
        a->setData(e.line);
        const int line = e.line;
        // The lambda captures only the line index, so the action does not depend on entries
        // outliving this call.
        connect(a, &QAction::triggered, this, [this, line] { RunFavorite2(line); });
        return a;
    };
    try {
        const QVector<FavoriteList::MenuEntry> entries = FavoriteList::menuEntries(m_favorites, m_catalogue, english());
        for (const FavoriteList::MenuEntry &e : entries) {
            QAction *a = nullptr;
            if (e.folder) {
                auto *sub = new QMenu(shown(e.caption), m_menu);
                sub->setIcon(Icons::main(e.image));
                for (const FavoriteList::MenuEntry &m : e.members)
                    sub->addAction(gameAction(m, sub));
                a = sub->menuAction();
            } else {
                a = gameAction(e, m_menu);
            }
            m_menu->addAction(a);
            m_built.append(a);
        }
    } catch (const std::exception &) {
        for (QAction *a : m_built) {
            m_menu->removeAction(a);
            if (QMenu *sub = a->menu())
                sub->deleteLater();
            else
                a->deleteLater();
        }
        m_built.clear();
        showMessage(QMessageBox::Critical, FavoriteList::menuErrorMessage());
    }
}
