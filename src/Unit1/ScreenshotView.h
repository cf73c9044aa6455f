#pragma once

#include <QImage>
#include <QWidget>

// The picture view: a prepared picture centred on a light face. Painting
// only copies it; decoding and scaling happen when a game or a setting changes.
class ScreenshotView : public QWidget {
    Q_OBJECT

public:
    explicit ScreenshotView(QWidget *parent = nullptr);

    void setPicture(const QImage &picture);
    const QImage &picture() const { return m_picture; }
    // Where the picture is drawn, in the view's coordinates.
    QRect pictureRect() const;

signals:
    void resized();
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage m_picture;
};
