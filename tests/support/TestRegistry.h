#pragma once

// Tests are written in plain Qt Test style (a test class and QTEST_MAIN at the end of the
// file). The tests of one folder are built into one executable, so here the QTEST_*MAIN macros
// register the class instead of defining main(); the runner (runner/TestRunnerMain.cpp) runs the
// class named on its command line. This header is force-included into every test file through
// the tests' precompiled header, after Qt Test itself.

#include <QtTest/qtest.h>

class QObject;

namespace BrimletTests {

enum class AppKind {
    Gui, // QGuiApplication, as QTEST_MAIN makes one without Qt Widgets
    Core, // QCoreApplication, as QTEST_GUILESS_MAIN
    None, // no application object, as QTEST_APPLESS_MAIN
};

using Factory = QObject *(*)();

bool registerTest(const char *className, Factory factory, AppKind kind);

struct RegisteredTest
{
    const char *className;
    Factory factory;
    AppKind kind;
};
const RegisteredTest *findTest(const char *className);
int registeredTestCount();
const RegisteredTest &registeredTest(int index);

} // namespace BrimletTests

#undef QTEST_MAIN
#undef QTEST_GUILESS_MAIN
#undef QTEST_APPLESS_MAIN

#define BRIMLET_REGISTER_TEST(TestObject, kind)                                                    \
    [[maybe_unused]] static const bool brimletTestRegistered_##TestObject                          \
        = BrimletTests::registerTest(                                                              \
            #TestObject, []() -> QObject * { return new TestObject; }, kind);

#define QTEST_MAIN(TestObject) BRIMLET_REGISTER_TEST(TestObject, BrimletTests::AppKind::Gui)
#define QTEST_GUILESS_MAIN(TestObject)                                                             \
    BRIMLET_REGISTER_TEST(TestObject, BrimletTests::AppKind::Core)
#define QTEST_APPLESS_MAIN(TestObject)                                                             \
    BRIMLET_REGISTER_TEST(TestObject, BrimletTests::AppKind::None)
