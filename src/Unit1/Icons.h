#pragma once

#include <QIcon>
#include <QPixmap>

// The program's own artwork, drawn by code: crisp at any scale, no files.
namespace Icons {

// Images of the main list that the window uses by name.
enum Main : int {
    JapaneseTitles = 1,
    EnglishTitles = 2,
    CloudUpdate = 3,
    MameProfile = 4,
    Clear = 27,
    Collapse = 32,
    Expand = 33,
};

// The main image list (status strip, tool buttons, menus), by index.
QIcon main(int index);
// The picture of a main-list image at 16 × 16 logical pixels for the given device pixel ratio.
QPixmap mainPixmap(int index, qreal dpr);
// The action image list (the property filter's icons), by index.
QIcon action(int index);
// Row icons of the game and family lists: 0 working master, 1 working clone,
// 2 non-working master, 3 non-working clone, + 4 when the ROM set is missing.
QIcon row(int index);

} // namespace Icons
