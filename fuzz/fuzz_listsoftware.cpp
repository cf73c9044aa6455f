// A saved -listsoftware output converted into softlists/_softlist.data. The
// converter skips outputs of 20 KiB or less, so filler lines follow the input.
// An odd first byte has it followed as a file MAME is still writing.
#include "FuzzSupport.h"

#include "Common/LineReader.h"
#include "Common/TextFile.h"
#include "Unit2/SoftlistImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int once = (Fuzz::quiet(), 0);
    (void)once;
    static const QByteArray filler = [] {
        QByteArray line(63, ' ');
        line += '\n';
        return QByteArray("\n") + line.repeated(22 * 1024 / 64);
    }();
    const QString path = Fuzz::put(QStringLiteral("listsoftware.xml"), Fuzz::bytes(data, size) + filler);
    try {
        // An odd first byte: followed as a file MAME is still writing.
        static const GrowingFile written{[] { return true; }, [] { return false; }};
        std::atomic<int> lists{0};
        if (size > 0 && (data[0] & 1))
            SoftlistImport::ParseListSoftware(path, Fuzz::scratch(), nullptr, &written, &lists);
        else
            SoftlistImport::ParseListSoftware(path, Fuzz::scratch(), nullptr);
    } catch (const TextFile::ReadError &) {
    }
    return 0;
}
