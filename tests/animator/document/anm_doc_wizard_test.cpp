#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "animator/document/anm_wizard_params.h"
#include "animator/document/attribute_frame.h"
#include "animator/document/image_frame.h"
#include "animator/settings/anm_app_preferences.h"
#include "doc_fixtures.h"

using namespace anm_test;

namespace {

/// Two PNG files of 100 x 50 and 40 x 80 in a temporary folder, and a document to build
/// the wizard's animation into.
class WizardBuild : public ::testing::Test {
  protected:
    WizardBuild() : saved(AnmAppPreferences()) {
        doc.AddView(&view);
        AnmAppPreferences().palette = 1;
        wide = write_png("wide.png", 100, 50, Qt::red);
        tall = write_png("tall.png", 40, 80, Qt::blue);
        params.paths = {wide, tall};
    }
    ~WizardBuild() override { AnmAppPreferences() = saved; }

    std::string write_png(const std::string& name, int w, int h, Qt::GlobalColor colour) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(QColor(colour));
        const std::string path = (folder / name).string();
        EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
        return path;
    }
    ImageFrame* image(int n) const {
        return static_cast<ImageFrame*>(doc.GetFrameAt(doc.GetImageFrameRow(n)));
    }

    CAnmPreferences saved;
    TempFolder folder;
    std::string wide, tall;
    CAnmDoc doc;
    FakeFrameView view;
    CAnmWizardParams params;
};

} // namespace

TEST_F(WizardBuild, PlacesFramesOfDifferentSizesOnAScreenFittedToThem) {
    struct Case {
        bool autosize;
        int placement;
        int wideTop, tallLeft;
    };
    // A new animation of a fixed size still gets a screen that fits the frames.
    for (const Case& c : {Case{true, 4, 15, 30}, Case{false, 8, 30, 60}}) {
        AnmAppPreferences().autosize = c.autosize;
        params.placement = c.placement;
        params.listChanged = true;
        ASSERT_TRUE(doc.BuildWizardFrames(params));
        ASSERT_EQ(doc.GetImageFrameCount(), 2);
        const AttributeFrame& screen = *doc.GetAttributeFrame();
        EXPECT_EQ(screen.GetWidth(), 100);
        EXPECT_EQ(screen.GetHeight(), 80);
        EXPECT_EQ(screen.IsAutoSize(), c.autosize);
        EXPECT_EQ(image(0)->GetLeft(), 0);
        EXPECT_EQ(image(0)->GetTop(), c.wideTop) << c.placement;
        EXPECT_EQ(image(1)->GetLeft(), c.tallLeft) << c.placement;
        EXPECT_EQ(image(1)->GetTop(), 0);
        // What the build fitted is no step to undo.
        EXPECT_FALSE(doc.GetUndoManager().CanUndo());
    }
}

TEST_F(WizardBuild, SetsDelayAndRepetitionAndRereadsOnlyAChangedList) {
    std::vector<int> progress;
    params.progress = [&](int index) { progress.push_back(index); };
    params.delayMs = 155;
    params.loopCount = 3;
    ASSERT_TRUE(doc.BuildWizardFrames(params));
    EXPECT_EQ(progress, (std::vector<int>{0, 1}));
    EXPECT_EQ(image(0)->GetDelay(), 15);
    EXPECT_EQ(image(1)->GetDelay(), 15);
    EXPECT_FALSE(doc.GetAttributeFrame()->IsInfinite());
    EXPECT_EQ(doc.GetAttributeFrame()->GetLoopCount(), 3);

    // The files are gone, but an unchanged list keeps the frames built from them; a count
    // out of range leaves the old one.
    std::filesystem::remove(wide);
    std::filesystem::remove(tall);
    params.listChanged = false;
    params.loopForever = true;
    params.loopCount = 70000;
    params.delayMs = 40;
    ASSERT_TRUE(doc.BuildWizardFrames(params));
    EXPECT_EQ(progress.size(), 2u);
    EXPECT_EQ(doc.GetImageFrameCount(), 2);
    EXPECT_EQ(image(1)->GetDelay(), 4);
    EXPECT_TRUE(doc.GetAttributeFrame()->IsInfinite());
    EXPECT_EQ(doc.GetAttributeFrame()->GetLoopCount(), 3);

    // A changed list is read again; files that cannot be read are passed over.
    params.listChanged = true;
    EXPECT_FALSE(doc.BuildWizardFrames(params));
    EXPECT_EQ(doc.GetImageFrameCount(), 0);
    EXPECT_EQ(progress.size(), 4u);
}
