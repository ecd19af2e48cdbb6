#pragma once
// Win32-style global memory blocks: the HGLOBAL kind through which packed bitmaps and
// clipboard data travel, with a lock count as the callers of GlobalLock expect.

#include "core/api/quor_api.h"
#include <cstddef>
#include <cstdint>

QUOR_API_BEGIN

/// The record behind an HGLOBAL.
struct dGlobalBlock {
    size_t size = 0;
    int lock_count = 0;
    unsigned char* data = nullptr;
};

using HGLOBAL = dGlobalBlock*;

/// Flags of GlobalAlloc; GMEM_MOVEABLE is accepted and has no effect here.
constexpr uint32_t GMEM_FIXED = 0x0000;
constexpr uint32_t GMEM_MOVEABLE = 0x0002;
constexpr uint32_t GMEM_ZEROINIT = 0x0040;
constexpr uint32_t GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// The Win32 calls themselves live in a namespace of the library's own, so that they never
// meet another library's functions of the same names in one process.
namespace dWin {

/// A block of bytes (zeroed with GMEM_ZEROINIT); null when memory runs out. A block of 0
/// bytes exists but has no data, so it cannot be locked.
HGLOBAL GlobalAlloc(uint32_t flags, size_t bytes);
/// The block's data, counting one more lock; null for a null block or one without data.
void* GlobalLock(HGLOBAL block);
/// Counts one lock less: non-zero while the block stays locked, 0 once it is unlocked or
/// when it was not locked.
int GlobalUnlock(HGLOBAL block);
/// The block's size in bytes; 0 for a null block.
size_t GlobalSize(HGLOBAL block);
/// Releases the block and its data, locked or not; answers null.
HGLOBAL GlobalFree(HGLOBAL block);

} // namespace dWin

/// The library's own exports of GlobalLock and GlobalUnlock, for callers that hand packed
/// bitmaps across the library boundary: the same answers as the calls they wrap.
void* dWinGlobalLock(HGLOBAL block);
int dWinGlobalUnlock(HGLOBAL block);

QUOR_API_END
