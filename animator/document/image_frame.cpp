/*
 * Keeps one animation image: its place, timing, disposal and palette choice as fields, and its
 * pixels in a picture handle. Transparency lives in both, as m_transparent with m_transparentIndex
 * and as a mark on the picture's palette, so code that installs a new picture has to mark the
 * entry again afterwards. Position checks use the owner's screen size. Palette changes either
 * exchange the colours under the same pixel indexes or reduce the picture to the new palette.
 */
#include "animator/document/image_frame.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "animator/document/attribute_frame.h"
#include "animator/res/anm_strings.h"
#include "animator/settings/anm_app_preferences.h"
#include "core/model/image.h"
#include "core/model/image_ptr.h"
#include "toolkit/display/transparency_kind.h"

namespace {

// The colour an added transparent palette entry takes: white, as blue, green, red, 0.
constexpr int kTransparentEntryColour = 0x00FFFFFF;

// Dither preference to the toolkit's reduction method; -1 for a value it does not know.
int reduction_method(int dither) {
    switch (dither) {
    case 0:
        return 2; // error diffusion
    case 1:
        return 0; // nearest colour
    default:
        return -1;
    }
}

/// Whether a pixel of the picture is masked out or takes the transparent entry `index`.
bool shows_through(const dPseudoImage& image, int index) {
    for (int y = 0; y < image.height(); ++y) {
        const uint16_t* cells = image.pixels(y);
        for (int x = 0; x < image.width(); ++x)
            if ((cells[x] >> 8) == 0 || (cells[x] & 0xFF) == index) return true;
    }
    return false;
}

} // namespace

ImageFrame::ImageFrame() : m_name(LoadAnmString(IDS_ANM_IMAGE_NAME)) {
    m_picture.set_transparent_color(kTransparentEntryColour);
}

ImageFrame::ImageFrame(AttributeFrame* owner) : ImageFrame() {
    // A plain pointer that copies of the frame share; the frame does not delete it.
    m_owner = owner;
}

// Fields are listed by hand here and in Assign: one added to the class must go into both, or undo
// of an image frame loses it.
ImageFrame::ImageFrame(const ImageFrame& other)
    : AnmFrame(other), m_left(other.m_left), m_top(other.m_top), m_width(other.m_width),
      m_height(other.m_height), m_localPalette(other.m_localPalette),
      m_interlace(other.m_interlace), m_disposal(other.m_disposal),
      m_transparent(other.m_transparent), m_delay(other.m_delay),
      m_transparentIndex(other.m_transparentIndex), m_owner(other.m_owner),
      m_picture(other.m_picture), m_sourceScreenWidth(other.m_sourceScreenWidth),
      m_sourceScreenHeight(other.m_sourceScreenHeight), m_sourceLeft(other.m_sourceLeft),
      m_sourceTop(other.m_sourceTop), m_sourcePlacement(other.m_sourcePlacement),
      m_name(other.m_name) {
    // The copy keeps the picture's colours as they are (an undo snapshot gives back the
    // same bytes); the white only colours entries added later.
    m_picture.set_added_entry_color(kTransparentEntryColour);
}

void ImageFrame::Assign(const ImageFrame& other) {
    if (&other == this) return;
    m_left = other.m_left;
    m_top = other.m_top;
    m_width = other.m_width;
    m_height = other.m_height;
    m_localPalette = other.m_localPalette;
    m_interlace = other.m_interlace;
    m_disposal = other.m_disposal;
    m_transparent = other.m_transparent;
    m_delay = other.m_delay;
    m_transparentIndex = other.m_transparentIndex;
    m_owner = other.m_owner;
    // The fields are copied first because install_transparent_index reads m_transparentIndex. The
    // picture is installed as opaque, so the transparent entry has to be marked after it. A source
    // without a palette image empties this picture too.
    if (dPseudoImagePtr copy{other.m_picture.loader().copy_palette_image()}) {
        install_picture(std::move(copy));
        if (m_transparent) install_transparent_index();
    } else {
        m_picture.release();
    }
    m_sourceScreenWidth = other.m_sourceScreenWidth;
    m_sourceScreenHeight = other.m_sourceScreenHeight;
    m_sourceLeft = other.m_sourceLeft;
    m_sourceTop = other.m_sourceTop;
    m_sourcePlacement = other.m_sourcePlacement;
    m_name = other.m_name;
}

// The picture is lent the image for the call; the parameter frees it on return.
bool ImageFrame::install_picture(dPseudoImagePtr image) {
    return m_picture.set_palette_image(image.get(), vTransparencyOpaque, 0, 0, 0, 0);
}

bool ImageFrame::install_transparent_index() {
    vGeneric* loader = m_picture.loader_to_change();
    if (!loader) return false;
    // Clearing first drops the mark of an earlier index, so that the entry in m_transparentIndex
    // is the one marked.
    loader->clear_transparent_index();
    return loader->set_transparent_index(m_transparentIndex);
}

