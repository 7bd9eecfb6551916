#pragma once

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace Bench {

namespace detail {

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"), or -1.
inline long long statusBytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':') {
            return std::stoll(line.substr(length + 1)) * 1024;
        }
    }
    return -1;
}

}  // namespace detail

// How far the resident set rises above its level before `work`, at its peak, in bytes; -1 when it
// cannot be measured. Measured in a child process, on a second run: the first brings in the code
// and the per-thread buffers, then the heap's free memory is handed back so that memory freed by
// earlier runs cannot hide the figure.
template <typename Work>
long long peakResidentIncrease(Work work) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return -1;
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        close(pipeEnds[0]);
        work();
        malloc_trim(0);
        long long increase = -1;
        // "5" resets the peak to the current resident set.
        if (std::FILE* reset = std::fopen("/proc/self/clear_refs", "w")) {
            const bool cleared = std::fputs("5", reset) >= 0;
            if (std::fclose(reset) == 0 && cleared) {
                const long long before = detail::statusBytes("VmRSS");
                work();
                increase = detail::statusBytes("VmHWM") - before;
            }
        }
        (void)!write(pipeEnds[1], &increase, sizeof increase);
        _exit(0);
    }
    close(pipeEnds[1]);
    long long increase = -1;
    if (read(pipeEnds[0], &increase, sizeof increase) != sizeof increase) increase = -1;
    close(pipeEnds[0]);
    waitpid(child, nullptr, 0);
    return increase;
}

}  // namespace Bench
