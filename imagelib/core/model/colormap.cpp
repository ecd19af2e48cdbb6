/*
 * Stores a palette as a heap array that the object owns and searches it for the nearest colour.
 * Construction, copying and resizing replace the array and keep size_ in step with it, recording
 * an allocation failure in the status. With wsc_ set, settable closes the system colour slots to
 * set_color, while write_system_colors fills them directly. An entry takes part in closest_color
 * once it has an id and a nonzero flag.
 */
#include "core/model/colormap.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

struct SystemColor {
    int id;
    uint8_t r, g, b;
};

constexpr SystemColor kSystemColors[20] = {
    {0, 0, 0, 0},         {1, 128, 0, 0},     {2, 0, 128, 0},       {3, 128, 128, 0},
    {4, 0, 0, 128},       {5, 128, 0, 128},   {6, 0, 128, 128},     {7, 192, 192, 192},
    {8, 192, 220, 192},   {9, 166, 202, 240}, {246, 255, 251, 240}, {247, 160, 160, 164},
    {248, 128, 128, 128}, {249, 255, 0, 0},   {250, 0, 255, 0},     {251, 255, 255, 0},
    {252, 0, 0, 255},     {253, 255, 0, 255}, {254, 0, 255, 255},   {255, 255, 255, 255},
};

// First and last index that a colormap reserving the system colours may write.
constexpr int kFirstFreeIndex = 10;
constexpr int kLastFreeIndex = 245;

} // namespace

dColormap::dColormap() = default;

dColormap::dColormap(int n) {
    if (n < 1) {
        size_ = n;
        return;
    }
    allocate(n);
}

dColormap::dColormap(const dColormap& other) : dStatusBase() {
    copy_from(other);
}

dColormap& dColormap::operator=(const dColormap& other) {
    reset_error();
    // Self-assignment must stay out of copy_from: allocate deletes entries_ before std::copy would
    // read the same array.
    if (this != &other) copy_from(other);
    return *this;
}

dColormap::~dColormap() {
    delete[] entries_;
}

void dColormap::copy_from(const dColormap& other) {
    wsc_ = other.wsc_;
    if (other.size_ < 1 || !other.entries_) {
        delete[] entries_;
        entries_ = nullptr;
        size_ = other.size_;
        return;
    }
    if (allocate(other.size_)) std::copy(other.entries_, other.entries_ + size_, entries_);
}

// The old entries are gone even when this fails; size_ is then 0, so loops over the entries do
// nothing.
bool dColormap::allocate(int n) {
    delete[] entries_;
    entries_ = nullptr;
    size_ = 0;
    if (n < 1) return true;
    entries_ = new (std::nothrow) dColorPacket[n];
    if (!entries_) {
        set_error(dErrNoMemory);
        return false;
    }
    size_ = n;
    return true;
}

int dColormap::set_size(int n) {
    reset_error();
    if (n == size_) return n;
    if (n < 1) {
        delete[] entries_;
        entries_ = nullptr;
        size_ = n;
        return n;
    }
    auto* grown = new (std::nothrow) dColorPacket[n];
    if (!grown) {
        delete[] entries_;
        entries_ = nullptr;
        size_ = 0;
        return set_error(dErrNoMemory);
    }
    // Entries past the old size keep their defaults, so their id of -1 hides them from
    // closest_color.
    if (entries_) std::copy(entries_, entries_ + std::min(size_, n), grown);
    delete[] entries_;
    entries_ = grown;
    size_ = n;
    return n;
}

int dColormap::set_wsc(int flag) {
    reset_error();
    wsc_ = flag;
    // Clearing the flag only unlocks the reserved slots; size and colours stay as they are.
    if (!flag) return flag;
    if (size_ < dSystemColormapSize && set_size(dSystemColormapSize) != dSystemColormapSize)
        return set_error(dErrFailure);
    write_system_colors();
    return flag;
}

void dColormap::write_system_colors() {
    for (const auto& c : kSystemColors) {
        if (c.id >= size_) continue;
        auto& e = entries_[c.id];
        e.r = c.r, e.g = c.g, e.b = c.b, e.id = int16_t(c.id);
    }
}

bool dColormap::settable(int i) const {
    if (i < 0 || i >= size_) return false;
    return !wsc_ || (i >= kFirstFreeIndex && i <= kLastFreeIndex);
}

int dColormap::set_color(int index, int r, int g, int b, int flag) {
    if (!settable(index)) return -1;
    auto& e = entries_[index];
    e.r = uint8_t(r), e.g = uint8_t(g), e.b = uint8_t(b), e.flag = uint8_t(flag);
    e.id = int16_t(index);
    return index;
}

// Distance is the sum of the absolute channel differences. The strict comparison keeps the lowest
// index on a tie: for (10, 0, 0), entries (0, 0, 0) and (20, 0, 0) both give 10, and the earlier
// one wins. With no usable entry the result is -1.
int dColormap::closest_color(int r, int g, int b) const {
    int best = -1;
    int best_sum = 0;
    for (int i = 0; i < size_; ++i) {
        const auto& e = entries_[i];
        if (e.id == -1 || e.flag == 0) continue;
        int sum = std::abs(r - e.r) + std::abs(g - e.g) + std::abs(b - e.b);
        if (sum == 0) return i;
        if (best < 0 || sum < best_sum) best = i, best_sum = sum;
    }
    return best;
}

// The position is ignored here, so the result is the plain nearest colour.
int dColormap::dither(int, int, int r, int g, int b) const {
    return closest_color(r, g, b);
}

// Flags and ids count too, so maps with equal colours can still differ.
bool dColormap::operator==(const dColormap& other) const {
    if (size_ != other.size_ || wsc_ != other.wsc_) return false;
    for (int i = 0; i < size_; ++i) {
        const auto& a = entries_[i];
        const auto& b = other.entries_[i];
        if (a.r != b.r || a.g != b.g || a.b != b.b || a.flag != b.flag || a.id != b.id)
            return false;
    }
    return true;
}

int dFindWSColorID(int r, int g, int b) {
    for (const auto& c : kSystemColors)
        if (c.r == r && c.g == g && c.b == b) return c.id;
    return -1;
}
