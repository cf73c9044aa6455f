// The header of a recording (.inp) that a playback takes its machine from.
#include "FuzzSupport.h"

#include "Common/Launcher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int once = (Fuzz::quiet(), 0);
    (void)once;
    const QString path = Fuzz::put(QStringLiteral("play@Profile.inp"), data, size);
    Launcher::ReadInpGameName(path);
    Launcher::inpProfileTitle(path);
    return 0;
}
