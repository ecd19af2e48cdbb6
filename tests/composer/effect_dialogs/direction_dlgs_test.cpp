/*
 * Tests the dialogs that pair a direction dial with number fields, in both directions: typed
 * values must move the knob, and the knob must fill the fields and the effect's parameters. A
 * dialog is itself the host its dial reports to, so some tests call SetDirection directly and
 * others send mouse events. Direction is an index from 0 to 7 for Emboss and Outline and an angle
 * in degrees for Motion Blur and Wind, both starting at west and running through south. One test
 * also applies the effects to check that the light falls from the knob's side.
 */
#include "composer/effect_dialogs/com_direction_dlgs.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "composer/dialogs/com_effect_preview.h"
#include "composer/dialogs/range_spin_box.h"
#include "composer/effect_dialogs/com_direction_dial.h"
#include "composer/effect_dialogs/dialog_fixture.h"
#include "composer/effect_dialogs/effect_dialog_registry.h"
#include "core/model/image_exports.h"
#include "platform/help/help_service.h"
#include "toolkit/effects/filter_effects.h"

namespace {

// The position is in the target's own coordinates, so a point on the dial must go through mapTo
// before it is sent to the dialog.
void send_direction_mouse(QWidget* target, QEvent::Type type, QPoint at) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, at, target->mapToGlobal(at), button, held, {});
    QApplication::sendEvent(target, &event);
}

/// What the dialog's preview control shows (the control has no meta-object of its own, so
/// it is found by its C++ type).
const dDirectImage* preview_of(const QWidget& dialog) {
    // The result is null both when there is no preview control and when the control has no image.
    for (QWidget* child : dialog.findChildren<QWidget*>())
        if (auto* preview = dynamic_cast<CComEffectPreview*>(child)) return preview->GetImage();
    return nullptr;
}

class DirectionDialogs : public EffectDialogTest {
  protected:
    // Collects the dialog's messages in told. The sink belongs to one dialog, so each dialog that
    // is expected to refuse a value needs its own call.
    template <class Dialog> void quiet(Dialog& dialog) {
        dialog.SetMessageSink([this](const QString& text) { told.push_back(text); });
    }
    std::vector<QString> told;
};

TEST_F(DirectionDialogs, OpenWithTheFactoryValuesInTheirFieldsAndOnTheDial) {
    CComEfEmbossDlg emboss;
    EXPECT_EQ(emboss.windowTitle(), QString("Effect: Emboss"));
    EXPECT_EQ(emboss.GetDirectionField()->value(), 1);
    EXPECT_EQ(emboss.GetStrengthField()->value(), 50);
    EXPECT_FALSE(emboss.GetColorButton()->isChecked());
    EXPECT_EQ(emboss.GetDial()->GetDirectionIndex(), 1);
    // Emboss turns strength around: 50 percent leaves the knob half way out, 100 percent puts it
    // on the centre and 0 on the rim. The other dialogs with a strength use it directly as the
    // length.
    EXPECT_NEAR(emboss.GetDial()->GetLength(), 0.5, 0.05); // 1 - strength
    EXPECT_TRUE(preview_of(emboss));

    CComEfEdgeDlg outline;
    EXPECT_EQ(outline.GetDirectionField()->value(), 1);
    EXPECT_EQ(outline.GetDial()->GetDirectionIndex(), 1);
    EXPECT_NEAR(outline.GetDial()->GetLength(), 1, 0.05);

    CComEfMotionBlurDlg motion;
    EXPECT_EQ(motion.GetDirectionField()->value(), 0);
    EXPECT_EQ(motion.GetStrengthField()->value(), 10);
    // Strength 10 is a tenth of the radius. The knob sits on a whole pixel, so the length is
    // compared with a tolerance.
    EXPECT_NEAR(motion.GetDial()->GetLength(), 0.1, 0.05);
    EXPECT_LT(motion.GetDial()->GetKnob().x(), motion.GetDial()->GetCentre().x()); // west

    CComEfWindDlg wind;
    EXPECT_EQ(wind.GetStrengthField()->value(), 50);
    EXPECT_EQ(wind.GetDirectionField()->value(), 0);
    EXPECT_EQ(wind.GetDensityField()->value(), 50);
    EXPECT_EQ(wind.GetDensitySlider()->value(), 50);
    EXPECT_NEAR(wind.GetDial()->GetLength(), 0.5, 0.05);

    RegisterDirectionDialogs();
    for (int32_t dialog_template : {305, 319, 328, 329})
        EXPECT_TRUE(HasRegisteredEffectDialog(dialog_template)) << dialog_template;
}

