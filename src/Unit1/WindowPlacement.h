#pragma once

#include <QRect>

class QWidget;

// Where the main window and its two satellites come back at start. Each is
// placed and stored by its client area, so a frame that the window manager
// adds after the window is placed cannot shift it between a close and a
// start; and each is kept inside the primary screen's work area, checked
// again once its own frame is known.
namespace WindowPlacement {

// The primary screen's work area and full width (empty, 0 without a screen).
QRect workArea();
int screenWidth();

// Places W's client area at CLIENT, moved inside the work area.
void place(QWidget *w, const QRect &client);

// True once W stands where it was placed and, when a window manager frames
// it, has its frame: the window manager's own moves at the start are over.
bool settled(const QWidget *w);

// Moves W back inside the work area where its frame has left it.
void keepInside(QWidget *w);

// The client area to store for W: its normal place, also while maximised or minimised.
QRect stored(const QWidget *w);

// Keeps W above other windows or not. Changing a window's flags recreates it
// and puts it back by its frame's corner, which a window not yet framed does
// not know: it would come back lower and to the right by the frame's width,
// at every start. The client area is put back instead.
void setStaysOnTop(QWidget *w, bool on);

// Brings W forward in the state it had before it was minimised (maximised
// when it was), for a later start that asked for the window.
void bringForward(QWidget *w);

} // namespace WindowPlacement
