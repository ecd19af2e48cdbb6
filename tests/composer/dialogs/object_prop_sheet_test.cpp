/*
 * Checks the object property sheet from loading an object's bounds and transparency into the
 * fields to writing edits back. Some tests set the fields in code and call ApplyToObject
 * themselves. Others type and click, so the sheet sends WM_COM_OBJECTPROPERTIES to SheetView,
 * which then calls ApplyToObject while the sheet is visible. Fixture ties the two together and
 * collects the range messages in told, so a test can see both what was refused and what was sent.
 */
#include "composer/dialogs/com_object_prop_sheet.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

#include "composer/dialogs/range_spin_box.h"
#include "composer/document/com_dib.h"
#include "composer/res/com_messages.h"

namespace {

/// An object with a w x h opaque source image placed at (x, y).
std::unique_ptr<CComDib> object_at(int x, int y, int w, int h) {
    auto object = std::make_unique<CComDib>();
    // EXPECT rather than ASSERT, since a fatal assertion needs a function that returns void.
    EXPECT_TRUE(object->CreateImage(w, h));
    dDirectImage* image = object->GetImage(kSourceImage);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            image->pixels(j)[i] = 0xFF000000u | uint32_t(j << 8 | i);
    object->MoveTo(x, y);
    return object;
}

CComQuad quad_of(const CComDib& object) {
    CComQuad quad;
    object.GetQuad(quad);
    return quad;
}

RECT bound_of(const CComDib& object) {
    RECT rect;
    object.GetBoundRect(rect);
    return rect;
}

QLineEdit* edit_of(RangeSpinBox* box) {
    return box->findChild<QLineEdit*>();
}

/// Types `text` over the field's contents, as the user would.
void type_into(RangeSpinBox* box, const QString& text) {
    // With everything selected, the first key replaces the old text instead of adding to it.
    edit_of(box)->selectAll();
    QTest::keyClicks(edit_of(box), text);
}

/// The canvas view's side: applies the sheet to its object when told, only while the
/// sheet is shown, and counts the messages.
struct SheetView : platform::MessageTarget {
    CComObjectPropSheet* sheet = nullptr;
    // Not owned. While it is null, messages are counted but nothing is applied.
    CComDib* object = nullptr;
    int messages = 0;
    std::vector<bool> visible;
    SheetView() {
        on_message(WM_COM_OBJECTPROPERTIES, [this](platform::WPARAM w, platform::LPARAM l) {
            // The message carries no data; the view takes the values from the sheet itself.
            EXPECT_EQ(w, 0u);
            EXPECT_EQ(l, 0);
            ++messages;
            // Records whether the sheet was still open when the message came, which the OK test
            // relies on.
            visible.push_back(sheet->isVisible());
            if (sheet->isVisible() && object) sheet->ApplyToObject(*object);
            return 0;
        });
    }
};

/// A sheet with its view, a recorded message hook, shown on the offscreen screen.
struct Fixture {
    // Declared before sheet, which is built with its address and destroyed first. The way back,
    // view.sheet, can therefore be set only in the constructor body.
    SheetView view;
    CComObjectPropSheet sheet{&view};
    std::vector<QString> told;
    Fixture() {
        view.sheet = &sheet;
        sheet.Page()->SetMessage([this](const QString& text) { told.push_back(text); });
    }
    CComObjectPropPage& page() { return *sheet.Page(); }
};

} // namespace

TEST(ObjectPropSheet, TransparencyAndAlphaConvertBothWays) {
    struct Case {
        int alpha, transparency, alpha_back;
    };
    // 100 - alpha * 100 / 255 one way, 255 - t * 255 / 100 the other, both truncating.
    for (const Case c : {Case{255, 0, 255}, Case{128, 50, 128}, Case{0, 100, 0}, Case{254, 1, 253},
                         Case{1, 100, 0}, Case{200, 22, 199}}) {
        SCOPED_TRACE(c.alpha);
        // Truncation makes the round trip lossy. Alpha 200 gives 100 - 20000 / 255 = 100 - 78 =
        // 22, and back 255 - 22 * 255 / 100 = 255 - 56 = 199. Alpha 128 survives: 50, then 255 -
        // 127 = 128.
        EXPECT_EQ(TransparencyFromAlpha(uint8_t(c.alpha)), c.transparency);
        EXPECT_EQ(AlphaFromTransparency(c.transparency), c.alpha_back);
    }
}

