// Stands in for MAME (and for the terminal) in the launch tests. Writes its
// working folder and then each argument, one per line, to the file that
// RECORDER_OUT names; the file appears complete (written aside, then renamed),
// so a test can wait for it to exist. It knows no version: "-version" alone
// prints nothing and records nothing, so the window's check of its MAME at
// start leaves the file to the launch a test waits for.
//
// Run as "-e PROGRAM ARGS..." with RECORDER_TERMINAL_OUT set, it records into
// that file instead and then runs PROGRAM ARGS, as a terminal would.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

static bool record(const char *path, int argc, char **argv)
{
    char cwd[4096] = {0};
    if (!getcwd(cwd, sizeof cwd))
        return false;
    const std::string tmp = std::string(path) + ".part";
    FILE *f = std::fopen(tmp.c_str(), "wb");
    if (!f)
        return false;
    std::fprintf(f, "%s\n", cwd);
    for (int i = 1; i < argc; ++i)
        std::fprintf(f, "%s\n", argv[i]);
    std::fclose(f);
    return std::rename(tmp.c_str(), path) == 0;
}

int main(int argc, char **argv)
{
    const char *terminal = std::getenv("RECORDER_TERMINAL_OUT");
    if (terminal && argc > 2 && std::strcmp(argv[1], "-e") == 0) {
        if (!record(terminal, argc, argv))
            return 2;
        execvp(argv[2], argv + 2);
        return 127;
    }
    if (argc == 2 && std::strcmp(argv[1], "-version") == 0)
        return 0;
    const char *out = std::getenv("RECORDER_OUT");
    if (!out || !record(out, argc, argv))
        return 2;
    return 0;
}
