/*
 * Turns a command section's text into a bitmap. Long @-names are first rewritten to two-character
 * codes, full-width letters and digits may then be folded to half-width, and the text is split at
 * CR LF into lines. Each character sits on a grid of columns counted as code-page bytes and is
 * drawn in a Japanese monospaced font. Every recognised "_x" or "^x" code is then covered by a
 * 14-pixel cell cut from the icon strip. The tables from code character to strip cell are built
 * once, on first use, and the icon finder and both public draw calls share them.
 */
#include "unitCommandViewer/CommandRenderer.h"

#include "Common/TextFile.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>

#include <array>
#include <utility>
#include <vector>

namespace CommandRenderer {

namespace {

using Pair = std::pair<QString, QString>;

// ReplaceLongNames applies the pairs in this order. Letter buttons split at D: "@B-button" becomes
// "_B", while "@F-button" becomes "^f", with the letter lowered and its offset from 'A' kept.
std::vector<Pair> buildLongNames()
{
    std::vector<Pair> t;
    auto add = [&t](const QString &from, const QString &to) { t.emplace_back(from, to); };
    for (char c = 'A'; c <= 'D'; ++c)
        add(QStringLiteral("@%1-button").arg(QChar(c)), QStringLiteral("_%1").arg(QChar(c)));
    for (char c = 'E'; c <= 'Z'; ++c)
        add(QStringLiteral("@%1-button").arg(QChar(c)), QStringLiteral("^%1").arg(QChar(c - 'A' + 'a')));
    // Every key starts with '@', "__" or "^^", and ReplaceLongNames relies on this to skip texts
    // that hold none of the three. Keys are matched case-sensitively, so "@air" never matches
    // inside "@@AIR".
    const char *const rows[][2] = {
        {"@BALL", "_5"}, {"@start", "_S"}, {"@select", "^S"}, {"@menu", "^M"},
        {"@punch", "_P"}, {"@kick", "_K"}, {"@guard", "_G"},
        {"@L-punch", "^E"}, {"@M-punch", "^F"}, {"@S-punch", "^G"},
        {"@L-kick", "^H"}, {"@M-kick", "^I"}, {"@S-kick", "^J"},
        {"@3-kick", "^T"}, {"@3-punch", "^U"}, {"@2-kick", "^V"}, {"@2-punch", "^W"},
        {"@hcb", "_k"}, {"@huf", "_l"}, {"@hcf", "_m"}, {"@hub", "_n"},
        {"@qfd", "_o"}, {"@qdb", "_p"}, {"@qbu", "_q"}, {"@quf", "_r"},
        {"@qbd", "_s"}, {"@qdf", "_t"}, {"@qfu", "_u"}, {"@qub", "_v"},
        {"@fdf", "_w"}, {"@fub", "_x"}, {"@fuf", "_y"}, {"@fdb", "_z"},
        {"@xff", "_L"}, {"@xbb", "_M"}, {"@dsf", "_Q"}, {"@dsb", "_R"},
        {"@increase", "_\uFF8C"}, {"@decrease", "_\uFF8F"},
        {"@lever", "^\uFF72"}, {"@nplayer", "^\uFF9B"},
        {"@1player", "^\uFF8A"}, {"@2player", "^\uFF86"}, {"@3player", "^\uFF8E"}, {"@4player", "^\uFF8D"},
        {"@5player", "^\uFF84"}, {"@6player", "^\uFF81"}, {"@7player", "^\uFF98"}, {"@8player", "^\uFF87"},
        {"@up", "^\uFF99"}, {"@down", "^\uFF66"}, {"@left", "^\uFF9C"}, {"@right", "^\uFF76"},
        {"@custom1", "^\uFF96"}, {"@custom2", "^\uFF80"}, {"@custom3", "^\uFF9A"}, {"@custom4", "^\uFF7F"},
        {"@custom5", "^\uFF82"}, {"@custom6", "^\uFF88"}, {"@custom7", "^\uFF85"}, {"@custom8", "^\uFF97"},
        {"@jump", "_|"}, {"@hold", "_O"}, {"@air", "_-"}, {"@sit", "_="}, {"@close", "^-"},
        {"@away", "^="}, {"@charge", "_~"}, {"@tap", "^*"}, {"@button", "^?"},
        {"@-->", "_!"}, {"@==>", "^!"},
        {"__^^", "_^"}, {"@@AIR", "_^"},
        {"__?", "_?"}, {"@@DIR", "_?"},
        {"^^M", "^["}, {"@@MAX", "^["},
        {"__X", "_X"}, {"@@TAP", "_X"},
    };
    for (const auto &r : rows)
        add(QString::fromUtf8(r[0]), QString::fromUtf8(r[1]));
    return t;
}

// Maps the second character of a code to a strip cell index, where -1 means no icon. ASCII
// characters index the 128-entry arrays directly, and half-width katakana index the 64-entry
// arrays by their offset from U+FF61. under and underMirror serve "_" codes, and caret serves "^"
// codes.
struct Tables {
    std::array<qint16, 128> under{};
    std::array<qint16, 128> underMirror{};
    std::array<qint16, 128> caret{};
    // Half-width katakana U+FF61 to U+FF9F.
    std::array<qint16, 64> underKana{};
    std::array<qint16, 64> caretKana{};

