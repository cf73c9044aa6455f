// Stands in for MAME in the import tests: prints the file that an environment
// variable names for -listxml or -listsoftware, and appends its arguments and
// working folder to a log, one line per run.
//
// FAKE_MAME_PIECES      write in small uneven pieces with a pause after each,
//                       so lines and machines are cut across writes
// FAKE_MAME_XML_FAIL_AT / FAKE_MAME_SOFT_FAIL_AT
//                       stop after that many bytes and exit with an error
// FAKE_MAME_KILL        with the above: die of SIGKILL instead of exiting
// FAKE_MAME_SOFT_AFTER  -listsoftware starts writing once that file ends with
//                       MAME's closing "</mame>" line
// FAKE_MAME_XML_HOLD_AT / FAKE_MAME_GO
//                       -listxml holds after that many bytes until the GO file exists
// FAKE_MAME_FULL        -listfull prints its heading and that many machine lines
// FAKE_MAME_SLEEP       sleep a minute before writing anything
// FAKE_MAME_PIDS        append the process id to that file
// FAKE_MAME_HASHPATH    -showconfig names that as MAME's hashpath (otherwise none)
// FAKE_MAME_VERSION     -version prints that (otherwise nothing)
// FAKE_MAME_VERSION_HANG  -version hangs for a minute first
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>
#include <csignal>
#include <unistd.h>

namespace {

std::string readAll(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool endsWith(const std::string &s, const std::string &end)
{
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

void writeOut(const std::string &text, bool pieces)
{
    if (!pieces) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return;
    }
    static const size_t sizes[] = {1, 13, 700, 4099, 61, 32773, 2, 9001};
    size_t at = 0;
    for (size_t i = 0; at < text.size(); ++i) {
        const size_t n = std::min(sizes[i % (sizeof sizes / sizeof *sizes)], text.size() - at);
        std::fwrite(text.data() + at, 1, n, stdout);
        std::fflush(stdout);
        at += n;
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
}

} // namespace

int main(int argc, char **argv)
{
    std::string args;
    for (int i = 1; i < argc; ++i)
        args += std::string(i > 1 ? "|" : "") + argv[i];
    char cwd[4096] = {0};
    if (!getcwd(cwd, sizeof cwd))
        cwd[0] = 0;
    if (const char *log = std::getenv("FAKE_MAME_LOG")) {
        std::ofstream out(log, std::ios::app);
        out << args << "\t" << cwd << "\n";
    }
    if (const char *pids = std::getenv("FAKE_MAME_PIDS")) {
        std::ofstream out(pids, std::ios::app);
        out << getpid() << "\n";
    }
    if (args == "-listfull") {
        if (const char *n = std::getenv("FAKE_MAME_FULL")) {
            std::printf("Name:             Description:\n");
            for (int i = 0, count = std::atoi(n); i < count; ++i)
                std::printf("m%d \"Machine %d\"\n", i, i);
        }
        return 0;
    }
    if (args == "-showconfig") {
        std::printf("rompath                   roms\n");
        if (const char *hash = std::getenv("FAKE_MAME_HASHPATH"))
            std::printf("hashpath                  %s\n", hash);
        std::printf("samplepath                samples\n");
        return 0;
    }
    if (args == "-version") {
        if (std::getenv("FAKE_MAME_VERSION_HANG"))
            std::this_thread::sleep_for(std::chrono::seconds(60));
        if (const char *v = std::getenv("FAKE_MAME_VERSION"))
            std::printf("%s\n", v);
        return 0;
    }
    if (std::getenv("FAKE_MAME_SLEEP"))
        std::this_thread::sleep_for(std::chrono::seconds(60));
    const char *file = nullptr;
    const char *failAt = nullptr;
    if (args == "-listxml") {
        file = std::getenv("FAKE_MAME_XML");
        failAt = std::getenv("FAKE_MAME_XML_FAIL_AT");
    } else if (args == "-listsoftware") {
        file = std::getenv("FAKE_MAME_SOFT");
        failAt = std::getenv("FAKE_MAME_SOFT_FAIL_AT");
        if (const char *after = std::getenv("FAKE_MAME_SOFT_AFTER")) {
            for (int i = 0; i < 30000 && !endsWith(readAll(after), "</mame>\n"); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    if (!file)
        return 0;
    std::string text = readAll(file);
    const bool pieces = std::getenv("FAKE_MAME_PIECES") != nullptr;
    if (const char *hold = std::getenv("FAKE_MAME_XML_HOLD_AT"); hold && args == "-listxml") {
        const size_t at = std::min(text.size(), static_cast<size_t>(std::atol(hold)));
        writeOut(text.substr(0, at), pieces);
        std::fflush(stdout);
        const char *go = std::getenv("FAKE_MAME_GO");
        for (int i = 0; go && i < 30000 && access(go, F_OK) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        text.erase(0, at);
    }
    if (failAt) {
        text.resize(std::min(text.size(), static_cast<size_t>(std::atol(failAt))));
        writeOut(text, pieces);
        std::fflush(stdout);
        if (std::getenv("FAKE_MAME_KILL"))
            std::raise(SIGKILL);
        return 3;
    }
    writeOut(text, pieces);
    return 0;
}
