#pragma once
// Exports that make and destroy PNG chunk records on the library's side. Records made
// here are destroyed here.

#include "core/api/quor_api.h"
#include "formats/png/png_chunks.h"

QUOR_API_BEGIN

/// A new record in its unset state, or null when memory runs out.
dPNGbKGDChunk* dCreatePNGbkGDChunk();
dPNGcHRMChunk* dCreatePNGcHRMChunk();
dPNGgAMAChunk* dCreatePNGgAMAChunk();
dPNGhISTChunk* dCreatePNGhISTChunk();
dPNGpHYsChunk* dCreatePNGpHYsChunk();
dPNGsBITChunk* dCreatePNGsBITChunk();
dPNGtIMEChunk* dCreatePNGtIMEChunk();
dPNGtRNSChunk* dCreatePNGtRNSChunk();
dPNGtextChunk* dCreatePNGtextChunk();
dPNGoFFsChunk* dCreatePNGoFFsChunk();
dPNGpCALChunk* dCreatePNGpCALChunk();
dPNGsRGBChunk* dCreatePNGsRGBChunk();

/// Deletes a record made by its factory; null is accepted.
void dDestroyPNGbKGDChunk(dPNGbKGDChunk* chunk);
void dDestroyPNGcHRMChunk(dPNGcHRMChunk* chunk);
void dDestroyPNGgAMAChunk(dPNGgAMAChunk* chunk);
void dDestroyPNGhISTChunk(dPNGhISTChunk* chunk);
void dDestroyPNGpHYsChunk(dPNGpHYsChunk* chunk);
void dDestroyPNGsBITChunk(dPNGsBITChunk* chunk);
void dDestroyPNGtIMEChunk(dPNGtIMEChunk* chunk);
void dDestroyPNGtRNSChunk(dPNGtRNSChunk* chunk);
void dDestroyPNGtextChunk(dPNGtextChunk* chunk);
void dDestroyPNGoFFsChunk(dPNGoFFsChunk* chunk);
void dDestroyPNGpCALChunk(dPNGpCALChunk* chunk);
void dDestroyPNGsRGBChunk(dPNGsRGBChunk* chunk);

QUOR_API_END
