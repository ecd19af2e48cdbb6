/*
 * Translates the image library's codes in two steps: vStatusToCode sorts them into a few groups,
 * and vStatusText words each group. vErrorText first singles out the open, read and write errors,
 * which would otherwise share the text of -3, and sends the rest through both steps. The texts are
 * string literals, so callers must not free them.
 */
#include "toolkit/status_code.h"

#include "core/status/status.h"

int vStatusToCode(int code) {
    switch (code) {
    case dOk:
        return 0;
    case dErrCancelled:
        return 1;
    case dErrMalformed:
    case dErrBadPage:
    case dErrNoColorTable:
    case dErrCorrupt:
        return -9;
    case -2000:
    case dErrOpen:
    case dErrRead:
    case dErrWrite:
        return -3;
    case dErrInvalidArg:
    case dErrNoImage:
    case dErrBadSize:
        return -5;
    case dErrNoMemory:
        return -1;
    // Codes not listed above end here, and vStatusText words -100 through its own default.
    default:
        return -100;
    }
}

const char* vStatusText(int code) {
    switch (code) {
    case 0:
        return "";
    case 1:
        return "the operation was cancelled";
    case -9:
        return "the file is damaged or is not an image of its kind";
    case -3:
        return "the file cannot be opened, read or written";
    case -5:
        return "there is no image, or the image does not suit the operation";
    case -1:
        return "there is not enough memory";
    default:
        return "the file's format is not supported, or the operation failed";
    }
}

const char* vErrorText(int library_code) {
    switch (library_code) {
    case dErrOpen:
        return "the file cannot be opened";
    case dErrRead:
        // Reading a file or a picture's bytes stops short only where they end.
        return "the file is damaged: it ends early";
    case dErrWrite:
        return "the file cannot be written";
    default:
        // For example, dErrCorrupt becomes -9 and then the text for a damaged file.
        return vStatusText(vStatusToCode(library_code));
    }
}
