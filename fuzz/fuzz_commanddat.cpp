// command.dat, every entry it holds and the sections the viewer cuts them into.
#include "FuzzSupport.h"

#include "unitCommandViewer/CommandDat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int once = (Fuzz::quiet(), 0);
    (void)once;
    CommandDat dat;
    if (!dat.load(Fuzz::put(CommandDat::fileName(), data, size)))
        abort();
    for (int i = 0; i < dat.entryCount(); ++i)
        CommandDat::splitSections(dat.entry(i));
    for (const TCommandIndex &row : dat.commandIndex())
        dat.lookup(row.zip, QStringLiteral("pacman"));
    return 0;
}
