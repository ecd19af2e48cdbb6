/*
 * Opens the texture effects' option dialogs without a user and drives them through their own
 * fields, sliders, lists and buttons. The results are read back from the dialog's current record,
 * from the preview or pattern images, and from the document's shown picture and undo steps. The
 * fixture collects messages from the value fields and removes the callbacks afterwards, because
 * they outlive a single dialog. A palette source or an empty selection has to be set before a
 * dialog is constructed, since the tests expect its effect as soon as the dialog exists.
 */
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "composer/dialogs/com_effect_preview.h"
#include "composer/dialogs/range_spin_box.h"
#include "composer/effect_dialogs/com_border_picker.h"
#include "composer/effect_dialogs/com_ef_frame_dlg.h"
#include "composer/effect_dialogs/com_ef_halftone_dlg.h"
#include "composer/effect_dialogs/com_ef_pattern_dlgs.h"
#include "composer/effect_dialogs/dialog_fixture.h"
#include "composer/effect_dialogs/effect_dialog_registry.h"
#include "composer/effect_dialogs/texture_dialogs.h"
#include "composer/effect_dialogs/value_field_cases.h"
#include "composer/effects/effect_factory.h"

namespace {

// Sends the press and release straight to the widget, so it also works on widgets used here that
// are not clicked through a click() method. The point (10, 10) is in the widget's own coordinates,
// and the release reports no button as still held.
void click(QWidget* button) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const QPointF at(10, 10);
        QMouseEvent event(type, at, button->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {});
        QApplication::sendEvent(button, &event);
    }
}

class TextureDialogs : public EffectDialogTest {
  protected:
    void SetUp() override {
        EffectDialogTest::SetUp();
        // The sink belongs to the class, not to one field, so it catches messages from the fields
        // of whichever dialog a test opens.
        EffectValueField::SetMessageSink(
            [this](QWidget*, const QString& text) { told.push_back(text.toStdString()); });
    }
    void TearDown() override {
        // The sink's lambda captures this fixture, so it must be gone before the fixture is
        // destroyed.
        EffectValueField::SetMessageSink({});
        // Drops a source set by one test, so that its colours do not reach the next.
        SetPaletteColorSource({});
        EffectDialogTest::TearDown();
    }
    std::vector<std::string> told;
};

TEST_F(TextureDialogs, EveryTemplateHasItsDialog) {
    RegisterTextureDialogs();
    for (int32_t dialog_template : {306, 311, 312, 314, 332})
        EXPECT_TRUE(HasRegisteredEffectDialog(dialog_template)) << dialog_template;
}

TEST_F(TextureDialogs, EachValueStartsAtItsDefaultAndKeepsToItsRange) {
    // The last argument is the parameter's index in its effect's table row. It must match the
    // member named beside it, or the field would be checked against another parameter's range: for
    // the tile, 0 is width, 1 height and 2 displacement.
    const ValueFieldCase cases[] = {
        FieldCase<CComEfMosaicDlg>("Mosaic size", &CComEfMosaicDlg::GetSizeField,
                                   &kroEffectMosaic::size, 0),
        FieldCase<CComEfTileDlg>("Tile width", &CComEfTileDlg::GetWidthField,
                                 &kroEffectTile::tile_width, 0),
        FieldCase<CComEfTileDlg>("Tile height", &CComEfTileDlg::GetHeightField,
                                 &kroEffectTile::tile_height, 1),
        FieldCase<CComEfTileDlg>("Tile displacement", &CComEfTileDlg::GetDisplacementField,
                                 &kroEffectTile::displacement, 2),
        FieldCase<CComEfNoiseDlg>("Noise strength", &CComEfNoiseDlg::GetStrengthField,
                                  &kroEffectNoise::strength, 0),
        FieldCase<CComEfNoiseDlg>("Noise threshold", &CComEfNoiseDlg::GetThresholdField,
                                  &kroEffectNoise::threshold, 1),
    };
    // The check empties the collected messages itself and compares the action count with its value
    // on entry, so the cases can share both.
    for (const ValueFieldCase& c : cases)
        CheckValueField(c, told, view.actions);
}

