// history.dat, its index by zip name and the memo text of a catalogue's games.
#include "FuzzSupport.h"

#include "Common/DatFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int once = (Fuzz::quiet(), 0);
    (void)once;
    static const Catalogue c = Fuzz::catalogue();
    DatTables t;
    t.setHistory(DatFile::parseHistory(Fuzz::bytes(data, size)));
    for (const TRecordset &r : c.records)
        t.FindHistory(r.ZipName);
    for (int i = 0; i < c.size(); ++i)
        t.memoText(c, i);
    return 0;
}
