// Runs the tests of one folder's test executable:
//   tests_<folder> <TestClass> [Qt Test options]   one test class (what CTest runs)
//   tests_<folder> --list                          the registered classes
//   tests_<folder> [Qt Test options]               every class, one after another

#include "TestRegistry.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QObject>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using namespace BrimletTests;

namespace {

std::unique_ptr<QCoreApplication> makeApplication(AppKind kind, int &argc, char **argv)
{
    switch (kind) {
    case AppKind::Gui: {
        auto *gui = new QGuiApplication(argc, argv);
        gui->setAttribute(Qt::AA_Use96Dpi, true);
        return std::unique_ptr<QCoreApplication>(gui);
    }
    case AppKind::Core:
        return std::make_unique<QCoreApplication>(argc, argv);
    case AppKind::None:
        break;
    }
    return nullptr;
}

int runOne(const RegisteredTest &test, int argc, char **argv)
{
    const std::unique_ptr<QCoreApplication> app = makeApplication(test.kind, argc, argv);
    std::unique_ptr<QObject> object(test.factory());
    return QTest::qExec(object.get(), argc, argv);
}

// Every class in one process shares one application object, the richest any of them needs:
// Qt Quick keeps per-thread animation timers and render-loop state that outlive an application
// object, so a second one would leave later classes driving timers that are gone.
int runAll(int argc, char **argv)
{
    AppKind kind = AppKind::None;
    for (int i = 0; i < registeredTestCount(); ++i) {
        if (registeredTest(i).kind == AppKind::Gui)
            kind = AppKind::Gui;
        else if (registeredTest(i).kind == AppKind::Core && kind == AppKind::None)
            kind = AppKind::Core;
    }
    const std::unique_ptr<QCoreApplication> app = makeApplication(kind, argc, argv);
    int failures = 0;
    for (int i = 0; i < registeredTestCount(); ++i) {
        std::unique_ptr<QObject> object(registeredTest(i).factory());
        failures += QTest::qExec(object.get(), argc, argv) != 0;
    }
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--list") == 0) {
        for (int i = 0; i < registeredTestCount(); ++i)
            std::printf("%s\n", registeredTest(i).className);
        return 0;
    }
    if (argc > 1 && argv[1][0] != '-') {
        const RegisteredTest *test = findTest(argv[1]);
        if (!test) {
            std::fprintf(stderr, "no test class named %s (see --list)\n", argv[1]);
            return 2;
        }
        // the class name is ours, not an option for Qt Test
        std::vector<char *> rest {argv[0]};
        rest.insert(rest.end(), argv + 2, argv + argc);
        int restCount = int(rest.size());
        rest.push_back(nullptr);
        return runOne(*test, restCount, rest.data());
    }
    return runAll(argc, argv);
}
