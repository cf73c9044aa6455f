/*
 * Decodes, splits, converts and writes the program's text files. Reading runs readBytes, then
 * decode, then lineViews, then splitTabViews, then toInt or toBool. Writing runs the other way:
 * joinFields, then writeLines, then UTF-8 or encodeAnsi, then writeBytes. writeBytes goes through
 * PreparedFile, which fills a QSaveFile temporary, checks its flush and only then renames it into
 * place. CP932 is reached by codec name, and Latin-1 serves wherever that codec is missing from
 * the Qt build.
 */
#include "Common/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <limits>

#if defined(Q_OS_LINUX)
#include <unistd.h>
#endif

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace TextFile {

// what() gets the message as a std::string, while message() hands back the QString given here
// unchanged.
ReadError::ReadError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

// Looked up anew by each decoder and encoder; when the name is not found, decodeAnsi and
// encodeAnsi map byte to character as Latin-1.
static const char *const kAnsiCodec = "windows-31j";

bool isReadableFile(const QString &path)
{
    // A FIFO would block the open, a device never end; a folder is no file.
    return QFileInfo(path).isFile();
}

// The regular-file check comes before the open, so nothing that could block or never end is
// opened. An empty file gives an empty array, not an error.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!isReadableFile(path) || !file.open(QIODevice::ReadOnly))
        throw ReadError(QStringLiteral("ファイル「%1」を開けません。").arg(path));
    QByteArray bytes = file.readAll();
    // readAll does not report a failed read by itself, so the device's error is checked after it.
    if (file.error() != QFileDevice::NoError)
        throw ReadError(QStringLiteral("ファイル「%1」を読めません。").arg(path));
    return bytes;
}

QString decodeAnsi(const QByteArray &bytes)
{
    QStringDecoder decoder(kAnsiCodec);
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder(bytes);
}

QByteArray encodeAnsi(QStringView text)
{
    QStringEncoder encoder(kAnsiCodec);
    if (!encoder.isValid())
        return text.toLatin1();
    // Most text maps whole; only when it does not is it done one character
    // at a time, so that each unmappable character becomes "?".
    QByteArray whole = encoder(text);
    // The whole result is decoded back and compared, because an encoder may substitute a character
    // without flagging an error. Example: for a three-character text whose middle character CP932
    // lacks, the slow path gives the first character's bytes, then "?", then the third's bytes.
    if (!encoder.hasError() && decodeAnsi(whole) == text)
        return whole;
    QByteArray out;
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is taken as one character so that a character outside the BMP becomes a
        // single "?", not two; a lone surrogate counts as one.
        qsizetype n = (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
        QStringView ch = text.mid(i, n);
        // A fresh encoder per character, so an error raised by one character does not carry over
        // to the next.
        QStringEncoder one(kAnsiCodec);
        QByteArray b = one(ch);
        if (one.hasError() || b.isEmpty() || decodeAnsi(b) != ch)
            out += '?';
        else
            out += b;
        i += n;
    }
    return out;
}

QString decode(const QByteArray &bytes, Fallback fallback)
{
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    // The marks are tested longest first. The mark is skipped by starting the view past it.
    // Without a mark, invalid UTF-8 becomes replacement characters rather than an error.
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        return QString::fromUtf8(bytes.constData() + 3, n - 3);
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        QStringDecoder d(QStringDecoder::Utf16LE);
        return d(QByteArrayView(bytes.constData() + 2, n - 2));
    }
    if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
        QStringDecoder d(QStringDecoder::Utf16BE);
        return d(QByteArrayView(bytes.constData() + 2, n - 2));
    }
    if (fallback == Fallback::Ansi)
        return decodeAnsi(bytes);
    return QString::fromUtf8(bytes);
}

// The views point into TEXT, which must outlive them. Example: "a\r\nb\rc\n" gives "a" (CR LF
// skipped as one, start 3), then "b" (start 5), then "c" (start 7, the end), so three lines. An
// empty text gives none, and "a\n\nb" gives "a", "", "b".
std::vector<QStringView> lineViews(QStringView text)
{
    std::vector<QStringView> lines;
    // A guess of one line per 64 characters, only to spare most regrowth.
    lines.reserve(static_cast<size_t>(text.size() / 64 + 1));
    const QChar *p = text.data();
    const qsizetype n = text.size();
    // The next CR and the next LF, each found by Qt's vectorised search and
    // looked for again only once the line end it gave has been passed.
    qsizetype nextCr = text.indexOf(u'\r');
    qsizetype nextLf = text.indexOf(u'\n');
    qsizetype start = 0;
    while (start < n) {
        // A search that found nothing (-1) is never repeated: nothing can turn up later.
        if (nextCr >= 0 && nextCr < start)
            nextCr = text.indexOf(u'\r', start);
        if (nextLf >= 0 && nextLf < start)
            nextLf = text.indexOf(u'\n', start);
        qsizetype end;
        if (nextCr < 0)
            end = nextLf;
        else if (nextLf < 0)
            end = nextCr;
        else
            end = qMin(nextCr, nextLf);
        // The last line has no line end of its own.
        if (end < 0) {
            lines.emplace_back(p + start, n - start);
            break;
        }
        lines.emplace_back(p + start, end - start);
        start = end + ((p[end] == u'\r' && end + 1 < n && p[end + 1] == u'\n') ? 2 : 1);
    }
    return lines;
}

