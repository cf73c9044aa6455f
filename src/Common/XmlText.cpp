#include "Common/XmlText.h"

#include <QByteArray>

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace XmlText {

// The lines searched are short and the needles fixed texts: sixteen places
// at a time are tested for the needle's first and last character, and only
// where both are right is the rest compared. The C library's general search
// spends more on setting up than on searching such lines.
qsizetype find(QByteArrayView haystack, QByteArrayView needle)
{
    const qsizetype n = needle.size();
    const qsizetype len = haystack.size();
    if (n == 0)
        return 0;
    if (n > len)
        return -1;
    const char *s = haystack.data();
    const char *w = needle.data();
    if (n == 1) {
        const void *at = std::memchr(s, w[0], static_cast<size_t>(len));
        return at ? static_cast<const char *>(at) - s : -1;
    }
    const qsizetype starts = len - n + 1; // the places a match may start at
    qsizetype i = 0;
#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
    if (starts >= 16) {
        const __m128i first = _mm_set1_epi8(w[0]);
        const __m128i last = _mm_set1_epi8(w[n - 1]);
        auto candidates = [&](qsizetype at) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + at));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + at + n - 1));
            return static_cast<unsigned>(
                _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        };
        auto match = [&](qsizetype at, unsigned mask) -> qsizetype {
            while (mask) {
                const int bit = __builtin_ctz(mask);
                if (std::memcmp(s + at + bit + 1, w + 1, static_cast<size_t>(n - 2)) == 0)
                    return at + bit;
                mask &= mask - 1;
            }
            return -1;
        };
        for (; i + 16 <= starts; i += 16) {
            const qsizetype at = match(i, candidates(i));
            if (at >= 0)
                return at;
        }
        if (i < starts) {
            // The last places in one block that ends at the last start, the ones already tested masked off.
            const qsizetype from = starts - 16;
            return match(from, candidates(from) & (~0u << (i - from)));
        }
        return -1;
    }
#endif
    for (; i < starts; ++i) {
        if (s[i] == w[0] && std::memcmp(s + i + 1, w + 1, static_cast<size_t>(n - 1)) == 0)
            return i;
    }
    return -1;
}

QByteArrayView attr(QByteArrayView line, QByteArrayView name)
{
    char probe[64];
    const qsizetype n = name.size();
    if (n + 1 > qsizetype(sizeof probe))
        return {};
    std::memcpy(probe, name.data(), static_cast<size_t>(n));
    probe[n] = '=';
    const QByteArrayView nameIs(probe, n + 1);
    const qsizetype at = find(line, nameIs);
    if (at < 0)
        return {};
    // Some "NAME=" must follow a blank or a "<" (" NAME=", "<NAME="); the value is the first one's.
    bool named = false;
    for (qsizetype p = at; p >= 0 && !named;) {
        named = p > 0 && (line[p - 1] == ' ' || line[p - 1] == '<');
        if (!named) {
            const qsizetype next = find(line.sliced(p + 1), nameIs);
            p = next < 0 ? -1 : p + 1 + next;
        }
    }
    if (!named)
        return {};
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