TEST_F(DirectionDialogs, TypedValuesMoveTheDialAndOutOfRangeValuesAreRefused) {
    CComEfEmbossDlg emboss;
    quiet(emboss);
    CComDirectionDial* dial = emboss.GetDial();
    emboss.GetStrengthField()->setValue(100);
    EXPECT_EQ(dial->GetKnob(), dial->GetCentre());
    EXPECT_FLOAT_EQ(emboss.GetCurrent().strength, 1.0f);
    // Strength 0 also brings the knob back to the rim before a direction is typed. On the centre
    // it would have no direction to read.
    emboss.GetStrengthField()->setValue(0);
    EXPECT_NEAR(dial->GetLength(), 1, 0.03);
    emboss.GetDirectionField()->setValue(6);
    EXPECT_EQ(dial->GetDirectionIndex(), 6);
    EXPECT_LT(dial->GetKnob().y(), dial->GetCentre().y()); // north
    EXPECT_EQ(emboss.GetCurrent().direction, 6);

    const QPoint knob = dial->GetKnob();
    // The spin box itself takes the 8; it is the dialog that refuses it. The effect keeps 6 and
    // the knob does not move, while the field goes on showing 8.
    emboss.GetDirectionField()->setValue(8);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], QString("Please enter an integer between 0 and 7."));
    EXPECT_EQ(emboss.GetCurrent().direction, 6);
    EXPECT_EQ(dial->GetKnob(), knob);
    // Preview reads the dialog back first and refuses it as well.
    emboss.GetPreviewButton()->click();
    // The 8 is still in the field, so Preview reads it, reports it a second time and does not run.
    EXPECT_EQ(told.size(), 2u);
    EXPECT_EQ(steps(), 0);

    // Outline's knob stays on the rim whatever the direction.
    CComEfEdgeDlg outline;
    quiet(outline);
    for (int index : {0, 3, 7}) {
        outline.GetDirectionField()->setValue(index);
        EXPECT_EQ(outline.GetDial()->GetDirectionIndex(), index);
        EXPECT_NEAR(outline.GetDial()->GetLength(), 1, 0.03);
    }
    outline.GetDirectionField()->setValue(8);
    // The refused 8 leaves the last accepted direction, 7 from the loop above.
    EXPECT_EQ(outline.GetCurrent().direction, 7);
}