TEST(ObjectPropSheet, OpensWithTheObjectsBoundsAndTransparency) {
    Fixture f;
    auto object = object_at(-30, 12, 40, 20);
    object->SetAlpha(128);
    f.sheet.LoadFromObject(*object);
    EXPECT_EQ(f.page().GetFields(), (ComObjectFields{-30, 12, 40, 20, 50}));
    EXPECT_EQ(f.page().XBox()->value(), -30);
    EXPECT_EQ(f.page().WidthBox()->value(), 40);
    EXPECT_EQ(f.page().TransparencyBox()->value(), 50);
    EXPECT_EQ(f.page().TransparencySlider()->value(), 50);
    // Filling the fields is not an edit: Apply stays off.
    EXPECT_FALSE(f.page().IsModified());
    EXPECT_FALSE(f.sheet.ApplyButton()->isEnabled());
    EXPECT_EQ(f.sheet.windowTitle(), "Object Properties");
    EXPECT_EQ(f.sheet.Pages()->tabText(0), "General");
}

TEST(ObjectPropSheet, TransparencyAloneKeepsTheQuadAndItsImage) {
    Fixture f;
    auto object = object_at(10, 10, 40, 20);
    f.sheet.LoadFromObject(*object);
    const CComQuad before = quad_of(*object);
    const dDirectImage* shown = object->GetImage(kShownImage);
    // The bounds repeat those of the object, so transparency is the only difference to apply.
    f.page().SetFields({10, 10, 40, 20, 50});
    ASSERT_TRUE(f.page().ReadBack());
    f.sheet.ApplyToObject(*object);
    EXPECT_EQ(object->GetAlpha(), 128);
    EXPECT_EQ(quad_of(*object), before);
    // Compares pointers, not pixels: the very same image must still be in place.
    EXPECT_EQ(object->GetImage(kShownImage), shown);
}

TEST(ObjectPropSheet, MovingOnlyTranslatesWithoutResampling) {
    Fixture f;
    auto object = object_at(10, 10, 40, 20);
    CComQuad quad = quad_of(*object);
    quad.corner[1].y -= 6; // a warped quad, so that a reshaping would show
    // Quality 0 serves as a marker. Rescaling leaves quality 1, as the next test shows, so a 0 at
    // the end means the move did not reshape the object.
    object->SetQuadEx(quad, 0);
    const CComQuad before = quad_of(*object);
    const dDirectImage* display = object->GetImage(kDisplayImage);
    ASSERT_NE(display, nullptr);
    f.sheet.LoadFromObject(*object);
    ComObjectFields fields = f.page().GetFields();
    fields.x += 25;
    f.page().SetFields(fields);
    f.sheet.ApplyToObject(*object);
    CComQuad expected = before;
    expected.Offset(25, 0);
    EXPECT_EQ(quad_of(*object), expected);
    EXPECT_EQ(object->GetImage(kDisplayImage), display);
    EXPECT_EQ(object->GetQuality(), 0);
    EXPECT_EQ(object->GetAlpha(), 255);
}

TEST(ObjectPropSheet, NewWidthRescalesAboutTheTopLeftThenMoves) {
    Fixture f;
    auto object = object_at(10, 10, 40, 20);
    f.sheet.LoadFromObject(*object);
    f.page().SetFields({5, 7, 80, 20, 0});
    f.sheet.ApplyToObject(*object);
    // Corners are inclusive pixels: width 80 from x = 5 ends at 5 + 80 - 1 = 84, and height 20
    // from y = 7 ends at 26.
    EXPECT_EQ(quad_of(*object), CComQuad(5, 7, 84, 7, 84, 26, 5, 26));
    EXPECT_EQ(object->GetQuality(), 1);
    const dDirectImage* display = object->GetImage(kDisplayImage);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->width(), 80);
    EXPECT_EQ(display->height(), 20);
}

