/*
 * Paints the program's 16×16 icons with QPainter instead of loading image files. mainGlyph and
 * actionGlyph map an index to a Glyph of shape, colour and optional text. draw paints a glyph in
 * 16×16 logical coordinates, and render turns it into a pixmap at a given device pixel ratio.
 * iconOf joins the 1x and 2x pixmaps. main, action and row each cache icons per index in their own
 * function-local hash, and row builds the game-list mark from rowImage's bits.
 */
#include "Unit1/Icons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace Icons {

namespace {

enum class Shape { Circle, Ring, Square, Text, Check, Cross, Question, Dash, Folder, Chevron, Joystick };

// For Chevron, text is not drawn; "up" or "down" picks the direction. For Text, Square, Circle and
// Ring, text is painted over the shape.
struct Glyph {
    Shape shape;
    QColor color;
    QString text;
};

const QColor kGreen(46, 160, 67), kYellow(230, 170, 20), kRed(210, 50, 50), kGrey(140, 140, 140),
    kBlue(40, 110, 200), kPurple(140, 80, 190), kTeal(20, 150, 150);

Glyph mainGlyph(int index)
{
    switch (index) {
    case 1: return {Shape::Text, kRed, QStringLiteral("あ")};
    case 2: return {Shape::Text, kBlue, QStringLiteral("A")};
    case 3: return {Shape::Circle, kTeal, QStringLiteral("↓")};
    case 4: return {Shape::Square, kBlue, QStringLiteral("M")};
    case 12: return {Shape::Folder, kYellow, {}};
    case 20: return {Shape::Text, kBlue, QStringLiteral("動")};
    case 21: return {Shape::Text, kPurple, QStringLiteral("色")};
    case 22: return {Shape::Text, kTeal, QStringLiteral("音")};
    case 23: return {Shape::Text, kGreen, QStringLiteral("画")};
    case 24: return {Shape::Text, kRed, QStringLiteral("P")};
    case 34: return {Shape::Text, kGrey, QStringLiteral("S")};
    case 25: return {Shape::Check, kGreen, {}};
    case 26: return {Shape::Dash, kYellow, {}};
    case 27: return {Shape::Cross, kRed, {}};
    case 28: return {Shape::Question, kGrey, {}};
    case 32: return {Shape::Chevron, kBlue, QStringLiteral("up")};
    case 33: return {Shape::Chevron, kBlue, QStringLiteral("down")};
    case 47: return {Shape::Question, kRed, {}};
    case 49: return {Shape::Joystick, kRed, {}};
    default:
        // Indexes 39–46 cycle through four marks: s = (index-39)%4, odd s gives a ring and s < 2
        // gives green. For example, 44 gives s = 1, a green ring, with an "x" because it is 43 or
        // above.
        if (index >= 39 && index <= 46) {
            const int s = (index - 39) % 4;
            return {s % 2 ? Shape::Ring : Shape::Circle, s < 2 ? kGreen : kRed, index >= 43 ? QStringLiteral("x") : QString()};
        }
        // An unmapped index still draws, as a grey square showing its number.
        return {Shape::Square, kGrey, QString::number(index)};
    }
}

Glyph actionGlyph(int index)
{
    switch (index) {
    case 8: return {Shape::Circle, kGreen, {}};
    case 9: return {Shape::Circle, kRed, {}};
    case 10: return {Shape::Ring, kGreen, {}};
    case 11: return {Shape::Text, kPurple, QStringLiteral("D")};
    case 12: return {Shape::Text, kBlue, QStringLiteral("V")};
    case 13: return {Shape::Text, kTeal, QStringLiteral("♪")};
    case 14: return {Shape::Text, kBlue, QStringLiteral("縦")};
    case 15: return {Shape::Text, kBlue, QStringLiteral("横")};
    case 19: return {Shape::Cross, kGrey, {}};
    case 29: return {Shape::Question, kTeal, {}};
    case 30: return {Shape::Text, kRed, QStringLiteral("⌖")};
    case 36: return {Shape::Text, kPurple, QStringLiteral("LD")};
    // Unmapped action indexes become a blank grey square.
    default: return {Shape::Square, kGrey, {}};
    }
}

void draw(QPainter &p, const Glyph &g)
{
    p.setRenderHint(QPainter::Antialiasing);
    // The 13×13 box is inset 1.5 in the 16×16 logical area, so the 1.2-wide outline stays inside
    // the pixmap.
    const QRectF box(1.5, 1.5, 13, 13);
    QPen pen(g.color.darker(130), 1.2);
    switch (g.shape) {
    case Shape::Circle:
        p.setPen(pen);
        p.setBrush(g.color);
        p.drawEllipse(box.adjusted(1, 1, -1, -1));
        break;
    case Shape::Ring:
        p.setPen(QPen(g.color, 2.4));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(box.adjusted(2, 2, -2, -2));
        break;
    case Shape::Square:
        p.setPen(pen);
        p.setBrush(g.color.lighter(160));
        p.drawRoundedRect(box, 2.5, 2.5);
        break;
    case Shape::Folder: {
        p.setPen(pen);
        p.setBrush(g.color);
        QPainterPath path;
        path.moveTo(1.5, 4);
        path.lineTo(6, 4);
        path.lineTo(7.5, 5.5);
        path.lineTo(14.5, 5.5);
        path.lineTo(14.5, 13.5);
        path.lineTo(1.5, 13.5);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case Shape::Check:
    case Shape::Cross:
    case Shape::Dash:
    case Shape::Question:
        // These four are badges: a filled disc without outline, with a white mark drawn on top.
        p.setPen(Qt::NoPen);
        p.setBrush(g.color);
        p.drawEllipse(box);
        p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (g.shape == Shape::Check) {
            p.drawPolyline(QPolygonF{{4.5, 8.2}, {7, 10.8}, {11.5, 5.5}});
        } else if (g.shape == Shape::Cross) {
            p.drawLine(QPointF(5, 5), QPointF(11, 11));
            p.drawLine(QPointF(11, 5), QPointF(5, 11));
        } else if (g.shape == Shape::Dash) {
            p.drawLine(QPointF(4.5, 8), QPointF(11.5, 8));
        } else {
            QFont f = p.font();
            f.setBold(true);
            f.setPixelSize(11);
            p.setFont(f);
            p.drawText(box, Qt::AlignCenter, QStringLiteral("?"));
        }
        break;
    case Shape::Chevron: {
        // Two stacked chevrons, equal on both sides: a single one reads as a tick.
        p.setPen(QPen(g.color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The direction comes from the glyph text, which is never painted, because the case
        // returns before the text step.
        const bool up = g.text == QLatin1String("up");
        for (qreal y : {4.0, 8.5}) {
            if (up)
                p.drawPolyline(QPolygonF{{3.5, y + 4}, {8, y}, {12.5, y + 4}});
            else
                p.drawPolyline(QPolygonF{{3.5, y}, {8, y + 4}, {12.5, y}});
        }
        // Returning here skips the text step below, as the Joystick case also does.
        return;
    }
    case Shape::Joystick: {
        // The command viewer: an arcade stick on its base.
        p.setPen(pen);
        p.setBrush(QColor(60, 60, 70));
        p.drawRoundedRect(QRectF(2, 10.5, 12, 4), 1.5, 1.5);
        p.setPen(QPen(QColor(90, 90, 90), 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 11), QPointF(8, 6));
        p.setPen(QPen(g.color.darker(140), 1.0));
        p.setBrush(g.color);
        p.drawEllipse(QRectF(5, 1.5, 6, 6));
        return;
    }
    case Shape::Text:
        break;
    }
    // Text is painted only on these shapes. Folder and the badge shapes never reach it with text,
    // because their glyphs have none.
    if (!g.text.isEmpty() && (g.shape == Shape::Text || g.shape == Shape::Square || g.shape == Shape::Circle
                              || g.shape == Shape::Ring)) {
        QFont f(QStringLiteral("メイリオ"));
        f.setBold(true);
        // Texts of two or more characters, such as "LD", use 8 px; single characters use 12 px.
        f.setPixelSize(g.text.size() > 1 ? 8 : 12);
        p.setFont(f);
        // Bare text takes the glyph colour; text over a filled shape is black.
        p.setPen(g.shape == Shape::Text ? g.color : QColor(Qt::black));
        p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, g.text);
    }
}

QPixmap render(const Glyph &g, qreal dpr)
{
    // The physical size scales with dpr while drawing stays in 16×16 logical units: at dpr 2 the
    // pixmap is 32×32.
    QPixmap pm(QSize(16, 16) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    draw(p, g);
    return pm;
}

QIcon iconOf(const Glyph &g)
{
    QIcon icon;
    // Both ratios are added so QIcon can pick the sharper pixmap on high-density screens.
    icon.addPixmap(render(g, 1.0));
    icon.addPixmap(render(g, 2.0));
    return icon;
}

} // namespace

QPixmap mainPixmap(int index, qreal dpr)
{
    // mainPixmap is drawn on each call; only the QIcon functions cache.
    return render(mainGlyph(index), dpr);
}

// Each icon is drawn once and shared.
template <typename GlyphOf>
QIcon cached(QHash<int, QIcon> &cache, int index, GlyphOf glyphOf)
{
    auto it = cache.find(index);
    // On a miss, the icon is drawn once and inserted; insert returns the iterator that is used
    // below.
    if (it == cache.end())
        it = cache.insert(index, iconOf(glyphOf(index)));
    return it.value();
}

QIcon main(int index)
{
    static QHash<int, QIcon> cache;
    return cached(cache, index, mainGlyph);
}

QIcon action(int index)
{
    static QHash<int, QIcon> cache;
    return cached(cache, index, actionGlyph);
}

QIcon row(int index)
{
    static QHash<int, QIcon> cache;
    auto it = cache.find(index);
    if (it != cache.end())
        return it.value();
    // The low two bits pick the shape and colour, and 4 or above means the ROM set is missing. For
    // example, 3 gives base 3, a red ring; 6 gives base 2, a red circle, faded and struck through.
    const int base = index % 4;
    const bool missing = index >= 4;
    Glyph g{base % 2 ? Shape::Ring : Shape::Circle, base < 2 ? kGreen : kRed, {}};
    QIcon icon;
    for (qreal dpr : {1.0, 2.0}) {
        QPixmap pm = render(g, dpr);
        if (missing) {
            // A missing ROM set: the mark is faded and struck through.
            QPixmap faded(pm.size());
            faded.setDevicePixelRatio(dpr);
            faded.fill(Qt::transparent);
            QPainter p(&faded);
            // The mark is copied at 45% opacity, then full opacity is restored so the strike line
            // is solid.
            p.setOpacity(0.45);
            p.drawPixmap(0, 0, pm);
            p.setOpacity(1);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QColor(90, 90, 90), 1.6));
            p.drawLine(QPointF(3, 13), QPointF(13, 3));
            // The painter is ended before pm is replaced, so the faded pixmap is finished before
            // it is copied.
            p.end();
            pm = faded;
        }
        icon.addPixmap(pm);
    }
    // Both ratios are in the icon before it is cached, and insert's iterator returns the stored
    // copy.
    return cache.insert(index, icon).value();
}

} // namespace Icons
