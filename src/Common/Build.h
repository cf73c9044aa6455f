#pragma once

// The program's build number: shown in the about box, printed by --version,
// and compared with the published one by the cloud update.
constexpr int kBuildNumber = 275;

inline const char *programName() { return "Kestrelan"; }
