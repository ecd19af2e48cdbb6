#pragma once
// Opening a file by its path when it may be another user's. The owner of a file may hold a
// lease on it, and an ordinary open of a leased file waits until the kernel breaks the
// lease (45 s by default), which any user can make happen to a program that opens the
// files it is shown. These opens do not wait: a leased file fails at once, as busy.

#include "core/api/quor_api.h"

QUOR_API_BEGIN

/// Opens `path` with `flags` (and `mode`, for a file that O_CREAT makes), close-on-exec and
/// never as the controlling terminal, without waiting for a lease; the descriptor then
/// reads and writes as an ordinary one. A descriptor, or -1 with errno set: EWOULDBLOCK
/// when another program holds a lease on the file (see dOpenWasBusy).
int dOpenOutsideFile(const char* path, int flags, unsigned mode = 0666);

/// Whether an open failed with `error` because another program holds the file.
bool dOpenWasBusy(int error);

/// Opens path read-only, without waiting for a lease (dOpenOutsideFile); a descriptor, or -1
/// with errno set when it cannot be opened or names no regular file (a folder, a device or a
/// pipe, which is never read: EINVAL). A reader reads through this descriptor, which was
/// checked, rather than open the path again, which another user may have swapped meanwhile.
int dOpenForReading(const char* path);
/// dOk when dOpenForReading opens path, else dErrOpen: for readers that hand the path
/// itself to another library.
int dRegularFileCheck(const char* path);
/// Closes a descriptor opened by dOpenForReading.
void dCloseDescriptor(int descriptor);

/// A file held open (dOpenOutsideFile, read-only) while a library that takes only a path
/// opens it again. Nobody can put a write lease on a file that is open, so the library's
/// own open, which would wait for one, meets none; one already held fails this open at
/// once. Closed when the object goes.
class dHeldFile {
  public:
    explicit dHeldFile(const char* path);
    ~dHeldFile();
    dHeldFile(const dHeldFile&) = delete;
    dHeldFile& operator=(const dHeldFile&) = delete;

    bool held() const { return fd_ >= 0; }
    /// The errno value of the failed open (dOpenWasBusy tells a lease); 0 when held.
    int error() const { return error_; }

  private:
    int fd_;
    int error_ = 0;
};

QUOR_API_END
