/*
 * Checks that the preference sheet remembers its page, keeps shown values in range and reports
 * changes to the right window. Two Recorder objects stand for the frame, which hears about the
 * gallery layout, and the view, which hears about canvas size and grid. Each test works in its own
 * settings sandbox, starting from the values of stored().
 */
#include "composer/dialogs/com_preference_sheet.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include <vector>

#include "composer/res/com_messages.h"
#include "platform/settings/settings_store.h"
#include "support/settings_sandbox.h"

namespace {

/// A window that records the messages it is sent.
struct Recorder : platform::MessageTarget {
    // Kept in order of arrival, so a test can check the sequence as well as the contents.
    std::vector<std::tuple<uint32_t, platform::WPARAM, platform::LPARAM>> got;
    Recorder() {
        for (uint32_t message : {WM_COM_GALLERYLAYOUT, WM_COM_CANVASSIZE, WM_COM_GRIDCHANGED})
            on_message(message, [this, message](platform::WPARAM w, platform::LPARAM l) {
                got.emplace_back(message, w, l);
                return 0;
            });
    }
};

CComposerPreferences stored() {
    CComposerPreferences p;
    p.max_undo_count = 10;
    p.canvas_width = 320;
    p.canvas_height = 240;
    p.gallery_size = 2;
    p.grid_color = 0x00C0C0C0;
    p.grid_size = 16;
    p.grid_style = 1;
    p.grid_state = kGridShow;
    return p;
}

// Destroys the sheet without accept() or reject(), so looking at the opening page leaves the
// remembered one as it was.
int opening_page(CComposerPreferences& p) {
    CComPreferenceSheet sheet(p, nullptr, nullptr);
    return sheet.Pages()->currentIndex();
}

} // namespace

TEST(PreferenceSheet, ReopensOnThePageLastClosedWithOk) {
    SettingsSandbox sandbox;
    CComposerPreferences p = stored();
    EXPECT_EQ(opening_page(p), 0);
    {
        CComPreferenceSheet sheet(p, nullptr, nullptr);
        sheet.Pages()->setCurrentIndex(2);
        sheet.accept();
    }
    EXPECT_EQ(opening_page(p), 2);
    {
        CComPreferenceSheet sheet(p, nullptr, nullptr);
        sheet.Pages()->setCurrentIndex(1);
        // Cancel on page 1 must leave the remembered page at 2.
        sheet.reject();
    }
    EXPECT_EQ(opening_page(p), 2);
    // Page 7 does not exist, so the sheet falls back to the first page.
    WriteAppRegistryDword(kPreferenceSection, "Preference Page", 7);
    EXPECT_EQ(opening_page(p), 0);
}

TEST(PreferenceSheet, ApplyStoresAndTellsOnlyWhatChanged) {
    SettingsSandbox sandbox;
    CComposerPreferences p = stored();
    Recorder frame, view;
    CComPreferenceSheet sheet(p, &frame, &view);
    EXPECT_EQ(sheet.GridDistance()->value(), 16);
    EXPECT_TRUE(sheet.GridType(1)->isChecked());

    // Only the snap state: the grid message says nothing to redraw; the same canvas size
    // sends no resize.
    sheet.SnapGrid()->setChecked(true);
    sheet.Apply();
    EXPECT_TRUE(frame.got.empty());
    ASSERT_EQ(view.got.size(), 1u);
    EXPECT_EQ(view.got[0],
              std::make_tuple(WM_COM_GRIDCHANGED, platform::WPARAM(0), platform::LPARAM(0)));
    EXPECT_EQ(p.grid_state, kGridShow | kGridSnap);

    // Cleared so that the counts below cover the second Apply alone.
    view.got.clear();
    sheet.SetGridColor(0x000000FF);
    sheet.CanvasWidth()->setValue(640);
    sheet.GallerySize()->setCurrentIndex(5);
    sheet.UndoCount()->setValue(20);
    sheet.Interpolation(2)->setChecked(true);
    sheet.AutoFit()->setChecked(true);
    sheet.Apply();
    ASSERT_EQ(view.got.size(), 2u);
    // Width goes in the low word and height in the high word; the height of 240 is sent although
    // only the width changed.
    EXPECT_EQ(view.got[0], std::make_tuple(WM_COM_CANVASSIZE, platform::WPARAM(640 | 240 << 16),
                                           platform::LPARAM(0)));
    // The last value is 1 here because the new colour needs a redraw; for the snap state alone it
    // was 0.
    EXPECT_EQ(view.got[1],
              std::make_tuple(WM_COM_GRIDCHANGED, platform::WPARAM(0), platform::LPARAM(1)));
    ASSERT_EQ(frame.got.size(), 1u);
    EXPECT_EQ(std::get<0>(frame.got[0]), WM_COM_GALLERYLAYOUT);
    EXPECT_EQ(p.canvas_width, 640);
    EXPECT_EQ(p.gallery_size, 5);
    EXPECT_EQ(p.max_undo_count, 20);
    EXPECT_EQ(p.grid_color, 0x000000FFu);
    EXPECT_EQ(p.object_interpolation, 2);
    EXPECT_EQ(p.object_auto_fit, 1);
}

TEST(PreferenceSheet, ShowsStoredValuesInsideTheirRanges) {
    SettingsSandbox sandbox;
    CComposerPreferences p = stored();
    p.grid_size = 2;
    p.max_undo_count = 50;
    CComPreferenceSheet sheet(p, nullptr, nullptr);
    // Stored values outside a control's range are shown at its nearest end: 2 becomes 4, and 50
    // undo steps become 20.
    EXPECT_EQ(sheet.GridDistance()->value(), 4);
    EXPECT_EQ(sheet.UndoCount()->value(), 20);
    EXPECT_EQ(sheet.CanvasWidth()->maximum(), 2048);
}