QStringList splitLines(QStringView text)
{
    QStringList out;
    const auto views = lineViews(text);
    out.reserve(static_cast<qsizetype>(views.size()));
    for (QStringView v : views)
        out.append(v.toString());
    return out;
}

QStringList readLines(const QString &path, Fallback fallback)
{
    // The decoded text lives only during this call; splitLines copies every line out of it before
    // it is returned.
    const QString text = decode(readBytes(path), fallback);
    return splitLines(text);
}

// An empty line gives no field, but "\t" gives two empty fields; the fields are views into LINE.
void splitTabViews(QStringView line, std::vector<QStringView> &fields)
{
    fields.clear();
    if (line.isEmpty())
        return;
    // Fields are short, so a library search per field costs more than it
    // saves; eight characters are compared at a time where SSE2 is there.
    const char16_t *const base = line.utf16();
    const char16_t *const end = base + line.size();
    const char16_t *start = base;
    const char16_t *p = base;
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i tab = _mm_set1_epi16(u'\t');
    for (; end - p >= 8; p += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        // The 16-bit compare sets both bytes of a matching lane, so the byte mask holds two bits
        // per TAB. Example: a TAB in lane 3 sets bits 6 and 7, so bit is 6 and t is p + 3.
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(chunk, tab)));
        while (mask) {
            const int bit = qCountTrailingZeroBits(mask);
            const char16_t *t = p + bit / 2;
            fields.push_back(QStringView(start, t - start));
            start = t + 1;
            // Both bits of the lane are cleared together, so each TAB is counted once.
            mask &= ~(3u << bit);
        }
    }
#endif
    // Takes the fewer than eight characters left after the vector loop, or the whole line without
    // SSE2.
    for (; p != end; ++p) {
        if (*p == u'\t') {
            fields.push_back(QStringView(start, p - start));
            start = p + 1;
        }
    }
    // The field after the last TAB is always added, so N TABs give N + 1 fields.
    fields.push_back(QStringView(start, end - start));
}

std::vector<QStringView> splitTabViews(QStringView line)
{
    std::vector<QStringView> fields;
    splitTabViews(line, fields);
    return fields;
}

QStringList splitTab(QStringView line)
{
    QStringList out;
    for (QStringView v : splitTabViews(line))
        out.append(v.toString());
    return out;
}

static inline bool breaksLine(char16_t c)
{
    return c == u'\t' || c == u'\r' || c == u'\n';
}

// Without any TAB, CR or LF the text is returned as it came. Otherwise the copy is changed only
// from the first such character on; "a\tb\nc" becomes "a b c".
QString fieldText(const QString &text)
{
    const QChar *p = text.constData();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && !breaksLine(p[i].unicode()))
        ++i;
    if (i == n)
        return text;
    QString out = text;
    QChar *d = out.data();
    for (; i < n; ++i) {
        if (breaksLine(d[i].unicode()))
            d[i] = u' ';
    }
    return out;
}

// An empty list gives an empty line; an empty field leaves two TABs side by side.
QString joinFields(const QStringList &fields)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += u'\t';
        line += fieldText(fields[i]);
    }
    return line;
}

// Only code units up to U+0020 are cut, which takes in control characters but not, for instance,
// the ideographic space U+3000.
QStringView trimmed(QStringView text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text[b].unicode() <= 0x20)
        ++b;
    while (e > b && text[e - 1].unicode() <= 0x20)
        --e;
    return text.mid(b, e - b);
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    return writeBytes(path, QList<QByteArray>{bytes});
}

PreparedFile::PreparedFile(const QString &path) : m_file(std::make_unique<QSaveFile>(path)) {}

// A temporary still open here was never committed, so it is cancelled and the old file stays.
PreparedFile::~PreparedFile()
{
    if (m_file->isOpen())
        m_file->cancelWriting();
}

bool PreparedFile::write(const QList<QByteArray> &parts)
{
    if (!start())
        return false;
    for (const QByteArray &bytes : parts)
        append(bytes);
    return finish();
}

// Fails on a file already finished (m_written) or already open, as well as on a failed open.
bool PreparedFile::start()
{
    m_failed = m_written || m_file->isOpen() || !m_file->open(QIODevice::WriteOnly);
    return !m_failed;
}