// Installs the picture and adopts the transparent entry the picture reports, if some pixel shows
// it. Width and height are left alone; drawing stretches the picture to them.
bool ImageFrame::SetImage(dPseudoImage* image, int transparency) {
    if (!image || !m_picture.set_palette_image(image, transparency, 0, 0, 0, 0)) return false;
    const int index = m_picture.loader().transparent_index();
    if (index < 0) return true;
    // An entry that no pixel shows (a reduced palette's unused padding) is no transparency.
    if (!shows_through(*image, index)) {
        m_picture.loader_to_change()->clear_transparent_index();
        return true;
    }
    // The index goes first, because SetTransparent marks whatever m_transparentIndex holds.
    return SetTransparentIndex(index) && SetTransparent(true);
}

// Switching on needs a picture and a usable stored index, and the result tells whether the mark
// was set; the flag is stored in either case. Switching off succeeds even without a picture.
bool ImageFrame::SetTransparent(bool on) {
    m_transparent = on ? 1 : 0;
    if (on) return install_transparent_index();
    if (vGeneric* loader = m_picture.loader_to_change()) loader->clear_transparent_index();
    return true;
}

bool ImageFrame::SetTransparentIndex(int index) {
    if (index < 0 || index >= m_picture.loader().palette_size()) {
        // A refused index still removes the picture's mark, while both transparency fields keep
        // their values.
        if (vGeneric* loader = m_picture.loader_to_change()) loader->clear_transparent_index();
        return false;
    }
    m_transparentIndex = uint8_t(index);
    // While transparency is off the index is just remembered, for SetTransparent to mark later.
    if (!m_transparent) return true;
    return install_transparent_index();
}

bool ImageFrame::SetDisposal(int disposal) {
    if (disposal < kDisposalUnspecified || disposal > kDisposalPrevious) return false;
    m_disposal = uint8_t(disposal);
    return true;
}

bool ImageFrame::SetDelay(int delay) {
    if (delay < 0 || delay > 0xFFFF) return false;
    m_delay = uint16_t(delay);
    return true;
}

int ImageFrame::screen_width() const {
    // Without an owner there is no screen to check against, so the largest size a GIF screen can
    // have is the limit.
    return m_owner ? m_owner->GetWidth() : 0xFFFF;
}

int ImageFrame::screen_height() const {
    return m_owner ? m_owner->GetHeight() : 0xFFFF;
}

bool ImageFrame::SetLeft(int left, bool raw) {
    // Out-of-range positions are moved, not refused, and may end just off the screen: with width
    // 10 and a screen of 100, -25 becomes -10 and 140 becomes 100. A raw value skips this.
    if (!raw) left = std::clamp(left, -int(m_width), screen_width());
    m_left = int16_t(left);
    return true;
}

bool ImageFrame::SetTop(int top, bool raw) {
    if (!raw) top = std::clamp(top, -int(m_height), screen_height());
    m_top = int16_t(top);
    return true;
}

bool ImageFrame::SetWidth(int width, bool raw) {
    if (!raw) {
        if (width < 1 || width > kMaxSize) return false;
        // A narrower frame could end up beyond the allowed left limit: at left -10, going from
        // width 10 to 4 moves it to -4. SetHeight does the same for the top.
        if (m_left < -width) m_left = int16_t(-width);
    }
    m_width = uint16_t(width);
    return true;
}

bool ImageFrame::SetHeight(int height, bool raw) {
    if (!raw) {
        if (height < 1 || height > kMaxSize) return false;
        if (m_top < -height) m_top = int16_t(-height);
    }
    m_height = uint16_t(height);
    return true;
}

// Brings fields that were stored raw back into range and tells whether any changed. Sizes go first
// because the position limits depend on them: width 0 at left -5 becomes width 1 at left -1.
bool ImageFrame::Sanitize() {
    const int16_t left = m_left, top = m_top;
    const uint16_t width = m_width, height = m_height;
    m_width = uint16_t(std::clamp(int(m_width), 1, kMaxSize));
    m_height = uint16_t(std::clamp(int(m_height), 1, kMaxSize));
    if (m_left < -m_width || m_left > screen_width()) SetLeft(m_left, false);
    if (m_top < -m_height || m_top > screen_height()) SetTop(m_top, false);
    return left != m_left || top != m_top || width != m_width || height != m_height;
}

bool ImageFrame::Mirror(int axis) {
    vGeneric* loader = m_picture.loader_to_change();
    if (!loader) return false;
    switch (axis) {
    case 0:
        return loader->mirror_horizontal();
    case 1:
        return loader->mirror_vertical();
    default:
        return false;
    }
}

