#pragma once
// The calls of the Photo CD access library, bound once by ordinal.

#include "pcdlib/pcdlib.h"

struct dPcdCalls {
    PcdOpenFn open;
    PcdCloseFn close;
    PcdGetPairFn get_format;
    PcdSetPairFn set_format;
    PcdGetFn get_orientation;
    PcdSetFn set_orientation;
    PcdGetPairFn resolutions;
    PcdSetFn select;
    PcdRectFn rect;
    PcdRowSizeFn row_size;
    PcdSetProgressFn set_progress;
    PcdSetAbortFn set_abort;
    PcdReadFn read;
};

/// The bound calls; null when the library lacks one of them.
const dPcdCalls* dPcdLibrary();
