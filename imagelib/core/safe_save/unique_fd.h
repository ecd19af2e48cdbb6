#pragma once
// A descriptor with one owner: closed, and so unlocked, when its owner goes, on every path
// out of a save or a settling, a failed allocation included.

#include <unistd.h>

#include <utility>

class dUniqueFd {
  public:
    dUniqueFd() = default;
    explicit dUniqueFd(int fd) : fd_(fd) {}
    dUniqueFd(dUniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    dUniqueFd& operator=(dUniqueFd&& other) noexcept {
        if (this != &other) reset(std::exchange(other.fd_, -1));
        return *this;
    }
    dUniqueFd(const dUniqueFd&) = delete;
    dUniqueFd& operator=(const dUniqueFd&) = delete;
    ~dUniqueFd() { reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    /// Closes the descriptor held and takes `fd`; the close's answer (0 when none was held).
    int reset(int fd = -1) {
        const int result = fd_ >= 0 ? ::close(fd_) : 0;
        fd_ = fd;
        return result;
    }
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_ = -1;
};
