#pragma once
// The process's own memory as the kernel counts it.
#include <fstream>
#include <string>

// A line of /proc/self/status ("VmRSS:", "VmHWM:") in megabytes, 0 when
// it cannot be read.
inline double StatusMb(const char* key)
{
    std::ifstream status("/proc/self/status");
    const std::string wanted(key);
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(wanted, 0) == 0)
            return std::stod(line.substr(wanted.size())) / 1024.0;
    return 0;
}

// The resident peak so far, in megabytes.
inline double PeakMb() { return StatusMb("VmHWM:"); }

// From here on the peak counts from the resident size now.
inline void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
