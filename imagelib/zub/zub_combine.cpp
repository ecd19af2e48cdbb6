/*
 * Turns two-image operations into command texts for libzub and hands them to the shared two-source
 * driver. The in-place forms use dZUBRunCommand2, which checks that dst and both sources hold
 * pixels and agree in size before the library is called. The creating forms use
 * dZUBCreateCommand2, which makes an image of src1's size and then takes the same path. No pixel
 * is touched here and no state is kept.
 */
#include "zub/zub_combine.h"

#include "zub/zub_driver.h"

namespace {

// Fifteen placeholders take exactly fifteen numbers in this order, an int for %d and a float for
// %f; one mismatch empties the whole command. The brackets and the (argb) tag are plain characters
// and reach libzub as written.
constexpr char kWipe[] = "Wipe %d %f %f [ %f %f ] %f %f %f [ %d %d ] %f [ (argb) %d %d %d %d ]";

} // namespace

// The text has no placeholder and no numbers are passed, so the formatter copies it unchanged.
int dZUBAddImage(dDirectImage* dst, const dDirectImage* src1, const dDirectImage* src2) {
    return dZUBRunCommand2(dst, src1, src2, "Add");
}
dDirectImage* dZUBAddImage(const dDirectImage* src1, const dDirectImage* src2) {
    return dZUBCreateCommand2(src1, src2, "Add");
}
int dZUBAndImage(dDirectImage* dst, const dDirectImage* src1, const dDirectImage* src2) {
    return dZUBRunCommand2(dst, src1, src2, "And");
}
dDirectImage* dZUBAndImage(const dDirectImage* src1, const dDirectImage* src2) {
    return dZUBCreateCommand2(src1, src2, "And");
}
int dZUBMaxImage(dDirectImage* dst, const dDirectImage* src1, const dDirectImage* src2) {
    return dZUBRunCommand2(dst, src1, src2, "Max");
}
dDirectImage* dZUBMaxImage(const dDirectImage* src1, const dDirectImage* src2) {
    return dZUBCreateCommand2(src1, src2, "Max");
}
int dZUBMinImage(dDirectImage* dst, const dDirectImage* src1, const dDirectImage* src2) {
    return dZUBRunCommand2(dst, src1, src2, "Min");
}
dDirectImage* dZUBMinImage(const dDirectImage* src1, const dDirectImage* src2) {
    return dZUBCreateCommand2(src1, src2, "Min");
}
int dZUBMulImage(dDirectImage* dst, const dDirectImage* src1, const dDirectImage* src2) {
    return dZUBRunCommand2(dst, src1, src2, "MUL");
}
dDirectImage* dZUBMulImage(const dDirectImage* src1, const dDirectImage* src2) {
    return dZUBCreateCommand2(src1, src2, "MUL");
}
int dZUBOrImage(dDirectImage* dst, const dDirectImage* src1, const dDirectImage* src2) {
    return dZUBRunCommand2(dst, src1, src2, "Or");
}
dDirectImage* dZUBOrImage(const dDirectImage* src1, const dDirectImage* src2) {
    return dZUBCreateCommand2(src1, src2, "Or");
}
// The order of the sources matters here: bytes 10 and 30 give 0, while 30 and 10 give 20.
int dZUBSubImage(dDirectImage* dst, const dDirectImage* src1, const dDirectImage* src2) {
    return dZUBRunCommand2(dst, src1, src2, "Sub");
}
dDirectImage* dZUBSubImage(const dDirectImage* src1, const dDirectImage* src2) {
    return dZUBCreateCommand2(src1, src2, "Sub");
}
int dZUBXorImage(dDirectImage* dst, const dDirectImage* src1, const dDirectImage* src2) {
    return dZUBRunCommand2(dst, src1, src2, "Xor");
}
dDirectImage* dZUBXorImage(const dDirectImage* src1, const dDirectImage* src2) {
    return dZUBCreateCommand2(src1, src2, "Xor");
}

int dZUBWipeImage(dDirectImage* dst, const dDirectImage* src1, const dDirectImage* src2, int kind,
                  float position, float softness, float centre_x, float centre_y, float angle,
                  float stretch_x, float stretch_y, const dSize& cells, float border_width,
                  const ARGB& colour) {
    // The colour goes alpha first to match the (argb) tag, and cells.w and cells.h fill the two %d
    // of the second bracket.
    return dZUBRunCommand2(dst, src1, src2, kWipe,
                           {kind, position, softness, centre_x, centre_y, angle, stretch_x,
                            stretch_y, cells.w, cells.h, border_width, colour.a, colour.r, colour.g,
                            colour.b});
}
dDirectImage* dZUBWipeImage(const dDirectImage* src1, const dDirectImage* src2, int kind,
                            float position, float softness, float centre_x, float centre_y,
                            float angle, float stretch_x, float stretch_y, const dSize& cells,
                            float border_width, const ARGB& colour) {
    // This list has to stay the same as the in-place form's, so a change to kWipe reaches both.
    return dZUBCreateCommand2(src1, src2, kWipe,
                              {kind, position, softness, centre_x, centre_y, angle, stretch_x,
                               stretch_y, cells.w, cells.h, border_width, colour.a, colour.r,
                               colour.g, colour.b});
}
