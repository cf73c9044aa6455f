// kestrelan.data as the start-up reads it, then the records the list rebuild indexes.
#include "FuzzSupport.h"

#include "Common/CatalogueFile.h"
#include "Common/TextFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int once = (Fuzz::quiet(), 0);
    (void)once;
    const QString path = Fuzz::put(CatalogueFile::fileName(), data, size);
    Catalogue c;
    try {
        if (CatalogueFile::load(path, c) != CatalogueFile::Loaded)
            return 0;
    } catch (const TextFile::ReadError &) {
        return 0;
    }
    c.BuildZipIndex();
    for (const TRecordset &r : c.records)
        c.FindZip(r.ZipName);
    CatalogueFile::minimumRecords(c.versionText);
    return 0;
}
