#pragma once
// Exports that create and destroy colormaps and move entries to and from palette arrays.

#include "core/api/quor_api.h"
#include "core/model/dib_types.h"
#include "core/model/fixed_colormaps.h"

QUOR_API_BEGIN

dColormap* dCreateColormap();
dColormap* dCreateColormap(int n);
dColormap* dCreateColormap(const dColormap* src);
dRGBNNNColormap* dCreateRGBNNNColormap(int levels);
dRGBNNNColormap* dCreateRGBNNNColormap(const dRGBNNNColormap* src);
dRGB884Colormap* dCreateRGB884Colormap();
dRGB884Colormap* dCreateRGB884Colormap(const dRGB884Colormap* src);
void dDestroyColormap(dColormap* map);
void dDestroyRGBNNNColormap(dRGBNNNColormap* map);
void dDestroyRGB884Colormap(dRGB884Colormap* map);

/// Fills a plain colormap from n palette entries, growing it when it is smaller.
int dSetColormapEntries(dColormap* map, const PALETTEENTRY* e, int n);
int dSetColormapEntries(dColormap* map, const RGBQUAD* e, int n);
/// Copies up to len entries of a colormap into a zero-filled array.
int dGetColormapEntries(PALETTEENTRY* out, int len, const dColormap* map);
int dGetColormapEntries(RGBQUAD* out, int len, const dColormap* map);

QUOR_API_END
