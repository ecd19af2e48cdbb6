#pragma once
// What a GIF file keeps once: the logical screen, the global palette, the background index
// and the loop count. Every document has exactly one, as the first element of its list.

#include <cstdint>

#include "animator/document/anm_frame.h"
#include "core/model/colormap.h"

class dGifApplicationExtension;
struct dGifLogicalScreenDescriptor;

class AttributeFrame : public AnmFrame {
  public:
    /// The most plays a GIF loop block can ask for: its 16-bit repeat count 65535 plus the
    /// first play. The document keeps it so that such a file is saved as it was read.
    static constexpr int kMaxLoopCount = 65536;

    /// A 1 x 1 screen without a global palette, a one-entry black colormap, looping for
    /// ever (loop count 1) and sized from its images.
    AttributeFrame();
    AttributeFrame(const AttributeFrame&) = default;
    AttributeFrame& operator=(const AttributeFrame&) = default;

    int Kind() const override { return kAnmFrameAttribute; }

    /// Every setter returns false and leaves its field alone for a value out of range.
    bool SetWidth(int width);   ///< 0..65535
    bool SetHeight(int height); ///< 0..65535
    void SetGlobalPalette(bool on) { m_globalPalette = on ? 1 : 0; }
    void SetInfinite(bool on) { m_infinite = on ? 1 : 0; }
    void SetAutoSize(bool on) { m_autoSize = on ? 1 : 0; }
    /// Below the colormap's count with a global palette, below 256 without.
    bool SetBackgroundIndex(int index);
    /// Copies the colormap; true when the copy has at least one entry.
    bool SetColormap(const dColormap& colormap);
    /// 1..kMaxLoopCount plays.
    bool SetLoopCount(int count);

    /// Takes every field of `other` through the setters (colormap first, so the background
    /// index is checked against the new palette).
    void CopyAttributes(const AttributeFrame& other);

    /// Width, height, global flag and (with the flag) background index of a read file.
    void ReadScreenDescriptor(const dGifLogicalScreenDescriptor& screen);
    /// The screen descriptor as this frame writes it: colour resolution 7, no sort, the
    /// table size of the colormap with a global palette.
    void WriteScreenDescriptor(dGifLogicalScreenDescriptor& screen) const;
    /// Takes the repeat count of a file's loop block: 0 loops for ever, n > 0 plays n + 1
    /// times. Without a block (n < 0) the animation plays once.
    void ReadLoopValue(int n);
    /// The "NETSCAPE2.0" loop block (the caller's), or null when the animation plays once.
    dGifApplicationExtension* MakeLoopExtension() const;

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    bool HasGlobalPalette() const { return m_globalPalette != 0; }
    int GetBackgroundIndex() const { return m_backgroundIndex; }
    const dColormap& GetColormap() const { return m_colormap; }
    bool IsInfinite() const { return m_infinite != 0; }
    int GetLoopCount() const { return m_loopCount; }
    bool IsAutoSize() const { return m_autoSize != 0; }

  private:
    uint16_t m_width = 1;
    uint16_t m_height = 1;
    int m_globalPalette = 0;
    uint8_t m_backgroundIndex = 0;
    dColormap m_colormap;
    int m_infinite = 1;
    /// Plays, 1..kMaxLoopCount (one more than a 16-bit field holds, see kMaxLoopCount).
    int32_t m_loopCount = 1;
    int m_autoSize = 1;
};
