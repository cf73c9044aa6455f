/*
 * Draws the main window's status bar itself. paintEvent lays six panels side by side using
 * m_widths, frames the first four with their text, draws the icon strip in the fifth and leaves
 * the last blank. The setters store text, icons, hint or font and then ask for a repaint.
 * resizeEvent recomputes the title panel's width from the bar's width, and event shows the strip's
 * hint as a tooltip only over the strip.
 */
#include "Unit1/MainStatusBar.h"

#include "Unit1/HintTiming.h"
#include "Unit1/Icons.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyleOption>
#include <QToolTip>

MainStatusBar::MainStatusBar(QWidget *parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatusBar1"));
    setSizeGripEnabled(false);
    // Equal minimum and maximum fix the height at 21 pixels, and the strip's vertical placement is
    // worked out from that height.
    setMaximumHeight(21);
    setMinimumHeight(21);
    setMouseTracking(true);
    m_icons = InfoPanel::stripIcons(Catalogue(), -1);
    // A message of the window takes the title panel until the next title.
    connect(this, &QStatusBar::messageChanged, this, qOverload<>(&QWidget::update));
}

void MainStatusBar::setPanelText(int panel, const QString &text)
{
    // panel indexes the four-entry m_texts, so only panels 0 to 3 are valid here. Equal text
    // returns early without a repaint.
    if (m_texts[size_t(panel)] == text)
        return;
    m_texts[size_t(panel)] = text;
    // A message gives the title panel back to the next game's title.
    if (panel == Title)
        clearMessage();
    update();
}

void MainStatusBar::setStrip(const std::array<InfoPanel::StripIcon, 12> &icons, const QString &hint)
{
    m_icons = icons;
    m_hint = hint;
    update();
}

void MainStatusBar::setDrawingFont(const QFont &font)
{
    m_font = font;
    update();
}

void MainStatusBar::resizeEvent(QResizeEvent *event)
{
    QStatusBar::resizeEvent(event);
    // The title panel's width starts at 0 and is set only here, from the bar's width and the other
    // panels' widths.
    m_widths[3] = InfoPanel::statusPanel3Width(width(), m_widths);
}

void MainStatusBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setFont(m_font);
    int x = 0;
    for (int i = 0; i < 6; ++i) {
        const QRect r(x, 0, m_widths[size_t(i)], height());
        if (i < 4) {
            p.setPen(palette().mid().color());
            p.drawRect(r.adjusted(0, 1, -2, -2));
            p.setPen(palette().windowText().color());
            const Qt::Alignment align = Qt::AlignHCenter | Qt::AlignTop;
            // Only the title panel shows the message, and only while the message is non-empty;
            // otherwise its stored text is drawn.
            const QString message = i == Title ? currentMessage() : QString();
            p.drawText(r.adjusted(4, 2, -4, 0), align, message.isEmpty() ? m_texts[size_t(i)] : message);
        } else if (i == 4) {
            const qreal dpr = devicePixelRatioF();
            for (const InfoPanel::StripIcon &icon : m_icons)
                p.drawPixmap(r.left() + icon.x, 1 + (height() - 17) / 2, Icons::mainPixmap(icon.image, dpr));
        }
        x += m_widths[size_t(i)];
    }
}

bool MainStatusBar::event(QEvent *event)
{
    // Hints only over the status strip.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        if (InfoPanel::overStrip(help->pos().x(), m_widths) && !m_hint.isEmpty())
            QToolTip::showText(help->globalPos(), m_hint, this, {}, HintTiming::kTime);
        else
            QToolTip::hideText();
        // Every ToolTip event is consumed here, so QStatusBar never shows a tooltip of its own.
        return true;
    }
    return QStatusBar::event(event);
}
