/*
 * Checks how an effect is run on a picture object and how its options are opened. Recording
 * windows take the places of the main window, the view and a dialog, and the fixture routes the
 * effect host's callbacks into lists. A test builds a picture, calls ApplyEffectToObject or
 * RunEffectOptions, and then compares pixels and logged messages. The host and the main window are
 * global state, so they are set before each test and cleared after it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "composer/document/active_document.h"
#include "composer/document/com_image.h"
#include "composer/document/com_rect.h"
#include "composer/document/composer_doc.h"
#include "composer/effects/effect_dispatch.h"
#include "composer/effects/effect_factory.h"
#include "composer/effects/effect_table.h"
#include "composer/progress/report_progress.h"
#include "composer/res/com_messages.h"
#include "core/model/image_exports.h"
#include "platform/messages/main_window.h"
#include "platform/messages/message_bus.h"
#include "toolkit/effects/button_effect.h"
#include "toolkit/effects/effect_test_images.h"
#include "toolkit/effects/photo_effects.h"
#include "toolkit/effects/shadow_effect.h"
#include "toolkit/undo/undo_manager.h"

namespace {

using platform::LPARAM;
using platform::MessageTarget;
using platform::WPARAM;

/// A window that writes down the messages it receives.
struct Recorder : MessageTarget {
    struct Entry {
        uint32_t message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Entry> log;

    // Each handler captures this, so a Recorder must stay where it was built; a copied handler
    // would still write to the first object's log.
    explicit Recorder(std::vector<uint32_t> messages) {
        for (uint32_t m : messages)
            on_message(m, [this, m](WPARAM w, LPARAM l) {
                log.push_back({m, w, l});
                return platform::LRESULT(0);
            });
    }
    // Counts the entries that match in both message and wParam; lParam is ignored.
    int Count(uint32_t message, WPARAM wParam) const {
        int n = 0;
        for (const Entry& e : log)
            n += e.message == message && e.wParam == wParam;
        return n;
    }
};

/// The active view: keeps the undo actions it is given, as the document's pending step.
struct View : Recorder {
    // Owns the actions. They are raw pointers in the message and would leak if the handler did not
    // take them over.
    std::vector<std::unique_ptr<CQarUndoAction>> pending;
    /// The rectangles of WM_COM_OBJECTCHANGED, which live only during the send.
    std::vector<RECT> changed;
    // Only the commit message gets the plain recording handler; the other two need more than an
    // entry in the log and are set up here.
    View() : Recorder({WM_COM_COMMITUNDO}) {
        on_message(WM_COM_OBJECTCHANGED, [this](WPARAM w, LPARAM l) {
            log.push_back({WM_COM_OBJECTCHANGED, w, l});
            changed.push_back(*reinterpret_cast<const RECT*>(l));
            return platform::LRESULT(0);
        });
        on_message(WM_COM_ADDUNDO, [this](WPARAM w, LPARAM l) {
            log.push_back({WM_COM_ADDUNDO, w, l});
            // A wParam of 1 hands over one action. Otherwise the collected actions are dropped, as
            // when RestoreObject sends 0 to take back the previews.
            if (w == 1)
                pending.emplace_back(reinterpret_cast<CQarUndoAction*>(l));
            else
                pending.clear();
            return platform::LRESULT(0);
        });
    }
};

// Makes an opaque picture whose colours change with row and column, so that moved or altered
// pixels show up. Column 2, row 3 gives red 18, green 21 and blue 6, or FF121506.
std::unique_ptr<CComImage> MakePicture(int32_t w, int32_t h, int32_t x, int32_t y) {
    auto picture = std::make_unique<CComImage>();
    picture->MoveTo(x, y);
    picture->CreateImage(w, h);
    dDirectImage* image = picture->GetImage(kSourceImage);
    for (int32_t row = 0; row < h; ++row)
        for (int32_t col = 0; col < w; ++col)
            image->pixels(row)[col] = 0xFF000000u | uint32_t(col * 9) << 16 |
                                      uint32_t(row * 7) << 8 | uint32_t((col * row) & 0xFF);
    return picture;
}

class EffectDispatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::SetMainWindow(&main_);
        EffectHost host;
        // The flag is read on each call, so a test can take the view away after SetUp has run.
        host.active_view = [this] { return with_view_ ? &view_ : nullptr; };
        host.set_progress_target = [this](MessageTarget* t) { targets_.push_back(t); };
        host.message_box = [this](const char* text) { boxes_.push_back(text); };
        host.run_options_dialog = [this](int32_t id, int32_t dialog) {
            dialogs_.push_back({id, dialog});
            return 1;
        };
        SetEffectHost(host);
    }
    // The callbacks capture this and the main window is a member, so both registrations have to go
    // before the fixture is destroyed.
    void TearDown() override {
        SetEffectHost({});
        platform::SetMainWindow(nullptr);
    }

    Recorder main_{{WM_COM_PROGRESS, WM_COM_SHOWTOOLPANE}};
    View view_;
    bool with_view_ = true;
    std::vector<MessageTarget*> targets_;
    std::vector<std::string> boxes_;
    std::vector<std::pair<int32_t, int32_t>> dialogs_;
};

// The result tells the cases apart: -1 for an id outside 1 to 41, and 1 without a dialog for
// effect 31, which has no options. Effect 21 asks the main window for a tool pane instead, while
// effect 36 reaches the dialog callback with its dialog id.
TEST_F(EffectDispatchTest, RunEffectOptionsDispatchesById) {
    EXPECT_EQ(RunEffectOptions(0), -1);
    EXPECT_EQ(RunEffectOptions(42), -1);
    EXPECT_EQ(RunEffectOptions(-3), -1);
    EXPECT_EQ(RunEffectOptions(31), 1);
    EXPECT_TRUE(dialogs_.empty());
    EXPECT_EQ(RunEffectOptions(21), 1);
    EXPECT_EQ(main_.Count(WM_COM_SHOWTOOLPANE, kPaneCross), 1);
    EXPECT_TRUE(dialogs_.empty());
    EXPECT_EQ(RunEffectOptions(36), 1);
    ASSERT_EQ(dialogs_.size(), 1u);
    EXPECT_EQ(dialogs_[0], std::make_pair(36, 333));
    // With an empty host there is no callback to run a dialog, so the same id that worked above
    // now gives -1.
    SetEffectHost({});
    EXPECT_EQ(RunEffectOptions(36), -1);
}

TEST_F(EffectDispatchTest, DirectApplyIsOneUndoableStep) {
    auto picture = MakePicture(24, 16, 10, 20);
    const std::vector<uint32_t> before = Pixels(picture->GetImage(kShownImage));
    std::unique_ptr<kroEffect> posterize(CreateEffect(36));
    // The expected pixels are computed from the shown image before the object is changed. apply
    // returns a new image that belongs to the caller, hence the dDestroyDirectImage below.
    dDirectImage* expected = posterize->apply(picture->GetImage(kShownImage));
    ASSERT_TRUE(ApplyEffectToObject(picture.get(), picture.get(), 36, posterize.get(), nullptr,
                                    true, true, 0, 0));
    EXPECT_EQ(Pixels(picture->GetImage(kShownImage)), Pixels(expected));
    dDestroyDirectImage(expected);
    EXPECT_EQ(picture->GetPosition().x, 10);
    // The progress callback must be gone from the image after the run; left behind, it could be
    // called when no run is in progress.
    EXPECT_EQ(picture->GetImage(kShownImage)->monitor_arg()->callback, nullptr);
    EXPECT_EQ(view_.Count(WM_COM_ADDUNDO, 1), 1);
    EXPECT_EQ(view_.Count(WM_COM_OBJECTCHANGED, WPARAM(picture.get())), 1);
    EXPECT_EQ(view_.Count(WM_COM_COMMITUNDO, 1), 1);
    // No dialog was passed, so the end of the run is reported to the main window.
    EXPECT_EQ(main_.Count(WM_COM_PROGRESS, kProgressDone), 1);
    EXPECT_TRUE(boxes_.empty());
    ASSERT_EQ(view_.pending.size(), 1u);
    view_.pending[0]->Undo();
    EXPECT_EQ(Pixels(picture->GetImage(kShownImage)), before);
}

// A failed run must leave the pixels and the undo history alone, show one message, and still
// report its end so that the dialog is not left waiting. A null object is treated as the same kind
// of failure.
TEST_F(EffectDispatchTest, AFailedEffectChangesNothingAndShowsTheMessage) {
    auto picture = MakePicture(8, 8, 0, 0);
    const std::vector<uint32_t> before = Pixels(picture->GetImage(kShownImage));
    Recorder dialog({WM_COM_PROGRESS});
    // A border of 30 pixels does not fit an 8 x 8 picture.
    std::unique_ptr<kroEffect> border(CreateEffect(6));
    EXPECT_FALSE(ApplyEffectToObject(picture.get(), picture.get(), 6, border.get(), &dialog, true,
                                     true, 0, 0));
    EXPECT_EQ(Pixels(picture->GetImage(kShownImage)), before);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], "The effect was not executed correctly.");
    EXPECT_EQ(dialog.Count(WM_COM_PROGRESS, kProgressDone), 1);
    // The view hears nothing at all: no action, no change and no commit.
    EXPECT_TRUE(view_.log.empty());

    EXPECT_FALSE(
        ApplyEffectToObject(nullptr, picture.get(), 6, border.get(), &dialog, true, true, 0, 0));
    EXPECT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(dialog.Count(WM_COM_PROGRESS, kProgressDone), 2);
}

TEST_F(EffectDispatchTest, EscapeDuringTheRunCancelsIt) {
    auto picture = MakePicture(40, 30, 0, 0);
    const std::vector<uint32_t> before = Pixels(picture->GetImage(kShownImage));
    // The main window's answer to the first progress report: the user pressed Escape.
    main_.on_message(WM_COM_PROGRESS, [this](WPARAM w, LPARAM l) {
        main_.log.push_back({WM_COM_PROGRESS, w, l});
        if (w == kProgressStep) ProgressCancelFlag = 1;
        return platform::LRESULT(0);
    });
    Recorder dialog({WM_COM_PROGRESS});
    std::unique_ptr<kroEffect> oil(CreateEffect(14));
    EXPECT_FALSE(ApplyEffectToObject(picture.get(), picture.get(), 14, oil.get(), &dialog, false,
                                     true, 0, 0));
    EXPECT_EQ(Pixels(picture->GetImage(kShownImage)), before);
    EXPECT_TRUE(boxes_.empty()); // a cancel is no failure
    EXPECT_EQ(dialog.Count(WM_COM_PROGRESS, kProgressDone), 1);
    ASSERT_FALSE(main_.log.empty());
    // Escape may cancel: the low word of the step reports is 1.
    EXPECT_EQ(platform::LowWord(uintptr_t(main_.log[0].lParam)), 1);
    EXPECT_EQ(targets_.front(), &dialog);
    // The dialog is the progress target only for the length of the run; afterwards the target is
    // cleared, even when the run was cancelled.
    EXPECT_EQ(targets_.back(), nullptr);
    EXPECT_TRUE(view_.pending.empty());
    EXPECT_EQ(picture->GetImage(kShownImage)->monitor_arg()->callback, nullptr);
}

// Follows a dialog session: each preview applies the effect to the backup and puts the result into
// the picture, with commit off. The view thus gathers one action per preview, and RestoreObject
// both copies the backup back and has those actions dropped.
TEST_F(EffectDispatchTest, PreviewsThenRestoreLeaveTheObjectAndNoStep) {
    auto picture = MakePicture(20, 20, 5, 5);
    // Clone returns the base type, so the image is reached by a cast. backup_dib remains the
    // owner, and backup only points into it.
    std::unique_ptr<CComDib> backup_dib(picture->Clone());
    auto* backup = dynamic_cast<CComImage*>(backup_dib.get());
    ASSERT_TRUE(backup);
    const std::vector<uint32_t> before = Pixels(picture->GetImage(kShownImage));
    std::unique_ptr<kroEffect> negative(CreateEffect(34));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(ApplyEffectToObject(picture.get(), backup, 34, negative.get(), nullptr, false,
                                        true, 0, 0));
    EXPECT_EQ(view_.pending.size(), 3u);
    // Every preview starts from the backup, not from the previous preview.
    EXPECT_NE(Pixels(picture->GetImage(kShownImage)), before);
    RestoreObject(picture.get(), backup, nullptr);
    EXPECT_EQ(Pixels(picture->GetImage(kShownImage)), before);
    EXPECT_TRUE(view_.pending.empty());
    EXPECT_EQ(view_.log.back().message, WM_COM_ADDUNDO);
    EXPECT_EQ(view_.log.back().wParam, 0u);
    EXPECT_EQ(view_.Count(WM_COM_COMMITUNDO, 1), 0);

    // A call with apply off and commit on only commits.
    EXPECT_TRUE(
        ApplyEffectToObject(picture.get(), backup, 34, nullptr, nullptr, true, false, 0, 0));
    EXPECT_EQ(view_.Count(WM_COM_COMMITUNDO, 1), 1);
    EXPECT_EQ(Pixels(picture->GetImage(kShownImage)), before);
}

// A shadow up and to the left enlarges the image on those sides. The object has to move by the
// picture's offset inside the new image, or the picture would appear to jump: position plus offset
// must again give 100 and 50.
TEST_F(EffectDispatchTest, AShadowKeepsThePictureInPlace) {
    auto picture = MakePicture(20, 20, 100, 50);
    const uint32_t corner = picture->GetImage(kShownImage)->pixels(0)[0];
    kroEffectShadow shadow;
    shadow.offset_x = -5;
    shadow.offset_y = -5;
    shadow.blur = 2;
    RECT old_rect;
    // Taken before the run, because the area reported as changed must cover the old and the new
    // outline together.
    picture->GetBoundRect(old_rect);
    ASSERT_TRUE(ApplyEffectToObject(picture.get(), picture.get(), 42, &shadow, nullptr, true, true,
                                    100, 50));
    const dPoint at = picture->GetPosition();
    EXPECT_LT(at.x, 100);
    EXPECT_LT(at.y, 50);
    EXPECT_EQ(at.x + shadow.position_x, 100);
    EXPECT_EQ(at.y + shadow.position_y, 50);
    EXPECT_EQ(picture->GetImage(kShownImage)->pixels(shadow.position_y)[shadow.position_x], corner);
    ASSERT_EQ(view_.Count(WM_COM_OBJECTCHANGED, WPARAM(picture.get())), 1);
    RECT new_rect;
    picture->GetBoundRect(new_rect);
    EXPECT_TRUE(view_.changed.back() == UnionRect(old_rect, new_rect));
}

TEST_F(EffectDispatchTest, TheBevelRaisesAButtonShapeAndKeepsItsOutline) {
    // A grey button: a disc on a transparent square.
    auto button = MakePicture(24, 24, 0, 0);
    dDirectImage* shape = button->GetImage(kSourceImage);
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 24; ++x) {
            // The comparison with 11 squared is strict, so column 12 is inside from row 2 to row
            // 22. Those two rows, read below, are the disc's upper and lower ends.
            const bool inside = (x - 12) * (x - 12) + (y - 12) * (y - 12) < 121;
            shape->pixels(y)[x] = inside ? 0xFF808080u : 0x00808080u;
        }
    kroEffectButton bevel(3, 2);
    ASSERT_TRUE(ApplyEffectToObject(button.get(), button.get(), kEffectIdButton, &bevel, nullptr,
                                    true, true, 0, 0));
    const dDirectImage* result = button->GetImage(kShownImage);
    // 80 hex is 128; plus 32 gives 160, A0, and minus 32 gives 96, 60.
    EXPECT_EQ(result->pixels(2)[12], 0xFFA0A0A0u);  // top band: luma + 32
    EXPECT_EQ(result->pixels(22)[12], 0xFF606060u); // bottom band: luma - 32
    EXPECT_EQ(result->pixels(12)[12], 0xFF808080u); // the face stays
    EXPECT_EQ(result->pixels(0)[0] >> 24, 0u);      // the outline stays
    EXPECT_EQ(view_.Count(WM_COM_ADDUNDO, 1), 1);
}

TEST_F(EffectDispatchTest, WithoutAViewTheDocumentThatHoldsTheObjectRecordsTheStep) {
    // The host now reports no view, so the step has to reach the history through the active
    // document.
    with_view_ = false;
    CComposerDoc doc(8);
    SetActiveDocument(&doc);
    // The picture is released because the document holds it from the insert on; the plain pointer
    // is used only while the document lives.
    CComImage* picture = MakePicture(16, 16, 0, 0).release();
    doc.InsertObject(picture);
    const std::vector<uint32_t> before = Pixels(picture->GetImage(kShownImage));
    std::unique_ptr<kroEffect> grey(CreateEffect(31));
    EXPECT_TRUE(ApplyEffectToObject(picture, picture, 31, grey.get(), nullptr, true, true, 0, 0));
    EXPECT_NE(Pixels(picture->GetImage(kShownImage)), before);
    EXPECT_TRUE(view_.log.empty());
    EXPECT_EQ(doc.GetUndoManager().GetPosition(), 2); // the insert, then the effect
    doc.GetUndoManager().Undo();
    EXPECT_EQ(Pixels(picture->GetImage(kShownImage)), before);
    // The undo took back the effect alone: the picture is still in the document and the position
    // is 1.
    EXPECT_TRUE(doc.GetObjectStack().Contains(picture));

    // A picture of no canvas (a dialog's own copy) has no history to join.
    auto loose = MakePicture(16, 16, 0, 0);
    EXPECT_TRUE(
        ApplyEffectToObject(loose.get(), loose.get(), 31, grey.get(), nullptr, true, true, 0, 0));
    // Still 1: the effect ran on the loose picture but added nothing to the document's history.
    EXPECT_EQ(doc.GetUndoManager().GetPosition(), 1);
    // The document is local to this test, so the global pointer to it must be cleared before it is
    // destroyed.
    SetActiveDocument(nullptr);
}

} // namespace