TEST_F(DirectionDialogs, TheDialFillsTheFieldsOfEachForm) {
    CComEfMotionBlurDlg motion;
    CComDirectionDial* dial = motion.GetDial();
    // A drag begun on the dialog beside the dial steers it as well, and stops at the rim.
    const QPoint centre = dial->mapTo(&motion, dial->GetCentre());
    // The events go to the dialog rather than the dial, so the dialog has to pass them on.
    send_direction_mouse(&motion, QEvent::MouseButtonPress, centre);
    send_direction_mouse(&motion, QEvent::MouseMove, centre + QPoint(0, -400));
    send_direction_mouse(&motion, QEvent::MouseButtonRelease, centre + QPoint(0, -400));
    EXPECT_FLOAT_EQ(motion.GetCurrent().strength, 1.0f);
    EXPECT_EQ(motion.GetStrengthField()->value(), 100);
    // Straight up is north: west is 0, south 90, east 180 and north 270.
    EXPECT_FLOAT_EQ(motion.GetCurrent().direction, 270.0f);
    EXPECT_EQ(motion.GetDirectionField()->value(), 270);

    CComEfWindDlg wind;
    // Wind keeps whole numbers and truncates: 0.256 becomes 25 percent and 89.9 becomes 89
    // degrees. Motion Blur, above, keeps its strength as a fraction.
    wind.SetDirection(0.256f, 89.9f);
    EXPECT_EQ(wind.GetCurrent().strength, 25);
    EXPECT_EQ(wind.GetCurrent().direction, 89);
    EXPECT_EQ(wind.GetStrengthField()->value(), 25);

    CComEfEmbossDlg emboss;
    // The dial has already turned length into strength before it calls this, so 0.75 appears as 75
    // without another inversion.
    emboss.SetDirection(0.75f, 4);
    EXPECT_EQ(emboss.GetStrengthField()->value(), 75);
    EXPECT_EQ(emboss.GetDirectionField()->value(), 4);
    EXPECT_EQ(emboss.GetCurrent().direction, 4);

    CComEfEdgeDlg outline;
    outline.SetDirection(5);
    EXPECT_EQ(outline.GetDirectionField()->value(), 5);
}

// Where the user puts the knob, the light comes from: on a white square on black, Emboss and
// Outline brighten the edge on the knob's side and leave the opposite edge dark.
TEST_F(DirectionDialogs, TheLightComesFromWhereTheKnobPoints) {
    // Images from dCreateDirectImage and from apply are released with dDestroyDirectImage, not
    // with delete.
    struct ImageDeleter {
        void operator()(dDirectImage* image) const { dDestroyDirectImage(image); }
    };
    using ImagePtr = std::unique_ptr<dDirectImage, ImageDeleter>;
    ImagePtr square(dCreateDirectImage());
    square->set_dimension(12, 12, nullptr);
    // The white square covers columns and rows 4 to 7, leaving a black border four pixels wide on
    // each side.
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 12; ++x)
            square->pixels(y)[x] = x >= 4 && x < 8 && y >= 4 && y < 8 ? 0xFFFFFFFFu : 0xFF000000u;
    // The input has equal colour channels, so one of them, bits 8 to 15, serves as the brightness.
    const auto grey = [](const dDirectImage* image, int x, int y) {
        return int(image->pixels(y)[x] >> 8 & 0xFF);
    };
    // The eight compass points on screen (y down), from the west round by the south.
    const QPoint compass[] = {{-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}};
    for (const QPoint& towards : compass) {
        // Picks the pixel just inside the square's edge on the knob's side, or the middle (5) on
        // an axis the direction does not use. 11 minus the coordinate gives the opposite pixel.
        // For west, (-1, 0), the lit pixel is (4, 5) and the opposite one (7, 6).
        const int lit_x = towards.x() < 0 ? 4 : towards.x() > 0 ? 7 : 5;
        const int lit_y = towards.y() < 0 ? 4 : towards.y() > 0 ? 7 : 5;
        const std::string where = std::to_string(towards.x()) + "," + std::to_string(towards.y());
        CComEfEmbossDlg emboss;
        CComEfEdgeDlg outline;
        for (QWidget* dialog : {static_cast<QWidget*>(&emboss), static_cast<QWidget*>(&outline)}) {
            CComDirectionDial* dial = dialog == &emboss ? emboss.GetDial() : outline.GetDial();
            // Half way to the rim: Emboss then has half its strength.
            const int reach = std::min(dial->width(), dial->height()) / 6;
            // A diagonal point lies 1.41 times as far out as one on an axis. That changes the
            // length but not the direction.
            const QPoint at = dial->mapTo(dialog, dial->GetCentre() + towards * reach);
            send_direction_mouse(dialog, QEvent::MouseButtonPress, at);
            send_direction_mouse(dialog, QEvent::MouseButtonRelease, at);
        }
        // A copy of the parameters is changed and applied, so the dialog's own values stay as they
        // were and the colour option cannot affect the result.
        kroEffectEmboss lit_emboss = emboss.GetCurrent();
        lit_emboss.colour = 0;
        ImagePtr out(lit_emboss.apply(square.get()));
        ASSERT_TRUE(out) << where;
        // Emboss is measured against middle grey: the lit edge must be above 128 and the opposite
        // one below it. Outline, further down, must leave the opposite edge fully black.
        EXPECT_GT(grey(out.get(), lit_x, lit_y), 128) << "Emboss, knob at " << where;
        EXPECT_LT(grey(out.get(), 11 - lit_x, 11 - lit_y), 128) << "Emboss, knob at " << where;
        kroEffectEdge lit_outline = outline.GetCurrent();
        out.reset(lit_outline.apply(square.get()));
        ASSERT_TRUE(out) << where;
        EXPECT_GT(grey(out.get(), lit_x, lit_y), 100) << "Outline, knob at " << where;
        EXPECT_EQ(grey(out.get(), 11 - lit_x, 11 - lit_y), 0) << "Outline, knob at " << where;
    }
}

