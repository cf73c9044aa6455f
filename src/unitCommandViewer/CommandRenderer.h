#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

class QPainter;

// Draws a command section: white monospaced text on the dark blue ground,
// each known two-character code covered by a cell of the icon strip.
namespace CommandRenderer {

constexpr int kCell = 14;       // side of an icon cell in the strip
constexpr int kLinePitch = 18;  // pixels from line to line, at any display density
constexpr int kStripWidth = 2079;
QRgb groundColor();             // RGB(1, 42, 77)

// The icon strip COMMANDICONS, decoded once.
const QImage &iconStrip();

QString ReplaceLongNames(QString text);
QString ZenToHan(QString text);
QStringList SplitByDelimiter(const QString &delimiter, const QString &text);

// The strip cell of a code's second character; -1 when it is not a code.
int underscoreCell(QChar c, bool mirror);
int caretCell(QChar c);

// Columns a text takes: its byte count in CP932 (full-width 2, half-width 1).
int ansiColumns(QStringView text);

// Draw the icon of CODE into the cell at RECT's top-left, SCALE times 14 pixels
// square; false (nothing drawn) when CODE is not in the table.
bool DrawUnderscoreCode(QPainter &canvas, const QImage &icons, bool mirror, QStringView code, const QRect &rect,
                        double scale);
bool DrawCaretCode(QPainter &canvas, const QImage &icons, QStringView code, const QRect &rect, double scale);

struct Options {
    bool mirror = false;    // 2P: left and right exchanged
    bool zenToHan = false;  // full-width letters and digits drawn half-width
    double dpi = 96;        // horizontal pixels per inch of the display
};

// Draws TEXT into BITMAP, which gets the size of the drawing (0 x 0 for no lines).
void RenderCommandText(QImage &bitmap, const QString &text, const Options &options,
                       const QImage &icons = iconStrip());

} // namespace CommandRenderer
