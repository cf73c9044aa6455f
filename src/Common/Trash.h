#pragma once

#include <QString>

// The recycle bin: the freedesktop.org trash of the user.
namespace Trash {

// Moves PATH (a file or a folder) to the trash; false when it could not be
// moved, and then it stays where it was. The home trash is created first
// when missing (a fresh HOME has no ~/.local/share): without it Qt would put
// the file under files/ of the current folder and call that a success.
bool move(const QString &path);

} // namespace Trash
