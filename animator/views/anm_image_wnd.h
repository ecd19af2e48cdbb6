#pragma once
// The common base of the player and the frame canvas: the frame list they show, the zoom,
// the grid, the "Show Active Only" switch, and how the logical screen looks just before a
// given frame is shown. Off-screen bitmaps are true-colour images of the logical-screen
// size, stretched onto the window by the zoom without smoothing.

#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/model/color_values.h"

class AnmFrame;
class AttributeFrame;
class CAnmPreferences;
class dDirectImage;

/// Destroys a library image.
struct AnmImageDeleter {
    void operator()(dDirectImage* image) const;
};
using AnmImagePtr = std::unique_ptr<dDirectImage, AnmImageDeleter>;

/// A new opaque image of w x h filled with `colour`; null on failure.
AnmImagePtr MakeScreenImage(int w, int h, const ARGB& colour);

/// Copies the pixels of one image into another of the same size; false when they differ.
bool CopyScreenImage(const dDirectImage& source, dDirectImage& destination);

class CAnmImageWnd : public QWidget {
  public:
    explicit CAnmImageWnd(QWidget* parent = nullptr) : QWidget(parent) {}

    /// Remembers the list (the document's, which outlives the window); true when it has an
    /// attribute frame.
    virtual bool SetFrameList(const std::vector<AnmFrame*>* frames) = 0;

    /// The background entry of the global palette, else black; opaque.
    ARGB GetBackgroundColor() const;
    /// Fills `image` with the background colour and composites the frames before `stop`
    /// (all of them for null) by their disposal methods, at zoom 1: the screen as the
    /// animation leaves it just before `stop` is shown.
    void DrawFramesBefore(dDirectImage* image, const AnmFrame* stop) const;
    /// Draws the grid over the client area when it is on and its step is above 1.
    void DrawGridLines(QPainter& painter) const;
    /// The grid width times the zoom, truncated.
    int GridStep() const { return int(m_gridWidth * m_zoom); }

    /// Takes "Show Grid", "Grid Width" and "Grid Color" from the preferences.
    void LoadGridSettings(const CAnmPreferences& preferences);

    void MarkRedraw() { m_redraw = true; }
    bool NeedsRedraw() const { return m_redraw; }
    AttributeFrame* GetAttributeFrame() const { return m_attribute; }
    const std::vector<AnmFrame*>* GetFrameList() const { return m_frames; }

    double m_zoom = 1.0;
    bool m_showGrid = false;
    int m_gridWidth = 0;
    /// 0x00BBGGRR.
    uint32_t m_gridColor = 0xFF;
    bool m_showActiveOnly = false;

  protected:
    /// Remembers the list and its first attribute frame; true when there is one.
    bool take_frame_list(const std::vector<AnmFrame*>* frames);
    /// Draws `image` stretched to (0, 0, w × zoom, h × zoom) by nearest pixel.
    void draw_stretched(QPainter& painter, const dDirectImage& image) const;

    const std::vector<AnmFrame*>* m_frames = nullptr;
    AttributeFrame* m_attribute = nullptr;
    bool m_redraw = false;
};
