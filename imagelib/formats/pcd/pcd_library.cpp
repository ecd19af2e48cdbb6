/*
 * Looks up the Photo CD library's calls by ordinal on first use and hands out one shared table of
 * them, or null if a lookup fails.
 */
#include "formats/pcd/pcd_library.h"

namespace {

template <class Fn> bool bind(Fn& fn, int ordinal) {
    // The cast is unchecked, so the ordinal must belong to the field's signature.
    fn = reinterpret_cast<Fn>(PcdProcAddress(ordinal));
    return fn != nullptr;
}

bool bind_all(dPcdCalls& c) {
    return bind(c.open, PCD_ORD_OPEN) && bind(c.close, PCD_ORD_CLOSE) &&
           bind(c.get_format, PCD_ORD_GET_FORMAT) && bind(c.set_format, PCD_ORD_SET_FORMAT) &&
           bind(c.get_orientation, PCD_ORD_GET_ORIENTATION) &&
           bind(c.set_orientation, PCD_ORD_SET_ORIENTATION) &&
           bind(c.resolutions, PCD_ORD_RESOLUTIONS) && bind(c.select, PCD_ORD_SELECT) &&
           bind(c.rect, PCD_ORD_RECT) && bind(c.row_size, PCD_ORD_ROW_SIZE) &&
           bind(c.set_progress, PCD_ORD_SET_PROGRESS) && bind(c.set_abort, PCD_ORD_SET_ABORT) &&
           bind(c.read, PCD_ORD_READ);
}

} // namespace

const dPcdCalls* dPcdLibrary() {
    static dPcdCalls calls{};
    // Runs once, on the first call; a failed binding is not retried.
    static const bool bound = bind_all(calls);
    return bound ? &calls : nullptr;
}