TEST_F(TextureDialogs, TileEdgesTakeThePaletteBackground) {
    SetPaletteColorSource([](uint32_t& foreground, uint32_t& background) {
        foreground = 0;
        background = 0x00FFFF;
    });
    CComEfTileDlg dialog;
    EXPECT_EQ(dialog.GetCurrent().colour, 0x00FFFFu);
    dialog.reject();
}

TEST_F(TextureDialogs, AMosaicKindShowsAtOnceInThePreview) {
    CComEfMosaicDlg dialog;
    EXPECT_EQ(dialog.GetKindBox()->count(), 14);
    ASSERT_TRUE(dialog.GetPreview()->GetImage());
    // Holds the pixels as they were before the change, because the preview's image is fetched
    // again afterwards.
    const std::vector<uint32_t> flat = PixelsOf(dialog.GetPreview()->GetImage());
    dialog.GetKindBox()->setCurrentIndex(7); // "3D Average"
    EXPECT_EQ(dialog.GetCurrent().type, 7);
    EXPECT_NE(PixelsOf(dialog.GetPreview()->GetImage()), flat);
    dialog.reject();
}

TEST_F(TextureDialogs, MultipliedNoiseGreysOutThresholdAndColourButKeepsTheirValues) {
    CComEfNoiseDlg dialog;
    // Threshold and colour are set before the kind changes, so that the later checks can show that
    // disabling the controls leaves the record alone.
    dialog.GetThresholdField()->GetField()->setValue(40);
    dialog.GetColorButton()->click();
    EXPECT_EQ(dialog.GetCurrent().colour, 1);
    dialog.GetKindBox()->setCurrentIndex(1);
    EXPECT_EQ(dialog.GetCurrent().type, 1);
    EXPECT_FALSE(dialog.GetThresholdField()->GetSlider()->isEnabled());
    EXPECT_FALSE(dialog.GetThresholdField()->GetField()->isEnabled());
    EXPECT_FALSE(dialog.GetColorButton()->isEnabled());
    EXPECT_TRUE(dialog.GetStrengthField()->GetSlider()->isEnabled());
    EXPECT_EQ(dialog.GetCurrent().threshold, 40);
    EXPECT_EQ(dialog.GetCurrent().colour, 1);
    dialog.GetKindBox()->setCurrentIndex(0);
    EXPECT_TRUE(dialog.GetColorButton()->isEnabled());
    dialog.reject();
}

TEST_F(TextureDialogs, BorderFieldsStopAtHalfThePictureAndFollowThePicker) {
    SetPaletteColorSource([](uint32_t& foreground, uint32_t& background) {
        foreground = 0x0000FF;
        background = 0xFFFFFF;
    });
    CComEfFrameDlg dialog;
    EXPECT_EQ(dialog.GetCurrent().colour, 0x0000FFu);
    // The picture is 40 x 20: the defaults of 30 are held at once to the widest borders
    // that leave some picture inside.
    EXPECT_EQ(dialog.GetWidthField()->value(), 19);
    EXPECT_EQ(dialog.GetHeightField()->value(), 9);
    EXPECT_EQ(dialog.GetCurrent().height, 9);
    // Moving to 2 first makes the next check meaningful: the field already stood at 19, so a
    // refused 35 would otherwise look the same as one held to 19. With 19 on both sides, 40 - 38
    // leaves 2 pixels of picture; 20 would leave none.
    dialog.GetWidthField()->setValue(2);
    dialog.GetWidthField()->setValue(35);
    EXPECT_EQ(dialog.GetWidthField()->value(), 19);
    EXPECT_EQ(dialog.GetCurrent().width, 19);
    dialog.GetHeightField()->setValue(15);
    EXPECT_EQ(dialog.GetHeightField()->value(), 9);
    EXPECT_EQ(dialog.GetCurrent().height, 9);
    dialog.GetWidthField()->setValue(4);
    EXPECT_EQ(dialog.GetCurrent().width, 4);
    int32_t width = 0, height = 0;
    dialog.GetPicker()->GetBorderWidths(width, height);
    // One pixel of slack allows for rounding between the picture's size and the picker's scale.
    // The height is checked too, although only the width was typed last.
    EXPECT_NEAR(width, 4, 1);
    EXPECT_NEAR(height, 9, 1);

    // Plays the picker's part by making the call with which it reports a dragged border; both
    // fields and the record must follow.
    dialog.SetBorder(7, 3);
    EXPECT_EQ(dialog.GetWidthField()->value(), 7);
    EXPECT_EQ(dialog.GetHeightField()->value(), 3);
    EXPECT_EQ(dialog.GetCurrent().width, 7);
    dialog.reject();
}

