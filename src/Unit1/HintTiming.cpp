/*
 * Sets tooltip timing for one window. A proxy style gives the whole application a fixed wake-up
 * delay. An application-wide event filter sets a display time on each widget of the given window
 * when its tooltip is about to show, including widgets created later.
 */
#include "Unit1/HintTiming.h"

#include <QApplication>
#include <QEvent>
#include <QProxyStyle>
#include <QWidget>

namespace {

class HintStyle : public QProxyStyle {
public:
    // Wraps a fresh style built from the given style name; only the tooltip delay hint is
    // overridden.
    explicit HintStyle(const QString &base) : QProxyStyle(base) {}

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay)
            return HintTiming::kPause;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

HintTiming::HintTiming(QWidget *window) : QObject(window), m_window(window)
{
    // The style is replaced only when it is not already a HintStyle, so a second HintTiming does
    // not wrap the proxy again.
    if (!dynamic_cast<HintStyle *>(QApplication::style()))
        QApplication::setStyle(new HintStyle(QApplication::style()->name()));
    qApp->installEventFilter(this);
}

HintTiming::~HintTiming()
{
    qApp->removeEventFilter(this);
}

bool HintTiming::eventFilter(QObject *watched, QEvent *event)
{
    // Widgets made later (by the panels that attach to the window) get the time too.
    if (event->type() == QEvent::ToolTip && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        // Only a duration still at the negative default is replaced, so a time set on a widget
        // itself is kept. Widgets of other windows are skipped.
        if (w->toolTipDuration() < 0 && w->window() == m_window)
            w->setToolTipDuration(kTime);
    }
    // Returning false lets the tooltip event go on to the widget.
    return false;
}
