#include "formats/bmp/packed_bitmap.h"

#include <climits>
#include <cstring>
#include <memory>

#include "core/model/heap_block.h"
#include "formats/bmp/bmp_image.h"
#include "formats/bmp/bmp_transform.h"

namespace {

using BmpPtr = std::unique_ptr<dBMPImage>;

// Bytes of the colour block after a header: the masks of bit fields (inside headers longer
// than 40 bytes), the colours used, or a full table for up to 8 bits. -1 when more than a
// palette's worth is declared.
long long color_block_bytes(const BITMAPINFOHEADER& h) {
    if (h.biCompression == BI_BITFIELDS) return h.biSize == 40 ? 12 : 0;
    if (h.biClrUsed > 256) return -1;
    if (h.biClrUsed) return 4LL * h.biClrUsed;
    return h.biBitCount <= 8 ? 4LL << h.biBitCount : 0;
}

// Bytes of the pixel rows a header declares; -1 when they cannot be told or are too many.
long long pixel_bytes(const BITMAPINFOHEADER& h) {
    if (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4)
        return h.biSizeImage ? h.biSizeImage : -1;
    const long long line = dBMPLineSize(h);
    if (line <= 0 || h.biHeight == INT32_MIN) return -1;
    return line * (h.biHeight < 0 ? -(long long)h.biHeight : h.biHeight);
}

// Length of a packed bitmap that has no stated size, from its own header; -1 when the
// header cannot describe one.
long long packed_length(const BITMAPINFOHEADER& h) {
    if (h.biSize < 40 || h.biSize > 256) return -1;
    const long long colors = color_block_bytes(h), pixels = pixel_bytes(h);
    if (colors < 0 || pixels < 0) return -1;
    const long long total = h.biSize + colors + pixels;
    return total <= INT_MAX ? total : -1;
}

// Reads a packed bitmap of length bytes as a BMP raster; every header field is checked
// against the length before anything is allocated.
BmpPtr read_packed(const unsigned char* block, long long length) {
    if (!block || length <= 0 || length > INT_MAX) return nullptr;
    BmpPtr bmp(new (std::nothrow) dBMPImage);
    if (!bmp) return nullptr;
    bmp->set_dib(1);
    if (bmp->read(block, int(length)) <= 0) return nullptr;
    return bmp;
}

BmpPtr read_pointer(const BITMAPINFO* dib) {
    if (!dib) return nullptr;
    return read_packed(reinterpret_cast<const unsigned char*>(dib), packed_length(dib->bmiHeader));
}

// Joins a header with its own colour table and rows kept elsewhere into one packed block.
BmpPtr read_split(const BITMAPINFO* header, const unsigned char* rows) {
    if (!header || !rows) return nullptr;
    const BITMAPINFOHEADER& h = header->bmiHeader;
    const long long length = packed_length(h);
    if (length < 0) return nullptr;
    const size_t head = size_t(h.biSize + color_block_bytes(h));
    dHeapBlock block;
    if (!block.allocate(size_t(length))) return nullptr;
    auto* bytes = block.as<unsigned char>();
    std::memcpy(bytes, header, head);
    std::memcpy(bytes + head, rows, size_t(length) - head);
    return read_packed(bytes, length);
}

// Runs make on the packed bitmap held by a global block, within the block's size.
template <class Make> auto with_global(HGLOBAL handle, Make&& make) -> decltype(make(BmpPtr())) {
    auto* block = static_cast<const unsigned char*>(dWin::GlobalLock(handle));
    if (!block) return nullptr;
    auto result = make(read_packed(block, (long long)dWin::GlobalSize(handle)));
    dWin::GlobalUnlock(handle);
    return result;
}

dDirectImage* to_direct(const BmpPtr& bmp) {
    return bmp ? dBMPTransformDirectImage(bmp.get()) : nullptr;
}

dPseudoImage* to_pseudo(const BmpPtr& bmp) {
    if (!bmp || bmp->info().header.biBitCount > 8) return nullptr;
    return dBMPTransformPseudoImage(bmp.get());
}

dImage* to_image(const BmpPtr& bmp) {
    if (!bmp) return nullptr;
    if (bmp->info().header.biBitCount < 9) return to_pseudo(bmp);
    return to_direct(bmp);
}

} // namespace

dDirectImage* dCreateDirectImage(BITMAPINFO* dib) {
    return to_direct(read_pointer(dib));
}

dDirectImage* dCreateDirectImage(BITMAPINFO* header, unsigned char* data) {
    if (!header || !data) return nullptr;
    const long long skip = color_block_bytes(header->bmiHeader);
    if (skip < 0) return nullptr;
    return to_direct(read_split(header, data + skip));
}

dDirectImage* dCreateDirectImage(HGLOBAL dib) {
    return with_global(dib, [](const BmpPtr& bmp) { return to_direct(bmp); });
}

dPseudoImage* dCreatePseudoImage(BITMAPINFO* dib) {
    return to_pseudo(read_pointer(dib));
}

dPseudoImage* dCreatePseudoImage(BITMAPINFO* header, unsigned char* bits) {
    if (!header || header->bmiHeader.biBitCount > 8) return nullptr;
    return to_pseudo(read_split(header, bits));
}

dPseudoImage* dCreatePseudoImage(HGLOBAL dib) {
    return with_global(dib, [](const BmpPtr& bmp) { return to_pseudo(bmp); });
}

dImage* dCreateImage(BITMAPINFO* dib) {
    return to_image(read_pointer(dib));
}

dImage* dCreateImage(HGLOBAL dib) {
    return with_global(dib, [](const BmpPtr& bmp) { return to_image(bmp); });
}
