#pragma once
// The common base of the animation's frames. A document is an ordered list of frames: one
// attribute frame first (what the GIF keeps once per file), then image and comment frames
// in the order they are written to the file.

#include <cstdint>
#include <memory>

#include "platform/documents/serial_object.h"

/// The kind numbers of the frame classes.
enum AnmFrameKind : int {
    kAnmFrameNone = -1,
    kAnmFrameAttribute = 1,
    kAnmFrameImage = 2,
    kAnmFrameComment = 3,
};

/// A frame is a platform object so that it can travel as the object of an update hint.
class AnmFrame : public platform::CObject {
  public:
    ~AnmFrame() override = default;

    virtual int Kind() const { return kAnmFrameNone; }
    /// The size of the frame's clip record; -1 for frames that never go to the clipboard,
    /// 0 when the record cannot be made.
    virtual int ClipRecordSize() const { return -1; }
    /// A new buffer holding the clip record (the caller's), or null.
    virtual std::unique_ptr<uint8_t[]> ClipRecord() const { return nullptr; }

    bool IsAttribute() const { return Kind() == kAnmFrameAttribute; }
    bool IsImage() const { return Kind() == kAnmFrameImage; }
    bool IsComment() const { return Kind() == kAnmFrameComment; }

  protected:
    AnmFrame() = default;
    AnmFrame(const AnmFrame&) = default;
    AnmFrame& operator=(const AnmFrame&) = default;
};
