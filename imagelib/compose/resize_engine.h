#pragma once
// The resampling engines behind dResizeImage. They fill a whole destination from a whole
// source, report a progress step after each destination row and leave statuses alone: they
// return 0, dErrNoMemory when their tables cannot be allocated, or dErrCancelled when cancelled.

#include "core/model/image.h"
#include "core/model/progress.h"

/// How a true-colour image is resampled.
enum class dResampleMode {
    nearest,
    bilinear,
    keys,       ///< Keys cubic, fourth weight 1 minus the other three
    keys_plain, ///< Keys cubic, fourth weight from the kernel
    mitchell,   ///< Mitchell cubic, fourth weight 1 minus the other three
    area,       ///< box weights on shrinking axes, bilinear on the others
};

int dResampleDirect(dDirectImage* dst, const dDirectImage* src, dResampleMode mode,
                    dProgress& progress);

/// Nearest neighbour of 16-bit palette pixels (index and alpha move together).
int dResampleNearest(dPseudoImage* dst, const dPseudoImage* src, dProgress& progress);
