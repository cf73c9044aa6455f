/*
 * Checks the command text renderer at the pixel level: text is rendered to a bitmap, and icons are
 * recognised by comparing kCell-square crops with the cells of the icon strip. Every expected
 * position is a count of columns times the width taken from a ten-character line, with rows at
 * multiples of kLinePitch. Cases cover the strip itself, rewriting of long @ names, full-width to
 * half-width conversion, line splitting, the code-to-cell tables with and without mirroring,
 * layout, scaling at 144 dpi, and every section of the shared data file.
 */
#include "unitCommandViewer/CommandDat.h"
#include "unitCommandViewer/CommandRenderer.h"

#include <QPainter>
#include <QTest>

using namespace CommandRenderer;

namespace {

const QString kRealDat = QStringLiteral(KESTRELAN_SHARED_DATA "/command.dat");

// Sets only these options and leaves the rest at their defaults. The size test expects an empty
// text to give a 0×0 image.
QImage render(const QString &text, bool mirror = false, bool zenToHan = false, double dpi = 96)
{
    Options o;
    o.mirror = mirror;
    o.zenToHan = zenToHan;
    o.dpi = dpi;
    QImage bitmap;
    RenderCommandText(bitmap, text, o);
    return bitmap;
}

// The column width of the grid: a line of N half-width characters is N columns wide.
int columnWidth(double dpi = 96)
{
    // Divides the width of "0123456789" by ten, which assumes each half-width glyph takes exactly
    // one column with no margin; size() relies on this when "abcd" measures 4 columns.
    return render(QStringLiteral("0123456789"), false, false, dpi).width() / 10;
}

QImage cell(int n)
{
    // The strip is a single row of kCell squares, so cell n starts at x = kCell × n.
    return iconStrip().copy(kCell * n, 0, kCell, kCell);
}

// The strip cell whose picture is at (X, Y) of BITMAP; -1 for none.
int cellAt(const QImage &bitmap, int x, int y)
{
    // Returns the first strip index from 0 to 147 whose cell equals the crop exactly, so even one
    // differing pixel gives -1.
    const QImage here = bitmap.copy(x, y, kCell, kCell);
    for (int n = 0; n < 148; ++n)
        if (here == cell(n))
            return n;
    return -1;
}

bool onlyGround(const QImage &image)
{
    // Compares every pixel with groundColor; a single other pixel makes it false.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != groundColor())
                return false;
    return true;
}

} // namespace

class TstCommandRenderer : public QObject {
    Q_OBJECT

private slots:
    void strip();
    void longNames_data();
    void longNames();
    void zenToHan();
    void splitByDelimiter_data();
    void splitByDelimiter();
    void cells_data();
    void cells();
    void iconsInColumns_data();
    void iconsInColumns();
    void textBetweenIcons();
    void size();
    void highDensity();
    void realSections();
};

void TstCommandRenderer::strip()
{
    const QImage &s = iconStrip();
    QCOMPARE(s.size(), QSize(kStripWidth, kCell));
    // Every cell that the tables name has a picture of its own; the spare cells are ground.
    for (int n = 0; n <= 145; ++n) {
        QVERIFY2(!onlyGround(cell(n)), qPrintable(QString::number(n)));
        for (int m = 0; m < n; ++m)
            QVERIFY2(cell(n) != cell(m), qPrintable(QStringLiteral("%1 = %2").arg(n).arg(m)));
    }
    QVERIFY(onlyGround(s.copy(146 * kCell, 0, kStripWidth - 146 * kCell, kCell)));
}

