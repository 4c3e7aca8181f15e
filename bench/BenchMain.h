#pragma once

#include <benchmark/benchmark.h>

// A benchmark program's main() for code that needs a Qt application object: the event loop,
// timers and threads the measured code relies on exist for the whole run.
template<typename Application>
int runBenchmarks(int &argc, char **argv)
{
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
