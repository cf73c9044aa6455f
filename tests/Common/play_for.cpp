// Stands in for MAME in the play-history tests: runs for a set time and exits.
//
// PLAY_FOR_MS     how long it runs (milliseconds, default 1000); its arguments are ignored
// PLAY_FOR_WATCH / PLAY_FOR_SEEN
//                 at its start, copies the file WATCH names to SEEN (the history
//                 as it stood when MAME began)
// PLAY_FOR_PID    writes its process id there (written aside, then renamed)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>

static void writeWhole(const std::string &path, const std::string &text)
{
    const std::string tmp = path + ".part";
    std::ofstream(tmp, std::ios::binary) << text;
    std::rename(tmp.c_str(), path.c_str());
}

int main()
{
    const char *watch = std::getenv("PLAY_FOR_WATCH");
    const char *seen = std::getenv("PLAY_FOR_SEEN");
    if (watch && seen) {
        std::ifstream in(watch, std::ios::binary);
        writeWhole(seen, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    if (const char *pid = std::getenv("PLAY_FOR_PID"))
        writeWhole(pid, std::to_string(getpid()));
    const char *ms = std::getenv("PLAY_FOR_MS");
    std::this_thread::sleep_for(std::chrono::milliseconds(ms ? std::atol(ms) : 1000));
    return 0;
}