bool ImageFrame::Rotate(int degrees) {
    vGeneric* loader = m_picture.loader_to_change();
    if (!loader || !loader->rotate(degrees)) return false;
    // Swapped only once the picture has turned, so a failure leaves the frame as it was. Left and
    // top stay: a 40 x 20 frame at (5, 5) becomes 20 x 40 at (5, 5).
    if (degrees == 90 || degrees == 270) std::swap(m_width, m_height);
    return true;
}

bool ImageFrame::SetLocalPalette(bool on) {
    if (on) {
        m_localPalette = 1;
        return true;
    }
    if (!m_owner || !m_owner->HasGlobalPalette()) return false;
    const dColormap& global = m_owner->GetColormap();
    // Dropping the local palette means the pixel indexes will be read against the global one, so
    // the picture must have the same entries or be converted first. The flag changes only after
    // that succeeds.
    if (!HasPalette(global) && !ConvertToPalette(global, true)) return false;
    m_localPalette = 0;
    return true;
}

// Without remap the pixels keep their indexes and just the colours are exchanged, which needs a
// palette of the same size. With remap the picture is reduced to the given colours.
bool ImageFrame::ConvertToPalette(const dColormap& colormap, bool remap) {
    const int count = colormap.size();
    if (count < 1) return false;
    if (!remap) {
        dPseudoImagePtr copy(m_picture.loader().copy_palette_image());
        if (!copy) return false;
        if (!copy->colormap() || copy->colormap()->size() != count ||
            copy->set_colormap(colormap) != 0)
            return false;
        if (!install_picture(std::move(copy))) return false;
        // The picture was installed as opaque, so a transparent frame needs its entry marked
        // again.
        return !m_transparent || install_transparent_index();
    }

    // The entry nearest to the colour of the current transparent entry becomes the
    // transparent one of the new palette.
    const unsigned char* entries = m_picture.loader().palette_entries();
    int t = 0;
    if (entries && m_transparentIndex < m_picture.loader().palette_size()) {
        const unsigned char* e = entries + 4 * m_transparentIndex;
        // Entries are stored blue, green, red, hence the reversed order. A negative answer falls
        // back to entry 0.
        t = std::max(0, colormap.closest_color(e[2], e[1], e[0]));
    }
    std::vector<unsigned char> table(size_t(count) * 4);
    for (int i = 0; i < count; ++i) {
        table[4 * i] = colormap[i].b;
        table[4 * i + 1] = colormap[i].g;
        table[4 * i + 2] = colormap[i].r;
        // The fourth byte marks the transparent entry with 0: if the nearest colour is entry 7,
        // byte 31 becomes 0 and the other fourth bytes are 255.
        table[4 * i + 3] = m_transparent && i == t ? 0 : 255;
    }
    const int method = reduction_method(AnmAppPreferences().dither);
    // An unknown dither setting fails here, before the picture has been touched.
    if (method < 0) return false;
    if (!m_picture.reduce_colors(count, m_transparent != 0, method, 2, count, table.data()))
        return false;
    // A transparent picture is asked which entry the reduction left transparent, and a negative
    // answer keeps the former index. An opaque one remembers the nearest entry, for transparency
    // switched on later.
    const int index = m_transparent ? m_picture.loader().transparent_index() : t;
    if (index >= 0) m_transparentIndex = uint8_t(index);
    return !m_transparent || install_transparent_index();
}

// Fills the colormap from the picture and returns the entry count, or 0 when there is no palette
// or the colormap does not take that size. Entries that are not settable keep their colours.
int ImageFrame::GetPalette(dColormap& colormap) const {
    const int count = m_picture.loader().palette_size();
    const unsigned char* entries = m_picture.loader().palette_entries();
    if (count < 1 || !entries || colormap.set_size(count) != count) return 0;
    for (int j = 0; j < count; ++j) {
        if (!colormap.settable(j)) continue;
        const unsigned char* e = entries + 4 * j;
        colormap[j] = dColorPacket{e[2], e[1], e[0], 255, int16_t(j)};
    }
    return count;
}

// Compares position by position, since pixels refer to entries by index: the same colours in
// another order do not match. The fourth byte is ignored, so transparency makes no difference.
bool ImageFrame::HasPalette(const dColormap& colormap) const {
    const int count = m_picture.loader().palette_size();
    const unsigned char* entries = m_picture.loader().palette_entries();
    if (count != colormap.size() || (count > 0 && !entries)) return false;
    for (int j = 0; j < count; ++j) {
        const unsigned char* e = entries + 4 * j;
        if (colormap[j].r != e[2] || colormap[j].g != e[1] || colormap[j].b != e[0]) return false;
    }
    return true;
}

void ImageFrame::SetSourcePlacement(int screenWidth, int screenHeight, int left, int top) {
    m_sourceScreenWidth = screenWidth;
    m_sourceScreenHeight = screenHeight;
    m_sourceLeft = left;
    m_sourceTop = top;
    // Marks the four values above as set. They are kept beside the frame's own position, which
    // does not change here.
    m_sourcePlacement = 1;
}
