// version.ini, and the version combo made from it.
#include "FuzzSupport.h"

#include "Common/TextFile.h"
#include "Common/Vocabulary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int once = (Fuzz::quiet(), 0);
    (void)once;
    // ReadVersionIni is handed the scratch folder, where the input now lies as version.ini.
    Fuzz::put(QStringLiteral("version.ini"), data, size);
    VersionTable t;
    try {
        t = ReadVersionIni(Fuzz::scratch());
    } catch (const TextFile::ReadError &) {
        return 0;
    }
    const QStringList items = t.comboItems();
    // Runs from -1 to items.size() inclusive: every combo index, plus one below the range and one
    // past its end.
    for (int i = -1; i <= items.size(); ++i)
        t.tableIndexForCombo(i);
    return 0;
}
