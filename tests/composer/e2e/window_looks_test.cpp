// What the main window and its dialogs look like to a user: the title's mark of unsaved
// changes, the desktop's keys, where the tool bars first open, the selection's outline and
// handles, and readable labels and tabs.

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QWindow>

#include <cmath>

#include "composer/bars/com_gallery_bar.h"
#include "composer/bars/com_red_eyes_bar.h"
#include "composer/dialogs/com_wizard_dialog.h"
#include "composer/document/com_logo.h"
#include "composer/document/document_commands.h"
#include "composer/effect_dialogs/com_distortion_dlgs.h"
#include "composer/gallery/gallery_tab.h"
#include "composer_session.h"
#include "support/busy_machine.h"

namespace {

class WindowLooks : public ComposerSession {
  protected:
    /// A key pressed while the main window is the active one, after the program waited for
    /// input (which updates the commands' states), as a user presses it.
    void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        frame()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame(), test_support::kBusyMachineWaitMs));
        Idle();
        QTest::keyClick(frame(), key, modifiers);
        settle();
    }
    /// What the canvas window shows now.
    QImage Shown() const {
        return view()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    /// The client rectangle that shows document rectangle `r`.
    QRect ClientRect(const RECT& r) const {
        return QRect(CanvasPoint(r.left, r.top), CanvasPoint(r.right, r.bottom) - QPoint(1, 1));
    }
    /// Makes a logo with the Logo Wizard: `text` typed, every page gone through, Finish.
    void MakeLogo(const QString& text) {
        Answer([text](QWidget& dialog) {
            auto* wizard = dynamic_cast<CComWizardDialog*>(&dialog);
            ASSERT_NE(wizard, nullptr);
            auto* edit = wizard->findChild<QPlainTextEdit*>();
            ASSERT_NE(edit, nullptr);
            QTest::mouseClick(edit->viewport(), Qt::LeftButton);
            QTest::keyClicks(edit, text);
            for (QPushButton* button : {wizard->NextButton(), wizard->NextButton(),
                                        wizard->NextButton(), wizard->FinishButton()}) {
                ASSERT_TRUE(QTest::qWaitFor([button] { return button->isEnabled(); },
                                            test_support::kBusyMachineWaitMs));
                QTest::mouseClick(button, Qt::LeftButton);
            }
        });
        Choose(kCmdLogoWizard);
    }
};

