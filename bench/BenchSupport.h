#pragma once
#include <QtGlobal>

// Benchmarks run at their real sizes unless TNV_BENCH_TINY is set (ctest).
inline bool BenchTiny() { return qEnvironmentVariableIsSet("TNV_BENCH_TINY"); }
inline long BenchSize(long real, long tiny = 10) { return BenchTiny() ? tiny : real; }
