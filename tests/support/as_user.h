#pragma once
// Running part of a test as another user of the machine (the suite runs as root): what that
// user can see, open and plant, and what a save by someone other than root does.

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

/// Runs `body` (which answers what it found wrong, empty when nothing) in a forked child
/// that became the user `uid` with the groups `groups` (the first its own); its answer.
template <class Body>
std::string as_user(uid_t uid, const std::vector<gid_t>& groups, Body&& body) {
    int channel[2];
    if (::pipe(channel) != 0) return "no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(channel[0]);
        const bool became = ::setgroups(groups.size(), groups.data()) == 0 &&
                            ::setgid(groups[0]) == 0 && ::setuid(uid) == 0;
        const std::string failures = became ? body() : "could not become the user";
        ::write(channel[1], failures.data(), failures.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string failures;
    char block[256];
    for (ssize_t n; (n = ::read(channel[0], block, sizeof block)) > 0;)
        failures.append(block, size_t(n));
    ::close(channel[0]);
    ::waitpid(pid, nullptr, 0);
    return failures;
}
