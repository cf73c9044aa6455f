#pragma once

// The keyboard's auto-repeat delay in milliseconds, which the joystick's
// repeat follows: the X server's (XKB) where the program runs on one,
// otherwise 500.
namespace KeyboardRepeat {

constexpr int kDefaultDelay = 500;

int delay();

} // namespace KeyboardRepeat
