// zavikbasic-command-launcher PROGRAM [ARGUMENTS...]
//
// Runs one shell command of the assistant and ends every process the command started.
// The launcher is a child subreaper: a process of the command that leaves its group or
// session (nohup, setsid, a daemon's double fork) is still its descendant and comes back
// to it when its parent ends. When the program ends, or when the launcher is told to stop
// (SIGTERM, SIGINT, SIGHUP, or the IDE thread that started it ending), every descendant
// gets SIGTERM, then SIGKILL after a short grace. The launcher exits with the program's
// code, or 128 plus its signal; a launcher that was told to stop dies of that signal.
#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr auto TerminateGrace = std::chrono::milliseconds(500);

// Every process below this one, read from /proc.
std::vector<pid_t> Descendants() {
    std::multimap<pid_t, pid_t> children;
    if (DIR* proc = ::opendir("/proc")) {
        while (const dirent* entry = ::readdir(proc)) {
            char* end = nullptr;
            const long pid = std::strtol(entry->d_name, &end, 10);
            if (pid <= 0 || *end != '\0') continue;
            std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
            std::string line;
            if (!std::getline(stat, line)) continue;
            // "pid (name) state ppid ...": the name may hold blanks and parentheses.
            const std::size_t close = line.rfind(')');
            if (close == std::string::npos || close + 4 >= line.size()) continue;
            const long parent = std::strtol(line.c_str() + close + 4, nullptr, 10);
            children.emplace(static_cast<pid_t>(parent), static_cast<pid_t>(pid));
        }
        ::closedir(proc);
    }
    std::vector<pid_t> found;
    std::vector<pid_t> pending{::getpid()};
    while (!pending.empty()) {
        const pid_t parent = pending.back();
        pending.pop_back();
        for (auto [it, last] = children.equal_range(parent); it != last; ++it) {
            found.push_back(it->second);
            pending.push_back(it->second);
        }
    }
    return found;
}

// Reaps what has ended; false once no child is left (then no descendant is left either:
// an orphaned descendant becomes a child of this subreaper).
bool ReapEnded(pid_t program, int& programStatus) {
    for (;;) {
        int status = 0;
        const pid_t ended = ::waitpid(-1, &status, WNOHANG);
        if (ended == 0) return true;
        if (ended < 0) return errno == EINTR;
        if (ended == program) programStatus = status;
    }
}

void SignalDescendants(int signal) {
    for (pid_t pid : Descendants()) {
        ::kill(pid, signal);
        if (signal == SIGTERM) ::kill(pid, SIGCONT);  // a stopped process acts on it only when running
    }
}

void EndDescendants(pid_t program, int& programStatus) {
    SignalDescendants(SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + TerminateGrace;
    while (ReapEnded(program, programStatus)) {
        if (std::chrono::steady_clock::now() >= deadline) SignalDescendants(SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM [ARGUMENTS...]\n", argv[0]);
        return 127;
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    sigset_t watched, previous;
    sigemptyset(&watched);
    for (int signal : {SIGCHLD, SIGTERM, SIGINT, SIGHUP}) sigaddset(&watched, signal);
    ::sigprocmask(SIG_BLOCK, &watched, &previous);
    // The IDE going away, even killed, stops the command too.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() == 1) return 128 + SIGTERM;

    const pid_t program = ::fork();
    if (program < 0) {
        std::fprintf(stderr, "Could not start %s: %s\n", argv[1], std::strerror(errno));
        return 127;
    }
    if (program == 0) {
        ::prctl(PR_SET_PDEATHSIG, 0);
        ::sigprocmask(SIG_SETMASK, &previous, nullptr);
        ::execv(argv[1], argv + 1);
        std::fprintf(stderr, "Could not start %s: %s\n", argv[1], std::strerror(errno));
        ::_exit(127);
    }

    int programStatus = 0;
    int stopSignal = 0;
    bool programEnded = false;
    while (!programEnded && stopSignal == 0) {
        siginfo_t info;
        if (::sigwaitinfo(&watched, &info) < 0) continue;
        if (info.si_signo != SIGCHLD) {
            stopSignal = info.si_signo;
            break;
        }
        for (;;) {
            int status = 0;
            const pid_t ended = ::waitpid(-1, &status, WNOHANG);
            if (ended <= 0) break;
            if (ended == program) {
                programStatus = status;
                programEnded = true;
            }
        }
    }
    EndDescendants(program, programStatus);

    if (stopSignal != 0) {
        ::signal(stopSignal, SIG_DFL);
        ::sigprocmask(SIG_SETMASK, &previous, nullptr);
        ::raise(stopSignal);
        return 128 + stopSignal;
    }
    if (WIFEXITED(programStatus)) return WEXITSTATUS(programStatus);
    return 128 + (WIFSIGNALED(programStatus) ? WTERMSIG(programStatus) : 0);
}
