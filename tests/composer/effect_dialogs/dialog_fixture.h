/*
 * Sets up the surroundings an effect dialog needs and takes them down after each test. The dialogs
 * reach the document and the host through global setters, so both are installed in SetUp and
 * withdrawn in TearDown. Tests compare shown() with the saved pixels, and read the action count,
 * the step count and the collected messages.
 */
#pragma once
// A document with one selected 40 x 20 picture at (30, 20), an active view that records
// undo actions into the document, and the effect host, for the effect dialogs' tests.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "composer/document/active_document.h"
#include "composer/document/com_image.h"
#include "composer/document/com_rect.h"
#include "composer/document/composer_doc.h"
#include "composer/document/undo_recording_view.h"
#include "composer/effects/effect_dispatch.h"
#include "composer/res/com_messages.h"
#include "core/model/image.h"
#include "core/model/image_exports.h"
#include "support/settings_sandbox.h"

// Copies the pixels row by row, top row first. A null image gives an empty vector, so two missing
// images compare equal.
inline std::vector<uint32_t> PixelsOf(const dDirectImage* image) {
    std::vector<uint32_t> out;
    for (int32_t y = 0; image && y < image->height(); ++y)
        out.insert(out.end(), image->pixels(y), image->pixels(y) + image->width());
    return out;
}

class EffectDialogTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(doc.OnNewDocument());
        SetActiveDocument(&doc);
        picture = doc.NewImageObject(40, 20, 30, 20, false);
        ASSERT_TRUE(picture);
        // Green grows with x and blue with y: the pixel at (10, 5) is 0xFF003C32. Red stays 0 and
        // no channel passes 190, so the picture is dark and a shifted or mirrored result differs
        // from it.
        dDirectImage* image = picture->GetImage(kSourceImage);
        // An opaque picture with a transparent right quarter, so that a shadow shows its
        // silhouette.
        for (int32_t y = 0; y < image->height(); ++y)
            for (int32_t x = 0; x < image->width(); ++x)
                image->pixels(y)[x] = x < 30 ? 0xFF000000u | uint32_t(x * 6 << 8 | y * 10) : 0;
        picture->SetImage(dCreateDirectImage(image));
        doc.SelectObject(picture);
        // Creating the picture must not count: after this, steps() starts from 0 and counts what
        // the dialogs add.
        doc.GetUndoManager().Clear();
        original = PixelsOf(shown());
        EffectHost host;
        host.active_view = [this] { return &view; };
        host.message_box = [this](const char* text) { messages.push_back(text); };
        SetEffectHost(host);
    }
    void TearDown() override {
        // The host's callbacks capture this fixture, so they must go before it does.
        SetEffectHost({});
        SetActiveDocument(nullptr);
    }

    const dDirectImage* shown() const { return picture->GetImage(kShownImage); }
    RECT bounds() const {
        RECT rect;
        picture->GetBoundRect(rect);
        return rect;
    }
    int steps() { return doc.GetUndoManager().GetStepCount(); }

    SettingsSandbox settings;
    CComposerDoc doc{16};
    // The view refers to the document, so it is declared after it: built later and destroyed
    // first.
    UndoRecordingView view{doc};
    CComImage* picture = nullptr;
    std::vector<uint32_t> original;
    std::vector<std::string> messages;
};
