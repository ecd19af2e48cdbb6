#pragma once
// The TIFF writer's choice of a compression scheme.

#include <memory>

#include "formats/tiff/tiff_codec.h"

/// The scheme of a TIFF compression value (1 or 5, the latter with the given predictor),
/// or null for any other value or when memory runs out.
std::unique_ptr<OTiffCodec> make_tiff_codec(int compression, int predictor);
