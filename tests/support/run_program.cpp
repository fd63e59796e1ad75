/*
 * Runs a program as a child process and gathers its exit status, peak memory and output. The
 * parent prepares two temporary files, the environment and the argument list, then forks; the
 * child redirects its standard streams, applies the limits asked for and replaces itself with the
 * program. The parent meanwhile polls until the child ends or the deadline passes, and only then
 * reads the files back and deletes them.
 */
#include "support/run_program.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// mkstemp writes the chosen name over the X's, so the template is copied to a writable,
// zero-terminated buffer. The empty file stays behind, which lets the child open it without
// O_CREAT.
std::string temporary_file(const char* what) {
    std::string tmpl = (std::getenv("TMPDIR") ? std::string(std::getenv("TMPDIR")) : "/tmp") + "/vekrun-" + what + ".XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    int fd = mkstemp(buf.data());
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    close(fd);
    return buf.data();
}

}  // namespace

ProgramResult run_program(const std::string& program, const std::vector<std::string>& args,
                          const std::string& directory, const std::vector<std::string>& env,
                          const RunOptions& options) {
    std::string exe = options.executable.empty() ? std::string(VEK_BIN_DIR) + "/" + program : options.executable;
    std::string out_path = temporary_file("out"), err_path = temporary_file("err");
    // The child's command line and environment are built before the fork: between fork and
    // exec the child may only make system calls. Tests run programs from several threads at
    // once, and an allocation in the child (putenv grows the environment) waits for ever on a
    // lock another thread of the parent held when it forked (seen under AddressSanitizer).
    std::vector<std::string> environment;
    auto overridden = [&](const std::string& entry) {
        // The name keeps its "=", so an entry "AB=1" is replaced by "AB=2" but not by "ABC=2".
        const std::string name = entry.substr(0, entry.find('=') + 1);
        for (const char* unset : {"VEK_KEYS=", "VEK_SCREEN=", "VEK_TONES=", "VEK_CONV_MEMORY=", "VEK_DRIVES=",
                                  "VEK_SYSTEM_DIRS="})
            if (name == unset) return true;
        for (const std::string& e : env)
            if (e.compare(0, name.size(), name) == 0) return true;
        return false;
    };
    for (char** e = environ; *e; ++e)
        if (!overridden(*e)) environment.emplace_back(*e);
    environment.insert(environment.end(), env.begin(), env.end());
    // These pointers refer into the strings of environment, which must not change from here until
    // the exec.
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> argv{exe.data()};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // A process group of its own lets the timeout kill whatever the program has started as
        // well.
        setpgid(0, 0);
        if (chdir(directory.c_str()) != 0) _exit(127);
        int out = open(out_path.c_str(), O_WRONLY | O_TRUNC);
        int err = open(err_path.c_str(), O_WRONLY | O_TRUNC);
        int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // The limit also covers the captured output, since standard output and error are regular
        // files here.
        if (options.file_size_limit >= 0) {
            rlimit limit{rlim_t(options.file_size_limit), rlim_t(options.file_size_limit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        // Permissions mean nothing to root: a test of them runs the program as another user.
        if (options.user_id >= 0 && geteuid() == 0) {
            // The user id goes last: once it is given up, the process may no longer change its
            // groups.
            if (setgroups(0, nullptr) != 0 || setgid(gid_t(options.user_id)) != 0 || setuid(uid_t(options.user_id)) != 0)
                _exit(126);
        }
        execve(exe.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    bool timed_out = false;
    struct rusage usage {};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
    for (;;) {
        pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(-pid, SIGKILL);
            // Reaches the child even if it has not yet made its own group.
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            timed_out = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ProgramResult r;
    r.max_rss_kb = usage.ru_maxrss;
    // Exit code 3 gives status 3 and signal 0; death by signal 11 gives -1 and 11; a timeout gives
    // -2 and 0, although SIGKILL ended it.
    r.status = timed_out ? -2 : WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.signal = !timed_out && WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    r.out = slurp(out_path);
    r.err = slurp(err_path);
    unlink(out_path.c_str());
    unlink(err_path.c_str());
    return r;
}
