#pragma once
// Runs a piece of a test in a forked child whose address space may grow only so far beyond
// what it holds, and gives back what the piece answered and how far the child's resident
// memory grew: a refusal's cause must not depend on the memory left, nor cost memory.
// A sanitizer runtime reserves far more address space than the program uses, so under one
// a limit cannot be set (QUOR_INTERPOSE_LIBC tells).

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>

#include "support/libc_interposition.h"

struct ChildReport {
    bool exited = false;   ///< the child finished the piece and exited
    std::string answer;    ///< what the piece answered
    int64_t grown_mb = -1; ///< how far its peak resident memory grew during the piece, in MB
};

/// The process's address space now (VmSize), in bytes.
inline int64_t address_space_in_use() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0) return std::stoll(line.substr(7)) * 1024;
    return -1;
}

/// Runs `piece` in a forked child whose address space may grow by `headroom` bytes (no
/// limit for 0); the test process itself is never limited.
inline ChildReport in_limited_child(int64_t headroom, const std::function<std::string()>& piece) {
    int link[2];
    if (::pipe(link) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(link[0]);
        if (headroom > 0) {
            rlimit limit{};
            ::getrlimit(RLIMIT_AS, &limit);
            limit.rlim_cur = rlim_t(address_space_in_use() + headroom);
            ::setrlimit(RLIMIT_AS, &limit);
        }
        rusage before{}, after{};
        ::getrusage(RUSAGE_SELF, &before);
        const std::string answer = piece();
        ::getrusage(RUSAGE_SELF, &after);
        const std::string report =
            std::to_string((after.ru_maxrss - before.ru_maxrss) / 1024) + "\n" + answer;
        const bool sent = ::write(link[1], report.data(), report.size()) == ssize_t(report.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(link[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = ::read(link[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    ::close(link[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ChildReport report;
    const size_t line = text.find('\n');
    report.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0 && line != std::string::npos;
    if (!report.exited) return report;
    report.grown_mb = std::stoll(text.substr(0, line));
    report.answer = text.substr(line + 1);
    return report;
}
