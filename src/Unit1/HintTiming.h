#pragma once

#include <QObject>

class QWidget;

// The window's hints come after a short pause and stay for a few seconds.
class HintTiming : public QObject {
    Q_OBJECT

public:
    static constexpr int kPause = 250;
    static constexpr int kTime = 5000;

    // Sets the pause for the application and the time for every hint of WINDOW.
    explicit HintTiming(QWidget *window);
    ~HintTiming() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
};
