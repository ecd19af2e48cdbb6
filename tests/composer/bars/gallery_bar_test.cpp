// The Template Gallery bar over the starter gallery the build drew: templates go onto the
// document by a double click or through their drag data, each as one undo step; the
// Background page's plain colours drag out; settings changes reach every page.

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "composer/bars/com_gallery_bar.h"
#include "composer/bars/com_gallery_color_area.h"
#include "composer/document/com_button.h"
#include "composer/document/com_logo.h"
#include "composer/document/com_tex_color.h"
#include "composer/document/com_tex_grad.h"
#include "composer/document/composer_doc.h"
#include "composer/gallery/gallery_drag.h"
#include "composer/gallery/gallery_tab.h"
#include "composer/gallery/gallery_view.h"
#include "composer/res/com_messages.h"
#include "composer/settings/com_preferences.h"
#include "composer/widgets/com_color_view.h"
#include "platform/settings/registry.h"
#include "platform/settings/settings_store.h"
#include "support/busy_machine.h"
#include "support/settings_sandbox.h"

namespace {

/// A shown gallery bar whose top folder is the build folder, where the gallery was drawn,
/// placing into a document of 400 x 300.
class GalleryBarTest : public ::testing::Test {
  protected:
    // The preferences are global, so they are copied before anything changes them and put back in
    // the destructor.
    GalleryBarTest() : saved_(ThePreferences()) {
        platform::RegistryCreateKey(platform::RegistryRoot::LocalMachine, kMachineSuiteRoot);
        platform::RegistryKey key;
        key.open(platform::RegistryRoot::LocalMachine, kMachineSuiteRoot, platform::KEY_ALL_ACCESS);
        // The bar finds its gallery folder through this value, so it must be written before the
        // bar is built.
        key.set_value("Top", platform::RegistryValue::string(GALLERY_BUILD_TOP));
        // Both differ from the values the layout message test sets later, so that test sees a real
        // change.
        ThePreferences().gallery_size = 2;
        ThePreferences().gallery_show_name = 1;
        document_.SetCanvasSize(400, 300);
        bar_ = std::make_unique<CComGalleryBar>();
        bar_->SetDocumentSource([this] { return &document_; });
        bar_->resize(260, 600);
        bar_->show();
        // An EXPECT because the ASSERT macros return from the function, which a constructor does
        // not allow.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(bar_.get(), test_support::kBusyMachineWaitMs));
    }
    ~GalleryBarTest() override {
        ThePreferences() = saved_;
        // The runners that tests install refer to their local variables, so none may remain for
        // the next test.
        ComSetDragRunner({});
    }

    CComGalleryTab& tab() { return *bar_->GetTab(); }
    /// Shows a page and double-clicks its first template.
    std::string double_click_first(int page) {
        tab().setCurrentIndex(page);
        CComGalleryView* view = tab().GetView(page);
        QApplication::processEvents();
        // repaint() paints at once instead of queuing an update, so the view has been laid out and
        // drawn before it is asked for the item's position.
        view->viewport()->repaint();
        EXPECT_FALSE(view->Items().empty());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->ItemCenter(0));
        return view->Items()[0].GetPath();
    }
    template <class Kind> int count_of() const {
        int n = 0;
        // dynamic_cast also accepts classes derived from Kind, so they are counted too.
        for (const CComDib* object : document_.GetObjectStack())
            if (dynamic_cast<const Kind*>(object)) ++n;
        return n;
    }
    std::vector<std::string> logo_texts() const {
        std::vector<std::string> texts;
        for (const CComDib* object : document_.GetObjectStack())
            if (auto* logo = dynamic_cast<const CComLogo*>(object))
                texts.push_back(logo->GetText());
        return texts;
    }
    // Tests compare this count before and after an action; a difference of 1 means that a single
    // undo takes the whole action back.
    int steps() { return document_.GetUndoManager().GetStepCount(); }

    // Members are destroyed from the bottom up: the bar goes before the document it points to, and
    // the sandbox goes last.
    SettingsSandbox sandbox_;
    CComposerPreferences saved_;
    CComposerDoc document_{20};
    std::unique_ptr<CComGalleryBar> bar_;
};

} // namespace

