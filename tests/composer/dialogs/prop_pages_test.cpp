/*
 * Exercises the item strip and the property pages one at a time, with a recording message target
 * in place of the sheet or owner that would normally hear from them. Input arrives as mouse
 * clicks, keys, control changes or messages sent straight to the page, and the checks compare the
 * recorded messages, their order and their parameters with exact lists. Delayed changes are not
 * waited for: a test calls the page's OnTimer with the timer's id. Taking the record also empties
 * it, so each comparison covers only what was sent since the last one.
 */
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

#include <fstream>
#include <memory>
#include <utility>
#include <vector>

#include "composer/dialogs/com_focus_static.h"
#include "composer/dialogs/com_item_view.h"
#include "composer/dialogs/com_logo_effect_page.h"
#include "composer/dialogs/com_logo_outline_page.h"
#include "composer/dialogs/com_logo_text_page.h"
#include "composer/dialogs/com_prop_color_page.h"
#include "composer/dialogs/com_shape_page.h"
#include "composer/dialogs/prop_gallery_fixture.h"
#include "composer/dialogs/range_spin_box.h"
#include "composer/document/com_logo_effect.h"
#include "composer/document/com_logo_outline.h"
#include "composer/document/com_tex_grad.h"
#include "composer/document/com_tex_image.h"
#include "composer/res/com_messages.h"
#include "composer/widgets/com_color_view.h"
#include "platform/messages/window_timers.h"
#include "toolkit/memory/picture_memory.h"

namespace {

using Message = std::pair<uint32_t, std::pair<platform::WPARAM, platform::LPARAM>>;

/// Stands in for a sheet or a page: records what it is told and answers a fixed value.
struct PageRecorder : platform::MessageTarget {
    // Kept in order of arrival. Tests compare the whole vector, so an extra, missing or reordered
    // message fails them.
    std::vector<Message> got;
    // Returned for every message whatever its id, so a test that sets it must expect each later
    // message to get the same answer.
    platform::LRESULT answer = 0;
    platform::LRESULT WindowProc(uint32_t message, platform::WPARAM w,
                                 platform::LPARAM l) override {
        got.push_back({message, {w, l}});
        return answer;
    }
    // Hands over the record and leaves it empty. Tests also call it just to drop the messages of
    // their setup steps.
    std::vector<Message> take() { return std::exchange(got, {}); }
};

Message msg(uint32_t message, platform::WPARAM w, platform::LPARAM l) {
    return {message, {w, l}};
}

/// A page shown on its own, telling a recorder.
template <class Page> struct Shown {
    // Declared before the page, so it is destroyed after it: the page holds a pointer to this
    // recorder for its whole life.
    PageRecorder sheet;
    std::unique_ptr<Page> page;
    // Stays empty unless the test installs a SetMessage callback that writes here.
    std::vector<QString> told;
    template <class... Args> explicit Shown(Args&&... args) {
        page = std::make_unique<Page>(std::forward<Args>(args)...);
        // Set after construction, so nothing a page might send from its constructor can be
        // recorded, but before show(), so whatever showing sends would be.
        page->SetSheet(&sheet);
        page->resize(560, 380);
        page->show();
    }
};

// Writes real picture files first and then scans the folder, so the items come from the same scan
// the tests call directly. The scan adds to the vector it is given, which lets a test join several
// folders into one list.
std::vector<CComGalleryItem> items_in(const std::filesystem::path& folder,
                                      const std::vector<std::string>& names, int group) {
    std::filesystem::create_directories(folder);
    for (const std::string& name : names)
        PropGallery::picture(folder / name);
    std::vector<CComGalleryItem> items;
    ScanGalleryFolder(items, folder.string(), group, 0);
    return items;
}

// Gives access to the text field inside the spin box, so a test can type digits as a user does
// instead of calling setValue.
QLineEdit* page_edit_of(RangeSpinBox* box) {
    return box->findChild<QLineEdit*>();
}

void click_cell(CComItemView& view, const CComGalleryItem& item) {
    // Cells are measured from the start of the whole strip, while a click is measured from the
    // visible part, so the scroll offset is taken off. The view must have laid out its cells
    // before this is called.
    const QPoint at = item.GetCell().center() - QPoint(view.GetScrollX(), 0);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
}

} // namespace

