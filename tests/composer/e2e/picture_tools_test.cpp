// The picture tools of the Tool menu on the selected picture: the crop region, the
// shadow, the colour dialogs and the red-eye click, each one undo step.

#include <QPainter>

#include "composer/bars/com_red_eyes_bar.h"
#include "composer/dialogs/com_bright_cont_dlg.h"
#include "composer/dialogs/com_color_tone_dlg.h"
#include "composer/dialogs/com_preview_button.h"
#include "composer/dialogs/range_spin_box.h"
#include "composer/document/document_commands.h"
#include "composer/effect_dialogs/com_drop_shadow_dlg.h"
#include "composer_session.h"

namespace {

using PictureTools = ComposerSession;

// The drag covers (10, 10) to (40, 30), so the expected cut is 30 by 20, or 600 pixels. Undo has
// to take the new object off the stack and leave the same picture object on top, not a copy of it.
TEST_F(PictureTools, ARegionDrawnWithTheCropToolIsCutOutAsANewPicture) {
    CComImage* picture = OpenPicture(60, 40);
    ASSERT_NE(picture, nullptr);
    const std::vector<uint32_t> opened = Pixels(picture);
    Choose(ID_TOOL_CROP);
    // Only the first and last points set the expected size, 40 - 10 by 30 - 10; the middle one is
    // a stop on the way.
    DragCanvas({{10, 10}, {25, 20}, {40, 30}});
    Choose(ID_REGION_CROP);

    ASSERT_EQ(doc()->GetObjectStack().GetCount(), 2);
    const ObjectLook cut = LookOf(doc()->GetObjectStack().GetHead());
    EXPECT_EQ(std::tie(cut.w, cut.h), std::make_tuple(30, 20));
    ASSERT_EQ(cut.pixels.size(), 600u);
    // Samples every third row and fourth column. Pixel (x, y) of the cut comes from (x + 10, y +
    // 10) of the 60-wide picture: (4, 3) is index 94 in the cut and 794 in the source. The mask
    // leaves the top byte out of the comparison.
    for (int y = 0; y < 20; y += 3)
        for (int x = 0; x < 30; x += 4)
            ASSERT_EQ(cut.pixels[y * 30 + x] & 0xFFFFFF, opened[(y + 10) * 60 + x + 10] & 0xFFFFFF)
                << x << "," << y;
    // Cropping copies the region: the source picture keeps all its pixels.
    EXPECT_EQ(Pixels(picture), opened);
    EXPECT_EQ(history().GetPosition(), 1);

    Choose(ID_EDIT_UNDO);
    EXPECT_EQ(doc()->GetObjectStack().GetCount(), 1);
    EXPECT_EQ(TopPicture(), picture);
}

// Each crop is compared with the pixels read just before it, not with the opened ones, so a crop
// that worked from an outdated copy of the picture would fail.
TEST_F(PictureTools, ACropTakesThePictureAsItIsAfterAColourChangeAndAfterAnEffect) {
    constexpr int32_t kEmboss = 5;
    CComImage* picture = OpenPicture(60, 40);
    ASSERT_NE(picture, nullptr);
    const std::vector<uint32_t> opened = Pixels(picture);
    // The answer is set up before the command that opens the dialog. A failed ASSERT in it leaves
    // only this lambda, not the test.
    Answer([](QWidget& dialog) {
        auto* tone = dynamic_cast<CComCorrectDlg*>(&dialog);
        ASSERT_NE(tone, nullptr) << dialog.metaObject()->className();
        CComPreviewButton* deep = tone->GetVariation(4202);
        ASSERT_NE(deep, nullptr);
        QTest::mouseClick(deep, Qt::LeftButton, {}, deep->rect().center());
        Press("OK")(dialog);
    });
    Choose(ID_TOOL_COLOR_TONE);
    // Without a visible change here, the crop below could not tell current pixels from the opened
    // ones.
    ASSERT_NE(Pixels(picture), opened);
    // Runs once after each kind of change and must leave the document as it found it: one object,
    // the picture, selected. The trace names the round that failed.
    const auto crop_matches_picture = [&](const char* after) {
        SCOPED_TRACE(after);
        const std::vector<uint32_t> now = Pixels(picture);
        Choose(ID_TOOL_CROP);
        DragCanvas({{10, 10}, {40, 30}});
        Choose(ID_REGION_CROP);
        Choose(ID_TOOL_CROP); // the pane closes again
        ASSERT_EQ(doc()->GetObjectStack().GetCount(), 2);
        const ObjectLook cut = LookOf(doc()->GetObjectStack().GetHead());
        ASSERT_EQ(cut.pixels.size(), 600u);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
                ASSERT_EQ(cut.pixels[y * 30 + x] & 0xFFFFFF, now[(y + 10) * 60 + x + 10] & 0xFFFFFF)
                    << x << "," << y;
        // Removes the cut, so that the next round counts two objects again.
        Choose(ID_EDIT_UNDO);
        // Selects the picture again, since the effect that follows works on the selected picture.
        ClickCanvas(5, 5);
        ASSERT_EQ(doc()->GetSelectedImage(), picture);
    };
    crop_matches_picture("colour tone");

    Choose(ID_TOOL_EFFECT);
    PickEffect(kEmboss);
    QTest::mouseClick(EffectPalette()->GetApplyButton(), Qt::LeftButton);
    settle();
    crop_matches_picture("effect");
}

// With both offsets positive the shadow falls right and below, so the picture must grow only on
// those sides and keep its origin.
TEST_F(PictureTools, AShadowGrowsThePictureInPlaceAsOneStep) {
    CComImage* picture = OpenPicture(60, 40);
    ASSERT_NE(picture, nullptr);
    const ObjectLook opened = LookOf(picture);
    Answer([](QWidget& dialog) {
        auto* shadow = dynamic_cast<CComDropShadowDlg*>(&dialog);
        ASSERT_NE(shadow, nullptr) << dialog.metaObject()->className();
        // A shadow down and right of the picture.
        for (RangeSpinBox* field : {shadow->GetXField(), shadow->GetYField()}) {
            // Selecting the old value first makes the typed 6 replace it instead of joining its
            // digits.
            field->selectAll();
            QTest::keyClicks(field, "6");
        }
        Press("OK")(dialog);
    });
    Choose(ID_TOOL_SHADOW);
    ASSERT_EQ(doc()->GetObjectStack().GetCount(), 1);
    // Read from the stack rather than through the old pointer, so the check holds whether the
    // command changes the object or puts another in its place.
    const ObjectLook shadowed = LookOf(doc()->GetObjectStack().GetHead());
    EXPECT_GT(shadowed.w, opened.w);
    EXPECT_GT(shadowed.h, opened.h);
    // The picture stays where it was: its top-left pixel is where it showed before.
    EXPECT_EQ(std::tie(shadowed.x, shadowed.y), std::tie(opened.x, opened.y));
    EXPECT_EQ(shadowed.pixels[0] & 0xFFFFFF, opened.pixels[0] & 0xFFFFFF);
    EXPECT_EQ(history().GetPosition(), 1);

    Choose(ID_EDIT_UNDO);
    EXPECT_EQ(Objects(), std::vector<ObjectLook>{opened});
}

TEST_F(PictureTools, TheColourDialogsApplyTheirPickedStepsAsOneUndoStepEach) {
    CComImage* picture = OpenPicture(48, 32);
    ASSERT_NE(picture, nullptr);
    const std::vector<uint32_t> opened = Pixels(picture);
    const struct {
        uint32_t command;
        int variation;
    } cases[] = {{ID_TOOL_COLOR_TONE, 4200}, {ID_TOOL_BRIGHTNESS, 4100}};
    // Holds the picture as the previous dialog left it, so the second dialog must change the first
    // one's result, not just differ from the opened picture.
    std::vector<uint32_t> before = opened;
    int steps = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        Answer([&](QWidget& dialog) {
            auto* correct = dynamic_cast<CComCorrectDlg*>(&dialog);
            ASSERT_NE(correct, nullptr) << dialog.metaObject()->className();
            CComPreviewButton* variation = correct->GetVariation(c.variation);
            ASSERT_NE(variation, nullptr);
            QTest::mouseClick(variation, Qt::LeftButton, {}, variation->rect().center());
            // One click on a variation records one step inside the dialog; the document's history
            // moves only once the dialog is accepted.
            EXPECT_EQ(correct->GetSteps().size(), 1u);
            Press("OK")(dialog);
        });
        Choose(c.command);
        EXPECT_NE(Pixels(picture), before);
        // The count goes up before the comparison: 1 after the first dialog, 2 after the second.
        EXPECT_EQ(history().GetPosition(), ++steps);
        before = Pixels(picture);
    }
    Choose(ID_EDIT_UNDO);
    Choose(ID_EDIT_UNDO);
    EXPECT_EQ(Pixels(picture), opened);
}

