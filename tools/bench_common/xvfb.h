// Starting a virtual X server (Xvfb) for the window bench and the window and terminal tests.
#pragma once

#include <fcntl.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts Xvfb with one screen of the given size ("2600x1700x24") on a display it chooses and
// names through -displayfd. Returns the display's name (":N") and sets *pid, or returns "" with
// *pid -1 when the server could not be started.
inline std::string start_xvfb(const std::string& screen, pid_t* pid) {
    int fds[2];
    *pid = -1;
    if (pipe(fds) != 0) return "";
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
        if (child > 0) waitpid(child, nullptr, 0);
        return "";
    }
    *pid = child;
    return ":" + number;
}
