// The Effect Palette over a document with one selected 40 x 20 picture: its pages and
// thumbnails, the settings it keeps, and applying an effect or opening its options.

#include "composer/effect_palette/com_effect_palette_bar.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>

#include <array>
#include <filesystem>
#include <memory>

#include "composer/effect_dialogs/dialog_fixture.h"
#include "composer/effect_dialogs/effect_dialog_registry.h"
#include "composer/effect_palette/com_effect_button.h"
#include "composer/effect_palette/com_effect_view.h"
#include "composer/effects/effect_table.h"
#include "composer/gallery/gallery_folders.h"
#include "platform/help/help_service.h"
#include "platform/settings/registry.h"
#include "platform/settings/settings_store.h"

namespace {

// Effect ids start at 1 and the entry list runs in id order, so an effect's entry is found at its
// id minus one: Negative, id 34, is entry 33.
constexpr int32_t kBlur = 1;
constexpr int32_t kRectToPolar = 29;
constexpr int32_t kGrayScale = 31;
constexpr int32_t kNegative = 34;
constexpr int32_t kPosterize = 36;
constexpr int32_t kIncandescent = 41;
/// The sample's one colour and its negative.
constexpr QRgb kSampleColour = 0xFFC86432;
// Each colour channel is 255 minus the sample's: C8 gives 37, 64 gives 9B and 32 gives CD, while
// alpha stays FF.
constexpr QRgb kSampleNegative = 0xFF379BCD;

// Each test builds its own bar over the document, view and selected picture inherited from
// EffectDialogTest. What a bar reads when it is made, the stored settings or the sample file, has
// to be in place before make_bar is called.
class EffectPalette : public EffectDialogTest {
  protected:
    void SetUp() override {
        // The inherited state is prepared first, since the "Top" path stored below is built from
        // settings.folder().
        EffectDialogTest::SetUp();
        platform::RegistryCreateKey(platform::RegistryRoot::LocalMachine, kMachineSuiteRoot);
        platform::RegistryKey key;
        key.open(platform::RegistryRoot::LocalMachine, kMachineSuiteRoot, platform::KEY_ALL_ACCESS);
        key.set_value("Top",
                      platform::RegistryValue::string((settings.folder() / "suite").string()));
    }

    /// A square sample of one colour as the gallery's "effect.bmp".
    static void write_sample() {
        const std::filesystem::path folder = GetGalleryFolder();
        std::filesystem::create_directories(folder);
        // A square sample fills a square thumbnail, so its 48 x 48 result can be told from the 48
        // x 24 result of the 2:1 picture.
        QImage sample(30, 30, QImage::Format_RGB32);
        sample.fill(kSampleColour);
        // A failed assertion leaves only this helper; the calling test is marked as failed but
        // runs on.
        ASSERT_TRUE(sample.save(QString::fromStdString((folder / "effect.bmp").string()), "BMP"));
    }

