/*
 * Turns the move and resize events of the main window and the other window into drag steps and
 * corrects each step with the WindowSnap rules. eventFilter() merges a move and a resize into one
 * deferred check(). check() compares the new frame with the side's last frame and client area,
 * drops frame changes and the echoes of its own placements, starts a drag when the side's dragEnd
 * timer is idle, and snaps against the work area and the other window. place() writes the result
 * and records it as expected. When the main window moves while snapped, the other window is
 * carried the same distance.
 */
#include "Unit1/WindowSnapper.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <memory>

using WindowSnap::Rect;

namespace {

// No screen, or an empty work area, gives no work area at all, and that is passed on to the
// snapping rules.
std::optional<Rect> workArea()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    const QRect a = screen->availableGeometry();
    if (a.isEmpty())
        return std::nullopt;
    return Rect::of(a);
}

} // namespace

WindowSnapper::WindowSnapper(QWidget *main, QWidget *other, QObject *parent) : QObject(parent)
{
    m_main.window = main;
    m_other.window = other;
    for (Side *s : {&m_main, &m_other}) {
        s->dragEnd = new QTimer(this);
        s->dragEnd->setSingleShot(true);
        // While this timer runs a drag is in progress; each step restarts it, so a drag ends 400
        // ms after its last step unless setDragPause() changes that.
        s->dragEnd->setInterval(400);
        s->window->installEventFilter(this);
        s->last = frameOf(s->window);
        s->lastClient = s->window->geometry();
    }
}

bool WindowSnapper::dragging() const
{
    return m_main.dragEnd->isActive() || m_other.dragEnd->isActive();
}

void WindowSnapper::setActive(bool active)
{
    // Fresh baselines keep moves made while inactive from being read as the first step of a drag,
    // and an older expected place no longer applies.
    m_active = active;
    for (Side *s : {&m_main, &m_other}) {
        s->last = frameOf(s->window);
        s->lastClient = s->window->geometry();
        s->expected.reset();
    }
}

void WindowSnapper::activateWhenSettled(std::function<bool()> settled)
{
    if (!m_settling) {
        m_settling = new QTimer(this);
        m_settling->setInterval(50);
    }
    // Only the latest predicate is polled: the check from an earlier call is disconnected.
    m_settling->disconnect();
    auto deadline = std::make_shared<QElapsedTimer>();
    deadline->start();
    // Runs every 50 ms until SETTLED returns true or 5000 ms have passed, then stops the timer and
    // turns snapping on.
    auto check = [this, settled, deadline] {
        if (!settled() && deadline->elapsed() < 5000)
            return;
        m_settling->stop();
        setActive(true);
    };
    connect(m_settling, &QTimer::timeout, this, check);
    m_settling->start();
}

void WindowSnapper::setDragPause(int ms)
{
    m_main.dragEnd->setInterval(ms);
    m_other.dragEnd->setInterval(ms);
}

Rect WindowSnapper::frameOf(const QWidget *w)
{
    return Rect::of(w->frameGeometry());
}

bool WindowSnapper::eventFilter(QObject *watched, QEvent *event)
{
    const bool isMain = watched == m_main.window;
    if (!isMain && watched != m_other.window)
        return false;
    Side &self = isMain ? m_main : m_other;
    switch (event->type()) {
    case QEvent::Show:
        // A window that has just been shown starts from fresh baselines, so nothing that happened
        // while it was hidden counts as a drag.
        self.last = frameOf(self.window);
        self.lastClient = self.window->geometry();
        self.expected.reset();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // A move and a resize of one step come as two events: they are taken together.
        if (!self.pending && self.window->isVisible()) {
            self.pending = true;
            // The zero-delay timer runs after both queued events; the side is looked up again and
            // the QPointers are checked, since either window may be gone by then.
            QTimer::singleShot(0, this, [this, isMain] {
                Side &s = isMain ? m_main : m_other;
                s.pending = false;
                if (s.window && m_main.window && m_other.window)
                    check(s, isMain ? m_other : m_main, isMain);
            });
        }
        break;
    default:
        break;
    }
    return false;
}

