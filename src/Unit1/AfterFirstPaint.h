#pragma once

#include <functional>

class QObject;
class QWidget;

// Work that the first frame does not need, kept off the way to it: WORK runs
// once WIDGET has been painted the first time and that frame is out (queued
// behind the paint), or after FALLBACK_MS when nothing painted it by then (a
// window started minimised). Nothing runs once CONTEXT is gone.
namespace AfterFirstPaint {
void run(QWidget *widget, QObject *context, std::function<void()> work, int fallbackMs = 2000);
}
