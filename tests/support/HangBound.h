#pragma once
// How long a test waits for something that must happen before it calls it a
// hang. Waits return as soon as the thing happens, so the bound costs nothing
// when all is well; it is wide because the tests also run on a loaded
// two-core machine and under the sanitizers.
inline constexpr int HangBoundMs = 30000;