TEST(ItemView, LaysOutWholeCellsAndTheThumbStopsAtThem) {
    SettingsSandbox sandbox;
    std::vector<std::string> names;
    // Ten pictures, a.png to j.png; the total width expected below counts on that number.
    for (char c = 'a'; c <= 'j'; ++c)
        names.push_back(std::string(1, c) + ".png");
    auto items = items_in(sandbox.folder() / "g", names, 1);
    PageRecorder owner;
    CComItemView view(&owner, &items, 0, false);
    view.resize(450, 100);
    view.show();
    const int cell = view.GetCellSize().width();
    const int client = view.viewport()->width();
    EXPECT_EQ(cell, CComItemView::kThumbnailSize + 6);
    EXPECT_EQ(view.GetPageSize().width(), cell * (client / cell));
    EXPECT_EQ(view.GetLeftoverWidth(), client % cell);
    // The strip is made longer by the leftover so that the last scroll position falls on a cell
    // edge. With a cell of 100 and a client width of 450, say, the leftover is 50 and the total
    // 1050; 1050 - 450 = 600, exactly six cells.
    EXPECT_EQ(view.GetTotalSize().width(), 10 * cell + client % cell);

    QScrollBar* bar = view.horizontalScrollBar();
    // One and a half cells along, a position the strip does not keep: it settles on the left edge
    // of the second cell.
    bar->setSliderPosition(cell + cell / 2);
    EXPECT_EQ(bar->value(), cell);
    EXPECT_EQ(bar->maximum() % cell, 0);
}

TEST(ItemView, ClicksSelectAndAlwaysAskForTheFocus) {
    SettingsSandbox sandbox;
    auto items = items_in(sandbox.folder() / "g", {"a.png", "b.png", "c.png"}, 1);
    PageRecorder owner;
    CComItemView view(&owner, &items, 0, true);
    view.resize(450, 110);
    view.show();
    click_cell(view, items[1]);
    click_cell(view, items[1]); // the selected one again: told again
    EXPECT_EQ(owner.take(),
              (std::vector<Message>{msg(WM_COM_ITEMSELECTED, 1, 0), msg(WM_COM_ITEMFOCUS, 1, 1),
                                    msg(WM_COM_ITEMSELECTED, 1, 0), msg(WM_COM_ITEMFOCUS, 1, 1)}));
    EXPECT_TRUE(items[1].IsSelected());
    // Beyond the last cell nothing is hit, but the focus is still asked for.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                      QPoint(items[2].GetCell().right() + 20, 10));
    // A miss sends no selection message and does not clear the selection, so item 1 is still
    // selected afterwards.
    EXPECT_EQ(owner.take(), (std::vector<Message>{msg(WM_COM_ITEMFOCUS, 1, 1)}));
    EXPECT_EQ(view.GetSelectedIndex(), 1);
}

