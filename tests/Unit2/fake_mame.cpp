// Stands in for MAME in the import tests: prints the file that an environment
// variable names for -listxml or -listsoftware, and appends its arguments and
// working folder to a log, one line per run.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <unistd.h>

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
    if (std::getenv("FAKE_MAME_SLEEP"))
        std::this_thread::sleep_for(std::chrono::seconds(60));
    const char *file = nullptr;
    if (args == "-listxml")
        file = std::getenv("FAKE_MAME_XML");
    else if (args == "-listsoftware")
        file = std::getenv("FAKE_MAME_SOFT");
    if (file) {
        std::ifstream in(file, std::ios::binary);
        std::cout << in.rdbuf();
    }
    return 0;
}
