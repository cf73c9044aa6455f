#include "Common/JoyNavigator.h"

JoyStep JoyNavigator::poll(const JoySample &s, qint64 now, int rows, int focused)
{
    JoyStep step;
    // Button 1 starts the game once; presses while the launch timer runs are ignored.
    if (m_launchUntil >= 0 && now >= m_launchUntil)
        m_launchUntil = -1;
    if ((s.buttons & 1u) && m_launchUntil < 0) {
        m_launchUntil = now + kLaunchMs;
        step.launch = true;
    }
    step.pageUp = (s.buttons & 4u) != 0;
    step.pageDown = (s.buttons & 8u) != 0;

    const bool up = s.y < 20000 || (m_usePov && s.pov == 0);
    const bool down = !up && (s.y > 45535 || (m_usePov && s.pov == 18000));
    if (up || down) {
        const TJoyStickStatus direction = up ? TJoyStickStatus::jsUp : TJoyStickStatus::jsDown;
        // At either end of the list nothing moves, not even sideways.
        if (rows <= 0 || (up && focused <= 0) || (down && focused >= rows - 1))
            return step;
        // A new direction (also a reversal) moves at once and starts the delay again.
        const bool fresh = JoyStatus != direction || JoyDelayTick == 0;
        if (fresh || now > JoyDelayTick + m_repeatDelay)
            step.moveTo = focused + (up ? -1 : 1);
        if (fresh) {
            JoyStatus = direction;
            JoyDelayTick = now;
        }
    } else {
        JoyStatus = TJoyStickStatus::jsNone;
        JoyDelayTick = 0;
    }

    if (s.x < 20000 || (m_usePov && s.pov == 27000))
        step.scroll = -kScrollStep;
    else if (s.x > 45535 || (m_usePov && s.pov == 9000))
        step.scroll = kScrollStep;
    return step;
}
