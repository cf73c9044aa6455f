#pragma once

#include "Common/JoyNavigator.h"

#include <QElapsedTimer>
#include <QObject>

#include <functional>
#include <optional>

class QAbstractItemView;
class QAction;
class QTimer;
class QWidget;
struct Settings;

// Polls the system's first joystick every 32 ms and moves the game list with
// it: the stick (and the hat switch when asked) moves the selection, buttons 3
// and 4 page, button 1 plays. A pad plugged in later is picked up; one pulled
// out is let go.
class JoystickPoller : public QObject {
    Q_OBJECT

public:
    static constexpr int kInterval = 32;

    // GAMELIST and FAMILYLIST are the window's two lists; PLAY is actPlay.
    JoystickPoller(QWidget *window, Settings &settings, QAbstractItemView *gameList, QAbstractItemView *familyList,
                   QAction *play, QObject *parent = nullptr);
    ~JoystickPoller() override;

    // Binds actJoySelect and actOJoyPOV and shows their check marks.
    void bindActions(QAction *select, QAction *pov);
    void updateActions();

    // Where samples come from; by default SDL's first joystick.
    void setSource(std::function<std::optional<JoySample>()> source) { m_source = std::move(source); }
    // One poll now (the timer calls it).
    void poll();
    bool joystickOpen() const;
    // How long a held direction waits before it repeats (the keyboard's delay).
    int repeatDelay() const { return m_nav.repeatDelay(); }

private:
    std::optional<JoySample> readSdl();

    QWidget *m_window;
    Settings &m_settings;
    QAbstractItemView *m_list;
    QAbstractItemView *m_family;
    QAction *m_play;
    QAction *m_select = nullptr;
    QAction *m_pov = nullptr;
    QTimer *m_timer;
    QElapsedTimer m_clock;
    JoyNavigator m_nav;
    std::function<std::optional<JoySample>()> m_source;
    bool m_sdl = false;
    void *m_joystick = nullptr; // SDL_Joystick
};
