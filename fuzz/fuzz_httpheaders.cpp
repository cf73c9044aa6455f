// The header block of a check's response, cut into name/value pairs as an
// HTTP/1.1 reply hands them over (status line first, folded lines joined,
// up to the first empty line), then read for the file's length and tag.
#include "FuzzSupport.h"

#include "unitHttp/CloudUpdate.h"

#include <QList>
#include <QPair>

static QList<QPair<QByteArray, QByteArray>> headerPairs(const QByteArray &block)
{
    QList<QPair<QByteArray, QByteArray>> pairs;
    const QList<QByteArray> lines = block.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            break;
        if ((line[0] == ' ' || line[0] == '\t') && !pairs.isEmpty()) {
            pairs.last().second += ' ' + line.trimmed();
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        pairs.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return pairs;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int once = (Fuzz::quiet(), 0);
    (void)once;
    qint64 length = 0;
    QString tag;
    CloudUpdate::readFileHeaders(headerPairs(Fuzz::bytes(data, size)), length, tag);
    if (length < 0)
        abort();
    return 0;
}
