// The Exif sub-directory reader on arbitrary data: bit 0 of byte 0 chooses the byte order,
// the rest is the file, with the directory at offset 8 of it. Whatever it reads must leave
// a record that copies and converts.

#include <cstdint>

#include "formats/exif/sub_directory_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    OInputProcs procs;
    procs.set_memory(data + 1, long(size - 1));
    OCodecStatus status;
    OSubDirectorySource source;
    source.procs = &procs;
    source.big_endian = data[0] & 1;
    source.status = &status;
    source.samples_per_pixel = 3;
    source.warning = [](void*, const char*, const char*) {};
    ExifDirInfo exif;
    read_exif_sub_directory(source, 8, &exif);
    ExifDirInfo copy = exif;
    ExifDirInfo converted;
    converted.Convert(&copy, true, 10, 10);
    return 0;
}
