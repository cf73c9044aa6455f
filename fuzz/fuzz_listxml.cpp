// A saved -listxml output, read in one pass or, after an odd first byte, in
// two parts cut near its middle (as a large file is), or, when the first
// byte's second bit is set, followed as a file MAME is still writing.
#include "FuzzSupport.h"

#include "Common/LineReader.h"
#include "Common/TextFile.h"
#include "Unit2/ListXmlParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int once = (Fuzz::quiet(), 0);
    (void)once;
    const QString path = Fuzz::put(QStringLiteral("listxml.xml"), data, size);
    const qint64 threshold = size > 0 && (data[0] & 1) ? qint64(size / 2) : -1;
    try {
        if (size > 0 && (data[0] & 2)) {
            static const GrowingFile written{[] { return true; }, [] { return false; }};
            ListXmlParser::Counters counters;
            ListXmlParser::parseGrowing(path, written, &counters, nullptr);
        } else {
            ListXmlParser::parse(path, nullptr, threshold);
        }
    } catch (const TextFile::ReadError &) {
    }
    return 0;
}
