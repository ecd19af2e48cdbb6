// The calls of pcdlib over a table of open image pacs. Handles are small positive numbers;
// a handle that is not open makes every call do nothing.

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "pcdlib/pcd_pac.h"
#include "pcdlib/pcdlib.h"

namespace {

/// Orientation codes: twice the quarter turns, plus 1 when the turn is to be undone on
/// output. Opening reports the stored turn; a caller that sets the code with the low bit
/// flipped gets an upright picture. Codes of 8 or more leave the picture as stored.
int output_turns(int32_t code) {
    // Only odd codes from 1 to 7 can turn the output. A stored turn of 1 is reported as 2; with
    // the low bit flipped it is 3, and 3 / 2 gives one quarter turn, while an even code gives
    // none.
    if (code < 0 || code >= 8 || !(code & 1)) return 0;
    return code / 2;
}

// The file and settings behind one handle. The table owns it through a unique_ptr, so erasing the
// entry runs the destructor and closes the file.
struct OpenPac {
    pcd::Pac pac;
    int32_t model = 0;
    int32_t channels = 3;
    int32_t orientation = 0;
    int32_t selected = PCD_BASE;
    PcdProgressProc progress = nullptr;
    void* progress_context = nullptr;
    PcdAbortProc abort = nullptr;
    void* abort_context = nullptr;

    ~OpenPac() { pcd::close_pac(pac); }
};

std::mutex table_lock;
std::map<int32_t, std::unique_ptr<OpenPac>> table;
int32_t next_handle = 1;

// Holds the lock for the lookup alone: the pointer stays good until PcdClose erases the entry.
// Null means the handle is not open, which each caller tests before use.
OpenPac* find(int32_t handle) {
    std::lock_guard<std::mutex> hold(table_lock);
    auto it = table.find(handle);
    return it == table.end() ? nullptr : it->second.get();
}

/// The size of the selected resolution as delivered (turned a quarter: sides exchanged).
bool delivered_size(const OpenPac& p, int& width, int& height) {
    // A selected index without a table entry returns false and leaves width and height untouched,
    // so PcdRect, which starts them at zero, reports an empty rectangle.
    const pcd::Resolution* r = pcd::find_resolution(p.selected);
    if (!r) return false;
    const bool sideways = output_turns(p.orientation) & 1;
    width = sideways ? r->height : r->width;
    height = sideways ? r->width : r->height;
    return true;
}

// Passed to pcd::decode with the OpenPac as its context. Progress is asked first, and when it
// returns 0 the abort test is not called. The int16_t casts hold, as the tallest resolution has
// 512 rows.
bool report_rows(int done, int total, void* context) {
    const auto* p = static_cast<const OpenPac*>(context);
    if (p->progress && p->progress(int16_t(done), int16_t(total), p->progress_context) == 0)
        return false;
    return !(p->abort && p->abort(p->abort_context) != 0);
}

/// The stored pixel that lands at (x, y) of the output turned counter-clockwise `turns`
/// quarter turns.
uint32_t turned_pixel(const pcd::Picture& pic, int turns, int x, int y) {
    // w and h are the stored sides, while x and y run over the turned output. With one turn,
    // output (0, 0) takes stored (w - 1, 0), so the top right corner moves to the top left.
    const int w = pic.width, h = pic.height;
    int sx = x, sy = y;
    if (turns == 1) sx = w - 1 - y, sy = x;
    if (turns == 2) sx = w - 1 - x, sy = h - 1 - y;
    if (turns == 3) sx = y, sy = h - 1 - x;
    return pic.rgb[size_t(sy) * size_t(w) + size_t(sx)];
}

int16_t PcdOpen(char* path, int32_t* handle) {
    if (!handle) return PCD_ERR_HANDLE;
    auto p = std::make_unique<OpenPac>();
    if (!pcd::open_pac(path, p->pac)) return PCD_ERR_OPEN;
    // Rotation is 0 to 3, so the code is even and the picture is delivered as stored until the
    // caller sets an odd one.
    p->orientation = p->pac.rotation * 2;
    std::lock_guard<std::mutex> hold(table_lock);
    *handle = next_handle++;
    table[*handle] = std::move(p);
    return PCD_OK;
}

void PcdClose(int32_t handle) {
    std::lock_guard<std::mutex> hold(table_lock);
    table.erase(handle);
}

void PcdGetFormat(int32_t handle, int32_t* model, int32_t* channels) {
    if (OpenPac* p = find(handle); p && model && channels)
        *model = p->model, *channels = p->channels;
}

/// Colour model 0 (RGB) with 3 channels (B, G, R) or 4 (B, G, R and an opaque alpha).
void PcdSetFormat(int32_t handle, int32_t model, int32_t channels) {
    OpenPac* p = find(handle);
    // An unsupported format is ignored without any report, and the earlier one stays in force.
    if (!p || model != 0 || (channels != 3 && channels != 4)) return;
    p->channels = channels;
}

void PcdGetOrientation(int32_t handle, int32_t* code) {
    if (OpenPac* p = find(handle); p && code) *code = p->orientation;
}

void PcdSetOrientation(int32_t handle, int32_t code) {
    if (OpenPac* p = find(handle)) p->orientation = code;
}

void PcdResolutions(int32_t handle, int32_t* mask, int32_t* stored) {
    OpenPac* p = find(handle);
    if (!p) return;
    if (mask) *mask = pcd::available_mask(p->pac);
    // Always 7, for the indices 0 to 6; the mask tells which of them can be read.
    if (stored) *stored = PCD_64BASE + 1;
}

void PcdSelect(int32_t handle, int32_t index) {
    if (OpenPac* p = find(handle)) p->selected = index;
}

void PcdRect(int32_t handle, int16_t* rect) {
    OpenPac* p = find(handle);
    if (!p || !rect) return;
    int width = 0, height = 0;
    delivered_size(*p, width, height);
    rect[0] = 0, rect[1] = 0, rect[2] = int16_t(height), rect[3] = int16_t(width);
}

void PcdRowSize(int32_t handle, int32_t width, int32_t* bytes) {
    if (OpenPac* p = find(handle); p && bytes) *bytes = width * p->channels;
}

void PcdSetProgress(int32_t handle, PcdProgressProc proc, void* context) {
    if (OpenPac* p = find(handle)) p->progress = proc, p->progress_context = context;
}

void PcdSetAbort(int32_t handle, PcdAbortProc proc, void* context) {
    if (OpenPac* p = find(handle)) p->abort = proc, p->abort_context = context;
}

int16_t PcdRead(int32_t handle, int32_t, void* pixels, int32_t row_bytes) {
    OpenPac* p = find(handle);
    const pcd::Resolution* r = p ? pcd::find_resolution(p->selected) : nullptr;
    if (!p || !pixels) return PCD_ERR_HANDLE;
    if (!r || !(pcd::available_mask(p->pac) & (1 << r->index))) return PCD_ERR_RESOLUTION;
    int width = 0, height = 0;
    delivered_size(*p, width, height);
    // Rows may be longer than needed, and the extra bytes are left alone. A base picture turned
    // once is 512 wide, so three channels need at least 1536 bytes.
    if (row_bytes < width * p->channels) return PCD_ERR_HANDLE;
    pcd::Picture picture;
    // The picture is decoded in full before a pixel is copied, so an error or a stop leaves the
    // caller's buffer unchanged.
    if (int rc = pcd::decode(p->pac, *r, picture, report_rows, p); rc != PCD_OK) return int16_t(rc);
    const int turns = output_turns(p->orientation);
    for (int y = 0; y < height; ++y) {
        auto* out = static_cast<uint8_t*>(pixels) + size_t(y) * size_t(row_bytes);
        for (int x = 0; x < width; ++x, out += p->channels) {
            const uint32_t rgb = turned_pixel(picture, turns, x, y);
            // Lowest byte first: 0x00102030 is written as 0x30, 0x20, 0x10.
            out[0] = uint8_t(rgb), out[1] = uint8_t(rgb >> 8), out[2] = uint8_t(rgb >> 16);
            if (p->channels == 4) out[3] = 255;
        }
    }
    return PCD_OK;
}

} // namespace

