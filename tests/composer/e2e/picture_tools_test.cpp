// The picture tools of the Tool menu on the selected picture: the crop region, the
// shadow, the colour dialogs and the red-eye click, each one undo step.

#include "composer/document/document_commands.h"
#include "composer_session.h"

namespace {

class PictureTools : public ComposerSession {
  protected:
    /// Opens a w x h picture and selects it with a click.
    CComImage* OpenPicture(int w, int h) {
        WritePicture(file("photo.png"), w, h);
        Open(file("photo.png"));
        ClickCanvas(w / 2, h / 2);
        EXPECT_EQ(doc()->GetSelectedImage(), TopPicture());
        return TopPicture();
    }
};

TEST_F(PictureTools, ARegionDrawnWithTheCropToolIsCutOutAsANewPicture) {
    CComImage* picture = OpenPicture(60, 40);
    ASSERT_NE(picture, nullptr);
    const std::vector<uint32_t> opened = Pixels(picture);
    Choose(ID_TOOL_CROP);
    DragCanvas({{10, 10}, {25, 20}, {40, 30}});
    Choose(ID_REGION_CROP);

    ASSERT_EQ(doc()->GetObjectStack().GetCount(), 2);
    const ObjectLook cut = LookOf(doc()->GetObjectStack().GetHead());
    EXPECT_EQ(std::tie(cut.w, cut.h), std::make_tuple(30, 20));
    ASSERT_EQ(cut.pixels.size(), 600u);
    for (int y = 0; y < 20; y += 3)
        for (int x = 0; x < 30; x += 4)
            ASSERT_EQ(cut.pixels[y * 30 + x] & 0xFFFFFF, opened[(y + 10) * 60 + x + 10] & 0xFFFFFF)
                << x << "," << y;
    EXPECT_EQ(Pixels(picture), opened);
    EXPECT_EQ(history().GetPosition(), 1);

    Choose(ID_EDIT_UNDO);
    EXPECT_EQ(doc()->GetObjectStack().GetCount(), 1);
    EXPECT_EQ(TopPicture(), picture);
}

} // namespace
