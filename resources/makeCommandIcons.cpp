// Draws the command viewer's icon strip COMMANDICONS (2079 x 14, 148 cells of
// 14 x 14 on the viewer's ground) and writes it as a PNG. Run at build time.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cstdio>

namespace {

// Side in pixels of one cell in the finished strip; cell n sits at x = n * kCell.
constexpr int kCell = 14;
constexpr int kZoom = 4;          // cells are drawn 4x and reduced, for clean edges
// Side of the large canvas, 14 * 4 = 56; every coordinate in the drawing helpers below is in this
// 56-pixel space, and each cell is reduced to 14 afterwards.
constexpr int kBig = kCell * kZoom;
// Background of both the strip and each large cell, so the smoothed edges blend into the same
// colour the strip is laid on.
const QColor kGround(1, 42, 77);
const QColor kYellow(255, 214, 0);
const QColor kRed(226, 40, 40);
const QColor kWhite(255, 255, 255);
const QColor kGrey(150, 156, 166);

// Button colours, cycled by letter or number.
const QColor kButtons[] = {QColor(222, 48, 48), QColor(236, 190, 0), QColor(40, 170, 70), QColor(40, 110, 220),
                           QColor(160, 70, 200), QColor(240, 120, 20), QColor(20, 160, 170), QColor(210, 60, 140)};

// Bold font at a pixel size rounded to the nearest whole pixel and never below 1; the family list
// gives a second family to fall back on for glyphs the first lacks.
QFont boldFont(double pixels)
{
    QFont f;
    f.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK JP")});
    f.setBold(true);
    f.setPixelSize(qMax(1, qRound(pixels)));
    return f;
}

// Text centred in R, shrunk until it fits.
void centredText(QPainter &p, const QRectF &r, const QString &text, const QColor &color, double pixels)
{
    QFont f = boldFont(pixels);
    // Shrinks one pixel at a time while the text is wider than R, stopping at 4 pixels even if it
    // still overflows; height is not checked.
    while (QFontMetricsF(f).horizontalAdvance(text) > r.width() && f.pixelSize() > 4)
        f.setPixelSize(f.pixelSize() - 1);
    p.setFont(f);
    p.setPen(color);
    p.drawText(r, Qt::AlignCenter, text);
}

// Round button: a filled disc inset 3 px with a 3 px white rim, and LABEL centred in a rectangle
// inset 6 px; PIXELS is the starting text size, which centredText may shrink.
void button(QPainter &p, const QColor &fill, const QString &label, double pixels = 34)
{
    p.setPen(QPen(kWhite, 3));
    p.setBrush(fill);
    p.drawEllipse(QRectF(3, 3, kBig - 6, kBig - 6));
    // Dark ink on fills whose HSL lightness is above 150, white otherwise, so the label keeps
    // contrast.
    const QColor ink = fill.lightness() > 150 ? QColor(20, 20, 20) : kWhite;
    centredText(p, QRectF(6, 6, kBig - 12, kBig - 12), label, ink, pixels);
}

// Filled triangle with its point at TIP: BACK runs SIZE pixels against the direction of travel and
// SIDE is perpendicular at 0.6 * SIZE, giving the two base corners. For angle 0 and size 18 the
// corners are tip + (-18, ±10.8).
void arrowHead(QPainter &p, QPointF tip, double angle, double size, const QColor &color)
{
    // ANGLE: direction of travel in screen degrees (0 right, 90 down).
    const double a = qDegreesToRadians(angle);
    const QPointF back(-qCos(a) * size, -qSin(a) * size);
    const QPointF side(-qSin(a) * size * 0.6, qCos(a) * size * 0.6);
    QPolygonF head{tip, tip + back + side, tip + back - side};
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(head);
}

// A straight arrow from A to B.
void arrow(QPainter &p, QPointF a, QPointF b, const QColor &color, double thick = 7, double head = 18)
{
    // Screen angle of travel from A to B, in degrees as arrowHead expects.
    const double angle = qRadiansToDegrees(qAtan2(b.y() - a.y(), b.x() - a.x()));
    const double rad = qDegreesToRadians(angle);
    // The shaft stops 0.8 * head short of B so its flat end is hidden under the head instead of
    // poking through the point; with head 18 it ends 14.4 px before the tip.
    const QPointF stop = b - QPointF(qCos(rad) * head * 0.8, qSin(rad) * head * 0.8);
    p.setPen(QPen(color, thick, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(a, stop);
    arrowHead(p, b, angle, head, color);
}

// Keypad direction of DIGIT as a unit vector on screen.
QPointF keypad(int digit)
{
    // Maps the numeric keypad layout (7 8 9 on top, 1 2 3 at the bottom) to screen steps with y
    // growing down: digit 1 gives (-1, 1), down-left; 9 gives (1, -1); 6 gives (1, 0); 5 gives (0,
    // 0).
    const int dx = (digit - 1) % 3 - 1;
    const int dy = 1 - (digit - 1) / 3;
    return QPointF(dx, dy);
}

void keypadArrow(QPainter &p, int digit, double reach, const QColor &color, double thick, double head)
{
    const QPointF c(kBig / 2.0, kBig / 2.0);
    QPointF v = keypad(digit);
    // Normalised so diagonal arrows are as long as straight ones; digit 5 has a zero vector and
    // len 0, so drawCell never passes it here.
    const double len = qSqrt(v.x() * v.x() + v.y() * v.y());
    v /= len;
    // The arrow spans REACH on each side of the centre, pointing in the digit's direction.
    arrow(p, c - v * reach, c + v * reach, color, thick, head);
}

// A motion arc on the circle round the centre: from keypad angle START (math
// degrees, 0 forward, 90 up) turning SWEEP degrees, arrow at the end.
void motionArc(QPainter &p, double start, double sweep)
{
    // The arc is moved away from its middle so that it fills the cell.
    const bool quarter = qAbs(sweep) < 135;
    // Quarter arcs use a radius of 27 px and a shift of 13, half circles 21 and 8.
    const double r = quarter ? 27 : 21;
    const double mid = qDegreesToRadians(start + sweep / 2);
    const double shift = quarter ? 13 : 8;
    // The centre moves away from the arc's middle direction; y is negated because the angles are
    // math degrees while screen y grows down. Example: start 0, sweep -90 gives mid -45 and centre
    // (28, 28) - (0.707, 0.707) * 13 ≈ (18.8, 18.8).
    const QPointF c = QPointF(kBig / 2.0, kBig / 2.0) - QPointF(qCos(mid), -qSin(mid)) * shift;
    auto at = [&](double deg) {
        const double a = qDegreesToRadians(deg);
        return c + QPointF(qCos(a) * r, -qSin(a) * r);
    };
    // sign follows the turning direction; negative sweeps run clockwise on screen.
    const double sign = sweep > 0 ? 1 : -1;
    const double end = start + sweep;
    // Example: start 0, sweep -90 ends at -90 and the body stops at -68, leaving 22 degrees for
    // the head.
    const double bodyEnd = end - sign * (quarter ? 22 : 28); // the head takes the last part of the arc
    QPainterPath path;
    const int steps = 24;
    // The body is approximated by 24 straight segments through 25 points from START to bodyEnd.
    for (int i = 0; i <= steps; ++i) {
        const QPointF pt = at(start + (bodyEnd - start) * i / steps);
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    p.setPen(QPen(kYellow, 8, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    // The head points along the circle at the end of the motion.
    const QPointF tip = at(end), before = at(end - sign * 5);
    // The heading comes from the chord over the last 5 degrees, so it follows the circle's tangent
    // at the end.
    const double heading = qRadiansToDegrees(qAtan2(tip.y() - before.y(), tip.x() - before.x()));
    // The tip is pushed 0.4 of that chord past the end of the motion so the head sits beyond the
    // body.
    arrowHead(p, tip + (tip - before) * 0.4, heading, 16, kYellow);
}

// A motion through keypad points (the dragon-punch shapes).
void motionPath(QPainter &p, std::initializer_list<int> digits)
{
    const QPointF c(kBig / 2.0, kBig / 2.0);
    QPolygonF pts;
    for (int d : digits)
        pts << c + keypad(d) * 22;
    p.setPen(QPen(kYellow, 8, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // The last segment gives the head's direction; DIGITS needs at least two entries for prev to
    // exist.
    const QPointF last = pts.last(), prev = pts[pts.size() - 2];
    const double angle = qRadiansToDegrees(qAtan2(last.y() - prev.y(), last.x() - prev.x()));
    const double rad = qDegreesToRadians(angle);
    QPolygonF body = pts;
    // Only the drawn line's last point is pulled 12 px back along that segment so its flat end
    // stays under the head; the head still uses the true last point.
    body.last() = last - QPointF(qCos(rad), qSin(rad)) * 12;
    p.drawPolyline(body);
    arrowHead(p, last, angle, 16, kYellow);
}

// Joystick lever: dark base, light shaft, and a ball of colour BALL with a white rim; LABEL, when
// not empty, goes on the ball with ink chosen by the same lightness rule as button.
void lever(QPainter &p, const QColor &ball, const QString &label)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 60, 70));
    p.drawRoundedRect(QRectF(10, 44, 36, 9), 3, 3);
    p.setBrush(QColor(200, 200, 205));
    p.drawRect(QRectF(25, 24, 6, 22));
    p.setPen(QPen(kWhite, 2));
    p.setBrush(ball);
    p.drawEllipse(QRectF(12, 2, 32, 30));
    if (!label.isEmpty())
        centredText(p, QRectF(12, 2, 32, 30), label, ball.lightness() > 150 ? QColor(20, 20, 20) : kWhite, 24);
}

// Like button but a rounded square, and always with white text starting at 34 px.
void squareButton(QPainter &p, const QColor &fill, const QString &label)
{
    p.setPen(QPen(kWhite, 3));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(4, 4, kBig - 8, kBig - 8), 6, 6);
    centredText(p, QRectF(6, 6, kBig - 12, kBig - 12), label, kWhite, 34);
}

// Wide, short rounded plate with 12 px spare above and below, used for word labels; text starts at
// 26 px and shrinks to fit.
void plate(QPainter &p, const QColor &fill, const QString &label)
{
    p.setPen(QPen(kWhite, 2));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(1, 12, kBig - 2, kBig - 24), 8, 8);
    centredText(p, QRectF(2, 12, kBig - 4, kBig - 24), label, kWhite, 26);
}

// Flat disc low in the cell, drawn first so the charge, hold and tap marks land on top of it.
void smallButton(QPainter &p)
{
    p.setPen(QPen(kWhite, 2));
    p.setBrush(kButtons[0]);
    p.drawEllipse(QRectF(12, 36, 32, 18));
}

// White outline of shape KIND (0 circle, 1 star, 2 up triangle, 3 square, 4 down triangle, 5
// diamond), filled white when FILLED; any other KIND draws nothing.
void shape(QPainter &p, int kind, bool filled)
{
    const QColor ink = kWhite;
    p.setPen(QPen(ink, 4));
    p.setBrush(filled ? QBrush(ink) : Qt::NoBrush);
    const QRectF box(10, 10, 36, 36);
    const QPointF c = box.center();
    switch (kind) {
    case 0: { // circle
        p.drawEllipse(box);
        break;
    }
    case 1: { // star
        QPolygonF star;
        // Ten corners starting at the top, 36 degrees apart, alternating outer radius 20 and inner
        // radius 8.
        for (int i = 0; i < 10; ++i) {
            const double a = qDegreesToRadians(-90 + 36.0 * i);
            const double r = i % 2 ? 8 : 20;
            star << c + QPointF(qCos(a) * r, qSin(a) * r);
        }
        p.drawPolygon(star);
        break;
    }
    case 2: // triangle up
        p.drawPolygon(QPolygonF{QPointF(28, 8), QPointF(48, 44), QPointF(8, 44)});
        break;
    case 3: // square
        p.drawRect(box);
        break;
    case 4: // triangle down
        p.drawPolygon(QPolygonF{QPointF(8, 12), QPointF(48, 12), QPointF(28, 48)});
        break;
    case 5: // diamond
        p.drawPolygon(QPolygonF{QPointF(28, 6), QPointF(50, 28), QPointF(28, 50), QPointF(6, 28)});
        break;
    }
}

// Draws icon N on the 56-pixel canvas; each N selects one branch, and an N that no branch covers
// leaves the cell as bare ground.
void drawCell(QPainter &p, int n)
{
    if (n == 0) { // plus
        p.fillRect(QRectF(24, 8, 8, 40), kWhite);
        p.fillRect(QRectF(8, 24, 40, 8), kWhite);
    } else if (n == 1) { // three dots
        p.setPen(Qt::NoPen);
        p.setBrush(kWhite);
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QRectF(6 + i * 16, 34, 10, 10));
    } else if (n >= 2 && n <= 10) {
        // n 2 to 10 stand for keypad digits 1 to 9.
        const int digit = n - 1;
        // The centre digit has no direction, so it is drawn as a ball rather than an arrow.
        if (digit == 5) {
            p.setPen(QPen(kWhite, 2));
            p.setBrush(kRed);
            p.drawEllipse(QRectF(10, 10, 36, 36));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 160, 160));
            p.drawEllipse(QRectF(17, 16, 10, 8));
        } else {
            keypadArrow(p, digit, 21, kYellow, 9, 22);
        }
    } else if (n == 11) {
        centredText(p, QRectF(0, 0, kBig, kBig), QStringLiteral("N"), kWhite, 46);
    } else if (n == 12 || n == 13) { // double arrows
        // 12 points right and 13 left; the two arrows start 22 px apart and each is 26 px long.
        const bool right = n == 12;
        for (int i = 0; i < 2; ++i) {
            const double x0 = right ? 4 + i * 22 : kBig - 4 - i * 22;
            const double x1 = right ? x0 + 26 : x0 - 26;
            arrow(p, QPointF(x0, 28), QPointF(x1, 28), kYellow, 6, 16);
        }
    } else if (n >= 14 && n <= 29) {
        // hcb huf hcf hub qfd qdb qbu quf qbd qdf qfu qub fdf fub fuf fdb
        switch (n - 14) {
        // Arguments are start angle and sweep in math degrees; negative sweeps turn clockwise on
        // screen, positive ones anticlockwise.
        case 0: motionArc(p, 0, -180); break;
        case 1: motionArc(p, 180, -180); break;
        case 2: motionArc(p, 180, 180); break;
        case 3: motionArc(p, 0, 180); break;
        case 4: motionArc(p, 0, -90); break;
        case 5: motionArc(p, 270, -90); break;
        case 6: motionArc(p, 180, -90); break;
        case 7: motionArc(p, 90, -90); break;
        case 8: motionArc(p, 180, 90); break;
        case 9: motionArc(p, 270, 90); break;
        case 10: motionArc(p, 0, 90); break;
        case 11: motionArc(p, 90, 90); break;
        // Each list gives keypad points in order, e.g. 6, 2, 3 visits the points right of, below
        // and below-right of the centre.
        case 12: motionPath(p, {6, 2, 3}); break;
        case 13: motionPath(p, {4, 8, 7}); break;
        case 14: motionPath(p, {6, 8, 9}); break;
        case 15: motionPath(p, {4, 2, 1}); break;
        }
    } else if (n >= 30 && n <= 39) {
        // Numbers 1 to 10; colours cycle every eight, so 9 repeats the first colour, and the
        // two-digit 10 starts smaller at 26 px.
        button(p, kButtons[(n - 30) % 8], QString::number(n - 29), n == 39 ? 26 : 34);
    } else if (n >= 40 && n <= 65) {
        // Letters A (n 40) to Z (n 65), colours cycling every eight.
        button(p, kButtons[(n - 40) % 8], QString(QChar('A' + (n - 40))));
    } else if (n >= 66 && n <= 68) {
        const char *labels[] = {"P", "K", "G"};
        const QColor colours[] = {QColor(222, 48, 48), QColor(40, 110, 220), QColor(40, 170, 70)};
        button(p, colours[n - 66], QString::fromLatin1(labels[n - 66]));
    } else if (n >= 69 && n <= 74) {
        const char *labels[] = {"LP", "MP", "SP", "LK", "MK", "SK"};
        const QColor colours[] = {QColor(60, 130, 230), QColor(236, 190, 0), QColor(222, 48, 48)};
        // (n - 69) % 3 gives 0, 1, 2, 0, 1, 2, so LP and LK, MP and MK, SP and SK share a colour.
        button(p, colours[(n - 69) % 3], QString::fromLatin1(labels[n - 69]), 24);
    } else if (n == 75) { // small dot
        p.setPen(Qt::NoPen);
        p.setBrush(kWhite);
        p.drawEllipse(QRectF(22, 22, 12, 12));
    } else if (n == 76) { // double circle
        p.setPen(QPen(kWhite, 4));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(8, 8, 40, 40));
        p.drawEllipse(QRectF(18, 18, 20, 20));
    } else if (n >= 77 && n <= 89 && n != 83) {
        // white/black pairs: circle, star, triangle, (83 double square), square, down-triangle, diamond
        static const int kinds[] = {0, 0, 1, 1, 2, 2, -1, 3, 3, 4, 4, 5, 5};
        const int i = n - 77;
        // kinds maps each n to its shape; slot 6 (n 83) is never read. The fill follows odd
        // indices but inverts past the gap, so each pair still starts outlined: 77 outline, 78
        // filled; 84 (i 7) outline, 85 filled.
        shape(p, kinds[i], (i % 2 == 1) != (i > 6));
    } else if (n == 83) { // double square
        p.setPen(QPen(kWhite, 4));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(8, 8, 40, 40));
        p.drawRect(QRectF(18, 18, 20, 20));
    } else if (n == 90 || n == 91 || n == 108) {
        plate(p, QColor(90, 96, 110), n == 90 ? QStringLiteral("STA") : n == 91 ? QStringLiteral("SEL") : QStringLiteral("MN"));
    } else if (n == 92 || n == 93) {
        p.setPen(QPen(kWhite, 2));
        p.setBrush(kYellow);
        p.drawEllipse(QRectF(4, 4, kBig - 8, kBig - 8));
        p.fillRect(QRectF(14, 24, 28, 8), QColor(20, 20, 20));
        // 92 adds the upright bar to make a plus; 93 keeps only the minus.
        if (n == 92)
            p.fillRect(QRectF(24, 14, 8, 28), QColor(20, 20, 20));
    } else if (n >= 94 && n <= 101) {
        // The eight directions, skipping the keypad's centre 5.
        static const int digits[] = {1, 2, 3, 4, 6, 7, 8, 9};
        const int d = digits[n - 94];
        p.setPen(Qt::NoPen);
        p.setBrush(kYellow);
        const QPointF c(kBig / 2.0, kBig / 2.0);
        QPointF v = keypad(d);
        v /= qSqrt(v.x() * v.x() + v.y() * v.y());
        // A dot 14 px behind the centre and an arrow from 6 px behind to 20 px ahead, along the
        // normalised direction.
        p.drawEllipse(c - v * 14, 5, 5);
        arrow(p, c - v * 6, c + v * 20, kYellow, 5, 14);
    } else if (n == 102 || n == 103) { // zig-zag arrows
        const bool right = n == 102;
        // Mirrors x across the canvas, so 103 is 102 flipped left to right.
        auto x = [right](double v) { return right ? v : kBig - v; };
        QPolygonF zig{QPointF(x(4), 36), QPointF(x(16), 18), QPointF(x(26), 38), QPointF(x(36), 22)};
        p.setPen(QPen(kYellow, 6, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(zig);
        arrow(p, QPointF(x(34), 25), QPointF(x(52), 10), kYellow, 6, 16);
    } else if (n >= 104 && n <= 107) {
        const char *labels[] = {"3P", "3K", "2P", "2K"};
        const QColor colours[] = {QColor(222, 48, 48), QColor(40, 110, 220)};
        // Colours alternate by index, so the two P labels share one colour and the two K labels
        // the other.
        button(p, colours[(n - 104) % 2], QString::fromLatin1(labels[n - 104]), 26);
    } else if (n == 109) {
        lever(p, kWhite, {});
    } else if (n == 110) {
        lever(p, kGrey, {});
    } else if (n >= 111 && n <= 118) {
        // Levers numbered 1 to 8 with the button colours in order.
        lever(p, kButtons[(n - 111) % 8], QString::number(n - 110));
    } else if (n >= 119 && n <= 122) {
        p.setPen(QPen(kWhite, 2));
        p.setBrush(kGrey);
        p.drawEllipse(QRectF(3, 3, kBig - 6, kBig - 6));
        const QPointF c(kBig / 2.0, kBig / 2.0);
        // Screen degrees for up, down, left and right (n 119 to 122).
        static const double angles[] = {-90, 90, 180, 0};
        const double a = qDegreesToRadians(angles[n - 119]);
        const QPointF dir(qCos(a), qSin(a)), side(-qSin(a), qCos(a));
        p.setPen(Qt::NoPen);
        p.setBrush(kWhite);
        // Triangle pointing along dir: tip 14 px ahead of the centre, base 10 px behind and 26 px
        // wide.
        p.drawPolygon(QPolygonF{c + dir * 14, c - dir * 10 + side * 13, c - dir * 10 - side * 13});
    } else if (n >= 123 && n <= 130) {
        // Square buttons numbered 1 to 8.
        squareButton(p, kButtons[(n - 123) % 8], QString::number(n - 122));
    } else if (n == 131) { // jump: up arrow on a line
        p.fillRect(QRectF(6, 46, 44, 6), kWhite);
        arrow(p, QPointF(28, 44), QPointF(28, 4), kYellow, 8, 20);
    } else if (n == 132) { // air: up arrow under a line
        p.fillRect(QRectF(6, 4, 44, 6), kWhite);
        arrow(p, QPointF(28, 52), QPointF(28, 14), kYellow, 8, 20);
    } else if (n == 133) { // sit: down arrow on a line
        p.fillRect(QRectF(6, 46, 44, 6), kWhite);
        arrow(p, QPointF(28, 4), QPointF(28, 42), kYellow, 8, 20);
    } else if (n == 134) { // close: arrow right against a bar
        p.fillRect(QRectF(44, 6, 6, 44), kWhite);
        arrow(p, QPointF(4, 28), QPointF(42, 28), kYellow, 8, 20);
    } else if (n == 135) { // away: arrow left against a bar
        p.fillRect(QRectF(6, 6, 6, 44), kWhite);
        arrow(p, QPointF(52, 28), QPointF(14, 28), kYellow, 8, 20);
    } else if (n == 136) { // charge: large arrow down onto a button
        smallButton(p);
        arrow(p, QPointF(28, 0), QPointF(28, 36), kYellow, 12, 26);
    } else if (n == 137) { // hold: small arrow down onto a button
        smallButton(p);
        arrow(p, QPointF(28, 12), QPointF(28, 34), kYellow, 6, 14);
    } else if (n == 138) { // tap: burst on a button
        smallButton(p);
        p.setPen(QPen(kYellow, 4));
        const QPointF c(28, 20);
        for (int i = 0; i < 8; ++i) {
            // Eight rays over the upper half, from 180 to 337.5 degrees in 22.5-degree steps, each
            // running from 6 to 18 px out from (28, 20).
            const double a = qDegreesToRadians(180 + 22.5 * i);
            p.drawLine(c + QPointF(qCos(a) * 6, qSin(a) * 6), c + QPointF(qCos(a) * 18, qSin(a) * 18));
        }
    } else if (n == 139) { // any button
        p.setPen(QPen(kWhite, 3));
        p.setBrush(kGrey);
        p.drawEllipse(QRectF(3, 3, kBig - 6, kBig - 6));
        centredText(p, QRectF(6, 6, kBig - 12, kBig - 12), QStringLiteral("?"), kWhite, 38);
    } else if (n == 140) { // long thin arrow right
        arrow(p, QPointF(1, 28), QPointF(55, 28), kWhite, 3, 12);
    } else if (n == 141) { // bent arrow down then right
        p.setPen(QPen(kWhite, 4, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF{QPointF(10, 4), QPointF(10, 38), QPointF(42, 38)});
        // Head placed 12 px past the polyline's end, pointing right.
        arrowHead(p, QPointF(54, 38), 0, 14, kWhite);
    } else if (n >= 142 && n <= 145) {
        const char *labels[] = {"AIR", "DIR", "MAX", "TAP"};
        const QColor colours[] = {QColor(30, 140, 200), QColor(40, 160, 80), QColor(220, 50, 50), QColor(220, 140, 20)};
        plate(p, colours[n - 142], QString::fromLatin1(labels[n - 142]));
    }
}

} // namespace

int main(int argc, char **argv)
{
    // The application object comes first, since font and text drawing need it.
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: makeCommandIcons OUT.png\n");
        // Exit code 64 when the output path is missing; extra arguments are ignored.
        return 64;
    }
    QImage strip(2079, kCell, QImage::Format_RGB32);
    // Any part of the strip the loop does not draw over keeps the ground colour.
    strip.fill(kGround);
    QPainter out(&strip);
    out.setRenderHint(QPainter::SmoothPixmapTransform);
    // Each cell is drawn on its own 56-pixel canvas with antialiasing, then smoothly reduced to 14
    // x 14 and placed at x = n * 14; cell 145 lands at x 2030.
    for (int n = 0; n <= 145; ++n) {
        QImage big(kBig, kBig, QImage::Format_RGB32);
        big.fill(kGround);
        QPainter p(&big);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        drawCell(p, n);
        p.end();
        out.drawImage(QRect(n * kCell, 0, kCell, kCell),
                      big.scaled(kCell, kCell, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    out.end();
    // 0 once the PNG is written, 1 when saving fails.
    return strip.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