// The void pointer drops the signature, so the caller must cast it back to the function type in
// pcdlib.h that matches the ordinal.
extern "C" void* PcdProcAddress(int ordinal) {
    switch (ordinal) {
    case PCD_ORD_READ:
        return reinterpret_cast<void*>(&PcdRead);
    case PCD_ORD_SET_PROGRESS:
        return reinterpret_cast<void*>(&PcdSetProgress);
    case PCD_ORD_OPEN:
        return reinterpret_cast<void*>(&PcdOpen);
    case PCD_ORD_CLOSE:
        return reinterpret_cast<void*>(&PcdClose);
    case PCD_ORD_SET_ORIENTATION:
        return reinterpret_cast<void*>(&PcdSetOrientation);
    case PCD_ORD_GET_ORIENTATION:
        return reinterpret_cast<void*>(&PcdGetOrientation);
    case PCD_ORD_RESOLUTIONS:
        return reinterpret_cast<void*>(&PcdResolutions);
    case PCD_ORD_RECT:
        return reinterpret_cast<void*>(&PcdRect);
    case PCD_ORD_SET_FORMAT:
        return reinterpret_cast<void*>(&PcdSetFormat);
    case PCD_ORD_ROW_SIZE:
        return reinterpret_cast<void*>(&PcdRowSize);
    case PCD_ORD_SELECT:
        return reinterpret_cast<void*>(&PcdSelect);
    case PCD_ORD_SET_ABORT:
        return reinterpret_cast<void*>(&PcdSetAbort);
    case PCD_ORD_GET_FORMAT:
        return reinterpret_cast<void*>(&PcdGetFormat);
    default:
        return nullptr;
    }
}
