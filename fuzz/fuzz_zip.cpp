// A downloaded dat archive: its history.dat unpacked into the dat folder.
// The folder is emptied after each run.
#include "FuzzSupport.h"

#include "unitHttp/CloudUpdate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int once = (Fuzz::quiet(), 0);
    (void)once;
    const QString archive = Fuzz::put(QStringLiteral("history.zip"), data, size);
    QDir out(QDir(Fuzz::scratch()).filePath(QStringLiteral("dats")));
    out.mkpath(QStringLiteral("."));
    unpackMember(archive, QStringLiteral("history.dat"), out.filePath(QStringLiteral("history.dat")), CloudUpdate::History);
    out.removeRecursively();
    return 0;
}
