// favorites.ini, and the menu and the adding rule over its lines.
#include "FuzzSupport.h"

#include "Common/Favorites.h"
#include "Common/TextFile.h"
#include "unitFavorites/FavoriteList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A function-local static is set up only once, so Fuzz::quiet runs on the first input and
    // every later input skips it.
    static const int once = (Fuzz::quiet(), 0);
    (void)once;
    static const Catalogue c = Fuzz::catalogue();
    // Favorites::read below gets only the folder, so the input is placed there under the name
    // Favorites::fileName() gives.
    Fuzz::put(Favorites::fileName(), data, size);
    Favorites::ReadResult read;
    try {
        read = Favorites::read(Fuzz::scratch());
    } catch (const TextFile::ReadError &) {
        return 0;
    }
    for (bool english : {false, true})
        FavoriteList::menuText(FavoriteList::menuEntries(read.lines, c, english));
    FavoriteList::add(read.lines, QStringLiteral("pacman"));
    return 0;
}
