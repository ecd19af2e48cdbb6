/*
 * Holds what the player and the canvas share: off-screen images, the frame list with its attribute
 * frame, the background colour, the grid and zoomed drawing. take_frame_list has to come first,
 * since the colour and the compositing read the pointers it stores; the list itself is not copied.
 * The screen before a frame is made by filling an image with the background colour and compositing
 * the earlier frames onto it, at zoom 1. Zooming happens only when draw_stretched puts the image
 * on the window.
 */
#include "animator/views/anm_image_wnd.h"

#include <QImage>
#include <QPainter>

#include <cstring>

#include "animator/document/attribute_frame.h"
#include "animator/document/frame_drawing.h"
#include "animator/settings/anm_preferences.h"
#include "core/model/image.h"
#include "core/model/image_exports.h"
#include "core/pixels/fill_image.h"

void AnmImageDeleter::operator()(dDirectImage* image) const {
    dDestroyImage(image);
}

AnmImagePtr MakeScreenImage(int w, int h, const ARGB& colour) {
    AnmImagePtr image(dCreateDirectImage());
    // The library calls report success with 0. The first failure skips the rest, and the smart
    // pointer destroys the half-made image.
    if (!image || image->set_dimension(w, h, nullptr) != 0 ||
        dCreateColor1Image(image.get(), colour) != 0)
        return nullptr;
    return image;
}

bool CopyScreenImage(const dDirectImage& source, dDirectImage& destination) {
    if (source.width() != destination.width() || source.height() != destination.height())
        return false;
    // Both images must hold 4 bytes per pixel. Rows are copied one at a time through their own
    // pointers, so the two line sizes may differ.
    const size_t bytes = size_t(source.width()) * 4;
    for (int y = 0; y < source.height(); ++y)
        std::memcpy(destination.pixels(y), source.pixels(y), bytes);
    return true;
}

bool CAnmImageWnd::take_frame_list(const std::vector<AnmFrame*>* frames) {
    m_frames = frames;
    // Cleared before the search, so that the attribute frame of an earlier list does not survive a
    // null list or one without such a frame.
    m_attribute = nullptr;
    if (!frames) return false;
    for (AnmFrame* frame : *frames) {
        if (frame->IsAttribute()) {
            m_attribute = static_cast<AttributeFrame*>(frame);
            break;
        }
    }
    return m_attribute != nullptr;
}

ARGB CAnmImageWnd::GetBackgroundColor() const {
    if (!m_attribute || !m_attribute->HasGlobalPalette()) return ARGB(255, 0, 0, 0);
    const dColormap& colormap = m_attribute->GetColormap();
    const int index = m_attribute->GetBackgroundIndex();
    // An index past the palette falls back to black: with 16 entries, 15 is the last one used.
    if (index >= colormap.size()) return ARGB(255, 0, 0, 0);
    const dColorPacket& e = colormap[index];
    return ARGB(255, e.r, e.g, e.b);
}

void CAnmImageWnd::DrawFramesBefore(dDirectImage* image, const AnmFrame* stop) const {
    const ARGB background = GetBackgroundColor();
    // The fill wipes whatever the image held, so a caller may reuse one image; without a list just
    // the colour remains.
    dCreateColor1Image(image, background);
    if (m_frames) CompositeFramesBefore(*m_frames, stop, background, image);
}

void CAnmImageWnd::DrawGridLines(QPainter& painter) const {
    if (!m_showGrid) return;
    const int step = GridStep();
    // A step of 1 would cover the whole window, and with 0 the loops below would not advance. Grid
    // width 5 at zoom 0.25 truncates to 1 and draws nothing.
    if (step <= 1) return;
    // The pen and the render hint are restored at the end, because the caller goes on drawing with
    // the same painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(int(m_gridColor & 0xFF), int(m_gridColor >> 8 & 0xFF),
                               int(m_gridColor >> 16 & 0xFF)),
                        0));
    for (int x = 0; x < width(); x += step)
        painter.drawLine(x, 0, x, height() - 1);
    for (int y = 0; y < height(); y += step)
        painter.drawLine(0, y, width() - 1, y);
    painter.restore();
}

void CAnmImageWnd::LoadGridSettings(const CAnmPreferences& preferences) {
    m_showGrid = preferences.show_grid;
    m_gridWidth = preferences.grid_width;
    m_gridColor = uint32_t(preferences.grid_color);
}

void CAnmImageWnd::draw_stretched(QPainter& painter, const dDirectImage& image) const {
    // QImage wraps the pixels without copying them, so the image has to live until the draw is
    // done. Rows must follow each other from row 0 at a distance of line_size bytes.
    const QImage view(reinterpret_cast<const uchar*>(image.pixels(0)), image.width(),
                      image.height(), image.line_size(), QImage::Format_RGB32);
    // The size is truncated: 101 pixels at zoom 1.5 become 151.
    const QRect target(0, 0, int(image.width() * m_zoom), int(image.height() * m_zoom));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, view);
}