TEST(ItemView, KeysWalkTheShownGroupAndSelectByIdSwitchesGroup) {
    SettingsSandbox sandbox;
    auto items = items_in(sandbox.folder() / "one", {"a.png", "b.png"}, 1);
    // Called only to create the files; the returned list is dropped, and the scan on the next line
    // appends the same folder to the list the view will use.
    items_in(sandbox.folder() / "two", {"c.png", "d.png", "e.png"}, 2);
    ScanGalleryFolder(items, (sandbox.folder() / "two").string(), 2, 0);
    ASSERT_EQ(items.size(), 5u);
    PageRecorder owner;
    // The view shows group 2, which is items 2 to 4 of the joined list. Indexes in messages and in
    // GetSelectedIndex count through the whole list and not within the group, so Home reports 2
    // and End reports 4.
    CComItemView view(&owner, &items, 2, true);
    view.resize(450, 110);
    view.show();
    auto key = [&](Qt::Key k) {
        QTest::keyClick(&view, k);
        return owner.take();
    };
    // No selection: Home and Right both start at the group's first item.
    EXPECT_EQ(key(Qt::Key_Home), (std::vector<Message>{msg(WM_COM_ITEMSELECTED, 2, 0)}));
    EXPECT_EQ(key(Qt::Key_End), (std::vector<Message>{msg(WM_COM_ITEMSELECTED, 4, 0)}));
    EXPECT_TRUE(key(Qt::Key_Right).empty()); // the last of the group stays
    EXPECT_EQ(view.GetSelectedIndex(), 4);
    // Up steps back by one item, from 4 to 3, since the strip is a single row.
    EXPECT_EQ(key(Qt::Key_Up), (std::vector<Message>{msg(WM_COM_ITEMSELECTED, 3, 0)}));

    // Clears item 3 so that Right begins from no selection. Group 0 shows the items of all groups,
    // so the first item is then index 0 rather than 2.
    view.ClearSelection(true);
    view.SetGroup(0);
    EXPECT_EQ(key(Qt::Key_Right), (std::vector<Message>{msg(WM_COM_ITEMSELECTED, 0, 0)}));

    view.SetGroup(2);
    // Item 1 belongs to group 1 while group 2 is shown, so the view has to change its group before
    // the item can appear selected.
    view.SelectById(items[1].GetId());
    EXPECT_EQ(view.GetGroup(), 1);
    EXPECT_EQ(view.GetSelectedIndex(), 1);
    EXPECT_TRUE(owner.got.empty()); // selecting from the program tells nobody
}

TEST(ItemView, AnUnreadableThumbnailLeavesTheStrip) {
    SettingsSandbox sandbox;
    auto items = items_in(sandbox.folder() / "g", {"a.png", "c.png"}, 1);
    std::ofstream(sandbox.folder() / "g/b.png") << "not a picture";
    // The first scan ran before b.png existed. The list is emptied because scanning again would
    // append a and c a second time.
    items.clear();
    ScanGalleryFolder(items, (sandbox.folder() / "g").string(), 1, 0);
    // The scan takes the file although it holds no picture; only drawing finds that out.
    ASSERT_EQ(items.size(), 3u);
    PageRecorder owner;
    CComItemView view(&owner, &items, 0, true);
    view.resize(450, 110);
    view.show();
    view.Select(2, false);
    const int cell = view.GetCellSize().width();
    // Painting reads the thumbnails, and the item that fails is erased from the caller's own
    // vector. Item c moves from index 2 to 1, its cell from two cell widths to one, and the
    // selection moves along with it. Indexes and references into the list therefore do not survive
    // a paint.
    view.grab();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].GetTitle(), "c");
    EXPECT_EQ(items[1].GetIndex(), 1);
    EXPECT_EQ(items[1].GetCell().left(), cell);
    EXPECT_EQ(view.GetSelectedIndex(), 1);
    EXPECT_EQ(view.GetTotalSize().width(), 2 * cell + view.GetLeftoverWidth());
}

TEST(LogoTextPage, BuildsTheFontRecordAtTheScreenResolution) {
    Shown<CComLogoPropTextPage> s(QStringLiteral("Text and Font"));
    CComLogoPropTextPage& page = *s.page;
    // The heights below hold only at 96 dots per inch, so another resolution ends the test here.
    ASSERT_EQ(page.ScreenResolution(), 96);
    ASSERT_FALSE(page.FontList().empty());
    // The settings' -60 shows as 45 points.
    EXPECT_EQ(page.Values().size, 45);
    struct Case {
        int size, height;
    };
    // A point is 1/72 inch, so the height is size * 96 / 72: 45 gives 60, 12 gives 16 and 300
    // gives 400. The sign is negative because a LOGFONT height below zero means character height,
    // without internal leading.
    for (const Case c : {Case{45, -60}, Case{12, -16}, Case{300, -400}}) {
        page.Values().size = c.size;
        LOGFONT font;
        ASSERT_TRUE(page.GetLogFont(font));
        EXPECT_EQ(font.lfHeight, c.height) << c.size;
        EXPECT_EQ(font.lfWidth, 0);
    }
    page.Values().bold = true;
    LOGFONT font;
    ASSERT_TRUE(page.GetLogFont(font));
    EXPECT_EQ(font.lfWeight, 700);

    LOGFONT loaded = font;
    // The page knows only bold or not bold, and a weight of 600 loads as not bold, although the
    // page itself writes 700 for bold.
    loaded.lfWeight = 600;
    loaded.lfItalic = 1;
    SetFaceName(loaded, "No Such Face Anywhere");
    page.SetLogFont(loaded);
    EXPECT_FALSE(page.Values().bold);
    EXPECT_TRUE(page.Values().italic);
    EXPECT_FALSE(page.Values().face.isEmpty()); // another installed face stands in
}