TEST_F(GalleryBarTest, EveryPageListsItsTemplatesByGroup) {
    const int groups[] = {5, 6, 3, 3};
    for (int page = 0; page < 4; ++page)
        EXPECT_EQ(tab().GetPage(page)->GetGroupCombo()->count(), groups[page]) << page;
    CComTemplatePage* logo = tab().GetPage(CComGalleryTab::kLogo);
    CComGalleryView* view = logo->GetView();
    // Items() also holds the templates that the group filter hides, so this is the size of the
    // whole page and visibility has to be asked of each item.
    const size_t all = view->Items().size();
    ASSERT_GT(all, 4u);
    logo->GetGroupCombo()->setCurrentIndex(3); // "Special Effect"
    EXPECT_EQ(view->GetGroup(), 3);
    int shown = 0;
    for (const CComGalleryItem& item : view->Items())
        if (item.IsVisible()) {
            ++shown;
            EXPECT_EQ(item.GetGroup(), 3);
            // The folder in the path is checked as well as the group number, so a template filed
            // under the wrong group is noticed.
            EXPECT_NE(item.GetPath().find("/Logo/Effect/"), std::string::npos);
        }
    EXPECT_GT(shown, 0);
    // Together with the check above, this shows that the filter lets some templates through and
    // holds others back.
    EXPECT_LT(size_t(shown), all);
    // The first shown template sits in the first cell.
    const auto first = std::find_if(view->Items().begin(), view->Items().end(),
                                    [](const CComGalleryItem& item) { return item.IsVisible(); });
    // Hidden templates take up no cells, so the first visible one moves to the top left even when
    // hidden ones precede it in the list.
    EXPECT_EQ(first->GetCell().topLeft(), QPoint(2, 2));
}

TEST_F(GalleryBarTest, ADoubleClickedLogoTakesTheTextInOneUndoStep) {
    CComLogoTextEdit* text = tab().GetLogoPage()->GetTextEdit();
    text->setFocus();
    QTest::keyClicks(text, "Hello");
    // Counted after typing, so that only the placing is measured.
    const int before = steps();
    double_click_first(CComGalleryTab::kLogo);
    // The placed text ends in a line break, even for a single typed line.
    EXPECT_EQ(logo_texts(), (std::vector<std::string>{"Hello\r\n"}));
    EXPECT_EQ(steps(), before + 1);
}

TEST_F(GalleryBarTest, ButtonsFramesAndBackgroundsArePlacedAsTheirPageSays) {
    int before = steps();
    double_click_first(CComGalleryTab::kButton);
    EXPECT_EQ(count_of<CComButton>(), 1);
    EXPECT_EQ(steps(), before + 1);

    // A frame fits over the selection (the button just placed).
    RECT button{};
    // Relies on a newly placed object becoming the selection; the same holds for the frame read
    // further down.
    document_.GetSelection().GetHead()->GetBoundRect(button);
    before = steps();
    double_click_first(CComGalleryTab::kFrame);
    EXPECT_EQ(count_of<CComFrame>(), 1);
    RECT frame{};
    document_.GetSelection().GetHead()->GetBoundRect(frame);
    EXPECT_EQ(frame.left, button.left);
    EXPECT_EQ(frame.right, button.right);
    EXPECT_EQ(steps(), before + 1);

    // A gradation becomes the canvas background.
    const int objects = document_.GetObjectStack().GetCount();
    tab().setCurrentIndex(CComGalleryTab::kBackground);
    // The group is chosen before the double click. The helper selects the same page again, which
    // leaves the group as it is.
    tab().GetBackgroundPage()->GetGroupCombo()->setCurrentIndex(1); // "Gradation"
    before = steps();
    double_click_first(CComGalleryTab::kBackground);
    EXPECT_NE(dynamic_cast<CComTexGrad*>(document_.GetBackground()), nullptr);
    // The background is held apart from the object stack, so the number of objects must not
    // change.
    EXPECT_EQ(document_.GetObjectStack().GetCount(), objects);
    EXPECT_EQ(steps(), before + 1);
}

