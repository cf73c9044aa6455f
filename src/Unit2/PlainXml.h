#pragma once

#include <QByteArrayView>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// A reader for XML written the plain way MAME's list files are: UTF-8, an XML
// declaration, a document type without declarations of its own, comments,
// CDATA, the five predefined entities and character references. For such a
// document it reports what expat reports (attribute values normalised, line
// ends in text as LF, the same calls in the same order up to how text is
// split). Anything else, and every document that is not well-formed, it gives
// up on, so that a caller handing those to expat gets expat's own result for
// every document.
namespace PlainXml {

// The attributes of one start tag, with their values as expat reports them.
class Attributes {
public:
    QByteArrayView name(qsizetype i) const { return m_items[size_t(i)].name; }
    // The value of the attribute NAME into *VALUE; false when there is none.
    bool find(const char *name, QByteArrayView *value) const
    {
        const size_t n = std::strlen(name);
        for (const Item &item : m_items) {
            if (size_t(item.name.size()) == n && std::memcmp(item.name.data(), name, n) == 0) {
                *value = item.value;
                return true;
            }
        }
        return false;
    }
    // The first attribute whose value holds a line feed, -1 for none. Only a
    // character reference puts one there: a literal one becomes a space.
    qsizetype newlineAt() const
    {
        if (!m_newline)
            return -1;
        for (size_t i = 0; i < m_items.size(); ++i) {
            if (m_items[i].value.contains('\n'))
                return qsizetype(i);
        }
        return -1;
    }

private:
    template <class Handler>
    friend class Reader;
    struct Item {
        QByteArrayView name;
        QByteArrayView value;
        qsizetype decoded = -1; // where in the decoded values, while the tag is read
        qsizetype decodedSize = 0;
    };
    std::vector<Item> m_items;
    bool m_newline = false;
};

namespace detail {

struct Tables {
    // Bytes that end a plain run: of character data, of an attribute value,
    // of a comment's or a CDATA section's text. Name bytes (of the ASCII
    // ones; 2: may start a name) and blanks.
    unsigned char text[256];
    unsigned char value[256];
    unsigned char comment[256];
    unsigned char cdata[256];
    unsigned char name[256];
    unsigned char space[256];
};

constexpr Tables makeTables()
{
    Tables t{};
    for (int c = 0; c < 256; ++c) {
        const bool unusual = c >= 0x80 || (c < 0x20 && c != '\t' && c != '\n' && c != '\r');
        t.text[c] = unusual || c == '<' || c == '&' || c == ']' || c == '\r';
        t.value[c] = unusual || c == '<' || c == '&' || c == '"' || c == '\'' || c == '\t' || c == '\n' || c == '\r';
        t.comment[c] = unusual || c == '-';
        t.cdata[c] = unusual || c == ']' || c == '\r';
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        t.name[c] = letter || c == '_' || c == ':' ? 2 : (c >= '0' && c <= '9') || c == '-' || c == '.' ? 1 : 0;
        t.space[c] = c == ' ' || c == '\n' || c == '\t' || c == '\r';
    }
    return t;
}

inline constexpr Tables kTables = makeTables();

inline bool isSpace(char c)
{
    return kTables.space[static_cast<unsigned char>(c)];
}

// XML's characters, those a character reference may stand for.
inline bool isChar(uint32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

inline int encodeUtf8(uint32_t c, char *out)
{
    if (c < 0x80) {
        out[0] = char(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = char(0xC0 | (c >> 6));
        out[1] = char(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = char(0xE0 | (c >> 12));
        out[1] = char(0x80 | ((c >> 6) & 0x3F));
        out[2] = char(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (c >> 18));
    out[1] = char(0x80 | ((c >> 12) & 0x3F));
    out[2] = char(0x80 | ((c >> 6) & 0x3F));
    out[3] = char(0x80 | (c & 0x3F));
    return 4;
}

} // namespace detail

// Reads one document into HANDLER, which has
//   bool start(QByteArrayView name, const Attributes &attributes)  (false: give up)
//   void end()
//   bool wantsText() const   (whether character data here is of use to it)
//   void text(const char *data, qsizetype size)
template <class Handler>
class Reader {
public:
    explicit Reader(Handler &handler) : m_handler(handler) {}

    // True when the whole document was read; false when this reader gave up
    // (the handler's calls so far then mean nothing).
    bool read(QByteArrayView document)
    {
        m_p = document.data();
        m_end = m_p + document.size();
        m_stack.clear();
        m_ascii = false;
        bool doctype = false;
        bool rootDone = false;
        if (m_end - m_p >= 3 && std::memcmp(m_p, "\xEF\xBB\xBF", 3) == 0)
            m_p += 3;
        if (m_end - m_p >= 5 && std::memcmp(m_p, "<?xml", 5) == 0 && !declaration())
            return false;
        while (m_p < m_end) {
            if (!m_stack.empty()) {
                if (*m_p != '<') {
                    if (!text())
                        return false;
                    continue;
                }
            } else if (detail::isSpace(*m_p)) {
                ++m_p;
                continue;
            } else if (*m_p != '<') {
                return false;
            }
            if (m_end - m_p < 2)
                return false;
            const char c = m_p[1];
            if (c == '/') {
                if (m_stack.empty() || !endTag())
                    return false;
                rootDone = m_stack.empty();
            } else if (c == '!') {
                if (startsWith("<!--")) {
                    if (!comment())
                        return false;
                } else if (!m_stack.empty() && startsWith("<![CDATA[")) {
                    if (!cdata())
                        return false;
                } else if (m_stack.empty() && !rootDone && !doctype && startsWith("<!DOCTYPE")) {
                    if (!docType())
                        return false;
                    doctype = true;
                } else {
                    return false;
                }
            } else if (detail::kTables.name[uchar(c)] == 2) {
                if (rootDone || !startTag())
                    return false;
                rootDone = m_stack.empty();
            } else {
                return false; // processing instructions among them
            }
        }
        return rootDone;
    }

private:
    using uchar = unsigned char;

    bool startsWith(const char *s) const
    {
        const size_t n = std::strlen(s);
        return size_t(m_end - m_p) >= n && std::memcmp(m_p, s, n) == 0;
    }

    // The end of the run of bytes from the reader's place on that TABLE lets
    // pass. Sixteen bytes at a time are first tested for A, B, C, the bytes
    // above 0x7F and those below 0x20 (but tab and line feed when TEXTLIKE),
    // then the byte found against the table. Every byte the table stops at
    // must be among those, or be one the caller takes as plain (the other
    // quote inside a value).
    template <bool TextLike>
    const char *plainRun(const unsigned char *table, char a, char b, char c) const
    {
        // Local pointers: the compiler keeps them in registers, unlike the members.
        const char *p = m_p;
        const char *const end = m_end;
#if defined(__SSE2__)
        const __m128i va = _mm_set1_epi8(a), vb = _mm_set1_epi8(b), vc = _mm_set1_epi8(c);
        while (end - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            // Signed bytes: those above 0x7F are below zero.
            __m128i odd;
            if (TextLike)
                odd = _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8('\t')),
                                   _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('\n')), _mm_cmplt_epi8(v, _mm_set1_epi8(0x20))));
            else
                odd = _mm_cmplt_epi8(v, _mm_set1_epi8(0x20));
            const __m128i hit = _mm_or_si128(odd, _mm_or_si128(_mm_cmpeq_epi8(v, va),
                                                               _mm_or_si128(_mm_cmpeq_epi8(v, vb), _mm_cmpeq_epi8(v, vc))));
            const int bits = _mm_movemask_epi8(hit);
            if (!bits) {
                p += 16;
                continue;
            }
            p += __builtin_ctz(unsigned(bits));
            if (table[uchar(*p)])
                return p;
            ++p;
        }
#endif
        while (p < end && !table[uchar(*p)])
            ++p;
        return p;
    }