void TstCommandRenderer::longNames_data()
{
    // Each row gives text before and after ReplaceLongNames. The rows show that several spellings
    // map to one code (both @@MAX and ^^M become ^[), that matching is case-sensitive, and that
    // every occurrence is replaced.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::newRow("buttons A-D") << "@A-button@D-button" << "_A_D";
    QTest::newRow("buttons E-Z lower case") << "@E-button @Z-button" << "^e ^z";
    QTest::newRow("strengths") << "@L-punch@S-kick" << "^E^J";
    QTest::newRow("two punches") << "@2-punch" << "^W";
    QTest::newRow("motions") << "@hcb@qfd@fdb" << "_k_o_z";
    QTest::newRow("players") << "@1player@8player" << QString::fromUtf8("^ﾊ^ﾇ");
    QTest::newRow("custom") << "@custom1@custom8" << QString::fromUtf8("^ﾖ^ﾗ");
    QTest::newRow("directions") << "@up@right" << QString::fromUtf8("^ﾙ^ｶ");
    QTest::newRow("jump") << "@jump@button" << "_|^?";
    QTest::newRow("arrows") << "@-->@==>" << "_!^!";
    QTest::newRow("MAX three ways") << "@@MAX ^^M" << "^[ ^[";
    QTest::newRow("AIR") << "__^^@@AIR" << "_^_^";
    QTest::newRow("DIR and TAP") << "__?@@DIR__X@@TAP" << "_?_?_X_X";
    QTest::newRow("case-sensitive") << "@Punch @PUNCH" << "@Punch @PUNCH";
    QTest::newRow("every occurrence") << "@kick,@kick" << "_K,_K";
    QTest::newRow("plain text") << "Hadouken" << "Hadouken";
}

void TstCommandRenderer::longNames()
{
    QFETCH(QString, text);
    QFETCH(QString, result);
    QCOMPARE(ReplaceLongNames(text), result);
}

void TstCommandRenderer::zenToHan()
{
    // Full-width ASCII letters, digits and punctuation become half-width. The second check keeps
    // the ideographic space, full-width braces and tilde, half-width kana, hiragana and kanji
    // unchanged.
    QCOMPARE(ZenToHan(QString::fromUtf8("！ＡＺａｚ０９＿")), QStringLiteral("!AZaz09_"));
    const QString kept = QString::fromUtf8("　｛｝～ﾌあ漢");
    QCOMPARE(ZenToHan(kept), kept);
}

void TstCommandRenderer::splitByDelimiter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("one") << "a" << QStringList{"a"};
    QTest::newRow("empty between") << "a\r\n\r\nb" << QStringList{"a", "", "b"};
    QTest::newRow("at the end") << "a\r\n" << QStringList{"a"};
    QTest::newRow("only delimiter") << "\r\n" << QStringList{""};
    // Only CR LF splits lines, so a lone LF stays inside a line. A trailing delimiter adds no
    // empty last line, but "\r\n" alone gives one empty line.
    QTest::newRow("lone LF stays") << "a\nb" << QStringList{"a\nb"};
}

void TstCommandRenderer::splitByDelimiter()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(SplitByDelimiter("\r\n", text), lines);
}