void WindowSnapper::check(Side &self, Side &target, bool isMain)
{
    QWidget *w = self.window;
    if (!m_active) {
        // While inactive, only the baselines follow the window.
        self.last = frameOf(w);
        self.lastClient = w->geometry();
        return;
    }
    if (!w->isVisible() || w->isMaximized() || w->isMinimized() || w->isFullScreen())
        return;
    const Rect now = frameOf(w);
    // Where the window was, framed as it is now: the window manager may have
    // put its frame around the window since, without a move of the client
    // area to tell, and the first drag then starts from a frameless rectangle.
    const QRect f = w->frameGeometry();
    const QRect g = w->geometry();
    // With lastClient at 100,100 of 800x600 and insets 8, 30, 8, 8, the rebuilt frame runs from
    // 92,70 to 908,708.
    self.last = Rect::of(self.lastClient.adjusted(f.x() - g.x(), f.y() - g.y(), f.right() - g.right(), f.bottom() - g.bottom()));
    // A frame that the window manager put around the window, or took away, is no drag.
    if (now == self.last || g == self.lastClient) {
        self.last = now;
        return;
    }
    self.lastClient = w->geometry();
    if (self.expected && *self.expected == now) {
        // The place this object gave it.
        self.expected.reset();
        self.last = now;
        return;
    }
    self.expected.reset();
    const bool targetShown = target.window->isVisible();
    // An idle timer means this step starts a new drag from the last position.
    if (!self.dragEnd->isActive()) {
        self.drag = WindowSnap::enterSizeMove(self.last, {});
        if (isMain) {
            m_isSizing = false;
            // Evaluated only at the start; it stays when the other window is hidden.
            if (targetShown)
                m_isSnapped = WindowSnap::touching(self.last, frameOf(target.window));
        }
    }
    self.dragEnd->start();
    const std::optional<Rect> work = workArea();
    // A change in width or height counts as sizing; any other change counts as a move.
    const bool sized = now.width() != self.last.width() || now.height() != self.last.height();
    Rect result;
    const QPoint oldMain = self.last.topLeft();
    if (sized) {
        const std::optional<Rect> t = targetShown ? std::optional<Rect>(frameOf(target.window)) : std::nullopt;
        result = WindowSnap::sizing(now, WindowSnap::changedEdges(self.last, now), {}, work, t);
        if (isMain)
            m_isSizing = true;
        // The next move step starts from where the sizing left the window.
        self.drag = WindowSnap::enterSizeMove(result, {});
    } else {
        if (isMain)
            m_isSizing = false;
        // A main window snapped to the other one carries it along instead of snapping against it.
        const bool useTarget = targetShown && !(isMain && m_isSnapped);
        const std::optional<Rect> t = useTarget ? std::optional<Rect>(frameOf(target.window)) : std::nullopt;
        result = WindowSnap::moving(self.drag, now, {}, work, t);
    }
    self.last = result;
    // The window is placed only when the rules changed the rectangle, and expected then catches
    // the echo of that placement.
    if (result != now) {
        place(self, result);
        self.lastClient = w->geometry();
    }
    if (isMain && !m_isSizing && targetShown && m_isSnapped) {
        const Rect o = frameOf(target.window);
        // The other window travels by the main window's shift from oldMain to result, and its
        // baselines are set so that its own Move events match them.
        const QPoint to = WindowSnap::travelled(o.topLeft(), oldMain, result.topLeft());
        place(target, {to.x(), to.y(), to.x() + o.width(), to.y() + o.height()});
        target.last = {to.x(), to.y(), to.x() + o.width(), to.y() + o.height()};
        target.lastClient = target.window->geometry();
    }
}

void WindowSnapper::place(Side &side, const Rect &frame)
{
    QWidget *w = side.window;
    const QRect f = w->frameGeometry();
    const QRect g = w->geometry();
    // Set before moving, so that check() recognises the resulting Move event as this object's own.
    side.expected = frame;
    const Rect cur = Rect::of(f);
    // At the same size, move() positions a top-level window by its frame's corner, so the frame
    // rectangle is used as it stands.
    if (cur.width() == frame.width() && cur.height() == frame.height()) {
        w->move(frame.left, frame.top);
        return;
    }
    // The frame's borders stay as they are around the client area.
    w->setGeometry(frame.left + (g.x() - f.x()), frame.top + (g.y() - f.y()),
                   frame.width() - (f.width() - g.width()), frame.height() - (f.height() - g.height()));
}
