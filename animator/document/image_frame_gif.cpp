// The GIF page side of an image frame: reading one image page into the frame and writing
// the frame as a page cut to the logical screen.

#include <new>
#include <utility>

#include "animator/document/attribute_frame.h"
#include "animator/document/image_frame.h"
#include "compose/resize_image.h"
#include "core/model/image.h"
#include "core/model/image_ptr.h"
#include "core/status/status.h"
#include "formats/gif/gif_functions.h"
#include "formats/gif/gif_image.h"
#include "toolkit/display/transparency_kind.h"

namespace {

// The kept part of a frame's picture and where it lands on the screen.
struct PageCut {
    int left = 0, top = 0;                                        // output position
    int keepLeft = 0, keepTop = 0, keepRight = 0, keepBottom = 0; // in picture pixels
    bool cut = false;
    bool empty() const { return keepRight <= keepLeft || keepBottom <= keepTop; }
};

PageCut cut_to_screen(int L, int T, int W, int H, int SW, int SH) {
    PageCut c{L, T, 0, 0, W, H, false};
    if (L < 0) {
        c.left = 0;
        c.keepLeft = -L;
        c.cut = true;
    }
    if (SW < L + W) {
        c.keepRight = SW - L;
        c.cut = true;
    }
    if (T < 0) {
        c.top = 0;
        c.keepTop = -T;
        c.cut = true;
    }
    if (SH < T + H) {
        c.keepBottom = SH - T;
        c.cut = true;
    }
    return c;
}

// A frame that lies wholly outside the screen shows nothing, but its page still carries
// its delay and disposal: it becomes one transparent pixel at the screen's origin, so the
// page's descriptor and its pixels always agree and the file reads back.
dPseudoImagePtr invisible_pixel(const dPseudoImage& picture, int index) {
    dPseudoImagePtr pixel(dCreatePseudoImage());
    if (!pixel) return nullptr;
    if (pixel->set_dimension(1, 1, nullptr) != 0 ||
        (picture.colormap() && pixel->set_colormap(*picture.colormap()) != 0))
        return nullptr;
    pixel->pixels(0)[0] = uint16_t(index & 0xFF); // mask 0: transparent
    return pixel;
}

// Cuts `image` down to the kept rectangle through a temporary handle.
dPseudoImagePtr crop_picture(dPseudoImagePtr image, const PageCut& c) {
    vImageHandle handle;
    const bool installed = handle.set_palette_image(image.get(), vTransparencyOpaque, 0, 0, 0, 0);
    image.reset();
    vGeneric* loader = installed ? handle.loader_to_change() : nullptr;
    if (!loader) return nullptr;
    loader->crop(c.keepLeft, c.keepTop, c.keepRight, c.keepBottom);
    return dPseudoImagePtr(loader->detach_palette_image());
}

} // namespace

bool ImageFrame::FromGifPage(dGifImageData& page, AttributeFrame* owner) {
    m_owner = owner;
    const dGifImageDescriptor& d = page.image_descriptor;
    m_left = int16_t(d.left);
    m_top = int16_t(d.top);
    m_width = uint16_t(d.width);
    m_height = uint16_t(d.height);
    m_localPalette = d.local_color_table_flag ? 1 : 0;
    m_interlace = d.interlace_flag ? 1 : 0;
    if (page.has_graphic_control) {
        const dGifGraphicControlExtension& gc = page.graphic_control;
        m_disposal = gc.disposal_method;
        m_transparent = gc.transparent_color_flag ? 1 : 0;
        m_delay = gc.delay_time;
        m_transparentIndex = gc.transparent_color_index;
    }

    dPseudoImagePtr image(dCreatePseudoImage());
    if (!image) throw std::bad_alloc();
    const dColormap* colormap =
        m_localPalette ? page.colormap() : (owner ? &owner->GetColormap() : nullptr);
    int status = image->set_dimension(m_width, m_height, nullptr);
    bool ok = status == 0 && colormap && colormap->size() > 0;
    if (ok) {
        if (m_transparentIndex > colormap->size() - 1)
            m_transparentIndex = uint8_t(colormap->size() - 1);
        status = image->set_colormap(*colormap);
        if (status == 0) status = dGifTransformImage(image.get(), &page);
        ok = status == 0;
    }
    if (!ok) {
        // Running out of memory is no fault of the file; the caller says so.
        if (status == dErrNoMemory) throw std::bad_alloc();
        return false;
    }
    if (!install_picture(std::move(image))) return false;
    return !m_transparent || install_transparent_index();
}

dGifImageData* ImageFrame::ToGifPage() const {
    dPseudoImagePtr image(m_picture.loader().copy_palette_image());
    if (!image) return nullptr;
    if (image->width() != m_width || image->height() != m_height) {
        image.reset(dResizeImage(image.get(), m_width, m_height));
        if (!image) return nullptr;
    }

    PageCut c = cut_to_screen(m_left, m_top, m_width, m_height, screen_width(), screen_height());
    int transparent = m_transparent;
    int transparentIndex = m_transparentIndex;
    if (c.empty()) {
        transparentIndex = m_transparent ? m_transparentIndex : 0;
        image = invisible_pixel(*image, transparentIndex);
        if (!image) return nullptr;
        transparent = 1;
        c = PageCut{0, 0, 0, 0, 1, 1, false};
    } else if (c.cut) {
        image = crop_picture(std::move(image), c);
        if (!image) return nullptr;
    }

    auto* page = new (std::nothrow) dGifImageData;
    if (!page) return nullptr;
    dGifImageDescriptor& d = page->image_descriptor;
    d.left = c.left;
    d.top = c.top;
    d.width = image->width();
    d.height = image->height();
    d.local_color_table_flag = uint8_t(m_localPalette);
    d.interlace_flag = uint8_t(m_interlace);
    d.sort_flag = 0;
    d.local_color_table_size = m_localPalette && image->colormap()
                                   ? 1 << dGifColorTableBits(image->colormap()->size())
                                   : 0;
    page->has_graphic_control = 1;
    page->graphic_control.disposal_method = m_disposal;
    page->graphic_control.user_input_flag = 0;
    page->graphic_control.transparent_color_flag = uint8_t(transparent);
    page->graphic_control.delay_time = m_delay;
    page->graphic_control.transparent_color_index = uint8_t(transparentIndex);
    page->lzw_minimum_code_size = 8;

    const bool filled = page->set_dimension(image->width(), image->height(), nullptr) == 0 &&
                        dTransformGifImage(page, image.get()) == 0;
    image.reset();
    if (!filled) {
        delete page;
        return nullptr;
    }
    if (m_localPalette) {
        dColormap local;
        if (GetPalette(local) == 0 || page->set_colormap(local) != 0) {
            delete page;
            return nullptr;
        }
    }
    return page;
}
