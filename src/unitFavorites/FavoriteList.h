#pragma once

#include "Common/Catalogue.h"

#include <QString>
#include <QStringList>
#include <QVector>

// Rules over the favourites list (the lines of "favorites.ini", prefix TAB
// value): adding a game and the entries of the favourites menu.
namespace FavoriteList {

constexpr int kCaptionLimit = 40;

// The prefix is the text before the first tab, the value the text after it.
QString prefix(const QString &line);
QString value(const QString &line);
bool isFolder(const QString &line);

// TEXT cut to its first 40 characters followed by "..." when it is longer.
QString cut(const QString &text);

// A game's caption: zip + " - " + its English or Japanese title, or
// " - <不明なゲーム>" when the catalogue does not know it (RECORD -1).
QString gameCaption(const Catalogue &catalogue, const QString &zip, bool english, int *record = nullptr);

// Main image list: 39..42 by status and master, + 4 without ROM; 47 unknown; 12 folder.
int menuImage(const Catalogue &catalogue, int record);
constexpr int kFolderImage = 12;
constexpr int kUnknownImage = 47;

enum class AddResult { Added, AlreadyThere, Full };
// Appends "-1" TAB ZIP unless ZIP is already a game of the list or the list is full.
AddResult add(QStringList &lines, const QString &zip);
QString alreadyThereMessage(const QString &zip);
QString fullMessage();

// One entry of the favourites menu.
struct MenuEntry {
    QString caption;
    int image = 0;
    int line = -1;         // the line it stands for; -1 for a folder
    bool folder = false;
    QVector<MenuEntry> members;
    QString zip;           // a game's zip name
};

QString menuErrorMessage();

// The menu's entries for LINES. A member line that comes before any folder
// goes to the top level.
QVector<MenuEntry> menuEntries(const QStringList &lines, const Catalogue &catalogue, bool english);

// The menu as text: folders as "[name]", members indented by two blanks,
// each caption followed by a TAB and the zip name.
QStringList menuText(const QVector<MenuEntry> &entries);

} // namespace FavoriteList
