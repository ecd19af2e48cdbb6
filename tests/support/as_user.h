#pragma once
// Running part of a test as another user of the machine (the suite runs as root): what that
// user can see, open and plant, and what a save by someone other than root does.

#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

/// In a forked child: becomes the user `uid` with the groups `groups` (the first its own),
/// writes what `body` found wrong to `channel`, or `success` when it found nothing, and ends.
template <class Body>
[[noreturn]] void answer_as_user(int channel, uid_t uid, const std::vector<gid_t>& groups,
                                 Body&& body, const std::string& success) {
    const bool became = ::setgroups(groups.size(), groups.data()) == 0 &&
                        ::setgid(groups[0]) == 0 && ::setuid(uid) == 0;
    const std::string failures = became ? body() : "could not become the user";
    const std::string answer = failures.empty() ? success : failures;
    ::write(channel, answer.data(), answer.size());
    ::_exit(0);
}

/// Runs `body` (which answers what it found wrong, empty when nothing) in a forked child
/// that became the user `uid` with the groups `groups` (the first its own); its answer.
template <class Body>
std::string as_user(uid_t uid, const std::vector<gid_t>& groups, Body&& body) {
    int channel[2];
    if (::pipe(channel) != 0) return "no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(channel[0]);
        answer_as_user(channel[1], uid, groups, body, "");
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

/// As as_user, for a body that may hang: when the child has not answered within `limit`, it
/// is killed and the answer says so.
template <class Body>
std::string as_user_within(uid_t uid, const std::vector<gid_t>& groups, std::chrono::seconds limit,
                           Body&& body) {
    int channel[2];
    if (::pipe(channel) != 0) return "no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(channel[0]);
        // An empty answer could not be told from a child that died: success says "done".
        answer_as_user(channel[1], uid, groups, body, "done");
    }
    ::close(channel[1]);
    const auto give_up = std::chrono::steady_clock::now() + limit;
    std::string answer;
    char block[256];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            give_up - std::chrono::steady_clock::now());
        pollfd ready{channel[0], POLLIN, 0};
        const int polled = left.count() > 0 ? ::poll(&ready, 1, int(left.count())) : 0;
        if (polled < 0 && errno == EINTR) continue;
        if (polled == 0) {
            ::kill(pid, SIGKILL);
            answer = "did not finish within " + std::to_string(limit.count()) + " s";
            break;
        }
        const ssize_t n = ::read(channel[0], block, sizeof block);
        if (n <= 0) break;
        answer.append(block, size_t(n));
    }
    ::close(channel[0]);
    ::waitpid(pid, nullptr, 0);
    return answer == "done" ? "" : answer.empty() ? "the child died" : answer;
}

/// A forked child that became the user `uid` (group `uid`) and ran `hold`, which opened,
/// locked or leased what it holds; it keeps holding until the object goes. `failure()` is
/// what `hold` found wrong, empty when the hold is in place.
class HeldAsUser {
  public:
    template <class Hold> HeldAsUser(uid_t uid, Hold&& hold) {
        int ready[2], release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) {
            failure_ = "no pipe";
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            // Answers, then holds until the object goes and closes its end of `release`.
            answer_as_user(
                ready[1], uid, {gid_t(uid)},
                [&] {
                    std::string failure = hold();
                    if (failure.empty()) {
                        ::write(ready[1], "held", 4);
                        ::close(ready[1]);
                        char byte;
                        while (::read(release[0], &byte, 1) < 0) {
                        }
                    }
                    return failure;
                },
                "");
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char block[256];
        for (ssize_t n; (n = ::read(ready[0], block, sizeof block)) > 0;)
            failure_.append(block, size_t(n));
        ::close(ready[0]);
        if (failure_ == "held")
            failure_.clear();
        else if (failure_.empty())
            failure_ = "the holder died";
    }
    ~HeldAsUser() {
        if (release_ >= 0) ::close(release_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    HeldAsUser(const HeldAsUser&) = delete;
    HeldAsUser& operator=(const HeldAsUser&) = delete;

    const std::string& failure() const { return failure_; }

  private:
    pid_t pid_ = -1;
    int release_ = -1;
    std::string failure_;
};
