#include "effects/paint_out_fill.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/model/heap_block.h"

namespace {

enum MatchMode { kOneReference = 0, kRedDominant = 1, kAnyReference = 2 };

// One bit per pixel, the leftmost pixel of each byte in its top bit: set once a pixel has
// been examined, so that no pixel is examined twice in one call.
class VisitedMap {
  public:
    bool allocate(int32_t width, int32_t height) {
        stride_ = (size_t(width) + 7) / 8;
        const size_t bytes = stride_ * size_t(height);
        if (!block_.allocate(bytes)) return false;
        std::memset(block_.get(), 0, bytes);
        return true;
    }
    // Marks the pixel and tells whether it was marked before.
    bool test_and_set(int32_t x, int32_t y) {
        uint8_t& byte = block_.as<uint8_t>()[stride_ * size_t(y) + size_t(x) / 8];
        const uint8_t bit = uint8_t(0x80u >> (x & 7));
        const bool seen = byte & bit;
        byte |= bit;
        return seen;
    }

  private:
    dHeapBlock block_;
    size_t stride_ = 0;
};

struct FillPoint {
    int32_t x, y;
};

// A block of points from the library's heap that grows in place.
class PointBlock {
  public:
    PointBlock() = default;
    PointBlock(const PointBlock&) = delete;
    PointBlock& operator=(const PointBlock&) = delete;
    ~PointBlock() { std::free(points_); }

    bool resize(size_t count) {
        void* grown = std::realloc(points_, count * sizeof(FillPoint));
        if (!grown) return false;
        points_ = static_cast<FillPoint*>(grown);
        return true;
    }
    FillPoint& operator[](size_t i) { return points_[i]; }
    void swap(PointBlock& other) { std::swap(points_, other.points_); }

  private:
    FillPoint* points_ = nullptr;
};

// The generation being expanded and the next one. Both grow together in blocks of 4096
// points, before a point's neighbours are added, when the next has fewer than 8 free
// places.
class Generations {
  public:
    static constexpr size_t kBlock = 4096;

    bool start(FillPoint seed) {
        if (!grow()) return false;
        current_[0] = seed;
        current_count_ = 1;
        return true;
    }
    size_t current_count() const { return current_count_; }
    FillPoint current(size_t i) { return current_[i]; }
    // Room for the eight neighbours of one point; false when memory runs out.
    bool reserve_neighbours() { return capacity_ - next_count_ >= 8 || grow(); }
    void add_next(FillPoint p) { next_[next_count_++] = p; }
    void advance() {
        current_.swap(next_);
        current_count_ = next_count_;
        next_count_ = 0;
    }

  private:
    bool grow() {
        const size_t capacity = capacity_ + kBlock;
        if (!current_.resize(capacity) || !next_.resize(capacity)) return false;
        capacity_ = capacity;
        return true;
    }

    PointBlock current_, next_;
    size_t current_count_ = 0, next_count_ = 0, capacity_ = 0;
};

bool channel_near(uint32_t p, uint32_t q, int shift, int tolerance) {
    const int a = int((p >> shift) & 0xFF), b = int((q >> shift) & 0xFF);
    return a >= b - tolerance && a <= b + tolerance;
}

bool near_colour(uint32_t p, uint32_t q, int tolerance) {
    return channel_near(p, q, 24, tolerance) && channel_near(p, q, 16, tolerance) &&
           channel_near(p, q, 8, tolerance) && channel_near(p, q, 0, tolerance);
}

struct FillRule {
    const uint32_t* references;
    int reference_count;
    uint32_t paint;
    int tolerance;
    MatchMode mode;
    bool skip_transparent;