    void skipSpace()
    {
        const char *p = m_p;
        while (p < m_end && detail::isSpace(*p))
            ++p;
        m_p = p;
    }

    // A name at the reader's place, of the ASCII name characters only.
    bool name(QByteArrayView *out)
    {
        const char *from = m_p;
        if (from == m_end || detail::kTables.name[uchar(*from)] != 2)
            return false;
        const char *p = from + 1;
        while (p < m_end && detail::kTables.name[uchar(*p)])
            ++p;
        m_p = p;
        *out = QByteArrayView(from, p - from);
        return true;
    }

    // The length of the character at the reader's place, a byte at or past
    // 0x80: a valid UTF-8 sequence of a character XML allows, or 0.
    int multiByte() const
    {
        if (m_ascii)
            return 0;
        const auto *p = reinterpret_cast<const uchar *>(m_p);
        const ptrdiff_t left = m_end - m_p;
        const unsigned c = p[0];
        auto follows = [&](ptrdiff_t i) { return i < left && (p[i] & 0xC0) == 0x80; };
        if (c < 0xC2)
            return 0;
        if (c < 0xE0)
            return follows(1) ? 2 : 0;
        if (c < 0xF0) {
            if (!follows(1) || !follows(2) || (c == 0xE0 && p[1] < 0xA0) || (c == 0xED && p[1] >= 0xA0)
                || (c == 0xEF && p[1] == 0xBF && p[2] >= 0xBE))
                return 0;
            return 3;
        }
        if (c < 0xF5) {
            if (!follows(1) || !follows(2) || !follows(3) || (c == 0xF0 && p[1] < 0x90) || (c == 0xF4 && p[1] >= 0x90))
                return 0;
            return 4;
        }
        return 0;
    }

