#pragma once

#include <chrono>

// Time on a demo scene's own clock, from the moment the scene first started. Whole microseconds
// keep every step of a script exact: a step due at 1.2 s happens at 1.2 s whichever frames the
// clock is advanced by.
using DemoTime = std::chrono::microseconds;
