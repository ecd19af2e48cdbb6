#pragma once
// The small status record, progress hook and owned byte block that the JPEG and TIFF codec
// objects carry in place of the library's own status and monitor.

#include "core/api/quor_api.h"
#include <cstdint>

QUOR_API_BEGIN

/// Codes of a codec status; the file classes translate them with codec_status_to_error.
enum OCodecCode : int32_t {
    OCodecOk = 0,
    OCodecInvalid = -1,       ///< invalid call or state
    OCodecNoMemory = 256,     ///< sub-code: the byte count requested, or 0
    OCodecOpen = 512,         ///< a file or stream cannot be opened
    OCodecRead = 528,         ///< read failure or short read; sub-code: the byte count
    OCodecWrite = 544,        ///< write or seek failure while writing
    OCodecMalformed = 768,    ///< malformed data; sub-code: a reason number
    OCodecUnsupported = 1024, ///< unsupported variant; sub-code: a reason number
    OCodecCorrupt = 1280,     ///< compressed data cannot be decoded
    OCodecRange = 1536,       ///< value out of range
    OCodecCancelled = 1792,   ///< cancelled through the progress hook
};

/// The status of one codec object. The first error recorded wins: later errors, and calls
/// that record no error, leave it as it is.
struct OCodecStatus {
    int32_t code = 0;
    int32_t subcode = 0;

    /// Records code and subcode unless an error is already held; a code of 0 records
    /// nothing. A message, when given, goes to the standard error stream either way.
    /// Answers the code held after the call, so a failing caller can return its negation.
    int32_t set(int32_t code, int32_t subcode, const char* message = nullptr);
    bool failed() const { return code != 0; }
};

/// The library's error code (a negative dErrorCode) for a codec status code; -1 for 0, -1
/// and every code without a translation.
int codec_status_to_error(int32_t code);

/// A progress callback: answers false to ask the codec to stop.
using OProgressCallback = bool (*)(void* user, int total, int current);

/// The progress hook of a codec object.
struct OProgressHook {
    void* user = nullptr;
    OProgressCallback callback = nullptr;

    /// Stores both; true when a callback is given.
    bool set(void* user, OProgressCallback callback);
    /// True without a callback, else the callback's answer.
    bool notify(int total, int current) const;
};

QUOR_API_END