TEST(LogoTextPage, TypingAppliesOnceAfterThePauseAndEmptyTextDisablesNextUnapplied) {
    Shown<CComLogoPropTextPage> s(QStringLiteral("Text and Font"));
    CComLogoPropTextPage& page = *s.page;
    // Each key sends one button message, hence two for two letters, and leaves the 600 ms timer
    // running. No page change is sent yet.
    QTest::keyClicks(page.TextEdit(), "Hi");
    EXPECT_EQ(page.Timers().interval(CComLogoPropTextPage::kTextTimer), 600);
    // Nothing is applied per key; only the wizard's Next follows the text.
    EXPECT_EQ(s.sheet.take(), (std::vector<Message>{msg(WM_COM_WIZARDBUTTONS, 1, 0),
                                                    msg(WM_COM_WIZARDBUTTONS, 1, 0)}));
    // Stands for the end of the pause. The page change carries 213, the number of this page, and
    // comes before the button state.
    page.OnTimer(CComLogoPropTextPage::kTextTimer);
    EXPECT_EQ(s.sheet.take(), (std::vector<Message>{msg(WM_COM_PAGECHANGED, 213, 0),
                                                    msg(WM_COM_WIZARDBUTTONS, 1, 0)}));
    // An interval of -1 means the timer is not running: the handler stops it, so one pause applies
    // the text once.
    EXPECT_EQ(page.Timers().interval(CComLogoPropTextPage::kTextTimer), -1);

    page.TextEdit()->clear();
    // Clearing the text sent the first disabled state and the timer sends the second. Neither
    // comes with a page change, because there is no text to apply.
    page.OnTimer(CComLogoPropTextPage::kTextTimer);
    EXPECT_EQ(s.sheet.take(), (std::vector<Message>{msg(WM_COM_WIZARDBUTTONS, 0, 0),
                                                    msg(WM_COM_WIZARDBUTTONS, 0, 0)}));
    // A new size without text is not applied.
    page.SizeBox()->setValue(20);
    page.OnTimer(CComLogoPropTextPage::kSizeTimer);
    EXPECT_EQ(s.sheet.take(), (std::vector<Message>{msg(WM_COM_WIZARDBUTTONS, 0, 0)}));
}

TEST(LogoTextPage, ASizeOutOfRangeIsToldAndNotSent) {
    Shown<CComLogoPropTextPage> s(QStringLiteral("Text and Font"));
    CComLogoPropTextPage& page = *s.page;
    page.SetMessage([&](const QString& text) { s.told.push_back(text); });
    // A logo without text is never applied, so without this letter the accepted size would send
    // nothing and look like the refused one.
    page.Values().text = "A";
    page.UpdateControls();
    // Drops anything sent while the controls were filled, so the loop sees only messages caused by
    // the sizes.
    s.sheet.take();
    // 300 is the largest size accepted and 301 the first one refused. The accepted case has to
    // come first, since told is not emptied between the rounds.
    for (const auto& [typed, accepted] : {std::pair{"300", true}, std::pair{"301", false}}) {
        // Selecting the old number makes the typed digits replace it instead of being added to it.
        page_edit_of(page.SizeBox())->selectAll();
        QTest::keyClicks(page_edit_of(page.SizeBox()), typed);
        page.OnTimer(CComLogoPropTextPage::kSizeTimer);
        EXPECT_EQ(!s.sheet.take().empty(), accepted) << typed;
        EXPECT_EQ(s.told.empty(), accepted) << typed;
    }
    // The refused 301 did not reach the values; they keep the last accepted size.
    EXPECT_EQ(page.Values().size, 300);
}

