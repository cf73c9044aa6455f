/*
 * Places windows by their client area inside the primary screen's work area, and places them again
 * once the window manager's frame is known. place() sets the geometry, stores the rectangle asked
 * for as a widget property and makes sure a StateWatch child exists. If the window is hidden or
 * not yet framed, place() also leaves a FrameWatch child, which applies the placement again at the
 * first framed, visible event and then deletes itself. settled() reads those two marks, and
 * bringForward() reads the maximised state that StateWatch keeps across minimising. Both kinds of
 * watch are found again by object name among the window's direct children.
 */
#include "Unit1/WindowPlacement.h"

#include "Common/WindowSnap.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace WindowPlacement {

namespace {

// Name of the dynamic property holding the client rectangle last asked for; settled() compares the
// current geometry with it.
const char *const kPlaced = "kestrelanPlacedClient";

// Insets as left, top, right, bottom: a frame at 92,70 of 816x638 around a client at 100,100 of
// 800x600 gives 8, 30, 8, 8.
WindowSnap::Insets frameOf(const QWidget *w)
{
    const QRect f = w->frameGeometry();
    const QRect g = w->geometry();
    return {g.x() - f.x(), g.y() - f.y(), (f.x() + f.width()) - (g.x() + g.width()),
            (f.y() + f.height()) - (g.y() + g.height())};
}

// Equal rectangles are taken to mean that the window manager has not put a frame around the window
// yet.
bool framed(const QWidget *w)
{
    return w->frameGeometry() != w->geometry();
}

// Places a window once more when the window manager has framed it: the
// frame is not known before the window is shown, and it may arrive without
// the window's own geometry changing. The place asked for is the one kept
// inside, not the geometry of the moment, which may still be the window
// manager's first idea of where a new window goes.
class FrameWatch : public QObject {
public:
    FrameWatch(QWidget *w, const QRect &client) : QObject(w), m_widget(w), m_client(client)
    {
        setObjectName(QStringLiteral("windowPlacementWatch"));
        w->installEventFilter(this);
        // The native window may not exist yet, since it is usually created when the widget is
        // first shown, so this is tried again on each handled event.
        watchHandle();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Expose:
        case QEvent::WindowActivate:
        case QEvent::PlatformSurface:
            break;
        default:
            return false;
        }
        Q_UNUSED(watched);
        watchHandle();
        // The first event that finds the window visible and framed ends the watch: both filters go
        // and m_widget is cleared, so events arriving before deleteLater() runs do nothing.
        if (m_widget && m_widget->isVisible() && framed(m_widget)) {
            QWidget *w = m_widget;
            w->removeEventFilter(this);
            if (m_handle)
                m_handle->removeEventFilter(this);
            m_widget = nullptr;
            // A maximised, minimised or full-screen window keeps its state, and the placement is
            // then dropped rather than deferred.
            if (!w->isMaximized() && !w->isMinimized() && !w->isFullScreen()) {
                // Computed again from the requested client rectangle with the real insets, not
                // from the current geometry.
                const QRect at = WindowSnap::keptInside(m_client, frameOf(w), workArea());
                w->setProperty(kPlaced, at);
                if (w->geometry() != at)
                    w->setGeometry(at);
            }
            deleteLater();
        }
        return false;
    }

private:
    void watchHandle()
    {
        if (!m_handle && m_widget && m_widget->windowHandle()) {
            m_handle = m_widget->windowHandle();
            m_handle->installEventFilter(this);
        }
    }

    QPointer<QWidget> m_widget;
    QPointer<QWindow> m_handle;
    QRect m_client;
};

// Remembers whether the window was maximised before it was minimised: the
// window manager may report a minimised window as minimised only.
class StateWatch : public QObject {
public:
    explicit StateWatch(QWidget *w) : QObject(w)
    {
        setObjectName(QStringLiteral("windowPlacementState"));
        w->installEventFilter(this);
        m_maximized = w->isMaximized();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowStateChange) {
            const auto *w = static_cast<QWidget *>(watched);
            // A state that includes minimised leaves the flag alone, so it still holds the state
            // from before minimising: maximised then minimised keeps true, and a restore to normal
            // gives false.
            if (!(w->windowState() & Qt::WindowMinimized))
                m_maximized = bool(w->windowState() & Qt::WindowMaximized);
        }
        return false;
    }

    bool m_maximized = false;
};

StateWatch *stateOf(QWidget *w)
{
    // Found by object name, so each window gets at most one StateWatch; one created here starts
    // from the current state.
    auto *watch = static_cast<StateWatch *>(
        w->findChild<QObject *>(QStringLiteral("windowPlacementState"), Qt::FindDirectChildrenOnly));
    return watch ? watch : new StateWatch(w);
}

} // namespace

QRect workArea()
{
    const QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect();
}

int screenWidth()
{
    const QScreen *s = QGuiApplication::primaryScreen();
    // The right edge as x plus width: a 1920-wide screen at x 0 gives 1920.
    return s ? s->geometry().x() + s->geometry().width() : 0;
}

void place(QWidget *w, const QRect &client)
{
    const QRect at = WindowSnap::keptInside(client, frameOf(w), workArea());
    w->setGeometry(at);
    w->setProperty(kPlaced, at);
    // Created here so that the maximised state is tracked from the first placement on.
    stateOf(w);
    // A watch left by an earlier call would apply its old rectangle, so it is removed before a new
    // one may be made.
    if (QObject *old = w->findChild<QObject *>(QStringLiteral("windowPlacementWatch"), Qt::FindDirectChildrenOnly))
        delete old;
    // A window that is already framed and visible had its true insets in the computation above and
    // needs no second pass.
    if (!framed(w) || !w->isVisible())
        new FrameWatch(w, client);
}

bool settled(const QWidget *w)
{
    const QRect placed = w->property(kPlaced).toRect();
    const bool waiting = w->findChild<QObject *>(QStringLiteral("windowPlacementWatch"), Qt::FindDirectChildrenOnly);
    // A window never placed has a null property and counts as settled as soon as no watch is
    // waiting.
    return !waiting && (placed.isNull() || w->geometry() == placed);
}

void keepInside(QWidget *w)
{
    if (w->isMaximized() || w->isMinimized() || w->isFullScreen())
        return;
    const QRect g = w->geometry();
    const QRect at = WindowSnap::keptInside(g, frameOf(w), workArea());
    if (at != g)
        w->setGeometry(at);
}

QRect stored(const QWidget *w)
{
    // While maximised, minimised or full screen, normalGeometry() gives the place the window
    // returns to.
    return w->isMaximized() || w->isMinimized() || w->isFullScreen() ? w->normalGeometry() : w->geometry();
}

void setStaysOnTop(QWidget *w, bool on)
{
    // Returning early avoids recreating and hiding the window when nothing changes.
    if (bool(w->windowFlags() & Qt::WindowStaysOnTopHint) == on)
        return;
    const bool visible = w->isVisible();
    const QRect client = w->geometry();
    w->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    w->setGeometry(client);
    // Changing a window's flags hides it.
    if (visible)
        w->show();
}

void bringForward(QWidget *w)
{
    // Either the remembered state or the current one counts; a watch created just now starts from
    // the current state.
    const bool maximized = stateOf(w)->m_maximized || (w->windowState() & Qt::WindowMaximized);
    w->setWindowState((maximized ? Qt::WindowMaximized : Qt::WindowNoState) | Qt::WindowActive);
    w->show();
    w->raise();
    w->activateWindow();
}

} // namespace WindowPlacement
