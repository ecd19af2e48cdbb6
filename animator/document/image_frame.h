#pragma once
// One picture of an animation: a palette image held in an image handle, with its place on
// the logical screen, its timing, disposal, transparency and palette, and the GIF page it
// is read from and written as.

#include <cstdint>
#include <span>
#include <string>

#include "animator/document/anm_frame.h"
#include "core/model/image_ptr.h"
#include "toolkit/v_image_handle.h"

class AttributeFrame;
class dColormap;
class dGifImageData;
class dPseudoImage;

/// What the player does with a frame before it draws the next one: the codes a GIF file's
/// graphic control stores.
enum FrameDisposal : int {
    kDisposalUnspecified = 0, ///< as leave in place
    kDisposalLeave = 1,       ///< the frame stays on the screen
    kDisposalBackground = 2,  ///< its rectangle returns to the background
    kDisposalPrevious = 3,    ///< the screen returns to what it was before the frame
};

class ImageFrame : public AnmFrame {
  public:
    /// The largest width and height of a sanitised frame.
    static constexpr int kMaxSize = 2048;
    /// Bytes between the picture's stream and the name in a clip record.
    static constexpr int kClipPropertyBytes = 24;

    /// A 1 x 1 frame at (0, 0) without owner, picture or transparency, named "Image".
    ImageFrame();
    explicit ImageFrame(AttributeFrame* owner);
    /// Copies every field, the owner, the source placement and the name; the picture
    /// through the handle's copy.
    ImageFrame(const ImageFrame& other);
    ImageFrame& operator=(const ImageFrame&) = delete;

    int Kind() const override { return kAnmFrameImage; }
    /// n + 25 + name length, n being the length of the picture's image stream; 0 when the
    /// picture cannot be written.
    int ClipRecordSize() const override;
    std::unique_ptr<uint8_t[]> ClipRecord() const override;

    /// Copies every field of `other` (owner included), its picture as a palette image.
    void Assign(const ImageFrame& other);

    /// Installs a copy of `image` as the picture (the caller keeps `image`, whose cells may
    /// be changed for the transparency mode). When the picture then has a transparent
    /// entry, the frame takes its index and turns transparency on.
    bool SetImage(dPseudoImage* image, int transparency);
    bool SetTransparent(bool on);
    /// Refused for an index outside the picture's palette, which then becomes opaque.
    bool SetTransparentIndex(int index);
    bool SetDisposal(int disposal); ///< a `FrameDisposal` code
    bool SetDelay(int delay);       ///< 0..65535 hundredths of a second
    void SetInterlace(bool on) { m_interlace = on ? 1 : 0; }
    /// On: the picture keeps its palette. Off: the picture is moved to the owner's global
    /// palette; refused when there is none or the conversion fails.
    bool SetLocalPalette(bool on);
    /// Raw stores the value; otherwise it is held between -size and the screen's edge.
    bool SetLeft(int left, bool raw);
    bool SetTop(int top, bool raw);
    /// Raw stores the value; otherwise 1..kMaxSize, the position following a shrink.
    bool SetWidth(int width, bool raw);
    bool SetHeight(int height, bool raw);
    /// Forces the size and position into range; true when anything changed.
    bool Sanitize();
    /// 0 left to right, 1 top to bottom.
    bool Mirror(int axis);
    /// 0, 90, 180 or 270 degrees clockwise; 90 and 270 swap width and height.
    bool Rotate(int degrees);
    /// Remap: the pixels take the nearest colours of `colormap` (method of the "Dither"
    /// preference). No remap: the picture keeps its indices and takes the colours, which
    /// needs a palette of the same count.
    bool ConvertToPalette(const dColormap& colormap, bool remap);
    /// The picture's palette into `colormap` (usable, id = index); the entry count, 0 when
    /// the colormap refuses the size.
    int GetPalette(dColormap& colormap) const;
    /// True when the picture's palette has the colormap's count and colours.
    bool HasPalette(const dColormap& colormap) const;

    /// Reads one image page; false on failure (the frame may be partly set). Throws
    /// std::bad_alloc when memory runs out.
    bool FromGifPage(dGifImageData& page, AttributeFrame* owner);
    /// The frame as a new image page cut to the owner's screen (the caller's), or null.
    dGifImageData* ToGifPage() const;

    /// Takes a clip record from another frame or program: the picture, then interlace,
    /// disposal, transparency, delay, transparent index, size and position (sanitised) and
    /// the name. `localPalette` gets the record's local palette flag, which the document
    /// applies by its palette rule. False when the record is cut short or its picture
    /// cannot be read or installed.
    bool FromClipRecord(std::span<const uint8_t> record, bool& localPalette);

    void SetOwner(AttributeFrame* owner) { m_owner = owner; }
    AttributeFrame* GetOwner() const { return m_owner; }
    /// Where the frame stood in the screen of the GIF it was inserted from.
    void SetSourcePlacement(int screenWidth, int screenHeight, int left, int top);
    void ClearSourcePlacement() { m_sourcePlacement = 0; }
    void SetName(const std::string& name) { m_name = name; }

    int GetLeft() const { return m_left; }
    int GetTop() const { return m_top; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    bool HasLocalPalette() const { return m_localPalette != 0; }
    bool IsInterlaced() const { return m_interlace != 0; }
    int GetDisposal() const { return m_disposal; }
    bool IsTransparent() const { return m_transparent != 0; }
    int GetDelay() const { return m_delay; }
    int GetTransparentIndex() const { return m_transparentIndex; }
    bool HasSourcePlacement() const { return m_sourcePlacement != 0; }
    int GetSourceScreenWidth() const { return m_sourceScreenWidth; }
    int GetSourceScreenHeight() const { return m_sourceScreenHeight; }
    int GetSourceLeft() const { return m_sourceLeft; }
    int GetSourceTop() const { return m_sourceTop; }
    const std::string& GetName() const { return m_name; }
    const vImageHandle& GetPicture() const { return m_picture; }
    vImageHandle& GetPicture() { return m_picture; }

  private:
    /// The owner's screen; without an owner nothing bounds the position from the right.
    int screen_width() const;
    int screen_height() const;
    /// Makes the picture opaque, then marks the frame's index transparent.
    bool install_transparent_index();
    /// Replaces the picture by a copy of `image` (opaque, at the origin).
    bool install_picture(dPseudoImagePtr image);
    /// The 24 property bytes of the clip record.
    void write_clip_properties(uint8_t* out) const;

    int16_t m_left = 0;
    int16_t m_top = 0;
    uint16_t m_width = 1;
    uint16_t m_height = 1;
    int m_localPalette = 0;
    int m_interlace = 0;
    uint8_t m_disposal = 0;
    int m_transparent = 0;
    uint16_t m_delay = 0;
    uint8_t m_transparentIndex = 0;
    AttributeFrame* m_owner = nullptr;
    vImageHandle m_picture;
    int m_sourceScreenWidth = 0;
    int m_sourceScreenHeight = 0;
    int m_sourceLeft = 0;
    int m_sourceTop = 0;
    int m_sourcePlacement = 0;
    std::string m_name;
};
