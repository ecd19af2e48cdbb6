// An effect's options dialog while its run lets queued events through the main window's
// Escape poll.

#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QWindow>

#include <cstdint>
#include <vector>

#include "composer/effect_dialogs/com_filter_dlgs.h"
#include "composer/effect_dialogs/dialog_fixture.h"
#include "composer/res/com_messages.h"
#include "composer/shell/escape_poll.h"
#include "platform/messages/main_window.h"

namespace effect_run_close {

class EffectRunClose : public EffectDialogTest {};

// Flat runs in libzub, which holds the backup's pixels turned round (A, R, G, B) in place
// until it returns. Each progress step lets the queued events through the main window's
// Escape poll, and with them the window system's close of the dialog's window (its title
// bar's button): Cancel would put the picture back from the turned backup.
TEST_F(EffectRunClose, TheWindowSystemsCloseDuringARunLeavesTheDialogOpenAndTheRunsResult) {
    dDirectImagePtr source(dCreateDirectImage(shown()));
    CComEfEquDlg dialog;
    dialog.show();
    dialog.GetNumbers().Slider(0)->setValue(80);
    dialog.GetPreviewButton()->click();
    ASSERT_NE(PixelsOf(shown()), original);
    dialog.GetNumbers().Slider(0)->setValue(40);

    // The close comes at the first step; what the canvas would draw is kept at the others.
    std::vector<uint32_t> turned = original;
    for (uint32_t& pixel : turned)
        pixel = __builtin_bswap32(pixel);
    bool asked = false;
    int later_steps = 0, turned_steps = 0;
    EscapePoll poll;
    platform::MessageTarget main;
    main.on_message(WM_COM_PROGRESS, [&](platform::WPARAM kind, platform::LPARAM) {
        if (kind != kProgressStep) return platform::LRESULT(0);
        if (!asked) {
            asked = true;
            QApplication::postEvent(dialog.windowHandle(), new QCloseEvent);
        } else {
            ++later_steps;
            if (PixelsOf(shown()) == turned) ++turned_steps;
        }
        poll.Poll();
        return platform::LRESULT(0);
    });
    platform::SetMainWindow(&main);
    dialog.GetPreviewButton()->click();
    platform::SetMainWindow(nullptr);

    ASSERT_TRUE(asked);
    EXPECT_GT(later_steps, 0);
    EXPECT_EQ(turned_steps, 0);
    EXPECT_TRUE(dialog.isVisible());
    kroEffectEqu expected;
    expected.strength = 40;
    dDirectImagePtr wanted(expected.apply(source.get()));
    EXPECT_EQ(PixelsOf(shown()), PixelsOf(wanted.get()));

    // Asked again after the run, the close cancels the dialog and puts the picture back.
    QApplication::postEvent(dialog.windowHandle(), new QCloseEvent);
    QApplication::processEvents();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(PixelsOf(shown()), original);
    EXPECT_EQ(steps(), 0);
}

} // namespace effect_run_close