TEST_F(GalleryBarTest, TheDragDataOfALogoPastesItWithTheText) {
    std::unique_ptr<QMimeData> dragged;
    // Takes the place of the real drag loop, which would wait for a drop: it keeps the data for
    // the test and reports a copy.
    ComSetDragRunner([&dragged](QWidget*, std::unique_ptr<QMimeData> data) {
        dragged = std::move(data);
        return Qt::CopyAction;
    });
    tab().GetLogoPage()->GetTextEdit()->setPlainText("Shop");
    CComGalleryView* view = tab().GetView(CComGalleryTab::kLogo);
    view->viewport()->repaint();
    const QPoint at = view->ItemCenter(0);
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
    // Fifteen pixels is more than Qt's default start distance of 10, so the move counts as a drag.
    // The event is built by hand to carry the held left button.
    QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(15, 0)),
                     view->viewport()->mapToGlobal(QPointF(at + QPoint(15, 0))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    // sendEvent has already run the drag, so the data must be here now; the paste below would
    // otherwise get a null pointer.
    ASSERT_NE(dragged, nullptr);
    // What the canvas does at the drop: the page and the logo text go with the data.
    ComDropContext context;
    context.mode = tab().currentIndex();
    context.text = tab().GetLogoText();
    context.point = dPoint(100, 100);
    ASSERT_TRUE(document_.Paste(dragged.get(), &context));
    EXPECT_EQ(logo_texts(), (std::vector<std::string>{"Shop\r\n"}));
}

TEST_F(GalleryBarTest, APlainColourDragsOutAndOtherColorsAddsAUserColour) {
    tab().setCurrentIndex(CComGalleryTab::kBackground);
    CComBackgroundPage* page = tab().GetBackgroundPage();
    // The page hands out its colour view as a general type, and the cast confirms that it is the
    // area for plain colours.
    auto* area = dynamic_cast<CComGalleryColorArea*>(page->GetColorView());
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->isVisible());
    CComColorView* colours = area->GetColorView();
    EXPECT_EQ(colours->GetLayout(), CComColorView::kLayoutDrag);

    QByteArray dropped;
    ComSetDragRunner([&dropped](QWidget*, std::unique_ptr<QMimeData> data) {
        dropped = data->data(ComGalleryFormatMime(kColorDropFormatName));
        return Qt::CopyAction;
    });
    // In the drag layout a click alone is enough to run the drag; no move is needed.
    QTest::mouseClick(colours, Qt::LeftButton, {}, colours->Cells()[30].rect.center());
    ASSERT_EQ(dropped.size(), 4);
    const COLORREF colour = colours->Cells()[30].color;
    // The four bytes are the colour with its low byte first, so red is byte 0 and blue byte 2:
    // RGB(1, 2, 3) would be sent as 1, 2, 3, 0.
    EXPECT_EQ(uint8_t(dropped[0]), colour & 0xFF);
    EXPECT_EQ(uint8_t(dropped[2]), colour >> 16 & 0xFF);
    // The document takes the colour as the background, one undo step.
    const int before = steps();
    // The data is built anew with this one format, so the document has nothing but the four bytes
    // to go by. A plain colour needs no drop context either.
    auto data = std::make_unique<QMimeData>();
    data->setData(ComGalleryFormatMime(kColorDropFormatName), dropped);
    ASSERT_TRUE(document_.Paste(data.get(), nullptr));
    auto* plain = dynamic_cast<CComTexColor*>(document_.GetBackground());
    ASSERT_NE(plain, nullptr);
    // The mask drops the top byte, which is not part of the red, green and blue being compared.
    EXPECT_EQ(plain->GetColor1() & 0xFFFFFF, colour);
    EXPECT_EQ(steps(), before + 1);

    // "Other Colors..." starts at the selected colour; OK adds the chosen one, Cancel nothing.
    auto answer = [colour](bool accept, QColor chosen) {
        // The click that follows opens a modal dialog and returns only when it closes, so the
        // answer is queued first. It captures by value because `answer` has returned by the time
        // the timer fires.
        QTimer::singleShot(0, [accept, chosen, colour] {
            auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            // This runs for both dialogs, so it also shows that cancelling the first leaves the
            // selected colour unchanged.
            EXPECT_EQ(dialog->currentColor(), ToQColor(colour));
            dialog->setCurrentColor(chosen);
            accept ? dialog->accept() : dialog->reject();
        });
    };
    answer(false, QColor(1, 2, 3));
    QTest::mouseClick(page->GetOtherColorsButton(), Qt::LeftButton);
    // The same cell is checked after each dialog: still free after Cancel, then filled by OK.
    EXPECT_FALSE(colours->Cells()[CComColorView::kWebColors + 9].in_use);
    answer(true, QColor(1, 2, 3));
    QTest::mouseClick(page->GetOtherColorsButton(), Qt::LeftButton);
    EXPECT_TRUE(colours->Cells()[CComColorView::kWebColors + 9].in_use);
    EXPECT_EQ(colours->Cells()[CComColorView::kWebColors + 9].color, RGB(1, 2, 3));
}

