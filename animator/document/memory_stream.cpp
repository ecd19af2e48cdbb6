/*
 * Measures or captures what the image library writes by handing it the descriptor of an anonymous
 * file in memory. The count returned by the write is the result, and for a GIF it also tells how
 * many bytes to read back.
 */
#include "animator/document/memory_stream.h"

#include <sys/mman.h>
#include <unistd.h>

#include "core/model/image.h"
#include "formats/gif/gif_image.h"

namespace {

// An anonymous memory file, closed with its owner.
class MemoryFile {
  public:
    MemoryFile() : descriptor_(memfd_create("anm-stream", MFD_CLOEXEC)) {}
    ~MemoryFile() {
        if (descriptor_ >= 0) close(descriptor_);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    int descriptor() const { return descriptor_; }

    /// The first `size` bytes of the file.
    bool read_back(std::vector<uint8_t>& bytes, int size) const {
        bytes.resize(size_t(size));
        size_t done = 0;
        // pread may deliver less than asked, so the loop resumes at the offset reached. The
        // explicit offset makes the position left by the write irrelevant; reaching the end before
        // `size` bytes is a failure.
        while (done < bytes.size()) {
            const ssize_t n =
                pread(descriptor_, bytes.data() + done, bytes.size() - done, off_t(done));
            if (n <= 0) return false;
            done += size_t(n);
        }
        return true;
    }

  private:
    int descriptor_;
};

} // namespace

int NativeStreamSize(const dImage& image) {
    MemoryFile file;
    return file.descriptor() < 0 ? -1 : image.write(file.descriptor());
}

int WriteGifToMemory(const dGifImage& gif, std::vector<uint8_t>& bytes) {
    MemoryFile file;
    if (file.descriptor() < 0) return -1;
    const int written = gif.write(file.descriptor());
    if (written <= 0) return written;
    return file.read_back(bytes, written) ? written : -1;
}