TEST_F(PictureTools, AClickOnARedEyeRepaintsItAsOneStep) {
    // A grey picture with a red disc at (20, 15).
    QImage face(40, 30, QImage::Format_RGB32);
    // The disc has radius 5, since 25 is its square: it spans x 15 to 25 and y 10 to 20. PNG is
    // lossless, so these exact colours reach the document.
    face.fill(qRgb(120, 120, 120));
    for (int y = 10; y < 21; ++y)
        for (int x = 15; x < 26; ++x)
            if ((x - 20) * (x - 20) + (y - 15) * (y - 15) <= 25)
                face.setPixel(x, y, qRgb(220, 20, 30));
    ASSERT_TRUE(face.save(QString::fromStdString(file("face.png").string())));
    Open(file("face.png"));
    CComImage* picture = TopPicture();
    ASSERT_NE(picture, nullptr);
    // Selects the picture by a click on the grey, before the red-eye tool gives clicks another
    // meaning.
    ClickCanvas(5, 5);
    ASSERT_EQ(doc()->GetSelectedImage(), picture);
    const std::vector<uint32_t> opened = Pixels(picture);

    Choose(ID_TOOL_RED_EYES);
    ClickCanvas(20, 15);
    const std::vector<uint32_t> repainted = Pixels(picture);
    // Row 15, column 20 of a 40-wide picture: the disc's centre, where the click lands.
    const QColor eye = QColor::fromRgb(repainted[15 * 40 + 20]);
    EXPECT_LT(eye.red(), 220);
    EXPECT_EQ(repainted[2 * 40 + 2], opened[2 * 40 + 2]); // the grey stays
    EXPECT_EQ(history().GetPosition(), 1);

    Choose(ID_EDIT_UNDO);
    EXPECT_EQ(Pixels(picture), opened);
}

