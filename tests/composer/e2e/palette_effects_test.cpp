// Effects run from the Effect Palette on the selected picture.

#include <QKeyEvent>

#include "composer_session.h"

namespace {

constexpr int32_t kOilPainting = 14;

using PaletteEffects = ComposerSession;

TEST_F(PaletteEffects, EscapeDuringALongEffectLeavesThePictureAndHistoryAndNoMessage) {
    CComImage* picture = OpenPicture(800, 600);
    ASSERT_NE(picture, nullptr);
    const std::vector<uint32_t> opened = Pixels(picture);
    Choose(ID_TOOL_EFFECT);
    CComEffectButton* oil = ShowEffect(kOilPainting);
    ASSERT_NE(oil, nullptr);

    // The user presses Escape while the effect runs: the key waits in the queue until the
    // effect's first progress report looks at it.
    QCoreApplication::postEvent(frame(),
                                new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
    QTest::mouseDClick(oil, Qt::LeftButton, {}, oil->rect().center());
    settle();
    EXPECT_EQ(Pixels(picture), opened);
    EXPECT_EQ(history().GetPosition(), 0);
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    // No message box: TearDown fails on any that opened.

    // The same double click without Escape runs the effect: the one above was cancelled.
    QTest::mouseDClick(oil, Qt::LeftButton, {}, oil->rect().center());
    settle();
    EXPECT_NE(Pixels(picture), opened);
    EXPECT_EQ(history().GetPosition(), 1);
}

} // namespace
