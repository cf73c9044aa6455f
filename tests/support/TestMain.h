#pragma once

// The test classes are compiled into a few executables (see tests/CMakeLists.txt);
// QTEST_MAIN and QTEST_GUILESS_MAIN then register their class under the name of
// its source file instead of defining main(), and TestMain.cpp runs the one named
// on the command line (or by the name the executable was started as).
// Included through the precompiled header, ahead of every test file.

#include <QTest>

namespace TestMain {
using Run = int (*)(int argc, char **argv);
// Registers the test class of the source file `file` (its base name, "tst_x").
bool add(const char *file, Run run);
}

#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...) \
    static int kestrelanRun##TestObject(int argc, char *argv[]) \
    { \
        TESTLIB_SELFCOVERAGE_START(#TestObject) \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>(); \
        __VA_ARGS__ \
        TestObject tc; \
        QTEST_SET_MAIN_SOURCE_PATH \
        return QTest::qExec(&tc, argc, argv); \
    } \
    [[maybe_unused]] static const bool kestrelanAdded##TestObject = TestMain::add(__FILE__, kestrelanRun##TestObject);
