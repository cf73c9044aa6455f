#pragma once

struct Settings;

// Which profile is the current one, for the window, its import dialog and kestrelan-tool alike.
namespace CurrentProfile {

// The stored profile_no when it names a profile, else the first profile; -1 when there is none.
int index(const Settings &s);

// Makes profile_no the current profile's index (-1 without profiles).
void settle(Settings &s);

} // namespace CurrentProfile
