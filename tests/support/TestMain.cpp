/*
 * Keeps a table that maps a test name to its entry function. add() fills the table from static
 * initializers in other files, so the table is a function-local static and exists before its first
 * use. main() picks an entry by the program's own base name, then by its first argument. If
 * neither matches, it prints the names: to stdout with --list, or as usage on stderr.
 */
#include "TestMain.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

std::map<std::string, TestMain::Run> &registry()
{
    static std::map<std::string, TestMain::Run> tests;
    return tests;
}

// Drops everything up to the last / or \, then everything from the first dot: "dir/tst_x.cpp"
// gives "tst_x", and "tst_a.b.cpp" gives "tst_a".
std::string baseName(const char *path)
{
    std::string s(path);
    const auto slash = s.find_last_of("/\\");
    if (slash != std::string::npos)
        s.erase(0, slash + 1);
    const auto dot = s.find('.');
    if (dot != std::string::npos)
        s.erase(dot);
    return s;
}

} // namespace

bool TestMain::add(const char *file, Run run)
{
    const std::string name = baseName(file);
    // emplace reports false for a name already present; aborting keeps two classes from silently
    // sharing one name.
    if (!registry().emplace(name, run).second) {
        std::fprintf(stderr, "two test classes are registered as %s\n", name.c_str());
        std::abort();
    }
    return true;
}

// kestrelan_tests tst_x [Qt Test options]   runs the test class of tst_x.cpp;
// a link named tst_x to the executable does the same without the name.
int main(int argc, char **argv)
{
    const auto &tests = registry();
    auto it = tests.find(baseName(argv[0]));
    if (it != tests.end())
        return it->second(argc, argv);
    if (argc > 1 && (it = tests.find(argv[1])) != tests.end()) {
        // Copies argv without argv[1] and puts the terminating null back, so the test sees
        // "program [options]" with a null argv[argc], as usual.
        std::vector<char *> args(argv, argv + argc);
        args.erase(args.begin() + 1);
        args.push_back(nullptr);
        return it->second(argc - 1, args.data());
    }
    const bool listing = argc > 1 && std::strcmp(argv[1], "--list") == 0;
    std::FILE *out = listing ? stdout : stderr;
    if (!listing)
        std::fprintf(out, "usage: %s TEST [Qt Test options]; the tests are:\n", argv[0]);
    for (const auto &t : tests)
        std::fprintf(out, "%s\n", t.first.c_str());
    // Exit code 64 when the usage text was printed instead of running a test.
    return listing ? 0 : 64;
}