TEST_F(PictureTools, RedEyesAtTheDefaultsDarkenThePupilsAndLeaveTheSkin) {
    // A face: a skin-coloured oval, white eyes and red pupils, drawn with smooth edges.
    QImage face(200, 150, QImage::Format_RGB32);
    face.fill(qRgb(90, 120, 160));
    {
        // The painter lives in its own block so that it has finished with the image before the
        // image is saved.
        QPainter painter(&face);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(224, 172, 140));
        painter.drawEllipse(QPoint(100, 75), 80, 65);
        painter.setBrush(Qt::white);
        // The whites reach from y 50 to 70 and the pupils from 54 to 66, so the later sample at
        // (70, 52) falls on white just above a pupil.
        painter.drawEllipse(QPoint(70, 60), 16, 10);
        painter.drawEllipse(QPoint(130, 60), 16, 10);
        painter.setBrush(QColor(200, 30, 30));
        painter.drawEllipse(QPoint(70, 60), 6, 6);
        painter.drawEllipse(QPoint(130, 60), 6, 6);
    }
    ASSERT_TRUE(face.save(QString::fromStdString(file("face.png").string())));
    Open(file("face.png"));
    CComImage* picture = TopPicture();
    ASSERT_NE(picture, nullptr);
    ClickCanvas(100, 110);
    ASSERT_EQ(doc()->GetSelectedImage(), picture);
    const std::vector<uint32_t> opened = Pixels(picture);
    const auto at = [&](const std::vector<uint32_t>& pixels, int x, int y) {
        return QColor::fromRgb(pixels[size_t(y) * 200 + size_t(x)]);
    };

    // Effect 128 lays the black eye colour at half strength; Tolerance 128 keeps the fill on
    // the red-dominant pixels near the pupil's colour.
    Choose(ID_TOOL_RED_EYES);
    ClickCanvas(70, 60);
    ClickCanvas(130, 60);
    EXPECT_EQ(history().GetPosition(), 2);
    const std::vector<uint32_t> repaired = Pixels(picture);
    for (int x : {70, 130}) {
        const QColor pupil = at(repaired, x, 60);
        // Half of the pupil's red 200 over black is 100, and half of its green 30 is 15, hence the
        // limit of 16 below.
        EXPECT_NEAR(pupil.red(), 100, 2) << x;
        EXPECT_LE(pupil.green(), 16) << x;
    }
    // The skin, the whites of the eyes and the background stay as they were.
    for (const QPoint& p :
         {QPoint(100, 60), QPoint(100, 100), QPoint(50, 60), QPoint(70, 52), QPoint(5, 5)})
        EXPECT_EQ(at(repaired, p.x(), p.y()), at(opened, p.x(), p.y())) << p.x() << "," << p.y();

    // Effect 0 lays the eye colour in full: the pupil loses its red altogether.
    auto* bar = dynamic_cast<CComRedEyeBar*>(frame()->GetBar(FrameBar::RedEyes)->widget());
    ASSERT_NE(bar, nullptr);
    bar->GetLevelSlider()->setValue(0);
    // This third click lands on a pupil already darkened to about (100, 15, 15), which the tool
    // must still recognise and cover completely.
    ClickCanvas(70, 60);
    EXPECT_EQ(at(Pixels(picture), 70, 60), QColor(0, 0, 0));

    // One undo for each of the three clicks; moving the slider adds no step of its own.
    for (int step = 0; step < 3; ++step)
        Choose(ID_EDIT_UNDO);
    EXPECT_EQ(Pixels(picture), opened);
}

} // namespace
