#pragma once

#include <sys/types.h>
#include <optional>

// CPU time and memory of a process as /proc shows them (Linux).
struct ProcessUsage {
    double cpuSeconds = 0.0;  // user + system time
    long rssKb = 0;           // resident set now
    long peakRssKb = 0;       // highest resident set so far

    static std::optional<ProcessUsage> Read(pid_t pid);
};
