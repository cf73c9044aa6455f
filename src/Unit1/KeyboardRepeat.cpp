#include "Unit1/KeyboardRepeat.h"

#include <QGuiApplication>

#ifdef KESTRELAN_HAVE_X11
// Last: Xlib's macros (None, Bool, Status) would clash with Qt's names.
#include <X11/XKBlib.h>
#endif

namespace KeyboardRepeat {

int delay()
{
#ifdef KESTRELAN_HAVE_X11
    if (qGuiApp) {
        if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
            if (Display *display = x11->display()) {
                unsigned int ms = 0, interval = 0;
                if (XkbGetAutoRepeatRate(display, XkbUseCoreKbd, &ms, &interval) && ms > 0)
                    return static_cast<int>(ms);
            }
        }
    }
#endif
    return kDefaultDelay;
}

} // namespace KeyboardRepeat
