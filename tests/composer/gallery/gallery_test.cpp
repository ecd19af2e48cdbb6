/*
 * Checks the template gallery from the bottom up: scanning a folder into items, placing an item's
 * cells, painting and dragging in a view, and switching pages in the tab. A view test writes
 * pictures into a sandbox folder, scans them into a list and builds a view that works on that same
 * list, so assertions on the list show what the view did. Preferences, the drag runner and the
 * main window are shared by the whole process, so the fixture and the recorder put them back when
 * they are destroyed. Settings changes travel as a message from a view to the main window, and
 * from there to the other pages of the tab.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "composer/gallery/gallery_drag.h"
#include "composer/gallery/gallery_geometry.h"
#include "composer/gallery/gallery_item.h"
#include "composer/gallery/gallery_tab.h"
#include "composer/gallery/gallery_view.h"
#include "composer/res/com_messages.h"
#include "composer/settings/com_preferences.h"
#include "platform/messages/main_window.h"
#include "platform/messages/message_bus.h"
#include "support/busy_machine.h"
#include "support/settings_sandbox.h"

namespace {

namespace fs = std::filesystem;

// One byte is enough, because a scan goes by file names and does not open the files.
void touch(const fs::path& path) {
    std::ofstream(path) << "x";
}

// Keeps the list's order, so one comparison checks the number, the names and the sorting together.
std::vector<std::string> titles(const std::vector<CComGalleryItem>& items) {
    std::vector<std::string> out;
    for (const CComGalleryItem& item : items)
        out.push_back(item.GetTitle());
    return out;
}

} // namespace

TEST(GalleryScan, TakesTheMaskedFilesSortedByNameWithoutCase) {
    SettingsSandbox sandbox;
    const fs::path folder = sandbox.folder() / "Button";
    // A folder whose name fits the PNG mask: only a check of the entry's kind, not of its name,
    // keeps it out of the results.
    fs::create_directories(folder / "sub.png");
    for (const char* name : {"beta.PNG", "Alpha.gif", "gamma.bmp", "notes.txt", "delta.jpg"})
        touch(folder / name);
    touch(folder / (std::string(260, 'l') + ".png")); // a full path over 260 characters

    std::vector<CComGalleryItem> items;
    // The mask ignores case, so beta.PNG counts as a PNG, while the bmp, jpg and txt files stay
    // out.
    ScanGalleryFolder(items, folder.string(), 1, kGalleryPNG | kGalleryGIF);
    EXPECT_EQ(titles(items), (std::vector<std::string>{"Alpha", "beta"}));
    // A mask of 0 lets every kind of file in, even notes.txt. The scan appends, so the two items
    // of the first scan stay in front.
    ScanGalleryFolder(items, folder.string(), 2, 0);
    ASSERT_EQ(items.size(), 7u); // two, then every file of the folder, the folder left out
    EXPECT_EQ(items[2].GetTitle(), "Alpha");
    EXPECT_EQ(items[6].GetTitle(), "notes");
    EXPECT_EQ(items[6].GetId(), 6);
    EXPECT_EQ(items[6].GetIndex(), 6);
    // The index runs through the whole list, the folder index only through this scan: notes is the
    // fifth file found, so 4 here and 2 + 4 = 6 above.
    EXPECT_EQ(items[6].GetFolderIndex(), 4);
    EXPECT_EQ(items[6].GetGroup(), 2);

    // A missing folder is no error; it adds nothing and leaves the list as it was.
    ScanGalleryFolder(items, (sandbox.folder() / "missing").string(), 3, 0);
    EXPECT_EQ(items.size(), 7u);
    // The search compares the bare name without folder, ending or case. Both scans added a "beta",
    // at 1 and at 3, and the first one wins.
    EXPECT_EQ(FindGalleryItem(items, "/elsewhere/BETA.bmp"), &items[1]);
    EXPECT_EQ(FindGalleryItem(items, "omega.png"), nullptr);
}

TEST(GalleryItem, AGroupFilterShowsItsGroupAndPicksItsCell) {
    CComGalleryItem item(2, 0, 0, 0, "/g/one.png");
    // The first rectangle holds while all items show, the second while the view is filtered to the
    // item's own group. They do not overlap, so each point tells which one is in use.
    item.SetCells(QRect(0, 0, 10, 10), QRect(20, 0, 10, 10));
    EXPECT_TRUE(item.HitTest(QPoint(5, 5)));
    item.SetGroupFilter(2);
    EXPECT_FALSE(item.HitTest(QPoint(5, 5)));
    EXPECT_TRUE(item.HitTest(QPoint(25, 5)));
    // The point lies inside the group's cell, yet a hidden item must not be hit at all.
    item.SetGroupFilter(3);
    EXPECT_FALSE(item.IsVisible());
    EXPECT_FALSE(item.HitTest(QPoint(25, 5)));
    // Filter 0 means all groups, and it brings back the first rectangle.
    item.SetGroupFilter(0);
    EXPECT_TRUE(item.IsVisible());
    EXPECT_TRUE(item.HitTest(QPoint(5, 5)));
}

TEST(GalleryCell, ImageAboveTitleWithATopMarginOfAQuarterOfTheSpareHeight) {
    struct Case {
        int side, title_width, title_height;
        bool titles;
        int client_height;
        QRect cell, image, title;
    };
    // A bare cell is the image plus 3 pixels on each side: 96 + 6 = 102. A 120 wide title widens
    // it to 126, centres the image at (126 - 96) / 2 = 15 and starts 2 pixels below the bare cell,
    // so the height is 102 + 2 + 13 = 117. At a client height of 200 both the cell's height and
    // the image's top grow by 38. At 40 only 2 pixels are spare, and nothing is added.
    const Case cases[] = {
        {96, 0, 0, false, 0, QRect(0, 0, 102, 102), QRect(3, 3, 96, 96), QRect()},
        {96, 120, 13, true, 0, QRect(0, 0, 126, 117), QRect(15, 3, 96, 96), QRect(0, 104, 126, 13)},
        {32, 0, 0, false, 200, QRect(0, 0, 38, 76), QRect(3, 41, 32, 32), QRect()},
        {32, 0, 0, false, 40, QRect(0, 0, 38, 38), QRect(3, 3, 32, 32), QRect()},
    };
    for (const Case& c : cases) {
        const ComGalleryCell cell = ComputeGalleryCell(c.side, c.side, c.title_width,
                                                       c.title_height, c.titles, c.client_height);
        EXPECT_EQ(cell.cell, c.cell) << c.side << " " << c.client_height;
        EXPECT_EQ(cell.image, c.image) << c.side << " " << c.client_height;
        EXPECT_EQ(cell.title, c.title) << c.side << " " << c.client_height;
    }
}

TEST(GalleryItem, ErasingAnItemClosesTheGapInBothRows) {
    std::vector<CComGalleryItem> items;
    // The item c is third among all items but second in group 2, so its two rows give different
    // positions.
    items.emplace_back(1, 0, 0, 0, "/g/a.png");
    items.emplace_back(2, 1, 1, 0, "/g/b.png");
    items.emplace_back(2, 2, 2, 1, "/g/c.png");
    // All items get the same rectangles, those of the first cell; each item moves them right by
    // its own place times the cell width. For c that is 2 * 50 = 100 in the row of all items and 1
    // * 50 = 50 in its group's row.
    for (CComGalleryItem& item : items)
        item.SetCellRects(QRect(0, 0, 50, 60), QRect(3, 3, 44, 44), QRect(0, 50, 50, 10), 40, 10,
                          true);
    EXPECT_EQ(items[2].GetCell(), QRect(100, 0, 50, 60));
    items[2].SetGroupFilter(2);
    EXPECT_EQ(items[2].GetCell(), QRect(50, 0, 50, 60));
    EXPECT_EQ(items[2].GetImageRect(), QRect(53, 3, 44, 44));

    // Removing b lowers both of c's places by one, and its rectangles must follow in both rows.
    // The filter on c is still set, so the group's row is read first.
    EraseGalleryItem(items, 1);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].GetIndex(), 1);
    EXPECT_EQ(items[1].GetFolderIndex(), 0);
    EXPECT_EQ(items[1].GetCell(), QRect(0, 0, 50, 60)); // its group's row
    EXPECT_EQ(items[1].GetTitleRect(), QRect(0, 50, 50, 10));
    items[1].SetGroupFilter(0);
    EXPECT_EQ(items[1].GetCell(), QRect(50, 0, 50, 60)); // the row of all items
    EXPECT_EQ(items[1].GetTitleExtent(), QSize(40, 10));
}

namespace {

/// A folder of small pictures, and the preferences of a gallery view, restored afterwards.
class GalleryViewTest : public ::testing::Test {
  protected:
    // The copy is taken before the body changes anything, so the destructor can restore what was
    // there.
    GalleryViewTest() : saved_(ThePreferences()) {
        ThePreferences().gallery_size = 4; // 96 x 96
        ThePreferences().gallery_show_name = 0;
        folder_ = sandbox_.folder() / "pictures";
        fs::create_directories(folder_);
    }
    ~GalleryViewTest() override {
        // Preferences outlive the test, so without this the sizes and titles set here would leak
        // into the next one. The drag runner goes too, since its lambda holds a pointer to this
        // fixture.
        ThePreferences() = saved_;
        ComSetDragRunner({});
    }

    // The 2:1 shape lets a test see that thumbnails keep their proportions. The names sort in
    // number order only below ten pictures, as p10 would come before p2.
    void add_pictures(int count) {
        QImage picture(200, 100, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(picture.save(
                QString::fromStdString((folder_ / ("p" + std::to_string(i) + ".png")).string())));
    }
    // Appends to the list that the views point to, so the tests call it before make_view and the
    // first layout already finds the items.
    void scan(int group = 1) { ScanGalleryFolder(items_, folder_.string(), group, 0); }

    /// A view whose client area is exactly `client`.
    std::unique_ptr<CComGalleryView> make_view(QSize client, int group = 0) {
        auto view = std::make_unique<CComGalleryView>(&items_, group);
        // A frame or scroll bar would take its space from the viewport, and the expected positions
        // count on the exact width.
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->resize(client);
        view->show();
        // EXPECT and not ASSERT, because an ASSERT can only return from a function without a
        // result.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get(), test_support::kBusyMachineWaitMs));
        return view;
    }

    /// Catches the drags the gallery starts.
    void catch_drags() {
        // Stands in for the real drag, which would wait for a drop. Only the bytes of the
        // gallery's own format are kept, and the answer is that of an accepted copy.
        ComSetDragRunner([this](QWidget*, std::unique_ptr<QMimeData> data) {
            dragged_.push_back(data->data(ComGalleryFormatMime(kGalleryDropFormatName)));
            return Qt::CopyAction;
        });
    }

    // Members are built in this order, so the sandbox exists before the preferences are copied and
    // the folder is made, and it is destroyed last.
    SettingsSandbox sandbox_;
    CComposerPreferences saved_;
    fs::path folder_;
    std::vector<CComGalleryItem> items_;
    std::vector<QByteArray> dragged_;
};

/// The main window of a test: records the gallery layout messages and relays them to a tab.
class LayoutRecorder : public platform::MessageTarget {
  public:
    LayoutRecorder() {
        platform::SetMainWindow(this);
        // The message carries the sending view in its WPARAM. It is recorded first, then passed on
        // if a test has set a tab.
        on_message(WM_COM_GALLERYLAYOUT, [this](platform::WPARAM w, platform::LPARAM) {
            senders.push_back(reinterpret_cast<const QWidget*>(w));
            if (tab) tab->RelayoutPages(senders.back());
            return platform::LRESULT(0);
        });
    }
    // Unregisters itself, or later messages would go to a destroyed object.
    ~LayoutRecorder() override { platform::SetMainWindow(nullptr); }
    std::vector<const QWidget*> senders;
    // Not owned. The test declares the tab before the recorder, so the tab outlives it.
    CComGalleryTab* tab = nullptr;
};

} // namespace

TEST_F(GalleryViewTest, ArrangesTheShownItemsInRowsThatFillTheWidth) {
    add_pictures(5);
    scan();
    auto view = make_view(QSize(250, 300));
    ASSERT_EQ(view->GetCellSize(), QSize(102, 102));
    // Cells of 102 with gaps of 2 start every 104 pixels. Two columns need 2 + 2 * 104 = 210 of
    // the 250, a third would need 314.
    const int xs[] = {2, 106, 2, 106, 2};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(items_[size_t(i)].GetCell().topLeft(), QPoint(xs[i], 2 + (i / 2) * 104)) << i;
    }
    // The total covers the columns in use, not the client's width, and three rows for five items.
    EXPECT_EQ(view->GetTotalSize(), QSize(210, 3 * 104 + 2));

    view->resize(60, 300); // narrower than a cell: still one column
    EXPECT_EQ(items_[1].GetCell().topLeft(), QPoint(2, 106));
}

TEST_F(GalleryViewTest, ThumbnailsLoadWhenFirstPaintedAndUnreadableFilesLeave) {
    add_pictures(4);
    // Sorts between p1 and p2, so it takes place 2; the scan accepts it because only its name is
    // looked at.
    std::ofstream(folder_ / "p1b.png") << "not a picture";
    scan();
    ASSERT_EQ(items_.size(), 5u);
    // The next cell starts at y = 106, below the client's 104, so only the first item is painted
    // and loaded.
    auto view = make_view(QSize(104, 104)); // one cell shows
    for (const CComGalleryItem& item : items_)
        EXPECT_EQ(item.IsLoaded(), &item == &items_[0]) << item.GetTitle();

    view->resize(250, 400); // every cell shows; the broken file goes at its first paint
    // repaint() paints before it returns, so the broken file has left the list when the next line
    // counts.
    view->viewport()->repaint();
    ASSERT_EQ(items_.size(), 4u);
    EXPECT_EQ(items_[2].GetTitle(), "p2");
    EXPECT_EQ(items_[2].GetCell().topLeft(), QPoint(2, 106)); // the gap is closed
    // A second pass, so that the check below does not depend on whether the first one still
    // reached the items behind the erased file.
    view->viewport()->repaint();
    for (const CComGalleryItem& item : items_)
        EXPECT_TRUE(item.IsLoaded()) << item.GetTitle();
    // The thumbnail is reduced once, to 128 x 128, and scaled on drawing.
    EXPECT_EQ(items_[0].GetThumbnail().size(), QSize(128, 64));
}

TEST_F(GalleryViewTest, AClickSelectsAndAMoveDragsThePathInTheGalleryFormat) {
    add_pictures(3);
    scan();
    catch_drags();
    auto view = make_view(QSize(400, 200));
    QWidget* port = view->viewport();
    // Three cells end at x = 312 and y = 104, so this point lies beyond them all.
    QTest::mouseClick(port, Qt::LeftButton, {}, QPoint(390, 190)); // empty space
    EXPECT_EQ(view->GetSelectedIndex(), -1);

    const QPoint second = view->ItemCenter(1);
    QTest::mousePress(port, Qt::LeftButton, {}, second);
    EXPECT_EQ(view->GetSelectedIndex(), 1);
    EXPECT_TRUE(items_[1].IsSelected());
    EXPECT_TRUE(dragged_.empty()); // a click alone drags nothing
    // Built by hand so that it reports the left button as held, which is what makes the move a
    // drag. The point is still inside the second cell, whose path must be the one dragged.
    QMouseEvent move(QEvent::MouseMove, QPointF(second + QPoint(20, 0)),
                     port->mapToGlobal(QPointF(second + QPoint(20, 0))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &move);
    ASSERT_EQ(dragged_.size(), 1u);
    // The data is the path with its closing zero byte, and that byte counts in the comparison.
    EXPECT_EQ(dragged_[0], QByteArray::fromStdString(items_[1].GetPath()) + '\0');
    QTest::mouseRelease(port, Qt::LeftButton, {}, second + QPoint(20, 0));

    // Clicking the selected item again keeps it selected; another moves the selection.
    QTest::mouseClick(port, Qt::LeftButton, {}, second);
    EXPECT_TRUE(items_[1].IsSelected());
    QTest::mouseClick(port, Qt::LeftButton, {}, view->ItemCenter(0));
    EXPECT_FALSE(items_[1].IsSelected());
    EXPECT_TRUE(items_[0].IsSelected());
}

TEST_F(GalleryViewTest, HoldingTheRightButtonDragsAndAShortPressDoesNot) {
    add_pictures(2);
    scan();
    catch_drags();
    auto view = make_view(QSize(400, 200));
    QWidget* port = view->viewport();
    // The size menu, where it comes, is counted and closed.
    int menus = 0;
    // Polls from a timer because a menu may run an event loop of its own. The test would then be
    // stuck in it, but the timer still fires there and closes the popup.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&menus] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            ++menus;
            popup->close();
        }
    });
    closer.start(10);
    // The release follows the press with no events between them, so that no stall of a busy
    // machine can let the drag's time pass while the button is down.
    QTest::mousePress(port, Qt::RightButton, {}, view->ItemCenter(0));
    QTest::mouseRelease(port, Qt::RightButton, {}, view->ItemCenter(0));
    // Waits past the drag's delay, so a timer that the release had failed to stop would show up as
    // a drag.
    QTest::qWait(CComGalleryView::kRightDragMilliseconds + 100);
    EXPECT_TRUE(dragged_.empty());
    // Whether a short click brings a menu is not asserted; the count only serves as the base for
    // the check at the end.
    const int menus_of_a_click = menus;

    // Held: the drag starts when its time has passed, however late the timer runs.
    QTest::mousePress(port, Qt::RightButton, {}, view->ItemCenter(1));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !dragged_.empty(); }, test_support::kBusyMachineWaitMs));
    ASSERT_EQ(dragged_.size(), 1u);
    EXPECT_EQ(dragged_[0], QByteArray::fromStdString(items_[1].GetPath()) + '\0');
    QTest::mouseRelease(port, Qt::RightButton, {}, view->ItemCenter(1));
    // Gives the closer several rounds of 10 ms to notice a menu that the release might have
    // opened.
    QTest::qWait(50);
    EXPECT_EQ(menus, menus_of_a_click); // a drag brings no menu
}

TEST_F(GalleryViewTest, ADoubleClickPlacesTheTemplate) {
    add_pictures(2);
    scan();
    auto view = make_view(QSize(400, 200));
    std::vector<std::string> placed;
    view->SetPlaceHandler([&placed](const std::string& path) { placed.push_back(path); });
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->ItemCenter(1));
    EXPECT_EQ(placed, (std::vector<std::string>{items_[1].GetPath()}));
    // A double click on empty space must not call the handler, so the count stays at one.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, QPoint(390, 190));
    EXPECT_EQ(placed.size(), 1u);
}

TEST_F(GalleryViewTest, TheSizeAndTitleCommandsLayOutAgainAndAnnounceTheChange) {
    add_pictures(2);
    scan();
    LayoutRecorder main_window;
    auto view = make_view(QSize(400, 300));
    // The size commands run upwards from 6019, so 6023 is size 4, which the fixture has already
    // set.
    view->OnCommand(6023); // the current size: nothing
    EXPECT_TRUE(main_window.senders.empty());

    // Size 0 draws 32 pixel images: 32 + 6 = 38 for the cell, and the second one starts at 2 + 38
    // + 2 = 42.
    view->OnCommand(6019);
    EXPECT_EQ(view->GetCellSize(), QSize(38, 38));
    EXPECT_EQ(items_[1].GetCell().topLeft(), QPoint(42, 2));
    EXPECT_EQ(ThePreferences().gallery_size, 0);
    ASSERT_EQ(main_window.senders.size(), 1u);
    EXPECT_EQ(main_window.senders[0], view.get());

    view->OnCommand(6027); // titles on: the extent measured at creation
    EXPECT_TRUE(view->ShowsTitles());
    EXPECT_TRUE(items_[0].ShowsTitle());
    EXPECT_EQ(ThePreferences().gallery_show_name, 1);
    // The title's height depends on the font, so only a lower bound is checked.
    EXPECT_GT(view->GetCellSize().height(), 38 + 5);
    EXPECT_FALSE(items_[0].GetTitleRect().isEmpty());
    EXPECT_EQ(main_window.senders.size(), 2u);
}

TEST_F(GalleryViewTest, OtherViewsFollowASettingChangeAndTheSenderIsSkipped) {
    CComGalleryTab tab;
    tab.InsertTabs();
    LayoutRecorder main_window;
    main_window.tab = &tab;
    // Give the button and frame pages an item each, as their templates would be.
    add_pictures(1);
    // The items go straight into the pages' lists, which the views do not notice, so each view is
    // told to lay out again.
    for (int page : {CComGalleryTab::kButton, CComGalleryTab::kFrame}) {
        ScanGalleryFolder(tab.GetPage(page)->Items(), folder_.string(), 1, 0);
        tab.GetView(page)->Relayout(true);
    }
    CComGalleryView* button = tab.GetView(CComGalleryTab::kButton);
    CComGalleryView* frame = tab.GetView(CComGalleryTab::kFrame);
    // The command changes the button view, whose message reaches the recorder; that calls
    // RelayoutPages with the button view as sender, and the frame view follows.
    button->OnCommand(6027);
    EXPECT_TRUE(frame->ShowsTitles());
    EXPECT_TRUE(tab.GetPage(CComGalleryTab::kFrame)->Items()[0].ShowsTitle());
    button->OnCommand(6021);
    EXPECT_EQ(frame->GetSizeCommand(), 6021);

    // The preferences' change comes without a sender: every view follows.
    ThePreferences().gallery_size = 5;
    ThePreferences().gallery_show_name = 0;
    // Changing the preferences directly sends no message, so the call is made here, with null
    // because no view has already adapted itself.
    tab.RelayoutPages(nullptr);
    for (int page = 0; page < 4; ++page) {
        EXPECT_EQ(tab.GetView(page)->GetSizeCommand(), 6024) << page;
        EXPECT_FALSE(tab.GetView(page)->ShowsTitles()) << page;
    }
    // Size 5 has images of 128 pixels, and 128 + 6 = 134.
    EXPECT_EQ(frame->GetCellSize(), QSize(134, 134));
}

TEST(GalleryTab, FivePagesInTheirOrderAndTheCaptionFollowsTheTab) {
    SettingsSandbox sandbox;
    QWidget bar;
    // The bar owns the tab as its child, and the tab writes the caption into the bar's window
    // title.
    auto* tab = new CComGalleryTab(&bar);
    tab->InsertTabs();
    ASSERT_EQ(tab->count(), 5);
    const char* titles[] = {"Logo", "Button", "Frame", "Background", "Other"};
    const char* tips[] = {"Logo", "Button", "Photo Frame", "Background", "Other"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(tab->tabText(i), titles[i]);
        EXPECT_EQ(tab->tabToolTip(i), tips[i]);
        // The last page, "Other", has no view, so GetView returns null for it and callers must
        // check.
        EXPECT_EQ(tab->GetView(i) != nullptr, i < 4) << i;
    }
    EXPECT_EQ(tab->tabPosition(), QTabWidget::South);
    EXPECT_EQ(bar.windowTitle(), "Template Gallery (Logo)");
    tab->setCurrentIndex(CComGalleryTab::kBackground);
    EXPECT_EQ(bar.windowTitle(), "Template Gallery (Background)");

    const char* hints[] = {"Input text, then drag and drop a template of logo to canvas.",
                           "Select a template of button, then drag and drop it to canvas.",
                           "Select a template of photo frame, then drag and drop it to canvas.",
                           "Select a template of background, then drag and drop it to canvas."};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tab->GetPage(i)->statusTip(), hints[i]);
        EXPECT_EQ(tab->GetView(i)->statusTip(), hints[i]);
    }
}

TEST(GalleryTab, TheGroupComboFiltersTheView) {
    SettingsSandbox sandbox;
    CComGalleryTab tab;
    tab.InsertTabs();
    CComTemplatePage* button = tab.GetPage(CComGalleryTab::kButton);
    QComboBox* combo = button->GetGroupCombo();
    // Entry 0 stands for all groups and the five groups follow, so here the category equals the
    // combo's index.
    ASSERT_EQ(combo->count(), 6);
    EXPECT_EQ(combo->itemText(2), "Quadrangle");
    EXPECT_EQ(button->GetCategory(), 0);
    combo->setCurrentIndex(2);
    EXPECT_EQ(button->GetCategory(), 2);

    // The background page: colours for "Plain Color", the grid for the others.
    CComBackgroundPage* background = tab.GetBackgroundPage();
    background->resize(250, 400);
    QComboBox* fills = background->GetGroupCombo();
    ASSERT_EQ(fills->count(), 3);
    EXPECT_EQ(background->GetCategory(), 1);
    // isHidden() tells whether a widget itself was hidden. isVisible() would be false for
    // everything here, since the tab is never shown.
    EXPECT_TRUE(background->GetView()->isHidden());
    EXPECT_FALSE(background->GetOtherColorsButton()->isHidden());
    fills->setCurrentIndex(2);
    EXPECT_FALSE(background->GetView()->isHidden());
    EXPECT_TRUE(background->GetOtherColorsButton()->isHidden());
    fills->setCurrentIndex(0);
    EXPECT_TRUE(background->GetView()->isHidden());
    EXPECT_FALSE(background->GetOtherColorsButton()->isHidden());
}

TEST(GalleryTab, TheLogoTextGoesOutWithWindowLineEndsAndDropsTabAndEsc) {
    SettingsSandbox sandbox;
    CComGalleryTab tab;
    tab.InsertTabs();
    CComLogoTextEdit* text = tab.GetLogoPage()->GetTextEdit();
    tab.show();
    tab.activateWindow();
    // Keyboard focus needs an active window; without it the hasFocus() check at the end would
    // fail.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tab, test_support::kBusyMachineWaitMs));
    text->setFocus();
    QTest::keyClicks(text, "Web");
    QTest::keyClick(text, Qt::Key_Tab);
    QTest::keyClick(text, Qt::Key_Escape);
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, "Site");
    // Return gives one line end, sent out as "\r\n", while Tab and Esc leave no character behind.
    EXPECT_EQ(tab.GetLogoText(), "Web\r\nSite");
    // Tab would normally move the focus to the next widget; it must stay in the text.
    EXPECT_TRUE(text->hasFocus());
}
