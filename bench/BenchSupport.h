#pragma once
#include <QtGlobal>

#include <cstdio>
#include <iterator>
#include <map>

// Benchmarks run at their real sizes unless TNV_BENCH_TINY is set (ctest).
inline bool BenchTiny()
{
    return qEnvironmentVariableIsSet("TNV_BENCH_TINY");
}
inline long BenchSize(long real, long tiny = 10)
{
    return BenchTiny() ? tiny : real;
}

// The largest mine's time against the smallest's, from times (ms) keyed by size.
inline void PrintLargestAgainstSmallest(const char* what, const std::map<int, double>& times, int decimals)
{
    if (times.size() < 2)
        return;
    const auto small = times.begin();
    const auto big = std::prev(times.end());
    std::printf("%s: %d workings %.*f ms, %d workings %.*f ms, ratio %.2f\n", what, big->first, decimals,
                big->second, small->first, decimals, small->second, big->second / small->second);
}