    // The reference at the reader's place ('&'): its character into OUT, its
    // length into *SIZE.
    bool reference(char *out, int *size)
    {
        const char *q = m_p + 1;
        if (q < m_end && *q == '#') {
            ++q;
            const bool hex = q < m_end && *q == 'x';
            if (hex)
                ++q;
            uint32_t c = 0;
            const char *digits = q;
            for (; q < m_end; ++q) {
                int d;
                if (*q >= '0' && *q <= '9')
                    d = *q - '0';
                else if (hex && *q >= 'a' && *q <= 'f')
                    d = *q - 'a' + 10;
                else if (hex && *q >= 'A' && *q <= 'F')
                    d = *q - 'A' + 10;
                else
                    break;
                c = c * (hex ? 16 : 10) + uint32_t(d);
                if (c > 0x10FFFF)
                    return false;
            }
            if (q == digits || q == m_end || *q != ';' || !detail::isChar(c))
                return false;
            *size = detail::encodeUtf8(c, out);
            m_p = q + 1;
            return true;
        }
        static const struct {
            const char *name;
            ptrdiff_t size;
            char c;
        } kPredefined[] = {{"lt;", 3, '<'}, {"gt;", 3, '>'}, {"amp;", 4, '&'}, {"quot;", 5, '"'}, {"apos;", 5, '\''}};
        for (const auto &e : kPredefined) {
            if (m_end - q >= e.size && std::memcmp(q, e.name, size_t(e.size)) == 0) {
                out[0] = e.c;
                *size = 1;
                m_p = q + e.size;
                return true;
            }
        }
        return false; // any other entity: expat's answer depends on the document type
    }

    // Past the character at the reader's place, a byte at or past 0x80;
    // false where it is no character XML allows.
    bool stepOverMultiByte()
    {
        const int n = multiByte();
        m_p += n;
        return n != 0;
    }

    // A CR at the reader's place in character data, with the LF after it
    // when there is one: expat reports one LF for either.
    void lineEndInText(bool wanted)
    {
        if (wanted)
            m_handler.text("\n", 1);
        ++m_p;
        if (m_p < m_end && *m_p == '\n')
            ++m_p;
    }

    // Character data up to the next markup.
    bool text()
    {
        const bool wanted = m_handler.wantsText();
        const char *run = m_p;
        auto flush = [&] {
            if (wanted && m_p > run)
                m_handler.text(run, m_p - run);
        };
        for (;;) {
            m_p = plainRun<true>(detail::kTables.text, '<', '&', ']');
            if (m_p == m_end)
                return false; // the document ends inside an element
            const char c = *m_p;
            if (c == '<') {
                flush();
                return true;
            }
            if (c == '&') {
                flush();
                char decoded[4];
                int n = 0;
                if (!reference(decoded, &n))
                    return false;
                if (wanted)
                    m_handler.text(decoded, n);
                run = m_p;
            } else if (c == ']') {
                if (m_end - m_p >= 3 && m_p[1] == ']' && m_p[2] == '>')
                    return false;
                ++m_p;
            } else if (c == '\r') {
                flush();
                lineEndInText(wanted);
                run = m_p;
            } else if (uchar(c) >= 0x80) {
                if (!stepOverMultiByte())
                    return false;
            } else {
                return false;
            }
        }
    }

