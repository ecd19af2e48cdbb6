// The starter gallery that the build draws into build/Gallery: every file reads back
// through the programs' own readers, and every page that lists gallery files finds them.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "composer/dialogs/com_logo_effect_page.h"
#include "composer/dialogs/com_logo_outline_page.h"
#include "composer/dialogs/com_prop_color_page.h"
#include "composer/dialogs/com_shape_page.h"
#include "composer/document/com_button.h"
#include "composer/document/com_logo.h"
#include "composer/document/com_tex_grad.h"
#include "composer/document/composer_doc.h"
#include "composer/gallery/gallery_categories.h"
#include "composer/gallery/gallery_folders.h"
#include "composer/gallery/gallery_tab.h"
#include "composer/gallery/gallery_thumbnail.h"
#include "composer/gallery/gallery_view.h"
#include "core/model/image.h"
#include "core/model/image_ptr.h"
#include "platform/settings/registry.h"
#include "platform/settings/settings_store.h"
#include "support/settings_sandbox.h"
#include "toolkit/v_image_handle.h"

namespace fs = std::filesystem;

namespace {

/// Settings in a sandbox whose top folder is the build folder, where the gallery was drawn.
class BuiltGallery : public ::testing::Test {
  protected:
    // The sandbox member is built before this body runs, so the key is written into the sandboxed
    // settings. Once "Top" is set, the gallery code looks for its files below the build folder.
    BuiltGallery() {
        platform::RegistryCreateKey(platform::RegistryRoot::LocalMachine, kMachineSuiteRoot);
        platform::RegistryKey key;
        key.open(platform::RegistryRoot::LocalMachine, kMachineSuiteRoot, platform::KEY_ALL_ACCESS);
        key.set_value("Top", platform::RegistryValue::string(GALLERY_BUILD_TOP));
    }

    // The directory iterator promises no order, so the paths are sorted to keep runs alike. The
    // ending is compared exactly, with its dot and its case.
    static std::vector<fs::path> files_below(const fs::path& folder, const std::string& ending) {
        std::vector<fs::path> found;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file() && entry.path().extension() == ending)
                found.push_back(entry.path());
        std::sort(found.begin(), found.end());
        return found;
    }

    // A set drops repeats, so comparing it with the expected groups finds both an empty group and
    // an unexpected one.
    static std::set<int> groups_of(const std::vector<CComGalleryItem>& items) {
        std::set<int> groups;
        for (const CComGalleryItem& item : items)
            groups.insert(item.GetGroup());
        return groups;
    }

    SettingsSandbox sandbox_;
    const fs::path gallery_ = fs::path(GALLERY_BUILD_TOP) / "Gallery";
};

// Returns null when the file cannot be read. The image is detached from the loader because the
// handle ends with this function, while the caller keeps the image.
dImagePtr load(const fs::path& path) {
    vImageHandle handle;
    if (!handle.load_file(path.c_str())) return nullptr;
    return dImagePtr(handle.loader_to_change()->detach_image());
}