bool PreparedFile::append(QByteArrayView bytes)
{
    if (m_failed || !m_file->isOpen())
        return false;
    // A short write cancels the temporary and sets m_failed, so each later append, and finish,
    // return false.
    if (m_file->write(bytes.data(), bytes.size()) != bytes.size()) {
        m_failed = true;
        m_file->cancelWriting();
    }
    return !m_failed;
}

bool PreparedFile::finish()
{
    QSaveFile &file = *m_file;
    if (m_failed || !file.isOpen())
        return false;
    // A write that fits the device's buffer only reaches the disk at the
    // flush, and commit() does not look at a failed flush: it would rename a
    // short file into place. So the flush is checked here, before commit.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        m_failed = true;
        file.cancelWriting();
        return false;
    }
#if defined(Q_OS_LINUX)
    // The wait for the disk, here rather than in commit(): its own sync then finds nothing left to do.
    ::fdatasync(file.handle());
#endif
    // commit() accepts only a file that got this far: whole, flushed and without error.
    m_written = true;
    return true;
}

bool PreparedFile::commit()
{
    if (!m_written)
        return false;
    // Cleared before the rename, so a second commit returns false instead of renaming again.
    m_written = false;
    return m_file->commit();
}

bool writeBytes(const QString &path, const QList<QByteArray> &parts)
{
    PreparedFile file(path);
    // On a failed write no commit happens, and the destructor discards the temporary.
    return file.write(parts) && file.commit();
}

bool writeLines(const QString &path, const QStringList &lines, Encoding encoding)
{
    QString text;
    qsizetype total = 0;
    // Each line plus two for its CR LF: lines "ab" and "c" reserve 7 for "ab\r\nc\r\n". An empty
    // list writes an empty file, or only the mark for Utf8Bom.
    for (const QString &l : lines)
        total += l.size() + 2;
    text.reserve(total);
    for (const QString &l : lines) {
        text += l;
        text += QLatin1String("\r\n");
    }
    QByteArray bytes;
    if (encoding == Encoding::Utf8Bom) {
        bytes = QByteArrayLiteral("\xEF\xBB\xBF");
        bytes += text.toUtf8();
    } else if (encoding == Encoding::Utf8) {
        bytes = text.toUtf8();
    } else {
        bytes = encodeAnsi(text);
    }
    return writeBytes(path, bytes);
}

static QString notANumber(QStringView text)
{
    return QStringLiteral("'%1' は有効な整数値ではありません。").arg(text);
}

// Accepts an optional leading '-' and then ASCII digits only: no '+', no blanks, and "" or "-"
// alone throws.
qint32 toInt(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    // The only sign a number may carry is a minus.
    if (i < n && text[i] == u'-') {
        negative = true;
        ++i;
    }
    if (i >= n)
        throw ReadError(notANumber(text));
    qint64 value = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            throw ReadError(notANumber(text));
        value = value * 10 + (c - u'0');
        // The 64-bit sum is stopped at max + 1, so it cannot overflow and "-2147483648" still
        // passes. "2147483648" also gets past this check but fails the range check after the sign.
        if (value > qint64(std::numeric_limits<qint32>::max()) + 1)
            throw ReadError(notANumber(text));
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<qint32>::max() || value < std::numeric_limits<qint32>::min())
        throw ReadError(notANumber(text));
    return static_cast<qint32>(value);
}

// "0" is false and "-1" is true at once. "TRUE" is true, and "5" is true through toInt. "x"
// throws, with toInt's message replaced by one about a Boolean.
bool toBool(QStringView text)
{
    // The forms the program writes, without the slower general path.
    if (text.size() == 1 && text[0] == u'0')
        return false;
    if (text.size() == 2 && text[0] == u'-' && text[1] == u'1')
        return true;
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    try {
        return toInt(text) != 0;
    } catch (const ReadError &) {
        throw ReadError(QStringLiteral("'%1' は有効なブール値ではありません。").arg(text));
    }
}

QString StringPool::intern(QStringView text)
{
    // An empty text is returned as a null string and never stored.
    if (text.isEmpty())
        return QString();
    const auto it = m_strings.constFind(text);
    if (it != m_strings.constEnd())
        return it.value();
    const QString s = text.toString();
    // The key views the buffer of S, which the stored value keeps alive for as long as the entry
    // exists.
    m_strings.insert(QStringView(s), s);
    return s;
}

static inline char16_t asciiUpper(char16_t c)
{
    // Only a to z are shifted; any other code unit, non-ASCII letters included, is compared as it
    // is.
    return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
}

// Example: "abc" against "ABD" folds to C (0x43) against D (0x44) and gives -1. After folding, '_'
// (0x5F) sorts after every letter, so "ab" comes before "a_". A shorter text that is a prefix of
// the other comes first.
int compareAsciiCI(QStringView a, QStringView b)
{
    const qsizetype n = qMin(a.size(), b.size());
    const QChar *pa = a.data();
    const QChar *pb = b.data();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = asciiUpper(pa[i].unicode());
        const char16_t cb = asciiUpper(pb[i].unicode());
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

} // namespace TextFile
