/*
 * A widget that paints a prepared image centred on a light grey face and reports resizes and left
 * clicks as signals; it never scales the image itself.
 */
#include "Unit1/ScreenshotView.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// The light three-dimensional face the picture sits on.
const QColor k3DLight(227, 227, 227);

} // namespace

ScreenshotView::ScreenshotView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Image1"));
    // The paint event fills every pixel itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(1, 1);
    // Ignored size policy: the picture's size never pushes on the layout, which sizes the view on
    // its own.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void ScreenshotView::setPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

QRect ScreenshotView::pictureRect() const
{
    if (m_picture.isNull())
        return {};
    const QSize s = m_picture.size();
    // Centred: a 300-pixel-wide view and a 200-pixel-wide picture give x = 50; a picture larger
    // than the view gets a negative offset and is cropped on both sides.
    return QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s);
}

void ScreenshotView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), k3DLight);
    if (!m_picture.isNull())
        p.drawImage(pictureRect().topLeft(), m_picture);
}

void ScreenshotView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit resized();
}

void ScreenshotView::mouseReleaseEvent(QMouseEvent *event)
{
    // Counts only a left-button release inside the view, so a press that is dragged out and
    // released elsewhere is not a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}