TEST(ObjectPropSheet, ARotatedObjectIsEditedByItsBoundingRectangle) {
    Fixture f;
    auto object = object_at(100, 100, 40, 20);
    CComQuad quad = quad_of(*object);
    quad.Rotate(0.5, 0.8660254); // 30 degrees
    object->SetQuadEx(quad, 1);
    const RECT bound = bound_of(*object);
    f.sheet.LoadFromObject(*object);
    // The fields hold the upright bounds of the turned quad, not the 40 x 20 of the source image.
    EXPECT_EQ(f.page().GetFields(),
              (ComObjectFields{int(bound.left), int(bound.top), int(bound.right - bound.left),
                               int(bound.bottom - bound.top), 0}));
    f.page().SetFields({3, 4, 90, 70, 0});
    f.sheet.ApplyToObject(*object);
    const RECT after = bound_of(*object);
    EXPECT_EQ(after.left, 3);
    EXPECT_EQ(after.top, 4);
    // Unlike quad corners, the right and bottom of the bound are exclusive: 3 + 90 = 93 and 4 + 70
    // = 74.
    EXPECT_EQ(after.right, 93);
    EXPECT_EQ(after.bottom, 74);
}

TEST(ObjectPropSheet, SliderAndFieldFollowEachOther) {
    Fixture f;
    f.page().SetFields({0, 0, 10, 10, 20});
    f.sheet.show();
    QSlider* slider = f.page().TransparencySlider();
    RangeSpinBox* field = f.page().TransparencyBox();

    slider->setValue(70);
    EXPECT_EQ(field->value(), 70);
    EXPECT_TRUE(f.sheet.ApplyButton()->isEnabled());

    type_into(field, "35");
    EXPECT_EQ(slider->value(), 35);
    EXPECT_EQ(f.page().GetFields().transparency, 35);

    // The arrows stop at the ends of the range.
    field->setValue(99);
    // 99 + 5 would be 104; the step is cut to 100 and, unlike a typed value out of range, raises
    // no message.
    field->stepBy(5);
    EXPECT_EQ(field->value(), 100);
    EXPECT_EQ(slider->value(), 100);
    EXPECT_TRUE(f.told.empty());
}

