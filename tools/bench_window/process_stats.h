// What the benchmarks read about a process from /proc, and how they start one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// CPU time and the number of times the scheduler ran a task, summed over the threads alive now
// (from /proc/PID/task/*/schedstat, nanosecond resolution).
struct TaskTotals {
    double cpu_seconds = 0;
    uint64_t runs = 0;
};
TaskTotals task_totals(int pid);

// The peak resident set size (VmHWM), in KiB; 0 when unknown.
uint64_t peak_rss_kib(int pid);

// Starts argv[0] (a path) in directory with the extra environment; stdout and stderr go to
// /dev/null when quiet.
int spawn(const std::vector<std::string>& argv, const std::string& directory,
          const std::vector<std::string>& env = {}, bool quiet = true);
// The exit status, -1 after a signal.
int wait_exit(int pid);

// A child that polls a clock without ever sleeping, as a DOS key loop does.
int spawn_busy_loop();