// The bar starts with every tab in view; narrowed, the tab bar's arrows reach the last page.
TEST_F(GalleryBarTest, EveryTabCanBeReachedAtAnyWidth) {
    // A separate bar is needed here, as the fixture has already given its own a fixed size.
    CComGalleryBar fresh;
    fresh.resize(fresh.sizeHint());
    fresh.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh, test_support::kBusyMachineWaitMs));
    const QTabBar* all = fresh.GetTab()->tabBar();
    EXPECT_LE(all->tabRect(CComGalleryTab::kOther).right(), all->width())
        << "the Other tab is cut at the start width";

    QTabBar* tabs = tab().tabBar();
    bar_->resize(150, 600);
    QApplication::processEvents();
    tab().setCurrentIndex(CComGalleryTab::kLogo);
    // Right arrow keys walk the tabs, scrolling the last into view.
    tabs->setFocus();
    // Each key press moves one tab, so the walk must start at the first tab for kOther presses to
    // end on the last.
    for (int n = 0; n < CComGalleryTab::kOther; ++n)
        QTest::keyClick(tabs, Qt::Key_Right);
    EXPECT_EQ(tab().currentIndex(), CComGalleryTab::kOther);
    EXPECT_TRUE(tabs->usesScrollButtons());
    const QRect shown = tabs->tabRect(CComGalleryTab::kOther);
    // Only the left edge has to lie within the tab bar; the tab itself may run past the right end.
    EXPECT_GE(shown.left(), 0);
    EXPECT_LE(shown.left(), tabs->width());
}

TEST_F(GalleryBarTest, TheGalleryLayoutMessageReachesEveryPage) {
    ThePreferences().gallery_size = 0;
    ThePreferences().gallery_show_name = 0;
    // SendMessage returns after the bar has handled the message, so the pages can be checked at
    // once. Changing the preferences does not notify the bar by itself.
    platform::SendMessage(bar_.get(), WM_COM_GALLERYLAYOUT, 0, 0);
    for (int page = 0; page < 4; ++page) {
        EXPECT_EQ(tab().GetView(page)->GetSizeCommand(), 6019) << page;
        EXPECT_FALSE(tab().GetView(page)->ShowsTitles()) << page;
    }
    EXPECT_EQ(tab().GetView(0)->GetCellSize(), QSize(38, 38));
}

TEST(GalleryColorView, SixColumnsCentredInTheWindow) {
    SettingsSandbox sandbox;
    CComColorView view(nullptr, "Gallery", nullptr, CComColorView::kLayoutDrag);
    EXPECT_EQ(view.GetContentSize(), QSize(146, 530));
    view.show();
    view.resize(300, 700);
    QApplication::processEvents();
    // A reference, so the checks after the second resize read the moved cells and not an old copy.
    const auto& cells = view.Cells();
    // The space left over is split evenly: 154 / 2 = 77 across and 170 / 2 = 85 down.
    const int mx = (300 - 146) / 2, my = (700 - 530) / 2;
    EXPECT_EQ(cells[0].rect, QRect(mx, my, 14, 14));
    // With six cells to a row, index 7 is row 1, column 1, and index 215 = 35 * 6 + 5 is the last
    // cell of row 35.
    EXPECT_EQ(cells[7].rect, QRect(mx + 14, my + 14, 14, 14));
    EXPECT_EQ(cells[215].rect.topLeft(), QPoint(mx + 5 * 14, my + 35 * 14));
    // The cells after the web colours start below those 36 rows with a gap of 3 pixels; the first
    // of them is in column 9.
    EXPECT_EQ(cells[CComColorView::kWebColors].rect.topLeft(),
              QPoint(mx + 9 * 14, my + 36 * 14 + 3));
    view.resize(100, 100); // no smaller than the grid with margins of 10
    QApplication::processEvents();
    // The content plus both margins and one more pixel: 146 + 20 + 1 = 167 and 530 + 20 + 1 = 551.
    // The size asked for is overridden.
    EXPECT_EQ(view.size(), QSize(167, 551));
    EXPECT_EQ(cells[0].rect.topLeft(), QPoint(10, 10));
}