TEST(ObjectPropSheet, OutOfRangeValuesAreToldAndNeverApplied) {
    struct Case {
        const char* name;
        // Pointer to the page's getter, so that one loop can drive a different field in each case.
        RangeSpinBox* (CComObjectPropPage::*box)() const;
        const char* typed;
        const char* message;
    };
    const Case cases[] = {
        {"transparency", &CComObjectPropPage::TransparencyBox, "120", "between 0 and 100"},
        {"width", &CComObjectPropPage::WidthBox, "0", "between 1 and 2048"},
        {"x", &CComObjectPropPage::XBox, "-2049", "between -2048 and 2048"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh sheet per case keeps the message counts and the Apply state from carrying over.
        Fixture f;
        auto object = object_at(10, 10, 40, 20);
        f.view.object = object.get();
        f.sheet.LoadFromObject(*object);
        f.sheet.show();
        RangeSpinBox* box = (f.page().*c.box)();
        const QString typed = QString::fromLatin1(c.typed);

        // Every key but the last gives a value inside the range (or none yet).
        type_into(box, typed.chopped(1));
        EXPECT_TRUE(f.told.empty());
        const bool apply_before = f.sheet.ApplyButton()->isEnabled();
        const int slider_before = f.page().TransparencySlider()->value();
        const ComObjectFields read_before = f.page().GetFields();

        // The last key is told at once; Apply, the slider and the values stay as they were.
        QTest::keyClicks(edit_of(box), typed.right(1));
        ASSERT_EQ(f.told.size(), 1u);
        EXPECT_TRUE(f.told[0].contains(c.message)) << f.told[0].toStdString();
        EXPECT_EQ(f.sheet.ApplyButton()->isEnabled(), apply_before);
        EXPECT_EQ(f.page().TransparencySlider()->value(), slider_before);
        EXPECT_EQ(f.page().GetFields(), read_before);
        EXPECT_EQ(box->text(), typed); // left for the user to mend

        // Apply and OK read the page again, tell the range again and send nothing; OK
        // keeps the sheet open.
        if (apply_before) QTest::mouseClick(f.sheet.ApplyButton(), Qt::LeftButton);
        f.sheet.accept();
        // One message comes from typing and one from OK, plus one from Apply where it was enabled:
        // 3 for transparency and x, 2 for the width.
        EXPECT_EQ(f.told.size(), apply_before ? 3u : 2u);
        EXPECT_TRUE(f.sheet.isVisible());
        EXPECT_EQ(f.view.messages, 0);
        EXPECT_EQ(quad_of(*object), CComQuad(10, 10, 40, 20));
        EXPECT_EQ(object->GetAlpha(), 255);
    }
}

TEST(ObjectPropSheet, AFieldBeingRetypedIsNotToldUntilOk) {
    Fixture f;
    f.page().SetFields({0, 0, 10, 10, 0});
    f.sheet.show();
    RangeSpinBox* y = f.page().YBox();
    edit_of(y)->selectAll();
    QTest::keyClick(edit_of(y), Qt::Key_Delete);
    // An empty field and a lone minus are unfinished input, so neither is reported while typing;
    // OK is what refuses them.
    QTest::keyClick(edit_of(y), Qt::Key_Minus);
    EXPECT_TRUE(f.told.empty());
    EXPECT_FALSE(f.sheet.ApplyButton()->isEnabled());
    f.sheet.accept();
    ASSERT_EQ(f.told.size(), 1u);
    EXPECT_EQ(f.told[0], "Please enter an integer.");
    EXPECT_TRUE(f.sheet.isVisible());
    // The refused field is selected, so the next keys replace it.
    QTest::keyClicks(edit_of(y), "40");
    EXPECT_TRUE(f.sheet.ApplyButton()->isEnabled());
    EXPECT_EQ(f.page().GetFields().y, 40);
}

TEST(ObjectPropSheet, ApplySendsOnceAndTheViewAppliesWhileShown) {
    Fixture f;
    auto object = object_at(10, 10, 40, 20);
    f.view.object = object.get();
    f.sheet.LoadFromObject(*object);
    f.sheet.show();
    type_into(f.page().XBox(), "30");
    ASSERT_TRUE(f.sheet.ApplyButton()->isEnabled());
    QTest::mouseClick(f.sheet.ApplyButton(), Qt::LeftButton);
    EXPECT_EQ(f.view.messages, 1);
    // The four-value form is x, y, width and height, so only x has moved, from 10 to 30.
    EXPECT_EQ(quad_of(*object), CComQuad(30, 10, 40, 20));
    EXPECT_FALSE(f.sheet.ApplyButton()->isEnabled());
    EXPECT_TRUE(f.sheet.isVisible());
}

TEST(ObjectPropSheet, OkAppliesBeforeTheModalSheetCloses) {
    Fixture f;
    auto object = object_at(10, 10, 40, 20);
    f.view.object = object.get();
    f.sheet.LoadFromObject(*object);
    // Queued before exec() because exec() blocks; the lambda runs once the modal loop is turning.
    QTimer::singleShot(0, &f.sheet, [&] {
        type_into(f.page().TransparencyBox(), "50");
        f.sheet.accept();
    });
    EXPECT_EQ(f.sheet.exec(), QDialog::Accepted);
    EXPECT_EQ(f.view.messages, 1);
    // The message must arrive before the sheet hides, because the view ignores the values of a
    // hidden sheet.
    EXPECT_EQ(f.view.visible, std::vector<bool>{true});
    EXPECT_EQ(object->GetAlpha(), 128);
    EXPECT_FALSE(f.sheet.isVisible());

    // Kept for the next use: it refills from the object and opens unmodified.
    f.sheet.LoadFromObject(*object);
    // Alpha 128 reads back as transparency 50, so reloading shows the value that was typed.
    EXPECT_EQ(f.page().GetFields().transparency, 50);
    EXPECT_FALSE(f.sheet.ApplyButton()->isEnabled());
}
