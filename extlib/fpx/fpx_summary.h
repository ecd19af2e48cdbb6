#pragma once
// The document summary information as the toolkit keeps and stores it.

#include "fpx/fpx.h"
#include "fpx/fpx_bytes.h"

namespace fpx {

/// Copies the fields `fields` selects that `from` holds into `to` (strings and thumbnail
/// duplicated), replacing what `to` had in them; false when memory runs out.
bool merge_summary(FpxSummary& to, const FpxSummary& from, uint32_t fields);

/// The summary information property set of the present fields.
Bytes store_summary(const FpxSummary& summary);
/// Takes the fields the property set holds; false, with summary left empty, when the
/// stream is no property set or memory runs out.
bool load_summary(const Bytes& stream, FpxSummary& summary);

} // namespace fpx