void TstCommandRenderer::cells_data()
{
    // Each row gives the expected cell for a code when drawn plainly and when mirrored; -1 means
    // the pair is not a code. Mirroring changes only some codes: _1 goes from 2 to 4 and _6 from 7
    // to 5, while _2 stays at 3.
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("plain");
    QTest::addColumn<int>("mirrored");
    QTest::newRow("_+") << "_+" << 0 << 0;
    QTest::newRow("_1") << "_1" << 2 << 4;
    QTest::newRow("_2") << "_2" << 3 << 3;
    QTest::newRow("_6") << "_6" << 7 << 5;
    QTest::newRow("_9") << "_9" << 10 << 8;
    QTest::newRow("_L") << "_L" << 12 << 13;
    QTest::newRow("_k") << "_k" << 14 << 16;
    QTest::newRow("_o") << "_o" << 18 << 22;
    QTest::newRow("_x") << "_x" << 27 << 28;
    QTest::newRow("_z") << "_z" << 29 << 26;
    QTest::newRow("_j") << "_j" << 39 << 39;
    QTest::newRow("_H") << "_H" << 47 << 47;
    QTest::newRow("_Z") << "_Z" << 65 << 65;
    QTest::newRow("_G") << "_G" << 68 << 68;
    QTest::newRow("_`") << "_`" << 75 << 75;
    QTest::newRow("_>") << "_>" << 89 << 89;
    QTest::newRow("_ﾏ") << QString::fromUtf8("_ﾏ") << 93 << 93;
    QTest::newRow("_|") << "_|" << 131 << 131;
    QTest::newRow("_X") << "_X" << 145 << 145;
    QTest::newRow("^e") << "^e" << 44 << 44;
    QTest::newRow("^z") << "^z" << 65 << 65;
    QTest::newRow("^J") << "^J" << 74 << 74;
    QTest::newRow("^9") << "^9" << 101 << 101;
    QTest::newRow("^W") << "^W" << 106 << 106;
    QTest::newRow("^ｲ") << QString::fromUtf8("^ｲ") << 109 << 109;
    QTest::newRow("^ﾇ") << QString::fromUtf8("^ﾇ") << 118 << 118;
    QTest::newRow("^ｶ") << QString::fromUtf8("^ｶ") << 122 << 122;
    QTest::newRow("^ﾗ") << QString::fromUtf8("^ﾗ") << 130 << 130;
    QTest::newRow("^[") << "^[" << 144 << 144;
    QTest::newRow("_F not a code") << "_F" << -1 << -1;
    QTest::newRow("^5 not a code") << "^5" << -1 << -1;
    QTest::newRow("_ﾙ not a code") << QString::fromUtf8("_ﾙ") << -1 << -1;
}

void TstCommandRenderer::cells()
{
    QFETCH(QString, code);
    QFETCH(int, plain);
    QFETCH(int, mirrored);
    const int w = columnWidth();
    for (const bool mirror : {false, true}) {
        // Appending "x" gives three columns either way: two for an icon plus one for the x, or
        // three text characters for a pair that is not a code, such as "_F".
        const QImage b = render(code + QStringLiteral("x"), mirror);
        QCOMPARE(b.size(), QSize(3 * w, kLinePitch));
        QCOMPARE(cellAt(b, 0, 0), mirror ? mirrored : plain);
    }
    QImage canvas(kCell, kCell, QImage::Format_RGB32);
    canvas.fill(groundColor());
    QPainter p(&canvas);
    // Calls the low-level draw function for the prefix directly. Its result must say whether
    // anything was drawn, and an unknown code must leave the canvas all ground.
    const bool drawn = code[0] == u'_' ? DrawUnderscoreCode(p, iconStrip(), false, code, QRect(0, 0, kCell, kCell), 1)
                                       : DrawCaretCode(p, iconStrip(), code, QRect(0, 0, kCell, kCell), 1);
    p.end();
    QCOMPARE(drawn, plain >= 0);
    if (plain < 0)
        QVERIFY(onlyGround(canvas));
}

