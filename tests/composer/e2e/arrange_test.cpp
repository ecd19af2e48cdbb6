// Several objects put in order: aligned through the Align Objects dialog, moved in the
// stack and flipped, each change one undo step.

#include "composer/dialogs/com_align_dlg.h"
#include "composer/document/document_commands.h"
#include "composer_session.h"

namespace {

class Arrange : public ComposerSession {
  protected:
    /// A picture and two copies of it, each 20 pixels further right and down.
    void ThreeObjects() {
        WritePicture(file("photo.png"), 60, 40);
        Open(file("photo.png"));
        // The click hits the middle of the 60 by 40 picture and selects it, so that Duplicate has
        // something to copy.
        ClickCanvas(30, 20);
        Choose(kCmdDuplicate);
        Choose(kCmdDuplicate);
    }
    // The places run from the top of the stack down, so the newest copy comes first: 40, 20, 0.
    std::vector<QPoint> Places() const {
        std::vector<QPoint> places;
        for (const ObjectLook& look : Objects())
            places.emplace_back(look.x, look.y);
        return places;
    }
};

TEST_F(Arrange, ThreeObjectsAlignedInTheDialogAreOneStep) {
    ThreeObjects();
    const std::vector<QPoint> before = Places();
    ASSERT_EQ(before, (std::vector<QPoint>{{40, 40}, {20, 20}, {0, 0}}));
    Choose(ID_EDIT_SELECT_ALL);
    const int steps = history().GetPosition();

    Answer([](QWidget& dialog) {
        auto* align = dynamic_cast<CComAlignDlg*>(&dialog);
        ASSERT_NE(align, nullptr);
        QTest::mouseClick(align->Button(8), Qt::LeftButton); // bottom right
        Press("OK")(dialog);
    });
    Choose(kCmdAlign);
    const std::vector<QPoint> aligned = Places();
    ASSERT_EQ(aligned.size(), 3u);
    // The three pictures are the same size, so once their bottom right corners meet, their top
    // left corners are equal too.
    EXPECT_EQ(aligned[0], aligned[1]);
    EXPECT_EQ(aligned[1], aligned[2]);
    // The shared place must be one of the old ones: one object stays put and the others move to
    // it.
    EXPECT_NE(std::find(before.begin(), before.end(), aligned[0]), before.end());
    EXPECT_EQ(history().GetPosition(), steps + 1);

    Choose(ID_EDIT_UNDO);
    EXPECT_EQ(Places(), before);
}

TEST_F(Arrange, TheBottomObjectBroughtToTheFrontAndAFlipUndoOneByOne) {
    ThreeObjects();
    const std::vector<ObjectLook> before = Objects();
    // The pictures end at (100, 80), so this click hits none of them and the next one picks
    // afresh.
    ClickCanvas(400, 300);
    ClickCanvas(5, 5); // only the bottom picture lies there
    const CComDib* bottom = doc()->GetObjectStack().GetTail();
    ASSERT_EQ(doc()->GetSelection().GetHead(), bottom);

    Choose(ID_STACK_TOP);
    EXPECT_EQ(doc()->GetObjectStack().GetHead(), bottom);
    Choose(kCmdFlipHorizontally);
    const ObjectLook flipped = LookOf(bottom);
    // The sizes must match before pixels are compared by index. The bottom picture is entry 2, the
    // last of the list from the top down.
    ASSERT_EQ(flipped.pixels.size(), before[2].pixels.size());
    for (int y = 0; y < 40; y += 13)
        for (int x = 0; x < 60; x += 7)
            ASSERT_EQ(flipped.pixels[y * 60 + x], before[2].pixels[y * 60 + 59 - x]);
    EXPECT_EQ(std::tie(flipped.x, flipped.y), std::tie(before[2].x, before[2].y));

    // The first undo takes back only the flip, so the picture is still in front; the second
    // restores the stack order, which the comparison of the whole list also covers.
    Choose(ID_EDIT_UNDO);
    EXPECT_EQ(LookOf(bottom), before[2]);
    EXPECT_EQ(doc()->GetObjectStack().GetHead(), bottom);
    Choose(ID_EDIT_UNDO);
    EXPECT_EQ(Objects(), before);
}

} // namespace
