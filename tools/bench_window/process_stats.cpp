/*
 * Reads a process's counters from /proc, and starts and reaps children made with fork. A process
 * that cannot be read gives zeros, not an error. The pid from spawn goes to wait_exit, which
 * blocks until the child ends; the child of spawn_busy_loop never ends by itself, so it has to be
 * killed first.
 */
#include "process_stats.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

TaskTotals task_totals(int pid) {
    TaskTotals t;
    std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(dir.c_str());
    if (!d) return t;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream in(dir + "/" + e->d_name + "/schedstat");
        uint64_t ns = 0, wait = 0, runs = 0;
        // A thread may end between readdir and this read; the extraction then fails and it adds
        // nothing.
        if (in >> ns >> wait >> runs) {
            t.cpu_seconds += double(ns) / 1e9;
            t.runs += runs;
        }
    }
    closedir(d);
    return t;
}

uint64_t peak_rss_kib(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtoull(line.c_str() + 6, nullptr, 10);
    return 0;
}

int spawn(const std::vector<std::string>& argv, const std::string& directory, const std::vector<std::string>& env,
          bool quiet) {
    int pid = fork();
    if (pid == 0) {
        // _exit, unlike exit, does not flush the stdio buffers copied from the parent, which would
        // print their text twice.
        if (chdir(directory.c_str()) != 0) _exit(126);
        if (quiet) {
            int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        // putenv keeps the pointer it is given, hence the copy.
        for (const std::string& e : env) putenv(strdup(e.c_str()));
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    return pid;
}

int wait_exit(int pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int spawn_busy_loop() {
    int pid = fork();
    if (pid == 0) {
        volatile uint64_t polls = 0;
        for (;;) polls = polls + uint64_t(std::chrono::steady_clock::now().time_since_epoch().count() & 1);
    }
    return pid;
}