TEST(LogoTextPage, SwitchingAutomaticSizeOffShowsTheSizeTheLogoHad) {
    Shown<CComLogoPropTextPage> s(QStringLiteral("Text and Font"));
    CComLogoPropTextPage& page = *s.page;
    page.Values().auto_size = true;
    page.UpdateControls();
    s.sheet.answer = -16; // the view's answer: the logo's font height
    // Turning the check off asks the sheet with a second parameter of 1 and reads the answer as a
    // font height: 16 * 72 / 96 = 12 points. Showing 12 in the box does not send a second message.
    page.AutoSizeCheck()->click();
    EXPECT_EQ(s.sheet.take(), (std::vector<Message>{msg(WM_COM_PAGECHANGED, 213, 1)}));
    EXPECT_EQ(page.Values().size, 12);
    EXPECT_EQ(page.SizeBox()->value(), 12);
    EXPECT_TRUE(page.SizeBox()->isEnabled());
}

TEST(LogoOutlinePage, EachKindKeepsItsValuesAndEnablesItsGroups) {
    PropGallery gallery;
    Shown<CComLogoPropOutlinePage> s(QStringLiteral("Outline"));
    CComLogoPropOutlinePage& page = *s.page;
    ASSERT_EQ(page.Items().size(), 5u);
    EXPECT_EQ(page.Items()[3].GetTitle(), "Enclose");

    // The item index is also the outline kind. Index 0 is no outline, so GetOutline returns null
    // there and no group of controls is enabled.
    platform::SendMessage(&page, WM_COM_ITEMSELECTED, 1, 0);
    EXPECT_EQ(s.sheet.take(), (std::vector<Message>{msg(WM_COM_PAGECHANGED, 215, 0)}));
    ASSERT_NE(page.GetOutline(), nullptr);
    page.ThicknessSlider()->setValue(4);
    page.OnTimer(CComLogoPropOutlinePage::kThicknessTimer);
    page.TransparencyBox()->setValue(50);
    EXPECT_EQ(page.Timers().interval(CComLogoPropOutlinePage::kTransparencyTimer), 600);
    page.OnTimer(CComLogoPropOutlinePage::kTransparencyTimer);
    // Half of 255 is 127.5, which is held as 128.
    EXPECT_EQ(page.GetOutline()->GetAlpha(), 128);
    EXPECT_EQ(page.TransparencySlider()->value(), 50);

    platform::SendMessage(&page, WM_COM_ITEMSELECTED, 0, 0);
    EXPECT_EQ(page.GetOutline(), nullptr);
    EXPECT_EQ(page.GetEnabledGroups(), 0);
    // Going to no outline and back must not lose the settings: thickness 4 and alpha 128 are kept
    // for kind 1 while another kind is chosen.
    platform::SendMessage(&page, WM_COM_ITEMSELECTED, 1, 0);
    EXPECT_EQ(page.GetOutline()->GetThickness(), 4);
    EXPECT_EQ(page.GetOutline()->GetAlpha(), 128);
    // There are five items, so index 5 is the first one past the end and is answered with -1.
    EXPECT_EQ(platform::SendMessage(&page, WM_COM_ITEMSELECTED, 5, 0), -1);

    const CComLogoOutlineHollow hollow(3, 0x00FF00);
    // Loading picks the kind from the object's class, moves the strip to it and enables thickness
    // and colour but not transparency.
    page.LoadOutline(&hollow);
    EXPECT_EQ(page.GetKind(), 2);
    EXPECT_EQ(page.Strip()->GetSelectedIndex(), 2);
    EXPECT_EQ(page.GetEnabledGroups(),
              CComLogoPropOutlinePage::kThickness | CComLogoPropOutlinePage::kColour);
    EXPECT_EQ(page.ThicknessSlider()->value(), 3);
}

