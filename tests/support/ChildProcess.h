// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A test step run in a child process of its own, where it may change what the test process must
// keep (its user, its memory limit) and where a crash does not take the test with it. POSIX only.

#include <cstdio>
#include <functional>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs `step` in a child process and returns its exit code, or -1 when it could not be run or
// did not exit. Output waiting in this process's buffers is written first, so that the child
// does not write it again; the child's own is written before it exits.
inline int RunInChild(const std::function<int()>& step) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        const int result = step();
        std::fflush(nullptr);
        _exit(result);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
