/*
 * Checks the drop shadow dialog from its stored settings to the undo step it leaves. Offset, blur,
 * transparency and colour can be changed through fields, sliders, the picker or the colour button,
 * and the tests expect the controls and the current record to follow one another. Previews enlarge
 * the picture to make room for the shadow, so the tests compare the new bounds and also check that
 * the original pixels keep their place on the canvas. Cancel, Reset, values out of range and a
 * missing picture are covered as well.
 */
#include "composer/effect_dialogs/com_drop_shadow_dlg.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>

#include "composer/dialogs/range_spin_box.h"
#include "composer/effect_dialogs/com_shadow_offset_picker.h"
#include "composer/effect_dialogs/dialog_fixture.h"
#include "composer/effects/effect_factory.h"
#include "composer/widgets/com_color_button.h"
#include "platform/settings/settings_store.h"

namespace {

class DropShadowDialog : public EffectDialogTest {
  protected:
    /// True when every opaque pixel of the picture still lies where it lay on the canvas.
    bool picture_in_place() const {
        // The picture starts at (30, 20) on the canvas, so the difference to the present top-left
        // gives its place inside the grown image. With bounds of {20, 10, 70, 40}, original pixel
        // (0, 0) is looked up at row 10, column 10.
        const RECT now = bounds();
        const dDirectImage* image = shown();
        // The rows are 40 pixels wide but the loop stops at 30, because in the remaining columns
        // the shadow may show through.
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 30; ++x)
                if (image->pixels(20 - now.top + y)[30 - now.left + x] != original[y * 40 + x])
                    return false;
        return true;
    }
    // Sets all four values before the one click, so a call makes at most one run, and that run
    // sees the complete set.
    void preview_with(CComDropShadowDlg& dialog, int x, int y, int blur, int transparency) {
        dialog.GetXField()->setValue(x);
        dialog.GetYField()->setValue(y);
        dialog.GetBlurField()->setValue(blur);
        dialog.GetTransparencyField()->setValue(transparency);
        dialog.GetPreviewButton()->click();
    }
};

// A move names no changed button but reports the left one as held, while a release names the left
// button and reports none held. This is how Qt describes a real drag.
void send_shadow_mouse(QWidget* target, QEvent::Type type, QPoint at) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, at, target->mapToGlobal(at), button, held, {});
    QApplication::sendEvent(target, &event);
}

TEST_F(DropShadowDialog, OpensWithTheStoredValuesHeldToTheirRangesAndStoresThemOnClosing) {
    // All four numbers lie outside their ranges on purpose. They must be in the store before the
    // dialog is built, since it reads them on opening.
    WriteAppRegistryDword(kDropShadowSection, kDropShadowX, 40);
    // The store holds unsigned values, so a negative offset is written as its 32-bit pattern and
    // cast back to int32_t when read.
    WriteAppRegistryDword(kDropShadowSection, kDropShadowY, uint32_t(-40));
    WriteAppRegistryDword(kDropShadowSection, kDropShadowOpacity, 150);
    WriteAppRegistryDword(kDropShadowSection, kDropShadowBlur, 25);
    // Supplies the foreground colour the dialog falls back on when none is stored.
    SetPaletteColorSource([](uint32_t& foreground, uint32_t& background) {
        foreground = 0x336699;
        background = 0xFFFFFF;
    });
    {
        CComDropShadowDlg dialog;
        // The source is removed at once so that it cannot reach other tests. The dialog keeps the
        // colour it took while opening.
        SetPaletteColorSource({});
        EXPECT_EQ(dialog.GetCurrent().offset_x, 32);
        EXPECT_EQ(dialog.GetCurrent().offset_y, -32);
        EXPECT_EQ(dialog.GetCurrent().transparency, 100);
        EXPECT_EQ(dialog.GetCurrent().blur, 20);
        EXPECT_EQ(dialog.GetCurrent().colour, 0x336699u); // no stored colour: the foreground
        EXPECT_EQ(dialog.GetXField()->value(), 32);
        EXPECT_EQ(dialog.GetYField()->value(), -32);
        EXPECT_EQ(dialog.GetTransparencySlider()->value(), 100);
        EXPECT_EQ(dialog.GetBlurSlider()->value(), 20);
        EXPECT_EQ(dialog.GetPicker()->GetOffsetX(), 32);
        EXPECT_EQ(dialog.GetPicker()->GetOffsetY(), -32);
        EXPECT_EQ(dialog.GetPicker()->GetShadowColor(), 0x336699u);
        EXPECT_EQ(dialog.GetColorButton()->GetColor(), 0x336699u);
        // The lowest byte is red: 0x336699 splits into 0x99 = 153, 0x66 = 102 and 0x33 = 51.
        // Shorter numbers are padded to three characters.
        EXPECT_EQ(dialog.GetColorText(0), QString("153"));
        EXPECT_EQ(dialog.GetColorText(1), QString("102"));
        EXPECT_EQ(dialog.GetColorText(2), QString(" 51"));

        dialog.GetXField()->setValue(-7);
        dialog.GetBlurSlider()->setValue(3);
        dialog.GetTransparencyField()->setValue(45);
        // Rejecting stores the values too, so Cancel gives up the effect but not the settings.
        dialog.reject();
    }
    EXPECT_EQ(int32_t(ReadAppRegistryDword(kDropShadowSection, kDropShadowX, 0, false)), -7);
    // This field was not touched, so the stored value is the one held to the range, -32, and no
    // longer the -40 written at the start.
    EXPECT_EQ(int32_t(ReadAppRegistryDword(kDropShadowSection, kDropShadowY, 0, false)), -32);
    EXPECT_EQ(ReadAppRegistryDword(kDropShadowSection, kDropShadowBlur, 0, false), 3u);
    EXPECT_EQ(ReadAppRegistryDword(kDropShadowSection, kDropShadowOpacity, 0, false), 45u);
    EXPECT_EQ(ReadAppRegistryDword(kDropShadowSection, kDropShadowColor, 0, false), 0x336699u);
}

