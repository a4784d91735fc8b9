// SPDX-License-Identifier: MIT
#ifndef _WIN32
#include "support/xvfb.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace zeltest {

// Blocks until the child reports its display number through the pipe, so "99\n" becomes ":99" in
// both name_ and DISPLAY.
XvfbServer::XvfbServer(const std::string& screen, const std::vector<std::string>& extra) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ < 0) {
        close(fds[0]);
        close(fds[1]);
        return;
    }
    if (pid_ == 0) {
        close(fds[0]);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        const std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", screen};
        args.insert(args.end(), extra.begin(), extra.end());
        for (const char* a : {"-nolisten", "tcp", "-noreset"}) args.push_back(a);
        std::vector<char*> argv;
        // argv points into the strings of args, so args must not grow from here on.
        for (std::string& a : args) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        execvp("Xvfb", argv.data());
        _exit(127);
    }
    // While the parent holds this write end, the read loop could never see end of file from a
    // child that exits silently.
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    // Reached for instance when execvp fails; with pid_ at -1 the destructor leaves DISPLAY alone.
    if (number.empty()) {
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return;
    }
    name_ = ":" + number;
    const char* old = std::getenv("DISPLAY");
    hadDisplay_ = old != nullptr;
    // Copied because the setenv below may invalidate old.
    if (hadDisplay_) oldDisplay_ = old;
    setenv("DISPLAY", name_.c_str(), 1);
}

XvfbServer::~XvfbServer() {
    if (pid_ <= 0) return;
    if (hadDisplay_) setenv("DISPLAY", oldDisplay_.c_str(), 1);
    else unsetenv("DISPLAY");
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

}  // namespace zeltest
#endif
