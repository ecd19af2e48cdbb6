#pragma once
// The header of a device-independent bitmap with room for a full palette, and the holder
// that BMP images and BMP image files share: the header, the OS/2 flag and the DIB flag.

#include <cstdint>

#include "core/api/quor_api.h"
#include "core/model/dib_types.h"

QUOR_API_BEGIN

/// BITMAPINFO with room for 256 palette entries. With bit fields (compression 3) the first
/// three palette words hold the red, green and blue masks instead of colours; with alpha
/// bit fields (compression 6) a fourth word holds the alpha mask.
struct BMP_Info {
    BITMAPINFOHEADER header;
    RGBQUAD palette[256];
};

/// Largest palette a BMP header may declare.
constexpr int dBMPMaxColors = 256;

/// The masks a header's compression brings: 3 for bit fields, 4 for alpha bit fields, else 0.
int dBMPMaskCount(const BITMAPINFOHEADER& header);

/// Mask i (0 red, 1 green, 2 blue, 3 alpha) of a bit-field header.
uint32_t dBMPMask(const BMP_Info& info, int i);
void dSetBMPMask(BMP_Info& info, int i, uint32_t mask);

/// The palette entries a header declares: the colours-used count when it is not 0, else
/// 2, 16 or 256 for 1, 4 or 8 bits, else 0. Bit fields (with or without alpha) declare none.
uint32_t dBMPDeclaredColors(const BITMAPINFOHEADER& header);

/// The palette entries written for a header and used to look colours up: for 1, 4 and 8
/// bits the colours-used count when it lies in 1 .. 2^bits - 1, else 2^bits; 0 otherwise.
int dBMPPaletteColors(const BITMAPINFOHEADER& header);

/// Bytes per stored row of a header's width and bit count, padded to 4 bytes; -1 when the
/// width is not positive or the row does not fit an int.
long long dBMPLineSize(const BITMAPINFOHEADER& header);

class dBMPBase {
  public:
    dBMPBase();
    dBMPBase(const dBMPBase&) = default;
    dBMPBase& operator=(const dBMPBase&) = default;
    ~dBMPBase() = default;

    const BMP_Info& info() const { return info_; }
    BMP_Info& info() { return info_; }
    int os2() const { return os2_; }
    int dib() const { return dib_; }
    int topdown() const { return info_.header.biHeight < 0 ? 1 : 0; }

    /// Takes the 40-byte header and, with bit fields, their three or four masks, otherwise the
    /// declared palette entries; the rest of the palette is cleared. dErrInvalidArg for a null
    /// header or one that declares more than 256 colours (nothing is changed then).
    int set_info(const BMP_Info* info);
    /// Stores the OS/2 flag; the compression becomes 0 either way.
    int set_os2(int on);
    /// Stores the DIB flag: no 14-byte file header is read or written.
    int set_dib(int on);
    /// On: a positive height is negated and RLE turns into no compression (top-down RLE
    /// does not exist). Off: a negative height is negated back.
    int set_topdown(int on);

  private:
    BMP_Info info_;
    int os2_ = 0;
    int dib_ = 0;
};

QUOR_API_END
