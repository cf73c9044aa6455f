// A saved -listxml output, read in one pass or, after an odd first byte, in
// two parts cut near its middle (as a large file is).
#include "FuzzSupport.h"

#include "Common/TextFile.h"
#include "Unit2/ListXmlParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int once = (Fuzz::quiet(), 0);
    (void)once;
    const QString path = Fuzz::put(QStringLiteral("listxml.xml"), data, size);
    const qint64 threshold = size > 0 && (data[0] & 1) ? qint64(size / 2) : -1;
    try {
        ListXmlParser::parse(path, nullptr, threshold);
    } catch (const TextFile::ReadError &) {
    }
    return 0;
}
