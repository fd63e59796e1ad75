// Runs a piece of a test in a child process with a deadline, so that a call that would block
// for ever (open() of a FIFO, a signal that kills) fails the test instead of hanging it.
#pragma once

#include <functional>

struct BoundedResult {
    bool finished = false;  // exited on its own before the deadline
    int code = -1;          // its exit code (the body's result) when it finished
    int signal = 0;         // the signal that ended it, if one did
};

// body runs in a forked copy of the test process; its result (0-255) is the exit code.
BoundedResult run_bounded(int seconds, const std::function<int()>& body);
