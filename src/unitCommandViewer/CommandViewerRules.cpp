/*
 * Pure arithmetic for the command viewer's size and place. Every screen and window measure comes
 * in as a plain number, so the window code only supplies values and applies the results.
 */
#include "unitCommandViewer/CommandViewerRules.h"

#include "Common/Settings.h"

#include <QtGlobal>

namespace CommandViewerRules {

int resizeWidth(int pictureWidth, int scrollBarWidth)
{
    const int picture = pictureWidth > kWidestPicture ? kWidestPicture : pictureWidth;
    return picture + scrollBarWidth + 4;
}

int leftAfterResize(int left, int oldWidth, int newWidth, int screenWidth)
{
    // Docked means the window's right edge touches the screen's. With left 1500, width 420 and
    // screen 1920, a new width of 500 gives left 1420.
    const bool docked = left + oldWidth == screenWidth;
    if (docked || left + newWidth > screenWidth)
        return screenWidth - newWidth;
    return left;
}

QPoint startPosition(int storedLeft, int storedTop, int storedWidth, int screenWidth, int workAreaBottom,
                     int mainWindowTop)
{
    const int left = storedLeft < screenWidth - 10 ? storedLeft : screenWidth - storedWidth;
    const int top = storedTop < workAreaBottom - 10 ? storedTop : mainWindowTop;
    return {left, top};
}

int storedLeft(const Settings &s, int screenWidth)
{
    return s.cvLeft ? *s.cvLeft : screenWidth - 366;
}

} // namespace CommandViewerRules
