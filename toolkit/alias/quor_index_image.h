#pragma once
// The adapter through which a library palette image is handed to the image alias library:
// the image's 16-bit cells as the index pixels, and a copy of its colormap in the
// toolkit's colormap. It lives for one call; the alias built from it keeps its own copy.

#include "toolkit/alias/v_alias.h"

class dPseudoImage;

class eQuorIndexImage : public eIIndexImage, public eIIndexColor {
  public:
    /// Wraps the image (not owned) and copies its colormap: entry i becomes usable flag
    /// << 24 | red << 16 | green << 8 | blue. A null image leaves the colormap empty.
    explicit eQuorIndexImage(dPseudoImage* image);
    ~eQuorIndexImage() override;

    /// An image is wrapped, its size is positive and the colormap has an entry.
    bool is_valid() const override;
    /// The 16-bit cell of (column, row), rows from the top; null outside the image.
    uint8_t* pixel_address(int row, int column) const override;
    int* size(int out[2]) const override;
    int pixel_format() const override { return eUlmFormatIndex16; }
    eIColormap* colormap() override { return &colormap_; }
    /// The colormap's transparent entry (its first entry of flag 0); -1 when none.
    int transparent_index() const override;

    /// Readies the transparent entry for a transparency mode (vTransparencyKind): in modes
    /// other than vTransparencyOpaque the colormap's transparent entry, or a new one
    /// after the last when there is none and room for it, becomes white of flag 0. False
    /// when the colormap would hold no entry or more than 256.
    bool reserve_transparent_entry(int mode);
    /// reserve_transparent_entry, then, in modes other than vTransparencyOpaque, every cell of mask
    /// 0 takes the transparent index: the wrapped image is changed in place. False without an
    /// image.
    bool prepare_transparency(int mode);

  private:
    dPseudoImage* image_;
    eSafeColormap colormap_;
};