TEST_F(DropShadowDialog, PreviewGrowsThePictureAroundItsPlaceAndOkCommitsOneStep) {
    CComDropShadowDlg dialog; // offset (5, 5), blur 2, opaque black
    // The shadow of {30, 20, 70, 40} moves by (5, 5) to {35, 25, 75, 45}. Widened by 5 on each
    // side it becomes {30, 20, 80, 50}, which already contains the picture.
    dialog.GetPreviewButton()->click();
    // The 5 x 5 blur box adds 5 pixels each side; the shadow's offset takes up the left
    // and top margins, so the picture keeps its top-left.
    EXPECT_EQ(bounds(), (RECT{30, 20, 80, 50}));
    EXPECT_TRUE(picture_in_place());
    // Row 22, column 15 is canvas point (45, 42), two rows below the picture's bottom edge. The
    // whole blur box around it lies within the shadow, so blurring does not thin it there.
    EXPECT_EQ(shown()->pixels(22)[15], 0xFF000000u); // opaque black shadow below the picture

    dialog.accept(); // unchanged since the preview: commits without a second run
    EXPECT_EQ(view.actions, 1);
    EXPECT_EQ(steps(), 1);
    doc.GetUndoManager().Undo();
    EXPECT_EQ(bounds(), (RECT{30, 20, 70, 40}));
    EXPECT_EQ(PixelsOf(picture->GetImage(kShownImage)), original);
}

TEST_F(DropShadowDialog, ThePictureStaysInPlaceWhateverTheOffset) {
    // The last member holds the expected bounds: the picture joined with the moved shadow, which
    // is widened by 2 * blur + 1. For (32, -32) and blur 20 the shadow {62, -12, 102, 8} grows by
    // 41 to {21, -53, 143, 49}.
    struct Case {
        int x, y, blur, transparency;
        RECT grown;
    };
    const Case cases[] = {
        {-5, -5, 2, 0, {20, 10, 70, 40}}, // grows to the left and upward
        {0, 0, 0, 0, {29, 19, 71, 41}},   // box of 1: one pixel on every side
        {32, -32, 20, 0, {21, -53, 143, 49}},
        {3, 4, 1, 100, {30, 20, 76, 47}}, // an invisible shadow still grows the picture
    };
    // One dialog serves all cases, so each preview has to start from the untouched picture. Runs
    // built on one another would keep enlarging the bounds.
    CComDropShadowDlg dialog;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " blur " << c.blur);
        preview_with(dialog, c.x, c.y, c.blur, c.transparency);
        EXPECT_EQ(bounds(), c.grown);
        EXPECT_TRUE(picture_in_place());
    }
    // With transparency 100 nothing shows outside the picture.
    EXPECT_EQ(shown()->pixels(22)[15] >> 24, 0u);
    // Four previews have run by now, and one reject must undo their growth as well as their
    // pixels.
    dialog.reject();
    EXPECT_EQ(bounds(), (RECT{30, 20, 70, 40}));
    EXPECT_EQ(PixelsOf(shown()), original);
    EXPECT_EQ(steps(), 0);
    EXPECT_FALSE(doc.GetUndoManager().HasPending());
}

