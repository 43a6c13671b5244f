// Seconds on the steady clock since `start`, for tests that bound how long
// another thread or process takes to get somewhere.
#pragma once

#include <chrono>

namespace tarn::test {

inline double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace tarn::test