TEST_F(BuiltGallery, EveryDocumentOpensWithTheObjectOfItsFolder) {
    // Everything below relies on the settings leading to the drawn gallery, so the test stops here
    // if they do not.
    ASSERT_EQ(GetGalleryFolder(), gallery_.string());
    // Templates hold one object of their kind; gradations only a gradient background.
    const std::map<std::string, const platform::CRuntimeClass*> kinds{
        {"Logo", &CComLogo::runtimeClass},
        {"Button", &CComButton::runtimeClass},
        {"Frame", &CComFrame::runtimeClass},
        {"Grade", nullptr}};
    std::map<std::string, int> counted;
    for (const fs::path& path : files_below(gallery_, ".mif")) {
        SCOPED_TRACE(path.string());
        // The first part of the path below the gallery names the kind: for Button/x/y.mif it is
        // "Button".
        const std::string kind = fs::relative(path, gallery_).begin()->string();
        // An unknown folder ends the test here, before at() would throw for it.
        ASSERT_TRUE(kinds.count(kind));
        ++counted[kind];
        CComposerDoc doc(1);
        ASSERT_TRUE(doc.FileOpen(path));
        const CComObList& stack = doc.GetObjectStack();
        // A null class marks the gradations: no objects on the canvas, and a gradient as
        // background.
        if (!kinds.at(kind)) {
            EXPECT_EQ(stack.GetCount(), 0);
            EXPECT_TRUE(doc.GetBackground()->IsKindOf(&CComTexGrad::runtimeClass));
            continue;
        }
        ASSERT_EQ(stack.GetCount(), 1);
        // Compares the class itself, so an object of a derived class would not pass, unlike the
        // IsKindOf check for backgrounds.
        EXPECT_EQ(stack.GetHead()->GetRuntimeClass(), kinds.at(kind));
        // Logos are drawn with smooth text, as the Logo Wizard draws them by default.
        if (const auto* logo = dynamic_cast<const CComLogo*>(stack.GetHead())) {
            EXPECT_TRUE(logo->GetSmooth());
        }
        // The canvas frames the object, which the thumbnail shows.
        RECT bound;
        stack.GetHead()->GetBoundRect(bound);
        // The object may touch the canvas edges but not cross them, or its thumbnail would be cut
        // off.
        EXPECT_GE(bound.left, 0);
        EXPECT_GE(bound.top, 0);
        EXPECT_LE(bound.right, doc.GetCanvasSize().w);
        EXPECT_LE(bound.bottom, doc.GetCanvasSize().h);
    }
    // Reading counted[kind] gives 0 for a kind that never turned up, so an empty folder fails here
    // instead of passing unnoticed.
    for (const auto& [kind, cls] : kinds)
        EXPECT_GE(counted[kind], 3) << kind;
}

TEST_F(BuiltGallery, ShapesLoadIntoButtonsAndFramesWithTheirTransparency) {
    const auto buttons = files_below(gallery_ / "Data/Button", ".tif");
    const auto frames = files_below(gallery_ / "Data/Frame", ".tif");
    // The loops below would pass without a single check on empty lists.
    ASSERT_FALSE(buttons.empty());
    ASSERT_FALSE(frames.empty());
    for (const fs::path& path : buttons) {
        SCOPED_TRACE(path.string());
        CComButton button;
        ASSERT_TRUE(button.LoadShape(path.c_str(), false));
        const dDirectImage* shape = button.GetImage(kSourceImage);
        ASSERT_NE(shape, nullptr);
        // Transparent in the corner, opaque somewhere: a shape, not a rectangle or nothing.
        EXPECT_EQ(shape->pixels(0)[0] >> 24, 0u);
        // Both loop conditions look at the flag, so the search ends at the first solid pixel.
        bool opaque = false;
        for (int y = 0; y < shape->height() && !opaque; ++y)
            for (int x = 0; x < shape->width() && !opaque; ++x)
                opaque = shape->pixels(y)[x] >> 24 == 255;
        EXPECT_TRUE(opaque);
    }
    for (const fs::path& path : frames) {
        SCOPED_TRACE(path.string());
        CComFrame frame;
        // The parent folder decides how a frame is loaded, and with it the composite mode expected
        // below.
        const bool flat = path.parent_path().filename() == "Flat";
        ASSERT_TRUE(frame.LoadShape(path.c_str(), flat, false));
        EXPECT_EQ(frame.GetCompositeMode(), flat ? 9 : 2);
        const dDirectImage* shape = frame.GetImage(kSourceImage);
        ASSERT_NE(shape, nullptr);
        // A photo shows through the window; the border left of it is solid.
        const int cy = shape->height() / 2;
        EXPECT_EQ(shape->pixels(cy)[shape->width() / 2] >> 24, 0u);
        // Column 6 at half height, counted from the left edge: the border has to reach at least
        // that far in.
        EXPECT_EQ(shape->pixels(cy)[6] >> 24, 255u);
    }
}

TEST_F(BuiltGallery, EveryFileHasAThumbnailAndTheEffectSampleReads) {
    // Counts the files of every kind, so that a gallery that is nearly empty cannot pass the loop
    // unnoticed.
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(gallery_)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        EXPECT_FALSE(LoadGalleryThumbnail(entry.path().string(), QSize(64, 64)).isNull())
            << entry.path();
    }
    EXPECT_GT(files, 40u);
    const dImagePtr sample = load(gallery_ / "effect.bmp");
    // Stops on null, since the next line reads the image's width.
    ASSERT_NE(sample, nullptr);
    EXPECT_GE(sample->width(), 100);
    for (const fs::path& path : files_below(gallery_ / "Texture", ".jpg"))
        EXPECT_NE(load(path), nullptr) << path;
}