    // The bar is shown at a fixed size because the tests depend on both: isVisible() is false for
    // a button whose window is hidden, and the width decides how many columns fit. The caller owns
    // the bar.
    std::unique_ptr<CComEffectPaletteBar> make_bar() {
        auto bar = std::make_unique<CComEffectPaletteBar>();
        bar->resize(300, 420);
        bar->show();
        return bar;
    }
    /// The effect ids of the buttons shown, in their order.
    static std::vector<int32_t> shown_effects(const CComEffectView& palette) {
        std::vector<int32_t> ids;
        // GetButtons() also returns the buttons of the other pages, so visibility is what
        // separates the current page from the rest.
        for (const CComEffectButton* button : palette.GetButtons())
            if (button->isVisible()) ids.push_back(button->GetEffectId());
        return ids;
    }
    // The effect must have a button, because the result of FindButton is passed on unchecked.
    static void click(CComEffectView& palette, int32_t effect) {
        QTest::mouseClick(palette.FindButton(effect), Qt::LeftButton);
    }
    /// Which of Preview, Apply and Options the idle update enables.
    static std::array<bool, 3> enabled(CComEffectPaletteBar& bar) {
        // The states are brought up to date here, so a test can change the selection or the picked
        // effect and ask again without running an event loop.
        bar.OnUpdateControls();
        return {bar.GetPreviewButton()->isEnabled(), bar.GetApplyButton()->isEnabled(),
                bar.GetOptionsButton()->isEnabled()};
    }
};

// Name ids follow the effect ids at a fixed distance: effect 1 has 9100 and effect 41 has 9140.
// The page counts 20, 10, 6 and 5 add up to the 41 entries, so no effect is left without a page.
TEST_F(EffectPalette, ListsTheEffectsOnFourPagesFromTheNameTable) {
    const std::vector<EffectEntry> entries = EffectPaletteEntries();
    ASSERT_EQ(entries.size(), 41u);
    int per_page[4] = {};
    for (const EffectEntry& entry : entries) {
        EXPECT_EQ(entry.name_id, 9099 + entry.effect_id);
        EXPECT_EQ(entry.name, QString::fromUtf8(FindEffectInfo(entry.effect_id)->name));
        // The page is used as an index without a check, so it has to lie in 0 to 3.
        ++per_page[entry.page];
    }
    EXPECT_EQ(per_page[0], 20);
    EXPECT_EQ(per_page[1], 10);
    EXPECT_EQ(per_page[2], 6);
    EXPECT_EQ(per_page[3], 5);
    EXPECT_EQ(entries[kNegative - 1].name, "Negative");
    EXPECT_EQ(entries[kNegative - 1].page, 2);
}

// Size index 3 stands for 80 pixels and page 2 for effects 31 to 36. Both are then changed through
// the controls, and the new values must be found in the settings.
TEST_F(EffectPalette, StartsFromTheStoredPageAndSizeAndWritesThemBack) {
    WriteAppRegistryDword(CComEffectPaletteBar::kSection, "sizeID", 3);
    WriteAppRegistryDword(CComEffectPaletteBar::kSection, "page", 2);
    {
        // The enclosing block destroys the bar before the settings are read, so the test holds
        // whether the bar writes on each change or only at its end.
        auto bar = make_bar();
        EXPECT_EQ(bar->GetSizeCombo()->currentText(), "80 x 80");
        EXPECT_EQ(bar->GetView()->GetThumbnailSize(), 80);
        EXPECT_EQ(bar->GetTabBar()->currentIndex(), 2);
        EXPECT_EQ(shown_effects(*bar->GetView()), (std::vector<int32_t>{31, 32, 33, 34, 35, 36}));
        bar->GetTabBar()->setCurrentIndex(3);
        bar->GetSizeCombo()->setCurrentIndex(0);
    }
    EXPECT_EQ(ReadAppRegistryDword(CComEffectPaletteBar::kSection, "page", 9, false), 3u);
    EXPECT_EQ(ReadAppRegistryDword(CComEffectPaletteBar::kSection, "sizeID", 9, false), 0u);
}

TEST_F(EffectPalette, StoredValuesOutOfRangeStartAt48PixelsOnTheFirstPage) {
    // The second value is the largest 32-bit number, which would be -1 if read as signed; it has
    // to be refused like the 9 that is simply too large.
    for (uint32_t stored : {9u, uint32_t(-1)}) {
        // Both values are written again in each round, because the bar of the round before may
        // have replaced them.
        WriteAppRegistryDword(CComEffectPaletteBar::kSection, "sizeID", stored);
        WriteAppRegistryDword(CComEffectPaletteBar::kSection, "page", 7);
        auto bar = make_bar();
        EXPECT_EQ(bar->GetSizeCombo()->currentText(), "48 x 48");
        EXPECT_EQ(bar->GetView()->GetThumbnailSize(), 48);
        EXPECT_EQ(bar->GetView()->GetCurrentPage(), 0);
        EXPECT_EQ(shown_effects(*bar->GetView()).size(), 20u);
    }
}

TEST_F(EffectPalette, TabsShowOnlyTheirPageInRowsFromTheTop) {
    auto bar = make_bar();
    CComEffectView& palette = *bar->GetView();
    click(palette, kBlur);
    ASSERT_EQ(palette.GetSelectedEffect(), kBlur);
    // Scrolling to the end first gives the later check for position 0 a meaning: it passes only if
    // the page change itself resets the scroll bar.
    palette.verticalScrollBar()->setValue(palette.verticalScrollBar()->maximum());

    bar->GetTabBar()->setCurrentIndex(1);
    EXPECT_EQ(shown_effects(palette),
              (std::vector<int32_t>{21, 22, 23, 24, 25, 26, 27, 28, 29, 30}));
    EXPECT_EQ(palette.verticalScrollBar()->value(), 0);
    const QSize size = palette.GetButtonSize();
    // A cell is a button plus a one-pixel gap. The viewport's width is used, not the view's,
    // because the scroll bar takes its share of the view. At least one column remains in a view
    // narrower than a button.
    const int columns = std::max(1, palette.viewport()->width() / (size.width() + 1));
    EXPECT_EQ(palette.FindButton(21)->geometry(), QRect(QPoint(1, 1), size));
    // With an offset of 1 and a gap of 1, the second row starts at 1 + height + 1, which is height
    // + 2. The button that many columns after 21 is the first in that row.
    EXPECT_EQ(palette.FindButton(21 + columns)->geometry().topLeft(), QPoint(1, size.height() + 2));
    // The effect picked on the first page is not shown here, so none is picked.
    EXPECT_FALSE(palette.FindButton(kBlur)->isVisible());
    // Zero means that no effect is picked on the current page. The pick on the first page is kept,
    // and it counts again once that tab returns.
    EXPECT_EQ(palette.GetSelectedEffect(), 0);

    bar->GetTabBar()->setCurrentIndex(0);
    EXPECT_EQ(palette.GetSelectedEffect(), kBlur);
}

TEST_F(EffectPalette, ScrollingKeepsThePickedEffect) {
    auto bar = make_bar();
    CComEffectView& palette = *bar->GetView();
    click(palette, kBlur);
    QScrollBar* scroll = palette.verticalScrollBar();
    // Without a scroll range the checks below would hold even if scrolling did nothing.
    ASSERT_GT(scroll->maximum(), 0);
    scroll->setValue(scroll->maximum());
    // The first row lies at 1 when unscrolled and moves up by the scroll value, so the picked
    // button ends up above the visible area. It still counts as picked, and Apply stays enabled.
    EXPECT_EQ(palette.FindButton(kBlur)->geometry().top(), 1 - scroll->maximum());
    EXPECT_EQ(palette.GetSelectedEffect(), kBlur);
    EXPECT_TRUE(enabled(*bar)[1]);
}

// A second click moves the pick: the earlier button must lose its selected state, not merely stop
// being the one reported.
TEST_F(EffectPalette, ClickPicksOneEffectOfThePage) {
    auto bar = make_bar();
    CComEffectView& palette = *bar->GetView();
    click(palette, kBlur);
    click(palette, 2);
    EXPECT_EQ(palette.GetSelectedEffect(), 2);
    EXPECT_FALSE(palette.FindButton(kBlur)->IsSelected());
    EXPECT_TRUE(palette.FindButton(2)->IsSelected());
}

TEST_F(EffectPalette, ThumbnailsShowEachEffectOnTheSample) {
    // The sample has to exist before the bar is made, since the thumbnails are expected without a
    // further call.
    write_sample();
    auto bar = make_bar();
    CComEffectView& palette = *bar->GetView();
    EXPECT_TRUE(palette.IsSampleSource());
    const QImage negative = palette.FindButton(kNegative)->GetThumbnail();
    ASSERT_EQ(negative.size(), QSize(48, 48));
    EXPECT_EQ(negative.pixel(10, 10), kSampleNegative);
    // Only the equality of the channels is checked, so the test does not depend on how the effect
    // weighs red, green and blue.
    const QRgb grey = palette.FindButton(kGrayScale)->GetThumbnail().pixel(5, 5);
    EXPECT_TRUE(qRed(grey) == qGreen(grey) && qGreen(grey) == qBlue(grey));
    // This includes the buttons on hidden pages, so thumbnails must not wait for their tab to be
    // opened.
    for (const CComEffectButton* button : palette.GetButtons())
        EXPECT_FALSE(button->GetThumbnail().isNull()) << button->GetName().toStdString();
}

TEST_F(EffectPalette, PreviewRendersFromThePictureAndSizeChangesKeepThatSource) {
    write_sample();
    auto bar = make_bar();
    CComEffectView& palette = *bar->GetView();
    bar->OnPreview();
    EXPECT_FALSE(palette.IsSampleSource());
    // The 40 x 20 picture, not the square sample, reduced to fit 48 x 48.
    ASSERT_TRUE(palette.GetSampleImage());
    EXPECT_EQ(palette.GetSampleImage()->width(), 48);
    // The longer side fills the thumbnail and the ratio is kept: 20 x 48 / 40 = 24.
    EXPECT_EQ(palette.GetSampleImage()->height(), 24);
    EXPECT_EQ(palette.FindButton(kNegative)->GetThumbnail().size(), QSize(48, 24));

    // A new size renders the thumbnails again from the current source. 64 x 32 shows that the
    // picture was used; the square sample would give 64 x 64.
    bar->GetSizeCombo()->setCurrentIndex(2);
    EXPECT_EQ(palette.GetThumbnailSize(), 64);
    EXPECT_EQ(palette.GetButtonSize().height(), palette.FindButton(kBlur)->height());
    EXPECT_EQ(palette.FindButton(kNegative)->GetThumbnail().size(), QSize(64, 32));

    // Without a selected picture Preview falls back to the sample.
    doc.SelectObject(nullptr);
    bar->OnPreview();
    EXPECT_EQ(palette.FindButton(kNegative)->GetThumbnail().size(), QSize(64, 64));
}

// No sample is written here, so the thumbnails and the sample image are null. Applying works on
// the document's picture and does not need them, which the double click at the end proves.
TEST_F(EffectPalette, WithoutASampleTheButtonsStayEmptyAndTheBarStillWorks) {
    auto bar = make_bar();
    CComEffectView& palette = *bar->GetView();
    EXPECT_TRUE(palette.FindButton(kNegative)->GetThumbnail().isNull());
    EXPECT_EQ(palette.GetSampleImage(), nullptr);
    bar->GetTabBar()->setCurrentIndex(2);
    QTest::mouseDClick(palette.FindButton(kNegative), Qt::LeftButton);
    EXPECT_EQ(steps(), 1);
    EXPECT_NE(PixelsOf(shown()), original);
}

TEST_F(EffectPalette, DoubleClickAppliesTheEffectAsOneUndoStep) {
    auto bar = make_bar();
    CComEffectView& palette = *bar->GetView();
    bar->GetTabBar()->setCurrentIndex(2);
    QTest::mouseDClick(palette.FindButton(kNegative), Qt::LeftButton);
    ASSERT_EQ(steps(), 1);
    const std::vector<uint32_t> negated = PixelsOf(shown());
    ASSERT_EQ(negated.size(), original.size());
    // The exact formula is checked only for fully opaque pixels, with alpha masked off on both
    // sides. A pixel C86432, for example, must become 379BCD.
    for (size_t i = 0; i < negated.size(); ++i)
        if (original[i] >> 24 == 0xFF) {
            EXPECT_EQ(negated[i] & 0xFFFFFF, ~original[i] & 0xFFFFFF);
        }
    // The double click also picks the effect, so the Apply button would repeat the same one.
    EXPECT_EQ(palette.GetSelectedEffect(), kNegative);

    doc.GetUndoManager().Undo();
    EXPECT_EQ(PixelsOf(shown()), original);
    EXPECT_TRUE(messages.empty());
}

// Both ways of applying, the double click and the Apply command, must do nothing without a
// selected picture, and must do so silently: no undo step and no message. The picture itself stays
// in the document, so its pixels can still be compared.
TEST_F(EffectPalette, NothingAppliesWithoutASelectedPicture) {
    auto bar = make_bar();
    CComEffectView& palette = *bar->GetView();
    doc.SelectObject(nullptr);
    bar->GetTabBar()->setCurrentIndex(2);
    QTest::mouseDClick(palette.FindButton(kNegative), Qt::LeftButton);
    bar->OnApply();
    EXPECT_EQ(steps(), 0);
    EXPECT_EQ(PixelsOf(shown()), original);
    EXPECT_TRUE(messages.empty());
}

TEST_F(EffectPalette, ApplyButtonAppliesThePickedEffect) {
    auto bar = make_bar();
    bar->GetTabBar()->setCurrentIndex(2);
    click(*bar->GetView(), kPosterize);
    // Qt ignores a click on a disabled button, so the update that enables Apply has to run between
    // picking the effect and clicking.
    bar->OnUpdateControls();
    QTest::mouseClick(bar->GetApplyButton(), Qt::LeftButton);
    EXPECT_EQ(steps(), 1);
    doc.GetUndoManager().Undo();
    EXPECT_EQ(PixelsOf(shown()), original);
}

// The conditions build on each other: Preview needs a selected picture, Apply also needs a picked
// effect, and Options also needs an effect that has options. Rectangular to polar, id 29, has
// none, hence true, true, false. Close and Help depend on none of these.
TEST_F(EffectPalette, ButtonsFollowTheSelectionAndThePickedEffect) {
    auto bar = make_bar();
    CComEffectView& palette = *bar->GetView();
    EXPECT_EQ(enabled(*bar), (std::array<bool, 3>{true, false, false}));
    click(palette, kBlur);
    EXPECT_EQ(enabled(*bar), (std::array<bool, 3>{true, true, true}));
    bar->GetTabBar()->setCurrentIndex(1);
    click(palette, kRectToPolar);
    EXPECT_EQ(enabled(*bar), (std::array<bool, 3>{true, true, false}));
    doc.SelectObject(nullptr);
    EXPECT_EQ(enabled(*bar), (std::array<bool, 3>{false, false, false}));
    EXPECT_TRUE(bar->GetCloseButton()->isEnabled());
    EXPECT_TRUE(bar->GetHelpButton()->isEnabled());
}

TEST_F(EffectPalette, RightClickPicksTheEffectThenOffersApplyAndOptions) {
    auto bar = make_bar();
    CComEffectView& palette = *bar->GetView();
    std::vector<std::pair<bool, bool>> shown_menus;
    // The runner takes the place of showing the menu, which would wait for a user. It notes
    // whether the two commands are enabled and returns at once.
    palette.SetMenuRunner([&](QMenu& menu, const QPoint&) {
        const QList<QAction*> actions = menu.actions();
        ASSERT_EQ(actions.size(), 2);
        EXPECT_EQ(actions[0]->text(), "&Apply");
        EXPECT_EQ(actions[1]->text(), "&Options...");
        EXPECT_EQ(actions[0]->data().toUInt(), CComEffectView::kMenuApply);
        shown_menus.emplace_back(actions[0]->isEnabled(), actions[1]->isEnabled());
        // Only the first menu's Apply is triggered, which is why exactly one undo step is expected
        // after it.
        if (shown_menus.size() == 1) actions[0]->trigger();
    });
    bar->GetTabBar()->setCurrentIndex(2);
    CComEffectButton* gray = palette.FindButton(kGrayScale);
    // The same event is sent three times, so it keeps the Gray Scale button's global position. The
    // runner ignores that point.
    QContextMenuEvent press(QContextMenuEvent::Mouse, QPoint(5, 5),
                            gray->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(gray, &press);
    // The right click has picked the effect without a left click before it, so the menu's commands
    // refer to the button under the pointer.
    EXPECT_EQ(palette.GetSelectedEffect(), kGrayScale);
    EXPECT_EQ(steps(), 1); // the menu's Apply

    bar->GetTabBar()->setCurrentIndex(3);
    QApplication::sendEvent(palette.FindButton(kIncandescent), &press);
    // The menu still appears without a selected picture, but with both commands disabled.
    doc.SelectObject(nullptr);
    QApplication::sendEvent(palette.FindButton(kIncandescent), &press);
    ASSERT_EQ(shown_menus.size(), 3u);
    EXPECT_EQ(shown_menus[0], std::make_pair(true, false)); // Gray Scale has no options
    EXPECT_EQ(shown_menus[1], std::make_pair(true, true));
    EXPECT_EQ(shown_menus[2], std::make_pair(false, false));
}

// The host's dialog callback is replaced by one that notes the effect and dialog ids. This shows
// which dialog would open without opening it.
TEST_F(EffectPalette, OptionsOpenThePickedEffectsDialog) {
    std::vector<std::pair<int32_t, int32_t>> runs;
    EffectHost host;
    host.active_view = [this] { return &view; };
    host.run_options_dialog = [&runs](int32_t effect, int32_t dialog) {
        runs.emplace_back(effect, dialog);
        return 1;
    };
    SetEffectHost(host);
    auto bar = make_bar();
    click(*bar->GetView(), kBlur);
    bar->OnUpdateControls();
    QTest::mouseClick(bar->GetOptionsButton(), Qt::LeftButton);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], std::make_pair(kBlur, FindEffectInfo(kBlur)->dialog));
    // The effects without options open nothing.
    for (int32_t effect : {29, 30, 31, 33, 34})
        EXPECT_EQ(bar->GetView()->RunOptions(effect), 1);
    EXPECT_EQ(runs.size(), 1u);
}

