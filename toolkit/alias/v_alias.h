#pragma once
// The toolkit's hold on an alias of the image alias library: create and destroy it, draw it
// on a device at any scale through an edit object and a view buffer, and turn it into
// library images when pixels are needed. Also the toolkit's colormap for that library and
// the point and rectangle records of the drawing code.

#include <cstdint>

#include "ulm100/ulm100.h"

class dDirectImage;
class dPseudoImage;
class kroIndex8bDib;
struct eWinAnimPlayer;
namespace platform {
class DeviceContext;
}

/// A point, an offset or a size.
struct vPoint {
    int x = 0;
    int y = 0;
    vPoint() = default;
    vPoint(int px, int py) : x(px), y(py) {}
    void offset(int dx, int dy) { x += dx, y += dy; }
    vPoint operator+(const vPoint& p) const { return {x + p.x, y + p.y}; }
    vPoint operator-(const vPoint& p) const { return {x - p.x, y - p.y}; }
};

/// A rectangle by origin and size.
struct vRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    vRect() = default;
    vRect(int rx, int ry, int rw, int rh) : x(rx), y(ry), w(rw), h(rh) {}
    explicit vRect(const vPoint& size) : w(size.x), h(size.y) {}
    vPoint origin() const { return {x, y}; }
    vPoint size() const { return {w, h}; }
    /// The common part; {0, 0, 0, 0} when there is none.
    vRect intersect(const vRect& other) const;
    /// Moved by minus p.
    vRect operator-(const vPoint& p) const { return {x - p.x, y - p.y, w, h}; }
};

/// The toolkit's colormap: 256 entries of flag << 24 | red << 16 | green << 8 | blue, and a
/// count. Entries are stored through the library.
class eSafeColormap : public eIColormap {
  public:
    ~eSafeColormap() override { count_ = 0; }
    void clear() override { count_ = 0; }
    bool valid_index(int i) const override { return i >= 0 && i < count_; }
    int count() const override { return count_; }
    uint32_t* entries() override { return entries_; }
    uint32_t* entry(uint32_t* out, int i) const override;
    /// Stores entry i (0..255) and counts it; false outside.
    bool store(int i, uint32_t value);

  private:
    uint32_t entries_[256] = {};
    int count_ = 0;
};

class vAlias {
  public:
    /// A new wrapper with a constructed, empty alias; null without memory.
    static vAlias* create();
    /// Resets and deletes the player when there is one, then destroys the alias; the
    /// caller then deletes the wrapper.
    void destroy();
    /// The animation player the wrapper owns, null on creation.
    eWinAnimPlayer* player() const { return player_; }
    void set_player(eWinAnimPlayer* player) { player_ = player; }

    eImageAlias* alias() { return reinterpret_cast<eImageAlias*>(memory_); }
    const eImageAlias* alias() const { return reinterpret_cast<const eImageAlias*>(memory_); }

    /// Draws into dest scaled by `fit` (vDrawFit: actual size, shrink to fit, fit, else each
    /// axis apart), `origin` the point of the scaled image at dest's top-left, centred when
    /// asked. 0, or -5 when the alias holds no image.
    int draw_fit(platform::DeviceContext* dc, vRect dest, int fit, vPoint origin, bool opaque,
                 bool centre);
    /// Draws scaled with `source` the point of the scaled image at dest's top-left, in bands
    /// of at most 64 rows through a view buffer of the visible part. 0, -5 when the alias
    /// holds no image, else the first nonzero result of a step.
    int draw_scaled(platform::DeviceContext* dc, vRect dest, vPoint source, float scale_x,
                    float scale_y, bool opaque);

    /// The image rendered at actual size into a new true-colour image (transparent pixels
    /// 0); null on failure.
    dDirectImage* to_direct();
    /// The palette image with its colormap (entry flags as colormap flags and pixel alpha);
    /// null for a true-colour image or on failure.
    dPseudoImage* to_pseudo();
    /// The palette image as the 8-bit palette DIB that a toolkit image builds of to_pseudo()
    /// with that transparency mode and the entry flags used (kroIndex8bDib::fill_from_image),
    /// made of the alias's own index rows in place: the picture is never held twice. The
    /// alias is empty afterwards; null, and the alias as it was, for a true-colour image or
    /// on failure before the rows are taken.
    kroIndex8bDib* take_index_dib(int mode);

  private:
    vAlias() = default;

    alignas(8) unsigned char memory_[sizeof(eImageAlias)];
    eWinAnimPlayer* player_ = nullptr;
};
