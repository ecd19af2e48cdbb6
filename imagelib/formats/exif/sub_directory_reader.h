#pragma once
// The reader of a TIFF sub-directory (the Exif directory, the layered file's private one):
// entries are read one by one, checked against a tag table, their values loaded, and
// handed to a callback.

#include <cstdint>

#include "core/api/quor_api.h"
#include "formats/codec/codec_procs.h"
#include "formats/codec/codec_status.h"
#include "formats/exif/exif_dir_info.h"

QUOR_API_BEGIN

/// Receives a warning of the reader; the entry concerned is skipped.
using OTiffWarningProc = void (*)(void* user, const char* module, const char* text);

/// What the sub-directory reader takes from the TIFF reader it works for.
struct OSubDirectorySource {
    const OInputProcs* procs = nullptr;
    bool big_endian = false;
    int samples_per_pixel = 1;
    OCodecStatus* status = nullptr;
    /// Null writes warnings to the standard error stream.
    OTiffWarningProc warning = nullptr;
    void* warning_user = nullptr;
};

/// Takes one accepted entry; false stops the directory read.
using OSubDirectoryCallback = bool (*)(void* user, _STiffDirEntryExt* entry);

/// Reads the directory at offset: each entry whose tag the table lists must match a row's
/// type and count (else a warning skips it); entries that pass, and tags the table does not
/// list, get their values loaded and go to the callback. False, with the status set, when
/// the directory cannot be read or the callback refuses an entry.
bool read_sub_directory(const OSubDirectorySource& source, uint32_t offset,
                        const OTiffFieldInfo* table, OSubDirectoryCallback callback, void* user);

/// Loads the values of an entry that do not fit in its value field into data (owned by the
/// entry, freed with std::free), and puts values that fit in host order at the start of the
/// field. An unknown type only warns. The allocation grows with the bytes actually read, so
/// a count the input cannot hold fails as a short read.
bool fetch_entry_data(const OSubDirectorySource& source, _STiffDirEntryExt* entry);

/// Reads the Exif directory at offset into exif; false when offset is 0 or the read fails.
bool read_exif_sub_directory(const OSubDirectorySource& source, uint32_t offset, ExifDirInfo* exif);

/// Where store_exif_entry puts entries.
struct OExifStore {
    ExifDirInfo* exif;
    OCodecStatus* status;
};

/// The Exif directory's callback: an entry that fails the member check records -1 (8191),
/// one its member cannot take 256 (0); both answer false.
bool store_exif_entry(void* store, _STiffDirEntryExt* entry);

QUOR_API_END