TEST_F(BuiltGallery, EveryCategoryOfThePropertyPagesAndTheGalleryBarHasItems) {
    using Loader =
        std::function<void(std::vector<CComGalleryCategory>&, std::vector<CComGalleryItem>&)>;
    struct Case {
        const char* what;
        Loader loader;
        std::set<int> groups;
    };
    // Each case names a loader and the exact groups its items must fall into. Fills start at 2
    // because group 1 is the plain colours, which have no files. The user's logos come from
    // another root than the built gallery, so none are expected.
    const Case cases[] = {
        {"button shapes",
         [](auto& c, auto& i) { LoadButtonCategories(nullptr, c, i); },
         {1, 2, 3, 4, 5}},
        {"frame shapes", [](auto& c, auto& i) { LoadFrameCategories(nullptr, c, i); }, {1, 2}},
        {"fills", [](auto& c, auto& i) { LoadTextureCategories(nullptr, c, i); }, {2, 3}},
        {"user logos",
         [](auto& c, auto& i) { LoadLogoCategories(nullptr, c, i, ComGalleryRoot::kUser); },
         {}}};
    for (const Case& c : cases) {
        // New lists for each case, so that the groups of one loader cannot make up for those
        // missing from another.
        std::vector<CComGalleryCategory> categories;
        std::vector<CComGalleryItem> items;
        c.loader(categories, items);
        EXPECT_EQ(groups_of(items), c.groups) << c.what;
    }

    CComGalleryTab tab;
    tab.InsertTabs();
    // In the order of the tabs: logo, button, frame and background. The fifth tab has no entry,
    // and the loop stops before it.
    const std::set<int> page_groups[] = {{1, 2, 3, 4}, {1, 2, 3, 4, 5}, {1, 2}, {2, 3}};
    for (int page = 0; page < 4; ++page) {
        std::vector<CComGalleryItem>& items = tab.GetPage(page)->Items();
        EXPECT_EQ(groups_of(items), page_groups[page]) << tab.tabText(page).toStdString();
        // Loads through the item itself, as a view does when it first paints it, so a file that
        // would drop out of the gallery is found here.
        for (CComGalleryItem& item : items)
            EXPECT_TRUE(item.LoadThumbnail()) << item.GetPath();
    }
}

TEST_F(BuiltGallery, TheLogoPagesListEveryKindInOrder) {
    CComLogoPropOutlinePage outline(QStringLiteral("Outline"));
    CComLogoPropEffectPage effect(QStringLiteral("Logo Effect"));
    // Keeps the order, since the next checks are about the order as much as the names.
    auto titles = [](const std::vector<CComGalleryItem>& items) {
        std::vector<std::string> out;
        for (const CComGalleryItem& item : items)
            out.push_back(item.GetTitle());
        return out;
    };
    EXPECT_EQ(titles(outline.Items()),
              (std::vector<std::string>{"None", "Normal", "Hollow", "Enclose", "Invert"}));
    // Not alphabetical, so a page that sorted by the titles it shows would fail here.
    EXPECT_EQ(titles(effect.Items()),
              (std::vector<std::string>{"None", "Blur", "Motion", "Drop Shadow", "Cut Out",
                                        "Emboss", "Flame"}));
    // The i-th file stands for kind i: the file names carry the kinds' order.
    const char* outline_files[] = {"None", "Normal", "Hollow", "Enclose", "Invert"};
    // Looks for the name anywhere in the path, so whatever else the file name holds to fix the
    // order does not matter.
    for (size_t i = 0; i < outline.Items().size(); ++i)
        EXPECT_NE(outline.Items()[i].GetPath().find(outline_files[i]), std::string::npos)
            << outline.Items()[i].GetPath();

    // The shape page of a button's properties must offer the same five groups as the button page
    // of the gallery.
    CComButtonPropStylePage shapes(QStringLiteral("Shape"));
    EXPECT_EQ(groups_of(shapes.Items()), (std::set<int>{1, 2, 3, 4, 5}));
}

} // namespace
