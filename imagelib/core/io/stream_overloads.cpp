#include "core/io/stream_overloads.h"

#include <fcntl.h>
#include <unistd.h>

#include "core/io/outside_file.h"

int dOpenForReading(const char* path) {
    return dOpenOutsideFile(path, O_RDONLY);
}

void dCloseDescriptor(int descriptor) {
    if (descriptor >= 0) ::close(descriptor);
}
