/*
 * Makes and deletes the PNG chunk records for callers of the library, with one factory and one
 * destroyer for each kind. Allocation and deletion both happen here, so a record goes back to the
 * heap it came from. The factories use the non-throwing new, so a shortage of memory shows up as a
 * null pointer rather than as an exception.
 */
#include "formats/png/png_chunk_exports.h"

#include <new>

dPNGbKGDChunk* dCreatePNGbkGDChunk() {
    return new (std::nothrow) dPNGbKGDChunk;
}
dPNGcHRMChunk* dCreatePNGcHRMChunk() {
    return new (std::nothrow) dPNGcHRMChunk;
}
dPNGgAMAChunk* dCreatePNGgAMAChunk() {
    return new (std::nothrow) dPNGgAMAChunk;
}
dPNGhISTChunk* dCreatePNGhISTChunk() {
    return new (std::nothrow) dPNGhISTChunk;
}
dPNGpHYsChunk* dCreatePNGpHYsChunk() {
    return new (std::nothrow) dPNGpHYsChunk;
}
dPNGsBITChunk* dCreatePNGsBITChunk() {
    return new (std::nothrow) dPNGsBITChunk;
}
dPNGtIMEChunk* dCreatePNGtIMEChunk() {
    return new (std::nothrow) dPNGtIMEChunk;
}
dPNGtRNSChunk* dCreatePNGtRNSChunk() {
    return new (std::nothrow) dPNGtRNSChunk;
}
dPNGtextChunk* dCreatePNGtextChunk() {
    return new (std::nothrow) dPNGtextChunk;
}
dPNGoFFsChunk* dCreatePNGoFFsChunk() {
    return new (std::nothrow) dPNGoFFsChunk;
}
dPNGpCALChunk* dCreatePNGpCALChunk() {
    return new (std::nothrow) dPNGpCALChunk;
}
dPNGsRGBChunk* dCreatePNGsRGBChunk() {
    return new (std::nothrow) dPNGsRGBChunk;
}

// The pointer must have the record's exact type. The common base has no virtual destructor, so the
// destructor that runs is the one of the static type, which matters for the records that own
// memory.
void dDestroyPNGbKGDChunk(dPNGbKGDChunk* chunk) {
    delete chunk;
}
void dDestroyPNGcHRMChunk(dPNGcHRMChunk* chunk) {
    delete chunk;
}
void dDestroyPNGgAMAChunk(dPNGgAMAChunk* chunk) {
    delete chunk;
}
void dDestroyPNGhISTChunk(dPNGhISTChunk* chunk) {
    delete chunk;
}
void dDestroyPNGpHYsChunk(dPNGpHYsChunk* chunk) {
    delete chunk;
}
void dDestroyPNGsBITChunk(dPNGsBITChunk* chunk) {
    delete chunk;
}
void dDestroyPNGtIMEChunk(dPNGtIMEChunk* chunk) {
    delete chunk;
}
void dDestroyPNGtRNSChunk(dPNGtRNSChunk* chunk) {
    delete chunk;
}
void dDestroyPNGtextChunk(dPNGtextChunk* chunk) {
    delete chunk;
}
void dDestroyPNGoFFsChunk(dPNGoFFsChunk* chunk) {
    delete chunk;
}
void dDestroyPNGpCALChunk(dPNGpCALChunk* chunk) {
    delete chunk;
}
void dDestroyPNGsRGBChunk(dPNGsRGBChunk* chunk) {
    delete chunk;
}
