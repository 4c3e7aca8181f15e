// Runs the tests of one folder's test executable:
//   tests_<folder> <TestClass> [Qt Test options]   one test class (what CTest runs)
//   tests_<folder> --list                          the registered classes
//   tests_<folder> [Qt Test options]               every class, one after another

#include "TestRegistry.h"

#include <QApplication>
#include <QCoreApplication>
#include <QObject>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using namespace BrimletTests;

namespace {

int runOne(const RegisteredTest &test, int argc, char **argv)
{
    std::unique_ptr<QCoreApplication> app;
    switch (test.kind) {
    case AppKind::Gui: {
        auto *gui = new QApplication(argc, argv);
        gui->setAttribute(Qt::AA_Use96Dpi, true);
        app.reset(gui);
        break;
    }
    case AppKind::Core:
        app = std::make_unique<QCoreApplication>(argc, argv);
        break;
    case AppKind::None:
        break;
    }
    std::unique_ptr<QObject> object(test.factory());
    return QTest::qExec(object.get(), argc, argv);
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
        std::vector<char *> rest{argv[0]};
        rest.insert(rest.end(), argv + 2, argv + argc);
        int restCount = int(rest.size());
        rest.push_back(nullptr);
        return runOne(*test, restCount, rest.data());
    }
    int failures = 0;
    for (int i = 0; i < registeredTestCount(); ++i)
        failures += runOne(registeredTest(i), argc, argv) != 0;
    return failures;
}
