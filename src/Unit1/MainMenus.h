#pragma once

class ActionRegistry;
class QMenu;
class QMenuBar;
class QWidget;

// Every named action of the main window, with its caption, shortcut and check group.
void createMainActions(ActionRegistry &registry);

// The context menus the window shows; the menu bar is filled in place.
struct MainMenus {
    QMenu *PopupActionBar1 = nullptr; // game list
    QMenu *PopupActionBar2 = nullptr; // screenshot
    QMenu *PopupActionBar3 = nullptr; // search modes
    QMenu *PopupActionBar4 = nullptr; // family list
    // The other-profile submenus of the two list menus.
    QMenu *otherProfiles1 = nullptr;
    QMenu *otherProfiles4 = nullptr;
    // The favourites menu of the menu bar; its entries after the separator are built as it opens.
    QMenu *favorites = nullptr;
    // "最近遊んだゲーム" of the file menu, built as it opens.
    QMenu *recent = nullptr;
};
MainMenus buildMainMenus(ActionRegistry &registry, QMenuBar *bar, QWidget *owner);
