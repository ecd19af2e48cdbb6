#pragma once
// The decoder of QuickDraw pictures (versions 1 and 2): it walks the opcodes, draws the
// bit maps, pixel maps and direct pixel maps into one image of the picture frame's size
// and steps over everything else. Drawing opcodes (shapes, text, patterns) are not
// rendered.

#include <cstdint>
#include <vector>

#include "core/io/input_data.h"
#include "core/model/image_ptr.h"
#include "formats/pict/pict_stream.h"

/// Frames and bands above this many pixels are refused before anything is allocated.
constexpr int64_t dPictMaxPixels = int64_t(1) << 25;

/// A colour table entry as stored; a byte colour takes the low byte of each value.
struct dPictColor {
    uint16_t red = 0;
    uint16_t green = 0;
    uint16_t blue = 0;
};
using dPictColorTable = std::vector<dPictColor>;

/// The fields of a pixel map record that the decoder uses.
struct dPictPixMap {
    dPictRect bounds;
    int row_bytes = 0; ///< high bit cleared
    int raw_row_bytes = 0;
    int pack_type = 0;
    int pixel_size = 1;
    int component_count = 1;
};

class dPictReader {
  public:
    explicit dPictReader(InputData* in) : in_(in) {}

    /// Decodes the picture; null when the preamble is bad or nothing was drawn. A picture
    /// that ends without its end opcode keeps what it drew.
    dImagePtr read();

  private:
    bool preamble();
    bool next_opcode(int& opcode);
    /// Runs one opcode; false when the picture cannot be followed any further.
    bool run(int opcode);
    bool clip();
    bool long_comment();
    bool pixels(int opcode);
    bool bit_map(int opcode);
    bool pixel_map(int opcode);
    bool direct_pixel_map(int opcode);
    bool skip_pixel_pattern();

    bool read_pixmap_record(dPictPixMap& map);
    bool read_color_table(dPictColorTable& table);
    /// Reads the rectangles, the mode and the mask region of a band.
    bool read_placement(int opcode, dPictRect& source, dPictRect& destination);
    /// Whether the data left can hold height rows of at least row_cost bytes each (true when
    /// the source cannot tell its length).
    bool rows_fit(int64_t row_cost, int height) const;
    bool read_index_rows(const dPictPixMap& map, std::vector<uint8_t>* indices);
    bool read_direct_rows(const dPictPixMap& map, std::vector<uint32_t>& pixels);
    /// Readies the picture image for a band; the depth (8 or 24) or 0 on failure.
    int prepare(int pixel_size, const dPictColorTable* table);
    bool draw_indexed(const dPictPixMap& map, const dPictColorTable& table, int opcode);
    void place(dImage* band, int depth, const dPictRect& source, const dPictRect& destination,
               const dPictRect& bounds);

    dPictStream in_;
    int version_ = 0;
    dPictRect frame_;
    dPictRect clip_;
    dImagePtr picture_;
};
