// Time since this process was started (forked), the moment start-up figures are counted from:
// it includes the exec into the window program and everything before main.
#pragma once

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace backends::sdl {

/// Milliseconds from the process's start to now, in the kernel's clock ticks (10 ms on most
/// systems); a negative number when the start cannot be read.
inline double millisecondsSinceProcessStart() {
    std::FILE* f = std::fopen("/proc/self/stat", "r");
    if (!f) return -1;
    char line[1024] = {};
    const std::size_t n = std::fread(line, 1, sizeof line - 1, f);
    std::fclose(f);
    line[n] = '\0';
    // The name in parentheses may hold spaces; the fields after it are plain. The start time is
    // the 20th of those (field 22 of the line).
    const char* p = std::strrchr(line, ')');
    if (!p) return -1;
    unsigned long long start = 0;
    if (std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
                    &start) != 1)
        return -1;
    const long ticks = sysconf(_SC_CLK_TCK);
    timespec now{};
    if (ticks <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1;
    const double nowMs = static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
    return nowMs - static_cast<double>(start) * 1000.0 / static_cast<double>(ticks);
}

}  // namespace backends::sdl