TEST(LogoEffectPage, DirectionsStrengthRangesAndDistanceChecks) {
    PropGallery gallery;
    Shown<CComLogoPropEffectPage> s(QStringLiteral("Logo Effect"));
    CComLogoPropEffectPage& page = *s.page;
    page.SetMessage([&](const QString& text) { s.told.push_back(text); });
    // Top row 7 6 5, then 0 and 4 beside the picture, bottom row 1 2 3.
    const int directions[] = {7, 6, 5, 0, 4, 1, 2, 3};
    for (int radio = 0; radio < 8; ++radio) {
        EXPECT_EQ(DirectionOfRadio(radio), directions[radio]);
        EXPECT_EQ(RadioOfDirection(directions[radio]), radio);
    }
    struct Case {
        int kind, lowest;
    };
    // The lowest strength depends on the kind: 0 is allowed for kinds 3 and 4, while kinds 1 and 6
    // start at 1.
    for (const Case c : {Case{1, 1}, Case{3, 0}, Case{4, 0}, Case{6, 1}}) {
        platform::SendMessage(&page, WM_COM_ITEMSELECTED, platform::WPARAM(c.kind), 0);
        EXPECT_EQ(page.StrengthSlider()->minimum(), c.lowest) << c.kind;
    }

    const CComLogoEffectEmboss emboss(2, 0);
    page.LoadEffect(&emboss);
    EXPECT_EQ(page.GetKind(), 5);
    EXPECT_EQ(page.Directions()->checkedId(), 3); // middle left
    s.sheet.take();
    // A direction is applied by the click itself; unlike the distances it does not wait for a
    // timer.
    page.Directions()->button(0)->click();
    EXPECT_EQ(page.GetEffect()->GetDirection(), 7);
    EXPECT_EQ(s.sheet.take(), (std::vector<Message>{msg(WM_COM_PAGECHANGED, 216, 0)}));

    platform::SendMessage(&page, WM_COM_ITEMSELECTED, 3, 0);
    s.sheet.take();
    page_edit_of(page.XBox())->selectAll();
    // -11 lies outside the allowed distances, so the user is told once and the sheet hears
    // nothing. The later -4 is accepted and the slider follows it.
    QTest::keyClicks(page_edit_of(page.XBox()), "-11");
    page.OnTimer(CComLogoPropEffectPage::kDistanceTimer);
    EXPECT_EQ(s.told.size(), 1u);
    EXPECT_TRUE(s.sheet.got.empty());
    page.XBox()->setValue(-4);
    page.OnTimer(CComLogoPropEffectPage::kDistanceTimer);
    EXPECT_EQ(page.GetEffect()->GetOffset().x, -4);
    EXPECT_EQ(page.XSlider()->value(), -4);
}

TEST(ColorPage, StartsRedAndLoadsEachKindOfFill) {
    PropGallery gallery;
    Shown<CComPropColorPage> s(QStringLiteral("Color"), std::string("Button"));
    CComPropColorPage& page = *s.page;
    EXPECT_EQ(page.GetMode(), CComPropColorPage::kPlainColour);
    // Colours are COLORREF values with red in the lowest byte, so 0x0000FF is pure red. The line
    // pads each number to three places, which is why the zeros have two spaces before them.
    EXPECT_EQ(page.GetTexture()->GetColor1(), 0x0000FFu);
    EXPECT_EQ(page.ChoiceLine()->text(), "  R:255  G:  0  B:  0");
    EXPECT_EQ(page.GroupCombo()->currentText(), "Plain Color");

    // Showing the textures changes the list only.
    page.GroupCombo()->setCurrentIndex(2);
    EXPECT_EQ(page.GetMode(), CComPropColorPage::kTexture);
    EXPECT_EQ(page.GetTexture()->GetColor1(), 0x0000FFu);
    EXPECT_TRUE(s.sheet.got.empty());
    ASSERT_EQ(page.Items().size(), 1u);
    platform::SendMessage(&page, WM_COM_ITEMSELECTED, 0, 0);
    EXPECT_TRUE(page.GetTexture()->IsKindOf(&CComTexImage::runtimeClass));
    EXPECT_EQ(page.ChoiceLine()->text(), "brick");
    EXPECT_EQ(s.sheet.take(), (std::vector<Message>{msg(WM_COM_PAGECHANGED, 214, 0)}));

    platform::SendMessage(&page, WM_COM_SETCOLOR, 0x00336699, 1);
    EXPECT_EQ(page.GetTexture()->GetColor1(), 0x00336699u);

    CComTexGradLinear linear;
    page.LoadTexture(&linear);
    EXPECT_EQ(page.GetMode(), CComPropColorPage::kGradation);
    EXPECT_EQ(page.GroupCombo()->currentText(), "Gradation");
    // Loading a gradation sets the mode and the combo box, but no picture in the strip is selected
    // for this one.
    EXPECT_EQ(page.Strip()->GetSelectedIndex(), -1);
    EXPECT_TRUE(page.GetTexture()->IsKindOf(&CComTexGradLinear::runtimeClass));
}

