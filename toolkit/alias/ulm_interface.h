/*
 * Describes the library's entry points as typed function pointers, so that callers write
 * Ulm().alias_size(alias, out) instead of looking up addresses. The number after each slot is the
 * ordinal that bind_all passes for it, so slot, signature and ordinal have to change together.
 * Objects are built by the construct calls in memory the caller supplies and ended by the matching
 * destroy calls. The callers take 0 as success from the copying, attaching and rendering calls
 * they test.
 */
#pragma once
// The closed image alias library as the toolkit calls it: every call bound by its ordinal
// once, on first use, and called through the table below with the object first.

#include <cstdint>

#include "ulm100/ulm100.h"

/// The image kinds of an alias that alias_kind answers.
enum eUlmAliasKind : int {
    kAliasKindNone = 0,
    kAliasKindTrueColour = 5,
    kAliasKindPalette = 6,
};

struct UlmCalls {
    // The memory must hold a whole eImageAlias; vAlias passes an 8-byte aligned array of exactly
    // that size inside itself.
    void (*alias_construct)(void* memory);                                       // 1
    void (*alias_destroy)(eImageAlias* alias);                                   // 2
    int (*alias_copy)(eImageAlias* alias, const eImageAlias* source);            // 3
    int (*alias_from_index)(eImageAlias* alias, eIIndexImage* source);           // 5
    int (*alias_load)(eImageAlias* alias, const char* path, eIMonitor* mon);     // 10
    bool (*alias_valid)(const eImageAlias* alias);                               // 20
    int* (*alias_size)(const eImageAlias* alias, int out[2]);                    // 21
    int (*alias_transparency)(const eImageAlias* alias);                         // 22
    int* (*alias_position)(const eImageAlias* alias, int out[2]);                // 23
    eIColormap* (*alias_colormap)(eImageAlias* alias);                           // 24
    int (*alias_index_at)(const eImageAlias* alias, int x, int y);               // 25
    int (*alias_transparent_index)(const eImageAlias* alias);                    // 26
    bool (*alias_animated)(const eImageAlias* alias);                            // 27
    // Callers use the leaf while the alias lives and do not delete it.
    eILeaf* (*alias_leaf)(eImageAlias* alias);                                   // 29
    int (*alias_kind)(const eImageAlias* alias);                                 // 30
    // row_bytes is the stride the rows are wanted in; take_index_dib passes the width rounded up
    // to 4 bytes.
    int (*alias_take_rows)(eImageAlias* alias, dPixelBlock* out, int row_bytes); // 31
    void (*alias_set_screen)(eImageAlias* alias, int width, int height);         // 40
    void (*alias_set_position)(eImageAlias* alias, int x, int y);                // 41
    int* (*alias_screen)(const eImageAlias* alias, int out[2]);                  // 42
    bool (*alias_set_color)(eImageAlias* alias, int index, uint32_t rgb);        // 45
    void (*alias_make_opaque)(eImageAlias* alias);                               // 46
    bool (*alias_add_transparent)(eImageAlias* alias, int index);                // 47
    bool (*alias_set_transparent)(eImageAlias* alias, int index);                // 48
    // band is left, top, width and height in the edit's pixels, and source is the point of the
    // scaled image at its top-left. The second band of a 100-row drawing is {0, 64, width, 36}.
    int (*alias_render)(eImageAlias* alias, eImageEdit* edit, const int band[4],
                        const int source[2], float scale_x, float scale_y, int flags); // 60
    void (*edit_construct)(void* memory);                                              // 100
    void (*edit_destroy)(eImageEdit* edit);                                            // 101
    int (*edit_attach_buffer)(eImageEdit* edit, eIImageBuffer* buffer);                // 110
    int (*edit_attach_pixels)(eImageEdit* edit, void* pixels, int width, int height, int row_bytes,
                              int top_down);                            // 111
    int (*colormap_transparent_entry)(const eIColormap* map);           // 140
    int (*colormap_nearest)(const eIColormap* map, uint32_t rgb);       // 141
    // eSafeColormap::store raises its count only when this answers true.
    bool (*colormap_store)(eIColormap* map, int index, uint32_t value); // 150

    /// True when every ordinal was found.
    bool bound = false;
};

/// The calls, bound by ordinal on first use.
const UlmCalls& Ulm();
