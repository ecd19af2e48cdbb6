/*
 * Keeps the first error a codec object meets, turns codec codes into the library's error codes,
 * and passes progress to an optional callback.
 */
#include "formats/codec/codec_status.h"

#include <cstdio>

#include "core/status/status.h"

int32_t OCodecStatus::set(int32_t new_code, int32_t new_subcode, const char* message) {
    if (message) std::fprintf(stderr, "%s\n", message);
    // Code and subcode change together, so the subcode belongs to the code held: set(528, 10)
    // followed by set(768, 3) keeps 528 with 10 and answers 528.
    if (code == 0 && new_code != 0) {
        code = new_code;
        subcode = new_subcode;
    }
    return code;
}

int codec_status_to_error(int32_t code) {
    switch (code) {
    case OCodecNoMemory:
        return dErrNoMemory;
    case OCodecOpen:
        return dErrOpen;
    case OCodecRead:
        return dErrRead;
    case OCodecWrite:
        return dErrWrite;
    case OCodecMalformed:
    case OCodecUnsupported:
        return dErrMalformed;
    case OCodecCorrupt:
        return dErrCorrupt;
    case OCodecRange:
        return dErrInvalidArg;
    case OCodecCancelled:
        return dErrCancelled;
    default:
        return dErrFailure;
    }
}

bool OProgressHook::set(void* new_user, OProgressCallback new_callback) {
    user = new_user;
    callback = new_callback;
    return callback != nullptr;
}

bool OProgressHook::notify(int total, int current) const {
    return callback ? callback(user, total, current) : true;
}
