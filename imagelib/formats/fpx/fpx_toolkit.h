#pragma once
// The FlashPix toolkit as the file class uses it: the use count that keeps it started,
// the summary records in both directions and the size after a viewing transform.

#include <cstdint>

#include "formats/fpx/fpx_summary_info.h"
#include "fpx/fpx.h"

/// Memory limit of the toolkit's tile cache when a caller gives none.
constexpr unsigned long dFpxDefaultMemoryLimit = 4000000;

/// Takes one use of the toolkit, starting it on the first; false, and no use taken, when
/// it cannot be started.
bool dFpxTakeUse(unsigned long memory_limit);
/// Gives one use back; the last shuts the toolkit down.
void dFpxGiveUse();

/// The toolkit's record of `info`'s present fields; it borrows info's strings and data.
FpxSummary dFpxToolkitSummary(const FpxSummaryInfo& info);
/// Moves the toolkit's record into info (the blocks change owner); `from` is left empty.
void dFpxTakeSummary(FpxSummaryInfo& info, FpxSummary& from);

/// The size of a width x height image after its viewing transform m (see the file
/// class); false when the transform cannot be inverted or the size passes 65535 a side or
/// 2^26 pixels.
bool dFpxTransformedSize(const float m[8], long& width, long& height);
