/*
 * Fills the table of library calls by ordinal and hands out the one shared copy. Ulm() runs
 * bind_all on its first call and keeps the result in a constant static, so a failed binding is not
 * tried again.
 */
#include "toolkit/alias/ulm_interface.h"

#include "ulm100/ulm100_ordinals.h"

namespace {

// 1 when the ordinal is bound. The results are combined with & rather than &&, so that
// every slot is bound even after one fails.
template <class F> unsigned bind_call(F& slot, int ordinal) {
    // The cast checks nothing: the slot's declared signature has to match what the library exports
    // under that ordinal.
    slot = reinterpret_cast<F>(UlmProcAddress(ordinal));
    return slot != nullptr ? 1u : 0u;
}

UlmCalls bind_all() {
    UlmCalls c;
    // Each bind_call gives 0 or 1, so the chain is 1 only when every slot was found. The
    // parentheses are needed because == binds tighter than &.
    c.bound = 1u == (bind_call(c.alias_construct, 1) & bind_call(c.alias_destroy, 2) &
                     bind_call(c.alias_copy, 3) & bind_call(c.alias_from_index, 5) &
                     bind_call(c.alias_load, 10) & bind_call(c.alias_valid, 20) &
                     bind_call(c.alias_size, 21) & bind_call(c.alias_transparency, 22) &
                     bind_call(c.alias_position, 23) & bind_call(c.alias_colormap, 24) &
                     bind_call(c.alias_index_at, 25) & bind_call(c.alias_transparent_index, 26) &
                     bind_call(c.alias_animated, 27) & bind_call(c.alias_leaf, 29) &
                     bind_call(c.alias_kind, 30) & bind_call(c.alias_take_rows, 31) &
                     bind_call(c.alias_set_screen, 40) & bind_call(c.alias_set_position, 41) &
                     bind_call(c.alias_screen, 42) & bind_call(c.alias_set_color, 45) &
                     bind_call(c.alias_make_opaque, 46) & bind_call(c.alias_add_transparent, 47) &
                     bind_call(c.alias_set_transparent, 48) & bind_call(c.alias_render, 60) &
                     bind_call(c.edit_construct, 100) & bind_call(c.edit_destroy, 101) &
                     bind_call(c.edit_attach_buffer, 110) & bind_call(c.edit_attach_pixels, 111) &
                     bind_call(c.colormap_transparent_entry, 140) &
                     bind_call(c.colormap_nearest, 141) & bind_call(c.colormap_store, 150));
    return c;
}

} // namespace

const UlmCalls& Ulm() {
    static const UlmCalls calls = bind_all();
    return calls;
}
