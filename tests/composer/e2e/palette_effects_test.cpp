// Effects run from the Effect Palette on the selected picture.

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QWindow>

#include "composer_session.h"

namespace {

constexpr int32_t kOilPainting = 14;

class PaletteEffects : public ComposerSession {
  protected:
    /// Opens a picture of width x height and shows Oil Painting on the Effect Palette.
    void ShowOilPaintingFor(int width, int height) {
        picture_ = OpenPicture(width, height);
        ASSERT_NE(picture_, nullptr);
        Choose(ID_TOOL_EFFECT);
        oil_ = ShowEffect(kOilPainting);
        ASSERT_NE(oil_, nullptr);
    }

    CComImage* picture_ = nullptr;
    CComEffectButton* oil_ = nullptr;
};

TEST_F(PaletteEffects, EscapeDuringALongEffectLeavesThePictureAndHistoryAndNoMessage) {
    ASSERT_NO_FATAL_FAILURE(ShowOilPaintingFor(800, 600));
    const std::vector<uint32_t> opened = Pixels(picture_);

    // The user presses Escape while the effect runs: the key waits in the queue until the
    // effect's first progress report looks at it.
    QCoreApplication::postEvent(frame(),
                                new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
    QTest::mouseDClick(oil_, Qt::LeftButton, {}, oil_->rect().center());
    settle();
    EXPECT_EQ(Pixels(picture_), opened);
    EXPECT_EQ(history().GetPosition(), 0);
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    // No message box: TearDown fails on any that opened.

    // The same double click without Escape runs the effect: the one above was cancelled.
    QTest::mouseDClick(oil_, Qt::LeftButton, {}, oil_->rect().center());
    settle();
    EXPECT_NE(Pixels(picture_), opened);
    EXPECT_EQ(history().GetPosition(), 1);
}

TEST_F(PaletteEffects, TheGaugeOffersEscapeOnlyWhileItCancels) {
    ASSERT_NO_FATAL_FAILURE(ShowOilPaintingFor(300, 200));
    const std::vector<uint32_t> opened = Pixels(picture_);

    // Escape comes while the gauge shows 99%: the last report sees it, and the effect is
    // cancelled, not applied under the cancel's status text.
    QProgressBar* gauge = frame()->GetGauge();
    QString text_at_full;
    bool full = false;
    const auto watch = QObject::connect(gauge, &QProgressBar::valueChanged, [&](int value) {
        if (value == 99)
            QCoreApplication::postEvent(
                frame(), new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
    });
    QTest::mouseDClick(oil_, Qt::LeftButton, {}, oil_->rect().center());
    settle();
    EXPECT_EQ(Pixels(picture_), opened);
    EXPECT_EQ(history().GetPosition(), 0);
    QObject::disconnect(watch);

    // At 100% the result is as good as made: the gauge no longer offers Escape, and the
    // effect is applied.
    QObject::connect(gauge, &QProgressBar::valueChanged, [&](int value) {
        if (value == 100 && !full) {
            full = true;
            text_at_full = frame()->GetStatusText();
        }
    });
    QTest::mouseDClick(oil_, Qt::LeftButton, {}, oil_->rect().center());
    settle();
    EXPECT_NE(Pixels(picture_), opened);
    EXPECT_EQ(history().GetPosition(), 1);
    EXPECT_TRUE(full);
    EXPECT_NE(text_at_full, "Quit by ESC");
}

// The status bar's message pane tells how to stop a run and, once the user stopped it,
// that it was stopped. The pointer crossed the canvas first, which writes the idle prompt
// there: a prompt of the status bar's own would hide the pane and what the run writes.
TEST_F(PaletteEffects, TheMessagePaneSaysHowToStopARunAndThatItWasStopped) {
    ASSERT_NO_FATAL_FAILURE(ShowOilPaintingFor(300, 200));
    QWidget* canvas = view()->viewport();
    const QPoint inside = CanvasPoint(20, 20);
    QMouseEvent move(QEvent::MouseMove, inside, canvas->mapToGlobal(inside), Qt::NoButton,
                     Qt::NoButton, {});
    QApplication::sendEvent(canvas, &move);
    EXPECT_EQ(frame()->GetStatusText(), "For Help, press F1.");
    QLabel* pane = frame()->GetStatusPane(0);
    EXPECT_TRUE(pane->isVisible());

    // What the pane shows at the run's first report; then the user presses Escape.
    bool shown_during_run = false;
    QString text_during_run;
    const auto watch = QObject::connect(frame()->GetGauge(), &QProgressBar::valueChanged, [&] {
        if (!text_during_run.isEmpty()) return;
        shown_during_run = pane->isVisible();
        text_during_run = pane->text();
        QCoreApplication::postEvent(
            frame(), new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
    });
    QTest::mouseDClick(oil_, Qt::LeftButton, {}, oil_->rect().center());
    settle();
    QObject::disconnect(watch);
    EXPECT_TRUE(shown_during_run);
    EXPECT_EQ(text_during_run, "Quit by ESC");
    EXPECT_TRUE(pane->isVisible());
    EXPECT_EQ(frame()->GetStatusText(), "Stop progress by user.");
    EXPECT_TRUE(frame()->GetGauge()->isHidden());
}

// The main window's close asked by the window system (its title bar's button) while an
// effect runs would ask whether to save the changes, in a box the run holds all input from,
// about a picture the effect may hold turned round. It waits for the user to ask again.
TEST_F(PaletteEffects, TheWindowSystemsCloseDuringARunAsksNothingAndClosesNothing) {
    ASSERT_NO_FATAL_FAILURE(ShowOilPaintingFor(300, 200));
    QTest::mouseDClick(oil_, Qt::LeftButton, {}, oil_->rect().center());
    settle();
    ASSERT_EQ(history().GetPosition(), 1); // a change to save

    bool asked = false;
    const auto watch = QObject::connect(frame()->GetGauge(), &QProgressBar::valueChanged, [&] {
        if (asked) return;
        asked = true;
        QCoreApplication::postEvent(frame()->windowHandle(), new QCloseEvent);
    });
    QTest::mouseDClick(oil_, Qt::LeftButton, {}, oil_->rect().center());
    settle();
    QObject::disconnect(watch);
    ASSERT_TRUE(asked);
    EXPECT_TRUE(frame()->isVisible());
    EXPECT_EQ(history().GetPosition(), 2);
    // No message box: TearDown fails on any that opened.

    // Asked again after the run, the close asks about the changes as usual.
    AnswerMessage("Cancel");
    QCoreApplication::postEvent(frame()->windowHandle(), new QCloseEvent);
    settle();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("Save changes")) << messages[0].toStdString();
    EXPECT_TRUE(frame()->isVisible());
}

} // namespace
