#pragma once
// A 3 x 3 single-precision matrix for plane transforms of points (x, y, 1).

/// A column vector; as a point it stands for (x / z, y / z).
struct dVector3 {
    float x = 0;
    float y = 0;
    float z = 0;

    /// Adds w to this vector and writes the sum to out as well.
    void add(const dVector3& w, dVector3& out) {
        x += w.x, y += w.y, z += w.z;
        out = *this;
    }
};

/// Row-major entries m[row][column], applied to column vectors.
struct dMatrix3 {
    float m[3][3] = {};

    void set_identity();
    void set_scale(float sx, float sy);
    /// A turn by angle radians: m00 = cos, m01 = -sin, m10 = sin, m11 = cos.
    void set_rotate(float angle);
    void set_translate(float tx, float ty);
    void column(int index, dVector3& out) const;

    /// out = a b (out may be a or b).
    static void product(dMatrix3& out, const dMatrix3& a, const dMatrix3& b);
};

/// out = m v.
void dTransformVector3(dVector3& out, const dMatrix3& m, const dVector3& v);