    // Every array starts at -1, so an unlisted character is not a code. underMirror is copied only
    // after under is complete, so it starts with the same entries.
    Tables()
    {
        under.fill(-1);
        caret.fill(-1);
        underKana.fill(-1);
        caretKana.fill(-1);
        auto u = [this](char c, int cell) { under[size_t(c)] = qint16(cell); };
        u('+', 0);
        u('.', 1);
        // Digits follow the dot: '1' gets cell 2 and '9' gets cell 10.
        for (char d = '1'; d <= '9'; ++d)
            u(d, d - '0' + 1);
        u('N', 11);
        u('L', 12);
        u('M', 13);
        // 'k' through 'z' take cells 14 to 29 ('m' is 16), and 'a' through 'j' then take cells 30
        // to 39.
        for (char c = 'k'; c <= 'z'; ++c)
            u(c, 14 + (c - 'k'));
        for (char c = 'a'; c <= 'j'; ++c)
            u(c, 30 + (c - 'a'));
        u('A', 40); u('B', 41); u('C', 42); u('D', 43); u('E', 44); u('H', 47);
        u('Z', 65);
        u('P', 66); u('K', 67); u('G', 68);
        // The 15 symbols take cells 75 to 89 in string order, and the terminating NUL ends the
        // loop.
        const char symbols[] = "`@)(*&%$#][{}<>";
        for (int i = 0; symbols[i]; ++i)
            u(symbols[i], 75 + i);
        u('S', 90);
        u('Q', 102); u('R', 103);
        u('|', 131); u('-', 132); u('=', 133);
        u('~', 136); u('O', 137);
        u('!', 140);
        u('^', 142); u('?', 143); u('X', 145);
        underKana[0xFF8C - 0xFF61] = 92;
        underKana[0xFF8F - 0xFF61] = 93;

        underMirror = under;
        // Mirroring swaps pairs of entries, so mirrored "_1" draws cell 4, which "_3" draws
        // unmirrored, and the reverse. Characters outside the pairs keep their cell.
        const char swaps[][2] = {{'1', '3'}, {'4', '6'}, {'7', '9'}, {'L', 'M'}, {'k', 'm'}, {'l', 'n'},
                                 {'o', 's'}, {'p', 't'}, {'q', 'u'}, {'r', 'v'}, {'w', 'z'}, {'x', 'y'}};
        for (const auto &s : swaps)
            std::swap(underMirror[size_t(s[0])], underMirror[size_t(s[1])]);

        auto c = [this](char ch, int cell) { caret[size_t(ch)] = qint16(cell); };
        // 'e' to 'z' take cells 44 to 65, so "^e" shares cell 44 with "_E" and "^z" shares cell 65
        // with "_Z".
        for (char ch = 'e'; ch <= 'z'; ++ch)
            c(ch, 44 + (ch - 'e'));
        for (char ch = 'E'; ch <= 'J'; ++ch)
            c(ch, 69 + (ch - 'E'));
        c('S', 91);
        // The eight digits other than 5 take the consecutive cells 94 to 101.
        const char arrows[] = "12346789";
        for (int i = 0; arrows[i]; ++i)
            c(arrows[i], 94 + i);
        c('U', 104); c('T', 105); c('W', 106); c('V', 107);
        c('M', 108);
        c('-', 134); c('=', 135);
        c('*', 138); c('?', 139);
        c('!', 141);
        c('[', 144);
        const char16_t kana[] = {0xFF72, 0xFF9B,                                          // levers
                                 0xFF8A, 0xFF86, 0xFF8E, 0xFF8D, 0xFF84, 0xFF81, 0xFF98, 0xFF87, // players
                                 0xFF99, 0xFF66, 0xFF9C, 0xFF76,                          // up down left right
                                 0xFF96, 0xFF80, 0xFF9A, 0xFF7F, 0xFF82, 0xFF88, 0xFF85, 0xFF97}; // custom
        // The 22 katakana take cells 109 to 130 in array order, each stored at its offset from
        // U+FF61.
        for (int i = 0; i < int(std::size(kana)); ++i)
            caretKana[size_t(kana[i] - 0xFF61)] = qint16(109 + i);
    }
};

// Built on the first call. A function-local static is initialised once even under concurrent
// calls, and every later call returns the same tables.
const Tables &tables()
{
    static const Tables t;
    return t;
}

// Gives the column width of one UTF-16 unit: 1 for ASCII and half-width katakana, otherwise the
// byte count TextFile::encodeAnsi gives it, held to 1 or 2.
int charBytes(char16_t c)
{
    if (c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F))
        return 1;
    // Looked up once per character; the code page never changes.
    static std::array<quint8, 65536> cache{};
    // Zero marks a slot not yet filled. A filled slot always holds 1 or 2, so it is never mistaken
    // for an empty one.
    quint8 &b = cache[c];
    if (b == 0) {
        const QChar ch(c);
        b = quint8(qBound(1, int(TextFile::encodeAnsi(QStringView(&ch, 1)).size()), 2));
    }
    return b;
}

// The pixel size is 10 points at DPI, never below 1: 96 dpi gives round(13.33) = 13 pixels.
QFont commandFont(double dpi)
{
    QFont font;
    // A Japanese monospaced face whose full-width glyphs are two half-width cells.
    font.setFamilies({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック")});
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(qMax(1, qRound(10.0 * dpi / 72.0)));
    return font;
}

struct Icon {
    int column;
    bool caret;
    QChar code;
};

// Columns of every character: prefix[i] is the column at which character i starts.
void columnsOf(QStringView line, std::vector<int> &prefix)
{
    // prefix has one slot more than the line, and the last slot holds the line's total columns.
    // For "A_2" it is {0, 1, 2, 3}.
    prefix.resize(size_t(line.size()) + 1);
    int col = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        prefix[size_t(i)] = col;
        const char16_t c = line[i].unicode();
        // A pair of surrogates is one unmappable character: one "?".
        if (QChar::isLowSurrogate(c) && i > 0 && QChar::isHighSurrogate(line[i - 1].unicode()))
            continue;
        col += charBytes(c);
    }
    prefix[size_t(line.size())] = col;
}

// The codes of one line that become icons, in the order the two passes draw them.
void findIcons(QStringView line, const std::vector<int> &prefix, bool mirror, std::vector<Icon> &icons)
{
    // The first pass finds underscore codes and the second finds caret codes; a character claimed
    // by one code cannot start or end another. In "_^X" the first pass claims "_^" (cell 142), so
    // the second pass skips that '^' and 'X' stays plain text.
    icons.clear();
    std::vector<bool> taken(size_t(line.size()), false);
    for (const bool caret : {false, true}) {
        const QChar mark = caret ? u'^' : u'_';
        for (qsizetype p = 0; p + 1 < line.size(); ++p) {
            if (taken[size_t(p)] || line[p] != mark || taken[size_t(p + 1)])
                continue;
            const QChar c = line[p + 1];
            const int cell = caret ? caretCell(c) : underscoreCell(c, mirror);
            if (cell < 0)
                continue;
            // The icon takes the column of the mark, so it covers both characters of the code.
            icons.push_back({prefix[size_t(p)], caret, c});
            taken[size_t(p)] = taken[size_t(p + 1)] = true;
        }
    }
}

} // namespace

QRgb groundColor()
{
    return qRgb(1, 42, 77);
}

const QImage &iconStrip()
{
    // Decoded on the first call from the Qt resource and converted to RGB32; later calls return
    // the same image.
    static const QImage strip = [] {
        QImage img(QStringLiteral(":/COMMANDICONS"), "PNG");
        return img.convertToFormat(QImage::Format_RGB32);
    }();
    return strip;
}

QString ReplaceLongNames(QString text)
{
    static const std::vector<Pair> table = buildLongNames();
    // No key can match unless the text holds one of these three, so such texts return unchanged
    // without a pass over the table.
    if (!text.contains(u'@') && !text.contains(QLatin1String("__")) && !text.contains(QLatin1String("^^")))
        return text;
    // Each row replaces over the whole text in table order, so text produced by one row can be
    // matched by a later one.
    for (const Pair &p : table)
        text.replace(p.first, p.second, Qt::CaseSensitive);
    return text;
}

QString ZenToHan(QString text)
{
    for (QChar &c : text) {
        const char16_t u = c.unicode();
        // Full-width forms U+FF01 to U+FF5A move down by 0xFEE0 to U+0021 to U+007A, so 'Ａ'
        // (U+FF21) becomes 'A'. Characters past full-width 'z' are left as they are.
        if (u >= 0xFF01 && u <= 0xFF5A)
            c = QChar(char16_t(u - 0xFEE0));
    }
    return text;
}

QStringList SplitByDelimiter(const QString &delimiter, const QString &text)
{
    if (text.isEmpty())
        return {};
    if (delimiter.isEmpty())
        return {text};
    QStringList lines = text.split(delimiter, Qt::KeepEmptyParts);
    // A trailing delimiter does not make an empty last line: "a\r\nb\r\n" gives {"a", "b"}, while
    // "a\r\n\r\n" gives {"a", ""}.
    if (text.endsWith(delimiter))
        lines.removeLast();
    return lines;
}

int underscoreCell(QChar c, bool mirror)
{
    const char16_t u = c.unicode();
    const Tables &t = tables();
    // ASCII indexes the tables directly. Units from 0x80 up either fall in the katakana range or
    // get -1.
    if (u < 128)
        return mirror ? t.underMirror[u] : t.under[u];
    if (u >= 0xFF61 && u <= 0xFF9F)
        return t.underKana[size_t(u - 0xFF61)];
    return -1;
}

int caretCell(QChar c)
{
    const char16_t u = c.unicode();
    const Tables &t = tables();
    if (u < 128)
        return t.caret[u];
    if (u >= 0xFF61 && u <= 0xFF9F)
        return t.caretKana[size_t(u - 0xFF61)];
    return -1;
}

int ansiColumns(QStringView text)
{
    // An empty text gives 0, the single slot that columnsOf sets.
    std::vector<int> prefix;
    columnsOf(text, prefix);
    return prefix.back();
}

namespace {

void drawCell(QPainter &canvas, const QImage &icons, int cell, const QRect &rect, double scale)
{
    // Cover the code's characters with the ground, then the icon, pixels
    // repeated or dropped (never blended) when scaled.
    canvas.fillRect(QRect(rect.topLeft(), QSize(kCell, kCell)), QColor(groundColor()));
    // The ground square is always kCell pixels wide, but the icon is drawn side pixels square. At
    // scale 2 that is 28 pixels, taken from the 14 x 14 source at x = 14 * cell in the strip.
    const int side = qMax(1, qRound(kCell * scale));
    canvas.drawImage(QRect(rect.topLeft(), QSize(side, side)), icons, QRect(kCell * cell, 0, kCell, kCell));
}

} // namespace

bool DrawUnderscoreCode(QPainter &canvas, const QImage &icons, bool mirror, QStringView code, const QRect &rect,
                        double scale)
{
    // A code shorter than two characters, or one not opened by '_', draws nothing.
    if (code.size() < 2 || code[0] != u'_')
        return false;
    const int cell = underscoreCell(code[1], mirror);
    if (cell < 0)
        return false;
    drawCell(canvas, icons, cell, rect, scale);
    return true;
}

bool DrawCaretCode(QPainter &canvas, const QImage &icons, QStringView code, const QRect &rect, double scale)
{
    if (code.size() < 2 || code[0] != u'^')
        return false;
    const int cell = caretCell(code[1]);
    if (cell < 0)
        return false;
    drawCell(canvas, icons, cell, rect, scale);
    return true;
}

void RenderCommandText(QImage &bitmap, const QString &source, const Options &options, const QImage &icons)
{
    // Long names are rewritten before full-width folding, so only keys written in plain ASCII in
    // the source match.
    QString text = ReplaceLongNames(source);
    const QFont font = commandFont(options.dpi);
    const QFontMetricsF metrics(font);
    // One column is the pixel width of a space, at least 1, and every character and icon is placed
    // on a multiple of it.
    const int w = qMax(1, qRound(metrics.horizontalAdvance(u' ')));
    // Icons scale with the DPI against 96 while the line pitch stays kLinePitch; at 192 dpi, side
    // is 28.
    const double scale = options.dpi / 96.0;
    const int side = qMax(1, qRound(kCell * scale));
    if (options.zenToHan)
        text = ZenToHan(text);
    const QStringList lines = SplitByDelimiter(QStringLiteral("\r\n"), text);

    std::vector<std::vector<int>> columns(size_t(lines.size()));
    int width = 0;
    for (int i = 0; i < lines.size(); ++i) {
        columnsOf(lines[i], columns[size_t(i)]);
        width = qMax(width, columns[size_t(i)].back() * w);
    }
    // An icon larger than its two columns or its line (high densities) must not be cut.
    if (width > 0)
        width += qMax(0, side - 2 * w);
    // Lines sit kLinePitch apart, and the last line gets room for a taller icon. At 192 dpi with 3
    // lines the height is 54 + (28 - 18) = 64 pixels.
    int height = kLinePitch * int(lines.size());
    if (height > 0)
        height += qMax(0, side - kLinePitch);
    bitmap = QImage(width, height, QImage::Format_RGB32);
    // No lines gives a 0 x 0 image, which is null, so nothing is painted.
    if (bitmap.isNull())
        return;
    bitmap.fill(groundColor());

    QPainter p(&bitmap);
    p.setFont(font);
    p.setPen(Qt::white);
    const QRawFont raw = QRawFont::fromFont(font);
    const double ascent = metrics.ascent();
    QList<quint32> glyphs;
    QList<QPointF> positions;
    std::vector<Icon> found;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        const std::vector<int> &col = columns[size_t(i)];
        const int y = kLinePitch * i;
        // Each character at its own column, so that text and icons share one grid
        // whatever the font's advance.
        QList<quint32> ids(line.size());
        int n = int(line.size());
        // Glyph lookup is all or nothing for a line. When the raw font is invalid, or maps fewer
        // units than the line holds, every character goes through drawText instead.
        const bool mapped = raw.isValid() && raw.glyphIndexesForChars(line.constData(), n, ids.data(), &n)
            && n == line.size();
        glyphs.clear();
        positions.clear();
        for (qsizetype k = 0; k < line.size(); ++k) {
            const QChar ch = line[k];
            // Spaces, control characters, the ideographic space and low surrogates draw nothing; a
            // low surrogate is drawn together with its high one.
            if (ch.unicode() <= 0x20 || ch.unicode() == 0x3000 || ch.isLowSurrogate())
                continue;
            const QPointF at(col[size_t(k)] * w, ascent);
            // Glyph 0 means the font has no glyph for the character. Such characters go through
            // drawText at the same column.
            if (mapped && ids[k] != 0) {
                glyphs.append(ids[k]);
                positions.append(at);
            } else {
                const qsizetype len = ch.isHighSurrogate() && k + 1 < line.size() ? 2 : 1;
                p.drawText(at + QPointF(0, y), line.mid(k, len));
            }
        }
        // The glyphs of the whole line go into one run, with positions relative to the line's top.
        if (!glyphs.isEmpty()) {
            QGlyphRun run;
            run.setRawFont(raw);
            run.setGlyphIndexes(glyphs);
            run.setPositions(positions);
            p.drawGlyphRun(QPointF(0, y), run);
        }
        // Icons are drawn after the text so that they cover the code characters beneath them.
        findIcons(line, col, options.mirror, found);
        for (const Icon &icon : found) {
            // The icon's cell starts at the top of the line, not at its baseline.
            const QRect cell(icon.column * w, y, kCell, kCell);
            const QChar code[2] = {icon.caret ? u'^' : u'_', icon.code};
            if (icon.caret)
                DrawCaretCode(p, icons, QStringView(code, 2), cell, scale);
            else
                DrawUnderscoreCode(p, icons, options.mirror, QStringView(code, 2), cell, scale);
        }
    }
}

} // namespace CommandRenderer
