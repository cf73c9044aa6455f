// mame32j.lst in any of its encodings (UTF-8 with or without a mark, UTF-16
// either way, Shift_JIS), applied to a catalogue in order and to one out of it.
#include "FuzzSupport.h"

#include "Common/TextFile.h"
#include "Common/TitleList.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int once = (Fuzz::quiet(), 0);
    (void)once;
    static const Catalogue ordered = Fuzz::catalogue();
    static const Catalogue unordered = [] {
        Catalogue c = Fuzz::catalogue();
        std::reverse(c.records.begin(), c.records.end());
        return c;
    }();
    Fuzz::put(QStringLiteral("mame32j.lst"), data, size);
    for (const Catalogue *base : {&ordered, &unordered}) {
        Catalogue c = *base;
        try {
            TitleList::ReadTitleList(c, Fuzz::scratch());
        } catch (const TextFile::ReadError &) {
            return 0;
        }
        TitleList::titleListLines(c, true);
    }
    return 0;
}