    bool cdata()
    {
        m_p += 9;
        const bool wanted = m_handler.wantsText();
        const char *run = m_p;
        auto flush = [&] {
            if (wanted && m_p > run)
                m_handler.text(run, m_p - run);
        };
        for (;;) {
            m_p = plainRun<true>(detail::kTables.cdata, ']', ']', ']');
            if (m_p == m_end)
                return false;
            const char c = *m_p;
            if (c == ']') {
                if (m_end - m_p >= 3 && m_p[1] == ']' && m_p[2] == '>') {
                    flush();
                    m_p += 3;
                    return true;
                }
                ++m_p;
            } else if (c == '\r') {
                flush();
                lineEndInText(wanted);
                run = m_p;
            } else if (uchar(c) >= 0x80) {
                if (!stepOverMultiByte())
                    return false;
            } else {
                return false;
            }
        }
    }

    bool comment()
    {
        m_p += 4;
        for (;;) {
            m_p = plainRun<true>(detail::kTables.comment, '-', '-', '-');
            if (m_p == m_end)
                return false;
            if (*m_p == '-') {
                if (m_end - m_p >= 2 && m_p[1] == '-') {
                    // "--" only as the comment's end
                    if (m_end - m_p < 3 || m_p[2] != '>')
                        return false;
                    m_p += 3;
                    return true;
                }
                ++m_p;
            } else if (uchar(*m_p) >= 0x80) {
                if (!stepOverMultiByte())
                    return false;
            } else {
                return false;
            }
        }
    }

    // <!DOCTYPE name> or <!DOCTYPE name SYSTEM "literal">, nothing more.
    bool docType()
    {
        m_p += 9;
        if (m_p == m_end || !detail::isSpace(*m_p))
            return false;
        skipSpace();
        QByteArrayView root;
        if (!name(&root))
            return false;
        const char *before = m_p;
        skipSpace();
        if (m_p > before && startsWith("SYSTEM")) {
            m_p += 6;
            if (m_p == m_end || !detail::isSpace(*m_p))
                return false;
            skipSpace();
            if (m_p == m_end || (*m_p != '"' && *m_p != '\''))
                return false;
            const char quote = *m_p++;
            while (m_p < m_end && *m_p != quote) {
                if (uchar(*m_p) < 0x20 || uchar(*m_p) >= 0x7F)
                    return false;
                ++m_p;
            }
            if (m_p == m_end)
                return false;
            ++m_p;
            skipSpace();
        }
        if (m_p == m_end || *m_p != '>')
            return false;
        ++m_p;
        return true;
    }

    // One pseudo-attribute of the declaration: S NAME S? = S? QUOTED.
    bool pseudo(const char *key, QByteArrayView *value)
    {
        const char *from = m_p;
        skipSpace();
        if (m_p == from || !startsWith(key))
            return false;
        m_p += std::strlen(key);
        skipSpace();
        if (m_p == m_end || *m_p != '=')
            return false;
        ++m_p;
        skipSpace();
        if (m_p == m_end || (*m_p != '"' && *m_p != '\''))
            return false;
        const char quote = *m_p++;
        const char *start = m_p;
        while (m_p < m_end && *m_p != quote && uchar(*m_p) >= 0x20 && uchar(*m_p) < 0x7F)
            ++m_p;
        if (m_p == m_end || *m_p != quote)
            return false;
        *value = QByteArrayView(start, m_p - start);
        ++m_p;
        return true;
    }

    static bool sameLetters(QByteArrayView a, const char *b)
    {
        const size_t n = std::strlen(b);
        if (size_t(a.size()) != n)
            return false;
        for (size_t i = 0; i < n; ++i) {
            char c = a[qsizetype(i)];
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
            if (c != b[i])
                return false;
        }
        return true;
    }

    // <?xml version="1.0" encoding="UTF-8" standalone="yes"?>, the last two optional.
    bool declaration()
    {
        m_p += 5;
        QByteArrayView value;
        if (!pseudo("version", &value) || value != QByteArrayView("1.0"))
            return false;
        const char *mark = m_p;
        if (pseudo("encoding", &value)) {
            if (sameLetters(value, "US-ASCII"))
                m_ascii = true;
            else if (!sameLetters(value, "UTF-8"))
                return false;
            mark = m_p;
        } else {
            m_p = mark;
        }
        if (pseudo("standalone", &value)) {
            if (value != QByteArrayView("yes") && value != QByteArrayView("no"))
                return false;
        } else {
            m_p = mark;
        }
        skipSpace();
        if (!startsWith("?>"))
            return false;
        m_p += 2;
        return true;
    }

