/*
 * Runs the body in a forked child and polls for its end every 2 ms; past the deadline the child is
 * killed and reaped, and the default result goes back.
 */
#include "support/bounded.h"

#include <chrono>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

BoundedResult run_bounded(int seconds, const std::function<int()>& body) {
    BoundedResult r;
    pid_t pid = fork();
    if (pid < 0) return r;
    // _exit skips the exit handlers and stdio buffers that the child copied from the test process.
    if (pid == 0) _exit(body() & 255);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return r;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    r.finished = WIFEXITED(status);
    r.code = r.finished ? WEXITSTATUS(status) : -1;
    r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return r;
}
