#pragma once
// A hand-driven clock for the player and small animations for the window tests.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "animator/document/anm_doc.h"
#include "animator/document/attribute_frame.h"
#include "animator/document/image_frame.h"
#include "animator/views/anm_player_clock.h"
#include "core/model/image.h"
#include "core/model/image_exports.h"

namespace anm_view_test {

/// A clock that moves only when told. `Advance` fires every deadline it passes, each at
/// its own time; `Jump` moves past a deadline first and fires late, as a busy thread does.
class FakeClock : public AnmPlayerClock {
  public:
    int64_t Now() const override { return now; }
    void Arm(int64_t at, std::function<void()> call) override {
        deadline = at;
        fire = std::move(call);
    }
    void Disarm() override { deadline = -1; }

    void Advance(int64_t ms) {
        const int64_t target = now + ms;
        while (deadline >= 0 && deadline <= target) {
            now = deadline;
            deadline = -1;
            auto call = fire;
            call();
        }
        now = target;
    }
    void Jump(int64_t ms) {
        now += ms;
        if (deadline >= 0 && deadline <= now) {
            deadline = -1;
            auto call = fire;
            call();
        }
    }

    int64_t now = 0;
    int64_t deadline = -1;
    std::function<void()> fire;
};

struct ImageDeleter {
    void operator()(dImage* image) const { dDestroyImage(image); }
};

using PseudoImagePtr = std::unique_ptr<dPseudoImage, ImageDeleter>;

/// A w x h picture of a four-entry palette (0 black, 1 red, 2 green, 3 blue): a filled
/// square of `colour` with a border of index 0, which a transparent frame leaves out.
inline PseudoImagePtr ColourPicture(int w, int h, int colour) {
    PseudoImagePtr image(dCreatePseudoImage());
    image->set_dimension(w, h, nullptr);
    dColormap map(4);
    map.set_color(0, 0, 0, 0, 255);
    map.set_color(1, 230, 40, 40, 255);
    map.set_color(2, 40, 200, 60, 255);
    map.set_color(3, 50, 80, 230, 255);
    image->set_colormap(map);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool border = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
            image->pixels(y)[x] = uint16_t(0xFF00 | (border ? 0 : colour));
        }
    return image;
}

/// A transparent frame of `picture` at (left, top).
inline std::unique_ptr<ImageFrame> FrameOf(AttributeFrame* owner, dPseudoImage& picture, int left,
                                           int top) {
    auto frame = std::make_unique<ImageFrame>(owner);
    frame->SetImage(&picture, 1);
    frame->SetWidth(picture.width(), true);
    frame->SetHeight(picture.height(), true);
    frame->SetLeft(left, true);
    frame->SetTop(top, true);
    return frame;
}

/// A frame of ColourPicture(w, h, colour) at (left, top).
inline std::unique_ptr<ImageFrame> ColourFrame(AttributeFrame* owner, int w, int h, int colour,
                                               int left, int top) {
    return FrameOf(owner, *ColourPicture(w, h, colour), left, top);
}

/// Makes `row` the caret and the only selected row of `doc`.
inline void MakeCurrent(CAnmDoc& doc, int row) {
    for (int r = 0; r < doc.GetFrameCount(); ++r)
        doc.SelectRow(r, false);
    doc.SetCaretIndex(row);
    doc.SelectRow(row, true);
}

/// Sets up `doc` as a w x h screen with a grey global background and the frames given.
inline void MakeAnimation(CAnmDoc& doc, int w, int h,
                          std::vector<std::unique_ptr<ImageFrame>> frames) {
    AttributeFrame* a = doc.GetAttributeFrame();
    dColormap map(2);
    map.set_color(0, 0, 0, 0, 255);
    map.set_color(1, 200, 200, 200, 255);
    a->SetColormap(map);
    a->SetGlobalPalette(true);
    a->SetBackgroundIndex(1);
    a->SetAutoSize(false);
    a->SetWidth(w);
    a->SetHeight(h);
    std::vector<AnmFrame*> raw;
    for (auto& frame : frames) {
        frame->SetOwner(a);
        raw.push_back(frame.release());
    }
    doc.InsertFrames(raw, nullptr, false);
}

/// Three 20 x 20 frames on a 60 x 40 screen: red at (0, 0), green at (20, 10), blue at
/// (40, 20), with delays 10, 20 and 5.
inline void MakeThreeFrames(CAnmDoc& doc) {
    std::vector<std::unique_ptr<ImageFrame>> frames;
    frames.push_back(ColourFrame(nullptr, 20, 20, 1, 0, 0));
    frames.push_back(ColourFrame(nullptr, 20, 20, 2, 20, 10));
    frames.push_back(ColourFrame(nullptr, 20, 20, 3, 40, 20));
    frames[0]->SetDelay(10);
    frames[1]->SetDelay(20);
    frames[2]->SetDelay(5);
    frames[0]->SetName("red");
    frames[1]->SetName("green");
    frames[2]->SetName("blue");
    MakeAnimation(doc, 60, 40, std::move(frames));
}

/// The colour of a screen pixel without its alpha.
inline uint32_t Rgb(const dDirectImage& image, int x, int y) {
    return image.pixels(y)[x] & 0xFFFFFF;
}

} // namespace anm_view_test