// No field is touched here, so the starting borders must already be within range for OK to pass
// without a message.
TEST_F(TextureDialogs, BorderOkAtOnceFramesASmallPictureInOneStep) {
    CComEfFrameDlg dialog;
    dialog.GetOkButton()->click();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(steps(), 1);
    EXPECT_NE(PixelsOf(shown()), original);
}

TEST_F(TextureDialogs, BorderPreviewThenCancelRestoresAndPreviewThenOkIsOneStep) {
    {
        CComEfFrameDlg dialog;
        dialog.GetWidthField()->setValue(5);
        dialog.GetPreviewButton()->click();
        EXPECT_EQ(view.actions, 1);
        EXPECT_NE(PixelsOf(shown()), original);
        dialog.reject();
        EXPECT_EQ(PixelsOf(shown()), original);
        EXPECT_EQ(steps(), 0);
    }
    CComEfFrameDlg dialog;
    dialog.GetWidthField()->setValue(5);
    dialog.GetPreviewButton()->click();
    dialog.GetOkButton()->click(); // unchanged: commits the previewed run only
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The count runs on from the first dialog: one run there and one for this preview, so OK added
    // none.
    EXPECT_EQ(view.actions, 2);
    EXPECT_EQ(steps(), 1);
    doc.GetUndoManager().Undo();
    EXPECT_EQ(PixelsOf(shown()), original);
}

TEST_F(TextureDialogs, HalfToneShowsEachPatternAndFramesTheChosenOne) {
    CComEfHalftoneDlg dialog;
    for (int pattern = 0; pattern < CComEfHalftoneDlg::kPatterns; ++pattern) {
        SCOPED_TRACE(pattern);
        EXPECT_TRUE(dialog.GetPatternButton(pattern)->GetImage());
        EXPECT_EQ(dialog.GetPatternButton(pattern)->IsSelected(), pattern == 0);
    }
    // Two differing thumbnails show that the pattern number reaches the drawing, which the check
    // for an image alone would not.
    EXPECT_NE(PixelsOf(dialog.GetPatternButton(0)->GetImage()),
              PixelsOf(dialog.GetPatternButton(5)->GetImage()));
    click(dialog.GetPatternButton(3));
    EXPECT_EQ(dialog.GetCurrent().pattern, 3);
    EXPECT_TRUE(dialog.GetPatternButton(3)->IsSelected());
    EXPECT_FALSE(dialog.GetPatternButton(0)->IsSelected());
    // A second click on the chosen pattern must not toggle it off.
    click(dialog.GetPatternButton(3));
    EXPECT_TRUE(dialog.GetPatternButton(3)->IsSelected());
    EXPECT_EQ(view.actions, 0); // choosing only changes the record
    dialog.GetPreviewButton()->click();
    EXPECT_EQ(view.actions, 1);
    dialog.reject();
}

TEST_F(TextureDialogs, HalfToneWithoutAPictureHasNoThumbnailsButStillMarksAClick) {
    // Clears the selection before the dialog is built, so it finds no picture to draw thumbnails
    // from and frames no pattern at the start.
    doc.SelectObject(nullptr);
    CComEfHalftoneDlg dialog;
    for (int pattern = 0; pattern < CComEfHalftoneDlg::kPatterns; ++pattern) {
        EXPECT_FALSE(dialog.GetPatternButton(pattern)->GetImage());
        EXPECT_FALSE(dialog.GetPatternButton(pattern)->IsSelected());
    }
    click(dialog.GetPatternButton(0));
    EXPECT_TRUE(dialog.GetPatternButton(0)->IsSelected());
    EXPECT_EQ(dialog.GetCurrent().pattern, 0);
    dialog.reject();
}

} // namespace
