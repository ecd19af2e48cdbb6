#pragma once
// For readers that take only a path: the input in a file of this process, removed again
// when the holder goes.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

class FuzzInputFile {
  public:
    FuzzInputFile(const uint8_t* data, size_t size, const char* suffix)
        : path_("/tmp/fuzz_input_" + std::to_string(getpid()) + suffix) {
        std::FILE* out = std::fopen(path_.c_str(), "wb");
        ok_ = out && std::fwrite(data, 1, size, out) == size;
        if (out) ok_ = std::fclose(out) == 0 && ok_;
    }
    ~FuzzInputFile() { std::remove(path_.c_str()); }
    FuzzInputFile(const FuzzInputFile&) = delete;
    FuzzInputFile& operator=(const FuzzInputFile&) = delete;

    /// The path, or null when the file could not be written.
    const char* path() const { return ok_ ? path_.c_str() : nullptr; }

  private:
    std::string path_;
    bool ok_ = false;
};
