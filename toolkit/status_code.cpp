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
    default:
        return -100;
    }
}
