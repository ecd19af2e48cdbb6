#pragma once
// The library's calls by ordinal, as a caller that binds it by number finds them. Each call
// takes its object as the first argument:
//   1 alias construct (void* memory)              2 alias destroy (eImageAlias*)
//   3 alias copy (alias, const eImageAlias* source) -> 0 or a negative code
//   5 alias from index image (alias, eIIndexImage*) -> 0 or a negative code
//  10 alias load (alias, const char* path, eIMonitor*) -> 0 or a negative code
//  20 valid -> bool        21 size (alias, int[2]) -> int*   22 transparency kind -> int
//  23 position (alias, int[2]) -> int*            24 colormap -> eIColormap* or null
//  25 index at (alias, x, y) -> int
//  26 transparent index -> int   27 animated -> bool   29 leaf -> eILeaf*   30 kind -> int
//  31 take index rows (alias, std::vector<uint8_t>* out, int row bytes) -> 0 or a negative
//     code: the palette image's index bytes moved out as rows top first, the alias emptied
//  40 set logical screen (alias, width, height)   41 set position (alias, left, top)
//  42 logical screen (alias, int[2]) -> int*, (0, 0) until set
//  45 set colour (alias, index, 0x00RRGGBB) -> bool   46 make opaque (alias)
//  47 add a transparent entry (alias, index) -> bool, the other entries kept
//  48 set the one transparent entry (alias, index) -> bool
//  60 render (alias, eImageEdit*, const int band[4], const int source[2], float sx,
//     float sy, int flags) -> 0 or a negative code
// 100 edit construct (void* memory)              101 edit destroy (eImageEdit*)
// 110 attach buffer (edit, eIImageBuffer*) -> 0 or -5
// 111 attach pixels (edit, void* pixels, width, height, row bytes, 1) -> 0 or a code
// 140 colormap transparent entry (const eIColormap*) -> the first entry of flag 0, or -1
// 141 colormap nearest (const eIColormap*, 0x00RRGGBB) -> index or -1
// 150 colormap store (eIColormap*, index, value) -> bool

/// The address of the call with that ordinal, or null for a number the library lacks.
void* UlmProcAddress(int ordinal);
