/*
 * Collects the test classes that static initialisers in the test files register before main()
 * starts, then finds them by name or index for the runner.
 */
#include "TestRegistry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace BrimletTests {
namespace {

std::vector<RegisteredTest> &registry()
{
    // Built on first use, so registrations from other source files work whatever order their
    // static initialisers run in.
    static std::vector<RegisteredTest> tests;
    return tests;
}

} // namespace

bool registerTest(const char *className, Factory factory, AppKind kind)
{
    if (findTest(className)) {
        // two files of one folder with the same test class would run the wrong tests
        std::fprintf(stderr, "test class %s is defined twice in this folder\n", className);
        std::abort();
    }
    registry().push_back({className, factory, kind});
    return true;
}

// Points into the vector, so a later registration can invalidate the result.
const RegisteredTest *findTest(const char *className)
{
    for (const RegisteredTest &test : registry()) {
        if (std::strcmp(test.className, className) == 0)
            return &test;
    }
    return nullptr;
}

int registeredTestCount()
{
    return int(registry().size());
}

const RegisteredTest &registeredTest(int index)
{
    return registry().at(std::size_t(index));
}

} // namespace BrimletTests
