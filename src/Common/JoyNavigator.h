#pragma once

#include <QtGlobal>

// One reading of a joystick: buttons as bits (button 1 is bit value 1), the
// stick's X and Y from 0 to 65535 (centre about 32767), and the hat switch's
// angle in hundredths of a degree (0 forward, 9000 right, 18000 back, 27000
// left; anything else, such as 65535, is no direction).
struct JoySample {
    quint32 buttons = 0;
    int x = 32767;
    int y = 32767;
    int pov = 65535;
};

enum class TJoyStickStatus { jsNone, jsUp, jsDown };

// What one poll asks the window to do.
struct JoyStep {
    bool launch = false;   // start the selected game
    bool pageUp = false;   // a Page Up key to the game list
    bool pageDown = false;
    int moveTo = -1;       // the game list row to select and focus, -1 for none
    int scroll = 0;        // pixels to scroll the focused list sideways (negative: left)
};

// The rules of joystick navigation over the game list, fed with samples and
// a clock in milliseconds: the first poll in a direction moves one row, then
// nothing until the repeat delay has passed, then one row on every poll.
class JoyNavigator {
public:
    static constexpr int kLaunchMs = 1000;
    static constexpr int kScrollStep = 20;

    void setRepeatDelay(int ms) { m_repeatDelay = ms; }
    int repeatDelay() const { return m_repeatDelay; }
    void setUsePov(bool on) { m_usePov = on; }

    // ROWS in the game list, FOCUSED its focused row (-1 for none).
    JoyStep poll(const JoySample &sample, qint64 nowMs, int rows, int focused);

    TJoyStickStatus JoyStatus = TJoyStickStatus::jsNone;
    qint64 JoyDelayTick = 0; // when the held direction started; 0 for none

private:
    int m_repeatDelay = 500;
    bool m_usePov = false;
    qint64 m_launchUntil = -1; // the launch timer runs until then
};