TEST_F(DropShadowDialog, ResetPutsThePictureBackAndTheSameValuesPreviewAgain) {
    CComDropShadowDlg dialog;
    preview_with(dialog, -5, -5, 2, 0);
    dialog.GetResetButton()->click();
    EXPECT_EQ(bounds(), (RECT{30, 20, 70, 40}));
    EXPECT_EQ(PixelsOf(shown()), original);
    EXPECT_EQ(dialog.GetXField()->value(), -5); // the fields keep their values
    dialog.GetPreviewButton()->click();
    // An unchanged record normally causes no second run. Reset has taken the picture back, so the
    // same values must run again.
    EXPECT_EQ(view.actions, 2);
    EXPECT_EQ(bounds(), (RECT{20, 10, 70, 40}));
    dialog.accept();
    EXPECT_EQ(steps(), 1);
}

TEST_F(DropShadowDialog, PickerFieldsAndSlidersFollowOneAnother) {
    CComDropShadowDlg dialog;
    // Showing the dialog lays out its children, which the picker's centre and the mapping to
    // dialog coordinates rely on.
    dialog.show();
    CComShadowOffsetPicker* picker = dialog.GetPicker();
    const QPoint centre = picker->GetCentre();
    send_shadow_mouse(picker, QEvent::MouseButtonPress, centre);
    // One pixel of the picker is one unit of offset, and a positive y points down.
    send_shadow_mouse(picker, QEvent::MouseMove, centre + QPoint(-12, 7));
    EXPECT_EQ(dialog.GetXField()->value(), -12);
    EXPECT_EQ(dialog.GetYField()->value(), 7);
    send_shadow_mouse(picker, QEvent::MouseButtonRelease, centre + QPoint(-12, 7));

    // A drag begun on the dialog beside the picker steers it as well.
    const QPoint beside(2, 2);
    const QPoint picker_centre_in_dialog = picker->mapTo(&dialog, centre);
    // The press at (2, 2) merely begins the drag; the later move, given in dialog coordinates,
    // decides the offset.
    send_shadow_mouse(&dialog, QEvent::MouseButtonPress, beside);
    send_shadow_mouse(&dialog, QEvent::MouseMove, picker_centre_in_dialog + QPoint(20, -3));
    send_shadow_mouse(&dialog, QEvent::MouseButtonRelease,
                      picker_centre_in_dialog + QPoint(20, -3));
    EXPECT_EQ(dialog.GetCurrent().offset_x, 20);
    EXPECT_EQ(dialog.GetCurrent().offset_y, -3);

    dialog.GetYField()->setValue(-30);
    EXPECT_EQ(picker->GetOffsetY(), -30);
    dialog.GetYField()->setValue(40); // out of range: nothing moves
    EXPECT_EQ(picker->GetOffsetY(), -30);
    EXPECT_EQ(dialog.GetCurrent().offset_y, -30);

    dialog.GetTransparencySlider()->setValue(30);
    EXPECT_EQ(dialog.GetTransparencyField()->value(), 30);
    dialog.GetBlurField()->setValue(7);
    EXPECT_EQ(dialog.GetBlurSlider()->value(), 7);
    EXPECT_EQ(dialog.GetCurrent().transparency, 30);
    EXPECT_EQ(dialog.GetCurrent().blur, 7);

    dialog.GetColorButton()->SetColor(0x0000FF);
    // The dialog takes over the colour on this message, which the test sends itself after setting
    // the button.
    platform::SendMessage(&dialog, WM_COM_COLORCHANGED);
    EXPECT_EQ(dialog.GetCurrent().colour, 0x0000FFu);
    EXPECT_EQ(picker->GetShadowColor(), 0x0000FFu);
    EXPECT_EQ(dialog.GetColorText(0), QString("255"));
    dialog.reject();
}

TEST_F(DropShadowDialog, AnOutOfRangeValueIsToldAndNothingRuns) {
    CComDropShadowDlg dialog;
    std::vector<QString> told;
    // Collects the messages so that they can be counted and compared.
    dialog.SetMessageSink([&told](const QString& text) { told.push_back(text); });
    // The offset range ends at 32, so 40 must stop both the preview and the OK that follow, with
    // one message for each.
    dialog.GetXField()->setValue(40);
    dialog.GetPreviewButton()->click();
    dialog.accept();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0], dialog.GetXField()->RangeMessage());
    EXPECT_EQ(view.actions, 0);
    EXPECT_EQ(PixelsOf(shown()), original);
    dialog.reject();
}

TEST_F(DropShadowDialog, WithoutAPictureOkReportsTheFailureAndStaysOpen) {
    // The selection has to be cleared before the dialog is built, so that it opens without a
    // picture.
    doc.SelectObject(nullptr);
    CComDropShadowDlg dialog;
    dialog.show();
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(messages, std::vector<std::string>{kEffectFailedText});
    // The OK button must be usable again after the failed run, or the user could not retry.
    EXPECT_TRUE(dialog.GetOkButton()->isEnabled());
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