/// The relative luminance of a colour (0 black, 1 white).
double Luminance(QColor colour) {
    auto linear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

/// How far apart two colours' lightness is, from 1 (none) to 21 (black on white).
double Contrast(QColor a, QColor b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(WindowLooks, TheTitleMarksUnsavedChangesUntilTheyAreSavedOrUndone) {
    ASSERT_NE(OpenPicture(40, 30), nullptr);
    Idle();
    EXPECT_TRUE(frame()->windowTitle().contains("[*]"));
    EXPECT_FALSE(frame()->isWindowModified());

    Choose(kCmdFlipHorizontally);
    Idle();
    EXPECT_TRUE(frame()->isWindowModified());
    Choose(ID_EDIT_UNDO);
    Idle();
    EXPECT_FALSE(frame()->isWindowModified());
    Choose(ID_EDIT_REDO);
    Idle();
    EXPECT_TRUE(frame()->isWindowModified());

    Answer(ChooseFile(file("flipped.mif")));
    Choose(ID_FILE_SAVE);
    Idle();
    EXPECT_EQ(frame()->windowTitle(), "flipped.mif[*] - Glyphon Designer");
    EXPECT_FALSE(frame()->isWindowModified());
    EXPECT_EQ(frame()->windowHandle()->title(), "flipped.mif - Glyphon Designer");
}

TEST_F(WindowLooks, ANameWithTheMarkersPlaceholderShowsAsItIs) {
    ASSERT_NE(OpenPicture(40, 30, "odd[*]name.png"), nullptr);
    Choose(kCmdFlipHorizontally);
    Idle();
    EXPECT_EQ(frame()->windowHandle()->title(), "odd[*]name.png* - Glyphon Designer");
}

TEST_F(WindowLooks, TheDesktopsKeysRedoSaveAsAndQuit) {
    ASSERT_NE(OpenPicture(40, 30), nullptr);
    Choose(kCmdFlipHorizontally);
    Choose(ID_EDIT_UNDO);
    ASSERT_EQ(history().GetPosition(), 0);
    PressKey(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(history().GetPosition(), 1);
    // The program's own key still works beside it.
    Choose(ID_EDIT_UNDO);
    PressKey(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(history().GetPosition(), 1);

    Answer(ChooseFile(file("keys.mif")));
    PressKey(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(std::filesystem::exists(file("keys.mif")));
    EXPECT_EQ(doc()->GetPathName(), file("keys.mif"));

    PressKey(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(frame()->isVisible());
}

TEST_F(WindowLooks, TheToolBarsFirstOpenDockedBelowTheCanvas) {
    ASSERT_NE(OpenPicture(40, 30), nullptr);
    const struct {
        uint32_t command;
        FrameBar bar;
    } tools[] = {{ID_TOOL_EFFECT, FrameBar::EffectPalette},
                 {ID_TOOL_PAINT, FrameBar::PaintTool},
                 {ID_TOOL_RED_EYES, FrameBar::RedEyes}};
    for (const auto& tool : tools) {
        Choose(tool.command);
        QDockWidget* dock = frame()->GetBar(tool.bar);
        ASSERT_TRUE(dock && dock->isVisible()) << tool.command;
        EXPECT_FALSE(dock->isFloating()) << tool.command;
        EXPECT_EQ(frame()->dockWidgetArea(dock), Qt::BottomDockWidgetArea) << tool.command;
        const QRect canvas(view()->mapTo(frame(), QPoint(0, 0)), view()->size());
        EXPECT_FALSE(dock->geometry().intersects(canvas)) << tool.command;
        Choose(tool.command); // closes it again
    }
}

TEST_F(WindowLooks, SelectAllOutlinesEveryObjectALogoIncluded) {
    MakeLogo("Web");
    WritePicture(file("photo.png"), 30, 20);
    Answer(ChooseFile(file("photo.png")));
    Choose(kCmdPasteFile);
    ASSERT_EQ(doc()->GetObjectStack().GetCount(), 2);
    const auto* logo = dynamic_cast<CComLogo*>(doc()->GetObjectStack().GetTail());
    ASSERT_NE(logo, nullptr);
    RECT logo_bounds;
    logo->GetBoundRect(logo_bounds);

    Choose(kCmdCancelSelection);
    const QImage plain = Shown();
    Choose(ID_EDIT_SELECT_ALL);
    ASSERT_EQ(doc()->GetSelection().GetCount(), 2);
    const QImage selected = Shown();

    // The outline runs just outside the bounds of both objects, every pixel of it drawn
    // (inverted), and the logo lies inside it.
    const QRect all = ClientRect(doc()->GetSelection().GetBoundRect()).adjusted(-1, -1, 1, 1);
    EXPECT_TRUE(all.contains(ClientRect(logo_bounds)));
    int missing = 0;
    auto check = [&](int x, int y) {
        if (selected.valid(x, y) && selected.pixel(x, y) != (~plain.pixel(x, y) | 0xFF000000u))
            ++missing;
    };
    for (int x = all.left(); x <= all.right(); ++x) {
        check(x, all.top());
        check(x, all.bottom());
    }
    for (int y = all.top(); y <= all.bottom(); ++y) {
        check(all.left(), y);
        check(all.right(), y);
    }
    EXPECT_EQ(missing, 0);
}

TEST_F(WindowLooks, HandlesAtTheCanvasEdgeAreDrawnWhole) {
    ASSERT_NE(OpenPicture(40, 30), nullptr);
    // At a quarter of its size the canvas lies inside the window. The picture lies at the canvas's
    // top left; its top-left handle (black, in a white border) lies over the workspace round the
    // canvas.
    Choose(ID_ZOOM_1_4);
    QImage shown = Shown();
    const QPoint corner = CanvasPoint(0, 0);
    ASSERT_GE(corner.x(), 8) << "the canvas fills the window";
    EXPECT_EQ(shown.pixel(corner - QPoint(7, 7)), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(corner - QPoint(4, 4)), qRgb(0, 0, 0));

    // With the canvas larger than the window and scrolled to its top left, the handle
    // comes just inside the window.
    Choose(ID_ZOOM_4);
    view()->horizontalScrollBar()->setValue(0);
    view()->verticalScrollBar()->setValue(0);
    settle();
    ASSERT_EQ(CanvasPoint(0, 0), QPoint(0, 0));
    shown = Shown();
    EXPECT_EQ(shown.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(6, 6), qRgb(255, 255, 255));
    // So does the top-right one, beyond the picture's right edge.
    const QPoint right = CanvasPoint(40, 0);
    EXPECT_EQ(shown.pixel(right.x(), 3), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(right.x() + 3, 3), qRgb(0, 0, 0));
}

TEST_F(WindowLooks, TheColourBalanceLabelsAreReadable) {
    ASSERT_NE(OpenPicture(40, 30), nullptr);
    QStringList read;
    Answer([&read](QWidget& dialog) {
        for (const char* name : {"Green", "Yellow", "Cyan", "Red", "Blue", "Magenta"}) {
            QLabel* found = nullptr;
            for (QLabel* label : dialog.findChildren<QLabel*>())
                if (label->text() == name) found = label;
            if (!found) continue;
            const QPalette& palette = found->palette();
            if (Contrast(palette.color(QPalette::WindowText), palette.color(QPalette::Window)) >=
                4.5)
                read << name;
        }
        Press("Cancel")(dialog);
    });
    Choose(ID_TOOL_COLOR_TONE);
    EXPECT_EQ(read, QStringList({"Green", "Yellow", "Cyan", "Red", "Blue", "Magenta"}));
}

TEST_F(WindowLooks, TheCentrePickerFillsItsFramedArea) {
    constexpr int32_t kCenterFocus = 24;
    ASSERT_NE(OpenPicture(120, 80), nullptr);
    Choose(ID_TOOL_EFFECT);
    PickEffect(kCenterFocus);
    bool looked = false;
    Answer([&looked](QWidget& dialog) {
        auto* focus = dynamic_cast<CComEfCenterFocusDlg*>(&dialog);
        ASSERT_NE(focus, nullptr) << dialog.metaObject()->className();
        CComCenterPicker* picker = focus->GetPicker();
        CComEffectPreview* preview = focus->GetPreview();
        // The preview and the picker show their bounds.
        for (QWidget* view : {static_cast<QWidget*>(preview), static_cast<QWidget*>(picker)}) {
            auto* frame = qobject_cast<QFrame*>(view->parentWidget());
            EXPECT_TRUE(frame && frame->frameWidth() > 0) << view->metaObject()->className();
        }
        // The range in which the centre may move spans the picker inside its margins.
        const RECT range = picker->GetRangeRect();
        EXPECT_GE(range.right - range.left, picker->width() - 2 * 6 - 1);
        looked = true;
        Press("Cancel")(dialog);
    });
    QTest::mouseClick(EffectPalette()->GetOptionsButton(), Qt::LeftButton);
    EXPECT_TRUE(looked);
}

TEST_F(WindowLooks, TheGalleryTabsShowTheirWholeTitlesInTheDesktopsFont) {
    auto* bar = dynamic_cast<CComGalleryBar*>(frame()->GetBar(FrameBar::Gallery)->widget());
    ASSERT_NE(bar, nullptr);
    settle();
    QTabBar* tabs = bar->GetTab()->tabBar();
    ASSERT_EQ(tabs->count(), 5);
    EXPECT_GE(tabs->font().pointSizeF(), QApplication::font().pointSizeF());
    const QFontMetrics metrics(tabs->font());
    for (int i = 0; i < tabs->count(); ++i) {
        const QRect tab = tabs->tabRect(i);
        EXPECT_GT(tab.width(), metrics.horizontalAdvance(tabs->tabText(i).remove('&')))
            << tabs->tabText(i).toStdString();
        // The whole tab lies in the part of the bar that shows.
        EXPECT_TRUE(bar->rect().contains(QRect(tabs->mapTo(bar, tab.topLeft()), tab.size())))
            << tabs->tabText(i).toStdString();
    }
}

TEST_F(WindowLooks, AWizardEndsWhereItsTallestPageEnds) {
    int strip = -1, bar = 0;
    Answer([&](QWidget& dialog) {
        auto* wizard = dynamic_cast<CComWizardDialog*>(&dialog);
        if (wizard) {
            QTabWidget* pages = wizard->Tabs();
            int tallest = 0;
            for (int i = 0; i < pages->count(); ++i)
                tallest = std::max(tallest, pages->widget(i)->sizeHint().height());
            strip = pages->currentWidget()->height() - tallest;
            bar = pages->tabBar()->sizeHint().height();
        }
        Press("Cancel")(dialog);
    });
    Choose(kCmdLogoWizard);
    ASSERT_GT(bar, 0);
    EXPECT_GE(strip, 0);
    EXPECT_LT(strip, bar / 2);
}

TEST_F(WindowLooks, TheLogoWizardTakesTheFirstKeysAndPreviewsALongerTextLegibly) {
    QString typed;
    int letters = 0; // the height of the preview's lettering, in pixels
    Answer([&](QWidget& dialog) {
        auto* wizard = dynamic_cast<CComWizardDialog*>(&dialog);
        ASSERT_NE(wizard, nullptr);
        // The user types as soon as the wizard is there.
        QWidget* focus = wizard->focusWidget();
        QTest::keyClicks(focus ? focus : wizard, "Grand Opening Sale Today");
        auto* text = wizard->findChild<QPlainTextEdit*>();
        ASSERT_NE(text, nullptr);
        typed = text->toPlainText();
        // The preview follows the text once the program waits for input.
        const auto lettering = [wizard] {
            const QImage shown = wizard->Preview()->grab().toImage();
            int top = shown.height(), bottom = -1;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x) {
                    const QColor c = shown.pixelColor(x, y);
                    if (c.red() > 150 && c.green() < 90 && c.blue() < 90) { // the logo's red
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
                }
            return bottom - top + 1;
        };
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return lettering() > 0; }, test_support::kBusyMachineWaitMs));
        letters = lettering();
        Press("Cancel")(dialog);
    });
    Choose(kCmdLogoWizard);
    EXPECT_EQ(typed, "Grand Opening Sale Today");
    EXPECT_GE(letters, 10);
}

TEST_F(WindowLooks, TheRedEyesBarFillsItsStripBelowTheCanvas) {
    frame()->resize(1366, 740);
    frame()->show();
    ASSERT_NE(OpenPicture(40, 30), nullptr);
    Choose(ID_TOOL_RED_EYES);
    QDockWidget* dock = frame()->GetBar(FrameBar::RedEyes);
    auto* bar = dynamic_cast<CComRedEyeBar*>(dock->widget());
    ASSERT_NE(bar, nullptr);
    settle();
    // The controls reach across the strip: the sliders take the width the strip offers.
    int right = 0;
    for (const QWidget* child : bar->findChildren<QWidget*>())
        if (child->isVisible())
            right = std::max(right, child->mapTo(bar, child->rect().topRight()).x());
    EXPECT_GE(bar->width(), dock->width() - 20);
    EXPECT_GE(right, bar->width() - 20);
    EXPECT_GT(bar->GetLevelSlider()->width(), bar->width() / 3);
    // One row of controls: the strip stays low.
    EXPECT_LT(dock->height(), 160);
}

} // namespace