// Whether Options is enabled follows from the effect table and not from the registered dialogs.
// The button is therefore enabled here, and the missing dialog shows only when it is run, as the
// result -1 with no change to the picture.
TEST_F(EffectPalette, AnEffectWhoseDialogIsNotRegisteredChangesNothing) {
    EffectHost host;
    host.active_view = [this] { return &view; };
    host.message_box = [this](const char* text) { messages.push_back(text); };
    host.run_options_dialog = [](int32_t effect, int32_t dialog) {
        return RunRegisteredEffectDialog(effect, dialog, nullptr);
    };
    SetEffectHost(host);
    const int32_t dialog = FindEffectInfo(kPosterize)->dialog;
    // Registering an empty entry leaves this dialog id with nothing to run.
    RegisterEffectDialog(dialog, {});
    auto bar = make_bar();
    bar->GetTabBar()->setCurrentIndex(2);
    click(*bar->GetView(), kPosterize);
    EXPECT_TRUE(enabled(*bar)[2]);
    bar->OnOptions();
    EXPECT_EQ(bar->GetView()->RunOptions(kPosterize), -1);
    EXPECT_EQ(steps(), 0);
    EXPECT_EQ(PixelsOf(shown()), original);
    // The palette still applies the effect directly.
    bar->OnApply();
    // Apply uses the effect's defaults and needs no dialog, so it still adds its one step.
    EXPECT_EQ(steps(), 1);
}

// Close only hides the bar; the unique_ptr still owns it, so it can be asked for its visibility
// afterwards. Help is clicked first, while the bar is still shown.
TEST_F(EffectPalette, CloseHidesTheBarAndHelpOpensItsContext) {
    auto bar = make_bar();
    QTest::mouseClick(bar->GetHelpButton(), Qt::LeftButton);
    EXPECT_EQ(platform::HelpService::instance().last_request().data, 0x20153u);
    QTest::mouseClick(bar->GetCloseButton(), Qt::LeftButton);
    EXPECT_FALSE(bar->isVisible());
}

} // namespace