    bool matches(uint32_t p) const {
        const bool transparent = (p >> 24) == 0;
        if (skip_transparent && transparent) return false;
        if (mode == kRedDominant) {
            const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (r <= g || r <= b) return false;
        }
        const int count = mode == kAnyReference ? reference_count : 1;
        for (int i = 0; i < count; ++i)
            if (near_colour(p, references[i], tolerance)) return true;
        return false;
    }
};

// Spreads generation by generation from the seed: each unvisited neighbour of a point is
// marked, tested, and when it matches painted and put in the next generation. A lack of
// memory for the lists ends the fill where it stands.
void dPaintOutFill(int32_t seed_x, int32_t seed_y, dDirectImage& dst, const dDirectImage& src,
                   const FillRule& rule, VisitedMap& visited) {
    const int32_t w = dst.width(), h = dst.height();
    if (seed_x < 0 || seed_x >= w || seed_y < 0 || seed_y >= h) return;
    Generations lists;
    if (!lists.start({seed_x, seed_y})) return;
    while (lists.current_count() > 0) {
        for (size_t i = 0; i < lists.current_count(); ++i) {
            const FillPoint p = lists.current(i);
            if (!lists.reserve_neighbours()) return;
            for (int32_t y = p.y - 1; y <= p.y + 1; ++y) {
                if (y < 0 || y >= h) continue;
                for (int32_t x = p.x - 1; x <= p.x + 1; ++x) {
                    if (x < 0 || x >= w || (x == p.x && y == p.y)) continue;
                    if (visited.test_and_set(x, y)) continue;
                    if (!rule.matches(src.pixels(y)[x])) continue;
                    dst.pixels(y)[x] = rule.paint;
                    lists.add_next({x, y});
                }
            }
        }
        lists.advance();
    }
}

// Images the fill may work on: both present and of one size, so that no position of the
// destination lies outside the source.
bool usable(const dDirectImage* src, const dDirectImage* dst) {
    return src && dst && src->buffer() && dst->buffer() && src->width() == dst->width() &&
           src->height() == dst->height() && src->width() > 0 && src->height() > 0;
}

bool inside(const dDirectImage& image, const dPoint& p) {
    return p.x >= 0 && p.x < image.width() && p.y >= 0 && p.y < image.height();
}

// The fills whose reference is the source pixel at their seed.
void fill_from_seeds(dDirectImage* src, dDirectImage* dst, int count, const dPoint* seeds,
                     const ARGB& colour, int tolerance, int skip_transparent, MatchMode mode) {
    if (!usable(src, dst) || count <= 0 || !seeds) return;
    VisitedMap visited;
    if (!visited.allocate(src->width(), src->height())) return;
    for (int i = 0; i < count; ++i) {
        if (!inside(*src, seeds[i])) continue;
        const uint32_t reference = src->pixels(seeds[i].y)[seeds[i].x];
        const FillRule rule{&reference, 1,    colour.get_xxxx(),
                            tolerance,  mode, skip_transparent != 0};
        dPaintOutFill(seeds[i].x, seeds[i].y, *dst, *src, rule, visited);
    }
}

} // namespace

int dCreatePaintOutImage(dDirectImage* src, dDirectImage* dst, const dPoint& seed,
                         const ARGB& colour, int tolerance, int skipTransparent) {
    fill_from_seeds(src, dst, 1, &seed, colour, tolerance, skipTransparent, kOneReference);
    return 0;
}

int dCreatePaintOutImage(dDirectImage* src, dDirectImage* dst, const dPoint& seed, int count,
                         const ARGB* references, const ARGB& colour, int tolerance,
                         int skipTransparent) {
    if (!usable(src, dst) || count <= 0 || !references || !inside(*src, seed)) return 0;
    dHeapBlock packed;
    VisitedMap visited;
    if (!packed.allocate(sizeof(uint32_t) * size_t(count)) ||
        !visited.allocate(src->width(), src->height()))
        return 0;
    for (int i = 0; i < count; ++i)
        packed.as<uint32_t>()[i] = references[i].get_xxxx();
    const FillRule rule{packed.as<uint32_t>(), count, colour.get_xxxx(), tolerance, kAnyReference,
                        skipTransparent != 0};
    dPaintOutFill(seed.x, seed.y, *dst, *src, rule, visited);
    return 0;
}

int dCreatePaintOutImage(dDirectImage* src, dDirectImage* dst, int count, const dPoint* seeds,
                         const ARGB& colour, int tolerance, int skipTransparent) {
    fill_from_seeds(src, dst, count, seeds, colour, tolerance, skipTransparent, kOneReference);
    return 0;
}

int dCreateRedEyesImage(dDirectImage* src, dDirectImage* dst, const dPoint& seed,
                        const ARGB& colour, int tolerance, int skipTransparent) {
    fill_from_seeds(src, dst, 1, &seed, colour, tolerance, skipTransparent, kRedDominant);
    return 0;
}
