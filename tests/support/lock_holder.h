#pragma once
// Another program that holds a file open and locked, as one that writes it does: a forked
// child takes the file's lock and keeps it until the holder is destroyed.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

class LockHolder {
  public:
    explicit LockHolder(const std::filesystem::path& path) {
        const int mine = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        pid_ = ::fork();
        if (pid_ == 0) {
            const int fd = ::open(path.c_str(), O_RDONLY);
            ::flock(fd, LOCK_EX);
            ::pause();
            ::_exit(0);
        }
        // The lock is the holder's once a try of this process's is refused.
        while (::flock(mine, LOCK_EX | LOCK_NB) == 0) {
            ::flock(mine, LOCK_UN);
            ::usleep(1000);
        }
        ::close(mine);
    }
    ~LockHolder() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

  private:
    pid_t pid_ = -1;
};
