/*
 * Builds 3 x 3 plane transforms and combines or applies them. Each setter overwrites the whole
 * matrix, so transforms accumulate only through product, where the right factor b acts on a vector
 * first.
 */
#include "compose/matrix3.h"

#include <cmath>

void dMatrix3::set_identity() {
    *this = dMatrix3();
    m[0][0] = m[1][1] = m[2][2] = 1;
}

void dMatrix3::set_scale(float sx, float sy) {
    *this = dMatrix3();
    m[0][0] = sx, m[1][1] = sy, m[2][2] = 1;
}

void dMatrix3::set_rotate(float angle) {
    *this = dMatrix3();
    const float c = std::cos(angle), s = std::sin(angle);
    m[0][0] = c, m[0][1] = -s, m[1][0] = s, m[1][1] = c, m[2][2] = 1;
}

void dMatrix3::set_translate(float tx, float ty) {
    set_identity();
    // The offsets are multiplied by z: (x, y, 1) moves by (tx, ty), while a vector with z = 0
    // stays put.
    m[0][2] = tx, m[1][2] = ty;
}

void dMatrix3::column(int index, dVector3& out) const {
    out = {m[0][index], m[1][index], m[2][index]};
}

void dMatrix3::product(dMatrix3& out, const dMatrix3& a, const dMatrix3& b) {
    // Gathered in a local, since writing out directly would change entries of a or b still to be
    // read.
    dMatrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    out = r;
}

void dTransformVector3(dVector3& out, const dMatrix3& m, const dVector3& v) {
    const dVector3 r{m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z,
                     m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
                     m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
    out = r;
}
