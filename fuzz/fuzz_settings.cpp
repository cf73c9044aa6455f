// kestrelan.ini, and its per-machine flags carried onto a catalogue.
#include "FuzzSupport.h"

#include "Common/Settings.h"
#include "Common/TextFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int once = (Fuzz::quiet(), 0);
    (void)once;
    Fuzz::put(SettingsFile::fileName(), data, size);
    Settings s;
    try {
        // Only the folder is passed; put above gave the input the name SettingsFile::fileName()
        // inside it.
        SettingsFile::LoadSettings(Fuzz::scratch(), s);
    } catch (const TextFile::ReadError &) {
        return 0;
    }
    // Built anew for each input rather than kept static, so nothing applyStoredFlags does to one
    // input's catalogue reaches the next.
    Catalogue c = Fuzz::catalogue();
    SettingsFile::applyStoredFlags(c, s.romTemp, s.sampleTemp);
    SettingsFile::lines(s, c);
    return 0;
}
