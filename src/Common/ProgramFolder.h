#pragma once

#include <QString>

// Where the program keeps its own files.
namespace ProgramFolder {

// The executable's folder when it is set up for portable use (it holds
// portable.txt, kestrelan.ini, kestrelan.data or the old catalogue
// kestrelan.res) and is not a build tree;
// otherwise the per-user data folder, created when missing.
QString resolve(const QString &executableDir);

// resolve() for the running executable.
QString current();

} // namespace ProgramFolder
