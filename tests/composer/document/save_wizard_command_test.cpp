/*
 * Runs the Save Wizard command on a small document and checks the two images its hook receives,
 * one of the canvas and one of the objects. A helper runs the command in its constructor, so each
 * block sees the document as it stands at that moment: nothing selected, then one object selected,
 * then that object moved off the canvas.
 */
#include <gtest/gtest.h>

#include "composer/document/document_commands.h"
#include "composer/document/document_fixtures.h"
#include "core/model/image.h"
#include "core/model/image_exports.h"

namespace {

// The two images the Save Wizard command hands to the wizard.
struct Images {
    dDirectImage* canvas = nullptr;
    dDirectImage* objects = nullptr;
    // The hook fills both pointers during Run; from then on this object owns the images.
    explicit Images(CComposerDoc& doc) {
        ComCommandHooks hooks;
        hooks.save_wizard = [this](dDirectImage* c, dDirectImage* o) { canvas = c, objects = o; };
        CComDocCommands commands(doc, hooks);
        EXPECT_TRUE(commands.Run(kCmdSaveWizard));
    }
    ~Images() {
        dDestroyDirectImage(canvas);
        dDestroyDirectImage(objects);
    }
};

} // namespace

TEST(SaveWizardCommand, CanvasFollowsTheSelectionAndObjectsAreFlattened) {
    CComposerDoc doc(8);
    doc.SetCanvasSize(40, 30);
    CComDib* red = doc.AddObject(MakeObject(10, 10, 5, 5, 0xFFFF0000u), false);
    CComDib* blue = doc.AddObject(MakeObject(10, 10, 35, 25, 0xFF0000FFu), false);
    {
        const Images all(doc);
        ASSERT_NE(all.canvas, nullptr);
        EXPECT_EQ(all.canvas->width(), 40);
        EXPECT_EQ(all.canvas->pixels(5)[5], 0xFFFF0000u);
        ASSERT_NE(all.objects, nullptr);
        EXPECT_EQ(all.objects->width(), 40); // from 5 to 45
        EXPECT_EQ(all.objects->pixels(0)[0], 0xFFFF0000u);
        // Row 0 is y 5, where only red lies; blue starts at row 20.
        EXPECT_EQ(all.objects->pixels(0)[39] >> 24, 0u);
    }
    doc.GetSelection().AddTail(blue);
    {
        const Images one(doc);
        ASSERT_NE(one.canvas, nullptr);
        // Blue starts at (35, 25) and the canvas ends at (40, 30), which leaves 5 by 5 pixels.
        EXPECT_EQ(one.canvas->width(), 5); // the part of the canvas under the selection
        EXPECT_EQ(one.canvas->height(), 5);
        ASSERT_NE(one.objects, nullptr);
        EXPECT_EQ(one.objects->width(), 10);
    }
    blue->MoveTo(100, 100);
    {
        const Images outside(doc);
        EXPECT_EQ(outside.canvas, nullptr);
        EXPECT_NE(outside.objects, nullptr);
    }
    (void)red;
}