TEST(ColorPage, AnUnreadablePictureIsToldAndKeepsTheFill) {
    PropGallery gallery;
    // Written before the page is built, so that the page's list of textures includes it beside the
    // brick.
    std::ofstream(gallery.gallery() / "Texture/broken.jpg") << "no";
    Shown<CComPropColorPage> s(QStringLiteral("Color"), std::string("Logo"));
    CComPropColorPage& page = *s.page;
    page.SetMessage([&](const QString& text) { s.told.push_back(text); });
    ASSERT_EQ(page.Items().size(), 2u);
    // The item can be chosen by message without switching the combo box to the textures first.
    platform::SendMessage(&page, WM_COM_ITEMSELECTED, 1, 0); // broken sorts second
    EXPECT_EQ(s.told,
              (std::vector<QString>{
                  "Fail to read the file.\n" +
                  QString::fromStdString((gallery.gallery() / "Texture/broken.jpg").string()) +
                  ": the file is not a picture of a kind the program reads."}));
    // The failed read leaves the old fill in place, and the sheet is not told of a change.
    EXPECT_EQ(page.GetTexture()->GetColor1(), 0x0000FFu);
    EXPECT_TRUE(s.sheet.got.empty());
}

TEST(ColorPage, APictureTheMemoryCannotHoldIsToldAndKeepsTheFill) {
    PropGallery gallery;
    Shown<CComPropColorPage> s(QStringLiteral("Color"), std::string("Logo"));
    CComPropColorPage& page = *s.page;
    page.SetMessage([&](const QString& text) { s.told.push_back(text); });
    page.GroupCombo()->setCurrentIndex(2);
    // Replaces the source of the free-memory figures, so opening even the small test picture is
    // refused. The amount is far below one megabyte and is shown as 0 MB.
    SetMemoryRoomSource([] { return MemoryRoom{100, -1}; });
    platform::SendMessage(&page, WM_COM_ITEMSELECTED, 0, 0);
    // Taken away before the checks: a failing ASSERT returns at once, and the replacement would
    // then stay in force for later tests.
    SetMemoryRoomSource(nullptr);
    ASSERT_EQ(s.told.size(), 1u);
    EXPECT_TRUE(s.told[0].startsWith("Fail to read the file.\n"));
    EXPECT_TRUE(s.told[0].contains(": the picture is "));
    EXPECT_TRUE(s.told[0].endsWith("of memory to open, but only 0 MB is free."))
        << s.told[0].toStdString();
    EXPECT_EQ(page.GetTexture()->GetColor1(), 0x0000FFu);
    EXPECT_TRUE(s.sheet.got.empty());
}

