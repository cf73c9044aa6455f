#include "Common/XmlText.h"

#include <QByteArray>

#include <cstring>

namespace XmlText {

qsizetype find(QByteArrayView haystack, QByteArrayView needle)
{
#if defined(__GLIBC__)
    const void *at = memmem(haystack.data(), static_cast<size_t>(haystack.size()), needle.data(),
                            static_cast<size_t>(needle.size()));
    return at ? static_cast<const char *>(at) - haystack.data() : -1;
#else
    return haystack.indexOf(needle);
#endif
}

QByteArrayView attr(QByteArrayView line, QByteArrayView name)
{
    // name + "=" with the character before it, as " name=" and "<name=".
    char probe[64];
    const qsizetype n = name.size();
    if (n + 2 > qsizetype(sizeof probe))
        return {};
    std::memcpy(probe + 1, name.data(), static_cast<size_t>(n));
    probe[n + 1] = '=';
    probe[0] = ' ';
    const QByteArrayView withBlank(probe, n + 2);
    if (!contains(line, withBlank)) {
        probe[0] = '<';
        if (!contains(line, QByteArrayView(probe, n + 2)))
            return {};
    }
    const qsizetype at = find(line, QByteArrayView(probe + 1, n + 1));
    const qsizetype start = at + n + 2; // past "=" and the opening quote
    if (start > line.size())
        return {};
    const qsizetype end = line.indexOf('"', start);
    return end < 0 ? line.sliced(start) : line.sliced(start, end - start);
}

QString GetXmlAttr(const QString &name, const QString &line)
{
    const QByteArray l = line.toUtf8();
    const QByteArray n = name.toUtf8();
    return QString::fromUtf8(attr(l, n));
}

void replaceAll(QString &text, const QString &find, const QString &with)
{
    if (text.contains(find, Qt::CaseInsensitive))
        text.replace(find, with, Qt::CaseInsensitive);
}

QString DecodeXmlEntities(QString text)
{
    if (!text.contains(u'&'))
        return text;
    replaceAll(text, QStringLiteral("&quot;"), QStringLiteral("\""));
    replaceAll(text, QStringLiteral("&lt;"), QStringLiteral("<"));
    replaceAll(text, QStringLiteral("&gt;"), QStringLiteral(">"));
    replaceAll(text, QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

QByteArrayView elementText(QByteArrayView line)
{
    const qsizetype gt = line.indexOf('>');
    if (gt < 0)
        return {};
    const qsizetype lt = line.indexOf('<', gt + 1);
    return lt < 0 ? line.sliced(gt + 1) : line.sliced(gt + 1, lt - gt - 1);
}

} // namespace XmlText
