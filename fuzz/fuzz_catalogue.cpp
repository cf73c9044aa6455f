// kestrelan.data as the start-up reads it, then the records the list rebuild
// indexes. One input in eight (by size) has its lines after the sixth repeated until
// there are over 4096 records, so that a large catalogue's conversion in two
// halves is driven too.
#include "FuzzSupport.h"

#include "Common/CatalogueFile.h"
#include "Common/TextFile.h"

static QByteArray large(const QByteArray &in)
{
    QList<QByteArray> lines = in.split('\n');
    if (lines.size() < 7)
        return in;
    const qsizetype head = 6;
    const qsizetype body = lines.size() - head;
    QByteArray out = in;
    if (!out.endsWith('\n'))
        out += '\n';
    for (qsizetype i = 0; lines.size() + i < 4100 + head; ++i)
        out += lines[head + i % body] + '\n';
    return out;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int once = (Fuzz::quiet(), 0);
    (void)once;
    QByteArray in = Fuzz::bytes(data, size);
    if (size % 8 == 7)
        in = large(in);
    const QString path = Fuzz::put(CatalogueFile::fileName(), in);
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