TEST(ColorPage, OtherGradationsRunsTheChooserOnlyWhenThereIsOne) {
    PropGallery gallery;
    Shown<CComPropColorPage> s(QStringLiteral("Color"), std::string("Frame"));
    CComPropColorPage& page = *s.page;
    CComTexGradLinear start;
    // The chooser is static and shared by all colour pages, so it is emptied first to make the
    // result independent of earlier tests.
    CComPropColorPage::SetGradationChooser({});
    page.LoadTexture(&start);
    EXPECT_FALSE(page.OtherButton()->isEnabled());

    int asked = 0;
    CComPropColorPage::SetGradationChooser([&asked](QWidget*) -> std::unique_ptr<CComTexture> {
        // A null result means cancelled: the linear gradation stays and nothing is sent. Only the
        // second call returns a new fill.
        if (++asked == 1) return nullptr; // cancelled
        auto wave = std::make_unique<CComTexGradWave>();
        wave->SetLevel(7);
        return wave;
    });
    // Loaded again because the button's state is brought up to date on loading, and a chooser
    // exists now.
    page.LoadTexture(&start);
    ASSERT_TRUE(page.OtherButton()->isEnabled());
    page.OtherButton()->click();
    EXPECT_TRUE(page.GetTexture()->IsKindOf(&CComTexGradLinear::runtimeClass));
    EXPECT_TRUE(s.sheet.got.empty());
    page.OtherButton()->click();
    EXPECT_TRUE(page.GetTexture()->IsKindOf(&CComTexGradWave::runtimeClass));
    EXPECT_EQ(page.GetTexture()->GetLevel(), 7);
    EXPECT_EQ(s.sheet.take(), (std::vector<Message>{msg(WM_COM_PAGECHANGED, 214, 0)}));
    // The callable refers to the local counter, so it must be removed before the test returns.
    CComPropColorPage::SetGradationChooser({});
}

TEST(ShapePages, SelectingAPathShowsItsCategory) {
    PropGallery gallery;
    Shown<CComButtonPropStylePage> s(QStringLiteral("Shape"));
    CComButtonPropStylePage& page = *s.page;
    EXPECT_EQ(page.GroupCombo()->currentText(), "All");
    EXPECT_EQ(page.GetSelectedIndex(), -1);
    // Becoming the active page reports the state of Next, which is disabled because no shape has
    // been chosen.
    page.OnSetActive();
    EXPECT_EQ(s.sheet.take(), (std::vector<Message>{msg(WM_COM_WIZARDBUTTONS, 0, 0)}));

    // The folder is not the gallery's and the name is in capitals, yet the item titled tree is
    // found: the match goes by name and ignores folder and case. The combo box then changes from
    // All to the category of that item.
    page.SelectPath("/elsewhere/TREE.gif");
    EXPECT_EQ(page.GroupCombo()->currentText(), "Nature");
    EXPECT_EQ(page.GetGroup(), 4);
    ASSERT_GE(page.Strip()->GetSelectedIndex(), 0);
    EXPECT_EQ(page.Items()[size_t(page.Strip()->GetSelectedIndex())].GetTitle(), "tree");
    EXPECT_TRUE(page.GetPath().empty()); // the path waits for a choice

    page.SelectPath("/elsewhere/unknown.png");
    EXPECT_EQ(page.Strip()->GetSelectedIndex(), -1);

    page.Strip()->SetGroup(4);
    page.FocusStatic()->setFocus();
    // The key goes to the focus static, which passes it on to the strip. With nothing selected,
    // Right takes the first item of group 4, and this counts as the user's choice: the path is set
    // and Next is enabled.
    QTest::keyClick(page.FocusStatic(), Qt::Key_Right);
    EXPECT_EQ(s.sheet.take(), (std::vector<Message>{msg(WM_COM_PAGECHANGED, 218, 0),
                                                    msg(WM_COM_WIZARDBUTTONS, 1, 0)}));
    EXPECT_EQ(std::filesystem::path(page.GetPath()).filename(), "leaf.tif");
}

TEST(ShapePages, AFlatFrameIsFitted) {
    PropGallery gallery;
    Shown<CComFramePropStylePage> s(QStringLiteral("Shape"));
    CComFramePropStylePage& page = *s.page;
    ASSERT_EQ(page.Items().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        platform::SendMessage(&page, WM_COM_ITEMSELECTED, i, 0);
        // Only shapes of group 1 are fitted, so the flag has to change both ways as the selection
        // moves between the two items.
        EXPECT_EQ(page.GetFit(), page.Items()[i].GetGroup() == 1);
    }
    // Index 2 is past the end. Besides answering -1, the page drops its selection rather than
    // keeping the last valid one.
    EXPECT_EQ(platform::SendMessage(&page, WM_COM_ITEMSELECTED, 2, 0), -1);
    EXPECT_EQ(page.GetSelectedIndex(), -1);
}