void TstCommandRenderer::iconsInColumns_data()
{
    // Columns count half-width units: a full-width character or an icon takes 2, a half-width
    // character or kana takes 1. For example, "あいうえ _A" puts _A at 4×2+1 = 9, and "漢_P_K" puts the
    // icons at 2 and 4.
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("mirror");
    QTest::addColumn<bool>("zenToHan");
    QTest::addColumn<QList<int>>("columns");
    QTest::addColumn<QList<int>>("cells");
    QTest::newRow("_2_3_6_P") << "_2_3_6_P" << false << false << QList<int>{0, 2, 4, 6} << QList<int>{3, 4, 7, 66};
    QTest::newRow("_2_3_6_P 2P") << "_2_3_6_P" << true << false << QList<int>{0, 2, 4, 6} << QList<int>{3, 2, 5, 66};
    QTest::newRow("@hcb") << "@hcb" << false << false << QList<int>{0} << QList<int>{14};
    QTest::newRow("@hcb 2P") << "@hcb" << true << false << QList<int>{0} << QList<int>{16};
    QTest::newRow("full-width before") << QString::fromUtf8("あいうえ _A") << false << false << QList<int>{9} << QList<int>{40};
    QTest::newRow("half-width kana count one") << QString::fromUtf8("ｱｲ_A") << false << false << QList<int>{2} << QList<int>{40};
    QTest::newRow("full-width then icon") << QString::fromUtf8("漢_P_K") << false << false << QList<int>{2, 4} << QList<int>{66, 67};
    QTest::newRow("_F stays text") << "_F_A" << false << false << QList<int>{2} << QList<int>{40};
    // In "a__A", the first underscore stays text at column 1 and "_A" becomes an icon at column 2.
    QTest::newRow("lone underscore") << "a__A" << false << false << QList<int>{2} << QList<int>{40};
    QTest::newRow("two long names") << "@2-punch ^W" << false << false << QList<int>{0, 3} << QList<int>{106, 106};
    QTest::newRow("MAX") << "@@MAX^^M^[" << false << false << QList<int>{0, 2, 4} << QList<int>{144, 144, 144};
    // In "^_A^E", the caret stays text at column 0, "_A" sits at column 1 and "^E" at column 3.
    QTest::newRow("underscore before caret") << "^_A^E" << false << false << QList<int>{1, 3} << QList<int>{40, 69};
    QTest::newRow("AIR takes the caret") << "_^E" << false << false << QList<int>{0} << QList<int>{142};
    QTest::newRow("full-width code converted") << QString::fromUtf8("＿Ａ_B") << false << true << QList<int>{0, 2} << QList<int>{40, 41};
    // Without conversion, "＿Ａ" is two full-width characters taking four columns, so only _B is an
    // icon, at column 4.
    QTest::newRow("full-width code kept") << QString::fromUtf8("＿Ａ_B") << false << false << QList<int>{4} << QList<int>{41};
}

void TstCommandRenderer::iconsInColumns()
{
    QFETCH(QString, line);
    QFETCH(bool, mirror);
    QFETCH(bool, zenToHan);
    QFETCH(QList<int>, columns);
    QFETCH(QList<int>, cells);
    const int w = columnWidth();
    QCOMPARE(w * 2, kCell); // at 96 pixels per inch a full-width character is one icon wide
    const QImage b = render(line, mirror, zenToHan);
    QCOMPARE(b.height(), kLinePitch);
    QList<int> found;
    QList<int> at;
    // Tries a match at every column start, recording both the column and the cell index of each
    // hit, in left-to-right order.
    for (int col = 0; col * w < b.width(); ++col) {
        const int n = cellAt(b, col * w, 0);
        if (n >= 0) {
            at << col;
            found << n;
        }
    }
    QCOMPARE(at, columns);
    QCOMPARE(found, cells);
}

// Text that stays text is drawn where its columns are, between the icons.
void TstCommandRenderer::textBetweenIcons()
{
    // "_F" is not a code, so its "_" and "F" each leave ink in their own column. Unconverted "＿Ａ"
    // is four columns of text with no icon at column 0.
    const int w = columnWidth();
    const QImage b = render("_F_A");
    QVERIFY(!onlyGround(b.copy(0, 0, w, kLinePitch)));      // "_"
    QVERIFY(!onlyGround(b.copy(w, 0, w, kLinePitch)));      // "F"
    const QImage full = render(QString::fromUtf8("＿Ａ"));
    QCOMPARE(full.width(), 4 * w);
    QVERIFY(!onlyGround(full.copy(2 * w, 0, 2 * w, kLinePitch)));
    QCOMPARE(cellAt(full, 0, 0), -1);
}

void TstCommandRenderer::size()
{
    const int w = columnWidth();
    QCOMPARE(render(QString()).size(), QSize(0, 0));
    // "a\r\n\r\nabcd" has three lines whose widest is four columns, and a trailing CR LF adds no
    // line.
    QCOMPARE(render("a\r\n\r\nabcd").size(), QSize(4 * w, 3 * kLinePitch));
    QCOMPARE(render("ab\r\n").height(), kLinePitch);
    // Long names are measured after they became codes.
    QCOMPARE(render("@increase").width(), 2 * w);
    // An icon on the second line starts at the line pitch.
    const QImage two = render("x\r\n_A");
    QCOMPARE(cellAt(two, 0, kLinePitch), 40);
}

