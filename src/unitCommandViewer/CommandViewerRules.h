#pragma once

#include <QPoint>

struct Settings;

// How the command viewer sizes and places itself, over plain numbers.
namespace CommandViewerRules {

constexpr int kMaxWidth = 800;       // the window never grows wider
constexpr int kWidestPicture = 1000; // a wider picture asks for this much
constexpr int kWheelStep = 36;       // pixels per wheel event

// The width automatic resize asks for: the picture (at most 1000), the
// vertical scroll bar and the scroll box's border.
int resizeWidth(int pictureWidth, int scrollBarWidth);

// The new left edge after the window's width changed from OLDWIDTH to
// NEWWIDTH: a window docked at the screen's right edge stays docked; another
// one is pushed back only when it would leave the screen.
int leftAfterResize(int left, int oldWidth, int newWidth, int screenWidth);

// Where the viewer opens at start from its stored place.
QPoint startPosition(int storedLeft, int storedTop, int storedWidth, int screenWidth, int workAreaBottom,
                     int mainWindowTop);

// The stored left edge, or its default (flush with the right edge).
int storedLeft(const Settings &s, int screenWidth);

} // namespace CommandViewerRules