TEST_F(DirectionDialogs, WindsTypedDensityLeavesTheSliderWhichSetsItAgainWhenMoved) {
    CComEfWindDlg wind;
    const dDirectImage* before = preview_of(wind);
    wind.GetDensityField()->setValue(80);
    EXPECT_EQ(wind.GetCurrent().density, 80);
    EXPECT_EQ(wind.GetDensitySlider()->value(), 50);
    // This compares image pointers, not pixels: a typed density must give the preview a new image.
    EXPECT_NE(preview_of(wind), before);
    wind.GetDensitySlider()->setValue(30);
    EXPECT_EQ(wind.GetCurrent().density, 30);
    EXPECT_EQ(wind.GetDensityField()->value(), 30);
    // The strength field moves the dial, the density field never does.
    const QPoint knob = wind.GetDial()->GetKnob();
    wind.GetDensityField()->setValue(10);
    EXPECT_EQ(wind.GetDial()->GetKnob(), knob);
    // Wind's strength is not inverted: 100 percent puts the knob on the rim.
    wind.GetStrengthField()->setValue(100);
    EXPECT_NEAR(wind.GetDial()->GetLength(), 1, 0.03);
}

TEST_F(DirectionDialogs, PreviewAndOkMakeOneStepCancelPutsThePictureBack) {
    {
        // The inner block destroys the dialog first, so the checks after it see what remains once
        // it is gone.
        CComEfEmbossDlg emboss;
        emboss.GetColorButton()->click();
        EXPECT_EQ(emboss.GetCurrent().colour, 1);
        emboss.GetPreviewButton()->click();
        EXPECT_NE(PixelsOf(shown()), original);
        emboss.GetStrengthField()->setValue(80);
        emboss.GetPreviewButton()->click();
        emboss.accept();
        EXPECT_EQ(emboss.result(), QDialog::Accepted);
    }
    EXPECT_EQ(steps(), 1);
    // The two previews are the two actions. Accepting with the values of the last preview adds no
    // third one, and both end up in a single step.
    EXPECT_EQ(view.actions, 2);
    doc.GetUndoManager().Undo();
    EXPECT_EQ(PixelsOf(shown()), original);

    {
        CComEfEdgeDlg outline;
        outline.GetPreviewButton()->click();
        EXPECT_NE(PixelsOf(shown()), original);
        outline.reject();
    }
    EXPECT_EQ(PixelsOf(shown()), original);
    // The step undone above is still counted, so 1 means that the cancelled Outline added nothing.
    EXPECT_EQ(steps(), 1);

    CComEfMotionBlurDlg motion;
    motion.OnHelp();
    // The help service is shared and keeps its last request, so the check must follow the call
    // directly.
    EXPECT_EQ(platform::HelpService::instance().last_request().data, 0x20148u);
}

} // namespace
