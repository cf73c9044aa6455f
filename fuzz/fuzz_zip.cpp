// A downloaded dat archive unpacked into the dat folder: every member checked,
// then written. The folder is emptied after each run.
#include "FuzzSupport.h"

#include "unitHttp/CloudUpdate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int once = (Fuzz::quiet(), 0);
    (void)once;
    const QString archive = Fuzz::put(QStringLiteral("history.zip"), data, size);
    QDir out(QDir(Fuzz::scratch()).filePath(QStringLiteral("dats")));
    out.mkpath(QStringLiteral("."));
    unpackArchive(archive, out.path());
    out.removeRecursively();
    return 0;
}
