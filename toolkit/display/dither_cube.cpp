/*
 * Maps channel values to cube levels with an ordered dither and keeps a cube whose tables hold the
 * results. build works out the choice for each cell and value once, so a lookup needs no division;
 * palette() makes the logical palette from the colour table when first asked.
 */
#include "toolkit/display/dither_cube.h"

#include <new>

const uint8_t kBayerMatrix[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};

int DitherLevel(int i, int n) {
    return int(double(i) * 255 / (n - 1) + 0.5);
}

int DitherChoice(int v, int n, int cell) {
    // The top value has no level above it, so the interpolation below would step past the cube.
    if (v >= 255) return n - 1;
    int d = v * (n - 1) / 255;
    int e = DitherLevel(d, n), f = DitherLevel(d + 1, n);
    // t is how many of the 16 cells take the upper level, rounded. For v = 60 and n = 6, d is 1, e
    // 51 and f 102, so t = (25 + 144) / 51 = 3 and the cells holding 0, 1 and 2 choose level 2.
    int t = ((f - e) / 2 + (v - e) * 16) / (f - e);
    return kBayerMatrix[cell] < t ? d + 1 : d;
}

bool vDitherCube::build(int nr, int ng, int nb) {
    for (int n : {nr, ng, nb})
        if (n < 2 || n > 63) return false;
    if (nr * ng * nb > 256) return false;
    colour_count_ = nr * ng * nb;
    for (int i = 0; i < nr; ++i)
        for (int j = 0; j < ng; ++j)
            for (int k = 0; k < nb; ++k)
                table_[(i * ng + j) * nb + k] = {uint8_t(DitherLevel(k, nb)),
                                                 uint8_t(DitherLevel(j, ng)),
                                                 uint8_t(DitherLevel(i, nr)), 255};
    for (int cell = 0; cell < 16; ++cell)
        for (int v = 0; v < 256; ++v) {
            tables_[cell][v] = uint8_t(DitherChoice(v, nr, cell) * ng * nb);
            tables_[cell][256 + v] = uint8_t(DitherChoice(v, ng, cell) * nb);
            tables_[cell][512 + v] = uint8_t(DitherChoice(v, nb, cell));
        }
    // A palette made for an earlier cube would no longer match the table; palette() makes a new
    // one.
    palette_.reset();
    return true;
}

platform::Palette* vDitherCube::palette() {
    if (!palette_ && colour_count_ > 0) {
        PALETTEENTRY entries[256];
        for (int i = 0; i < colour_count_; ++i)
            entries[i] = {table_[i].rgbRed, table_[i].rgbGreen, table_[i].rgbBlue, 0};
        auto palette = std::unique_ptr<platform::Palette>(new (std::nothrow) platform::Palette);
        if (palette && palette->CreatePalette(platform::kPaletteVersion, entries, colour_count_))
            palette_ = std::move(palette);
    }
    return palette_.get();
}

vDitherCube& DitherCube() {
    static vDitherCube* cube = [] {
        static vDitherCube instance;
        instance.build(6, 6, 6);
        return &instance;
    }();
    return *cube;
}

platform::Palette* DisplayDitherPalette() {
    return DitherCube().palette();
}
