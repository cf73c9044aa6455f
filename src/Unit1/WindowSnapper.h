#pragma once

#include "Common/WindowSnap.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <optional>

class QTimer;
class QWidget;

// Applies the snapping rules to the main window and the software list
// window. Qt reports a move or a resize after the window manager made it, so
// each change is taken as one step of a drag and corrected at once; a drag
// ends when the window has been still for a moment. Window frames are the
// visible ones here (the window manager draws them), so the insets are zero.
class WindowSnapper : public QObject {
    Q_OBJECT

public:
    WindowSnapper(QWidget *main, QWidget *other, QObject *parent = nullptr);

    bool isSnapped() const { return m_isSnapped; }
    bool isSizing() const { return m_isSizing; }
    bool dragging() const;
    bool active() const { return m_active; }
    // Off while the program itself places the windows (the start).
    void setActive(bool active);
    // On once SETTLED says the windows stand where the program put them (a
    // window manager frames and places a new window some time after it is
    // shown, and those moves are no drags), or after a few seconds at most.
    void activateWhenSettled(std::function<bool()> settled);
    // How long a window must be still before its drag counts as ended.
    void setDragPause(int ms);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Side {
        QPointer<QWidget> window;
        WindowSnap::Rect last;
        QRect lastClient;
        std::optional<WindowSnap::Rect> expected;
        WindowSnap::Drag drag;
        QTimer *dragEnd = nullptr;
        bool pending = false;
    };

    void check(Side &self, Side &target, bool isMain);
    void place(Side &side, const WindowSnap::Rect &frame);
    static WindowSnap::Rect frameOf(const QWidget *w);

    Side m_main;
    Side m_other;
    bool m_isSnapped = false; // the software list window's: it touched the main window when the drag began
    bool m_isSizing = false;
    bool m_active = true;
    QTimer *m_settling = nullptr;
};