    // An attribute's value from its opening quote on, normalised as expat does.
    bool attributeValue(Attributes::Item &item)
    {
        const char quote = *m_p++;
        const char *from = m_p;
        m_p = plainRun<false>(detail::kTables.value, quote, '<', '&');
        if (m_p < m_end && *m_p == quote) {
            item.value = QByteArrayView(from, m_p - from);
            ++m_p;
            return true;
        }
        item.decoded = qsizetype(m_decoded.size());
        m_decoded.append(from, size_t(m_p - from));
        for (;;) {
            const char *run = m_p;
            m_p = plainRun<false>(detail::kTables.value, quote, '<', '&');
            m_decoded.append(run, size_t(m_p - run));
            if (m_p == m_end)
                return false;
            const char c = *m_p;
            if (c == quote) {
                ++m_p;
                break;
            }
            if (c == '"' || c == '\'') {
                m_decoded += c;
                ++m_p;
            } else if (c == '&') {
                char decoded[4];
                int n = 0;
                if (!reference(decoded, &n))
                    return false;
                if (decoded[0] == '\n')
                    m_attributes.m_newline = true;
                m_decoded.append(decoded, size_t(n));
            } else if (c == '\t' || c == '\n') {
                m_decoded += ' ';
                ++m_p;
            } else if (c == '\r') {
                m_decoded += ' ';
                ++m_p;
                if (m_p < m_end && *m_p == '\n')
                    ++m_p;
            } else if (uchar(c) >= 0x80) {
                const int n = multiByte();
                if (!n)
                    return false;
                m_decoded.append(m_p, size_t(n));
                m_p += n;
            } else {
                return false; // '<' or a control character
            }
        }
        item.decodedSize = qsizetype(m_decoded.size()) - item.decoded;
        return true;
    }

    bool startTag()
    {
        ++m_p;
        QByteArrayView element;
        name(&element);
        std::vector<Attributes::Item> &items = m_attributes.m_items;
        items.clear();
        m_attributes.m_newline = false;
        m_decoded.clear();
        bool empty = false;
        for (;;) {
            const char *before = m_p;
            skipSpace();
            if (m_p == m_end)
                return false;
            if (*m_p == '>') {
                ++m_p;
                break;
            }
            if (*m_p == '/') {
                if (m_end - m_p < 2 || m_p[1] != '>')
                    return false;
                m_p += 2;
                empty = true;
                break;
            }
            Attributes::Item &item = items.emplace_back();
            if (m_p == before || !name(&item.name))
                return false;
            for (size_t i = 0; i + 1 < items.size(); ++i) {
                const Attributes::Item &other = items[i];
                if (other.name.size() == item.name.size()
                    && std::memcmp(other.name.data(), item.name.data(), size_t(item.name.size())) == 0)
                    return false; // expat: duplicate attribute
            }
            skipSpace();
            if (m_p == m_end || *m_p != '=')
                return false;
            ++m_p;
            skipSpace();
            if (m_p == m_end || (*m_p != '"' && *m_p != '\''))
                return false;
            if (!attributeValue(item))
                return false;
        }
        // The decoded values stay where they are now that the tag is read.
        for (Attributes::Item &item : items) {
            if (m_decoded.empty())
                break;
            if (item.decoded >= 0) {
                item.value = QByteArrayView(m_decoded.data() + item.decoded, item.decodedSize);
                item.decoded = -1;
            }
        }
        if (!m_handler.start(element, m_attributes))
            return false;
        if (empty)
            m_handler.end();
        else
            m_stack.push_back(element);
        return true;
    }

    bool endTag()
    {
        m_p += 2;
        const QByteArrayView open = m_stack.back();
        if (m_end - m_p < open.size() || std::memcmp(m_p, open.data(), size_t(open.size())) != 0)
            return false;
        m_p += open.size();
        skipSpace();
        if (m_p == m_end || *m_p != '>')
            return false;
        ++m_p;
        m_stack.pop_back();
        m_handler.end();
        return true;
    }

    Handler &m_handler;
    const char *m_p = nullptr;
    const char *m_end = nullptr;
    bool m_ascii = false;
    std::vector<QByteArrayView> m_stack;
    Attributes m_attributes;
    std::string m_decoded;
};

} // namespace PlainXml
