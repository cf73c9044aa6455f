#pragma once

#include <QString>

namespace MameLocator {

// The MAME executable found on the PATH (Debian puts it in /usr/games), or empty.
QString findOnPath();

} // namespace MameLocator
