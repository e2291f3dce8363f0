// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Steps run as a user who may not write everywhere. Root may, and CI runs as root: there a step
// runs as the user "nobody" in a child process of its own. POSIX only.

#include "tests/support/ChildProcess.h"

#include <cstdio>
#include <functional>
#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

constexpr uid_t kNobodyUser = 65534;
constexpr gid_t kNobodyGroup = 65534;

inline bool IsRoot() {
    return ::geteuid() == 0;
}

// Runs `step` in a child process, as the user "nobody" when this process runs as root and else
// as this user, and returns its exit code: 101 when the child could not become "nobody", -1
// when it could not be run.
inline int RunUnprivileged(const std::function<int()>& step) {
    return RunInChild([&] {
        if (IsRoot() && (::setgroups(0, nullptr) != 0 || ::setgid(kNobodyGroup) != 0 ||
                         ::setuid(kNobodyUser) != 0)) {
            std::fprintf(stderr, "FAIL: could not become the user nobody\n");
            return 101;
        }
        return step();
    });
}
