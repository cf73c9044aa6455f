/*
 * Picks the current profile index from Settings, falling back to the first profile when the stored
 * number is out of range.
 */
#include "Common/CurrentProfile.h"

#include "Common/Settings.h"

namespace CurrentProfile {

int index(const Settings &s)
{
    const int n = static_cast<int>(s.profiles.size());
    if (n == 0)
        return -1;
    return s.profileNo >= 0 && s.profileNo < n ? s.profileNo : 0;
}

void settle(Settings &s)
{
    s.profileNo = index(s);
}

} // namespace CurrentProfile