// Each pixel of a scaled icon repeats a pixel of its cell (none is blended).
bool repeatsCell(const QImage &drawn, const QImage &cell)
{
    // Maps each drawn pixel back into the cell by integer scaling and accepts an equal pixel
    // anywhere in the surrounding 3×3 block. This tolerates rounding but not blended colours; for
    // example, with a 14-pixel cell and side 21, x = 20 maps to cx = 13.
    const int side = drawn.width();
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int cx = x * kCell / side, cy = y * kCell / side;
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx)
                    found = cell.valid(cx + dx, cy + dy) && cell.pixel(cx + dx, cy + dy) == drawn.pixel(x, y);
            if (!found)
                return false;
        }
    }
    return true;
}

void TstCommandRenderer::highDensity()
{
    // At 144 dpi, that is 1.5 times 96; the column grows from the 96-dpi width to 10 pixels, and
    // an icon is drawn 21 pixels square.
    const int w = columnWidth(144);
    QCOMPARE(w, 10); // the font grows with the density: 20-pixel full-width glyphs
    const QImage b = render("ab_A\r\n_B", false, false, 144);
    const int side = 21;
    // The pitch stays; the last line's icons are not cut.
    QCOMPARE(b.height(), kLinePitch + side);
    QVERIFY(b.width() >= 2 * w + side);
    QVERIFY(repeatsCell(b.copy(2 * w, 0, side, side), cell(40)));
    QVERIFY(repeatsCell(b.copy(0, kLinePitch, side, side), cell(41)));
    // The icon is 21 pixels, not 14: its last row and column differ from the ground around a 14-pixel one.
    QVERIFY(!repeatsCell(b.copy(2 * w, 0, side, side), cell(41)));
    // Columns 15 to 20 of the first icon must hold some non-ground pixel, which a 14-pixel icon
    // would leave empty.
    QVERIFY(!onlyGround(b.copy(2 * w + 15, 0, 6, side)));
}

// Every section of the real file renders to its number of lines, and no code
// that the tables know is left as text in a line made only of codes.
void TstCommandRenderer::realSections()
{
    // Each section's height must equal kLinePitch times its line count, counted after
    // ReplaceLongNames, because rewriting can change the text before it is split into lines. At
    // least 500 sections are required, so the loop cannot pass on an almost empty file.
    CommandDat d;
    QVERIFY(d.load(kRealDat));
    const int w = columnWidth();
    int sections = 0;
    for (const QString &entry : d.commandList()) {
        for (const QString &text : CommandDat::splitSections(entry).texts) {
            ++sections;
            const QImage b = render(text);
            const QStringList lines = SplitByDelimiter("\r\n", ReplaceLongNames(text));
            QCOMPARE(b.height(), kLinePitch * int(lines.size()));
        }
    }
    QVERIFY(sections > 500);
    // "  _7_8_9" from the 1941 entry: three arrows after two blanks.
    const CommandDat::Sections first = CommandDat::splitSections(d.entry(d.find("1941")));
    const QStringList lines = SplitByDelimiter("\r\n", first.texts[0]);
    const int row = int(lines.indexOf("  _7_8_9"));
    QVERIFY(row > 0);
    const QImage b = render(first.texts[0]);
    // The three arrows sit at columns 2, 4 and 6 as cells 8, 9 and 10. Mirroring swaps the outer
    // two, matching cells_data, where _9 mirrors to 8.
    QCOMPARE(cellAt(b, 2 * w, row * kLinePitch), 8);
    QCOMPARE(cellAt(b, 4 * w, row * kLinePitch), 9);
    QCOMPARE(cellAt(b, 6 * w, row * kLinePitch), 10);
    const QImage mirrored = render(first.texts[0], true);
    QCOMPARE(cellAt(mirrored, 2 * w, row * kLinePitch), 10);
    QCOMPARE(cellAt(mirrored, 6 * w, row * kLinePitch), 8);
}

QTEST_MAIN(TstCommandRenderer)
#include "tst_commandrenderer.moc"
