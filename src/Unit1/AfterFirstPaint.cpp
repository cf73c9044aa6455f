/*
 * Runs a piece of work once, either queued just after a widget's first paint or when a fallback
 * timer expires, whichever comes first. A Watcher parented to the context filters the widget's
 * events. Both the paint path and the timer call fire(), which empties the stored work before
 * running it, so any later call does nothing.
 */
#include "Unit1/AfterFirstPaint.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace {

class Watcher : public QObject {
public:
    Watcher(QWidget *widget, QObject *context, std::function<void()> work)
        : QObject(context), m_widget(widget), m_work(std::move(work))
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Queued: the paint and the rest of its frame go first.
        if (watched == m_widget && event->type() == QEvent::Paint)
            QTimer::singleShot(0, this, [this] { fire(); });
        return false;
    }

    void fire()
    {
        if (!m_work)
            return;
        if (m_widget)
            m_widget->removeEventFilter(this);
        const std::function<void()> work = std::exchange(m_work, nullptr);
        // deleteLater lets the work run from a local copy while the Watcher is still alive until
        // the event loop returns.
        deleteLater();
        work();
    }

private:
    QPointer<QWidget> m_widget;
    std::function<void()> m_work;
};

} // namespace

void AfterFirstPaint::run(QWidget *widget, QObject *context, std::function<void()> work, int fallbackMs)
{
    auto *watcher = new Watcher(widget, context, std::move(work));
    // The timer is bound to the Watcher, so once CONTEXT, and with it the Watcher, is destroyed,
    // the fallback never fires.
    QTimer::singleShot(fallbackMs, watcher, [watcher] { watcher->fire(); });
}
