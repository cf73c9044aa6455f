#pragma once

// Helpers of the window tests.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace WindowTestUtil {

// Runs F on the next modal window to appear (a message box or a file dialog).
inline void onModal(std::function<void(QWidget *)> f)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, f] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            return;
        timer->stop();
        timer->deleteLater();
        f(w);
    });
    timer->start();
}

} // namespace WindowTestUtil
