// The Template Gallery bar of the real main window over the starter gallery the build drew:
// templates dragged or double-clicked onto the canvas, groups, the logo text, plain
// colours, and the thumbnail size and titles from the gallery and from the preferences.

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QTimer>

#include <memory>

#include "composer/bars/com_gallery_bar.h"
#include "composer/bars/com_gallery_color_area.h"
#include "composer/contents/com_contents_wnd.h"
#include "composer/contents/contents_page.h"
#include "composer/dialogs/com_prop_sheet.h"
#include "composer/document/com_button.h"
#include "composer/document/com_logo.h"
#include "composer/document/com_tex_color.h"
#include "composer/document/com_tex_grad.h"
#include "composer/gallery/gallery_drag.h"
#include "composer/gallery/gallery_tab.h"
#include "composer/gallery/gallery_view.h"
#include "composer/settings/com_preferences.h"
#include "composer/widgets/com_color_view.h"
#include "composer_session.h"
#include "platform/settings/registry.h"
#include "support/busy_machine.h"

namespace {

class GallerySession : public ComposerSession {
  protected:
    void SetUp() override {
        // The installation's top folder is the build folder, where the gallery was drawn.
        platform::RegistryCreateKey(platform::RegistryRoot::LocalMachine, kMachineSuiteRoot);
        platform::RegistryKey key;
        key.open(platform::RegistryRoot::LocalMachine, kMachineSuiteRoot, platform::KEY_ALL_ACCESS);
        key.set_value("Top", platform::RegistryValue::string(GALLERY_BUILD_TOP));
        ComposerSession::SetUp();
        frame()->show();
        frame()->GetBar(FrameBar::Gallery)->show();
        settle();
        // Drags run through the canvas's own drop handling, as the window system would
        // deliver them at `drop_at`.
        ComSetDragRunner([this](QWidget*, std::unique_ptr<QMimeData> data) {
            return DeliverDrop(*data, drop_at_);
        });
    }
    void TearDown() override {
        ComSetDragRunner({});
        ComposerSession::TearDown();
    }

    /// The drag enters the canvas, moves and drops at canvas point `at`.
    Qt::DropAction DeliverDrop(const QMimeData& data, QPoint at) {
        QWidget* target = view()->viewport();
        const QPoint client = CanvasPoint(at.x(), at.y());
        QDragEnterEvent enter(client, Qt::CopyAction, &data, drag_buttons_, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted()) return Qt::IgnoreAction;
        QDragMoveEvent move(client, Qt::CopyAction, &data, drag_buttons_, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QDropEvent drop(client, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }

    CComGalleryTab& Tab() const {
        return *dynamic_cast<CComGalleryBar*>(frame()->GetBar(FrameBar::Gallery)->widget())
                    ->GetTab();
    }
    /// Shows a page with a click on its tab.
    void ShowPage(int page) {
        QTabBar* tabs = Tab().tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
        settle();
        ASSERT_EQ(Tab().currentIndex(), page);
    }
    /// The viewport point of the page's first shown template, painted.
    QPoint FirstTemplate(CComGalleryView* view) {
        view->viewport()->repaint();
        for (size_t i = 0; i < view->Items().size(); ++i)
            if (view->Items()[i].IsVisible()) return view->ItemCenter(i);
        ADD_FAILURE() << "no template shown";
        return {};
    }
    /// Drags the page's first template onto the canvas at (x, y).
    void DragFirstTemplate(int page, int x, int y) {
        CComGalleryView* view = Tab().GetView(page);
        const QPoint at = FirstTemplate(view);
        drop_at_ = QPoint(x, y);
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
        const QPoint moved = at + QPoint(20, 0);
        QMouseEvent move(QEvent::MouseMove, moved, view->viewport()->mapToGlobal(moved),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(view->viewport(), &move);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, moved);
        settle();
    }
    void DoubleClickFirstTemplate(int page) {
        CComGalleryView* view = Tab().GetView(page);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, FirstTemplate(view));
        settle();
    }
    /// Picks a group of the page's "Group:" combo by its text.
    void PickGroup(int page, const QString& name) {
        QComboBox* combo = Tab().GetPage(page)->GetGroupCombo();
        const int index = combo->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        combo->setCurrentIndex(index);
        emit combo->activated(index);
        settle();
    }
    template <class Kind> int CountOf() const {
        int n = 0;
        for (const CComDib* object : doc()->GetObjectStack())
            if (dynamic_cast<const Kind*>(object)) ++n;
        return n;
    }
    /// Double-clicks the first Button and then the first Frame template: one object and one
    /// undo step each.
    void DoubleClickButtonAndFrame() {
        const int before = history().GetPosition();
        ShowPage(CComGalleryTab::kButton);
        DoubleClickFirstTemplate(CComGalleryTab::kButton);
        EXPECT_EQ(CountOf<CComButton>(), 1);
        EXPECT_EQ(history().GetPosition(), before + 1);

        ShowPage(CComGalleryTab::kFrame);
        DoubleClickFirstTemplate(CComGalleryTab::kFrame);
        EXPECT_EQ(CountOf<CComFrame>(), 1);
        EXPECT_EQ(history().GetPosition(), before + 2);
    }

    /// The first child of the tab of that class (which need not declare itself to Qt).
    template <class T> T* Find() const {
        for (QWidget* child : Tab().findChildren<QWidget*>())
            if (auto* found = dynamic_cast<T*>(child)) return found;
        return nullptr;
    }
    /// Shows the folder on the Other page and selects the file's cell, as a click on it does;
    /// the file list, null when the file is not shown.
    CComContentsWnd* SelectFileInContents(const std::filesystem::path& path) {
        ShowPage(CComGalleryTab::kOther);
        auto* page = Find<CComContentsPage>();
        auto* list = Find<CComContentsWnd>();
        if (!page || !list) return nullptr;
        page->SelectFolderPath(path.parent_path().string());
        const auto index = [&] {
            const auto& names = list->Names();
            return size_t(std::find(names.begin(), names.end(), path.filename()) - names.begin());
        };
        if (!QTest::qWaitFor([&] { return index() < list->CellRects().size(); },
                             test_support::kBusyMachineWaitMs))
            return nullptr;
        list->setFocus();
        return list->SelectAt(list->CellRects()[index()].center()) ? list : nullptr;
    }

    QPoint drop_at_;
    /// The buttons held while the drag moves over the canvas; the drop comes after their
    /// release.
    Qt::MouseButtons drag_buttons_ = Qt::LeftButton;
};

TEST_F(GallerySession, ALogoDraggedOntoTheCanvasTakesTheTypedText) {
    ShowPage(CComGalleryTab::kLogo);
    CComLogoTextEdit* text = Tab().GetLogoPage()->GetTextEdit();
    QTest::mouseClick(text->viewport(), Qt::LeftButton);
    QTest::keyClicks(text, "Sale");
    DragFirstTemplate(CComGalleryTab::kLogo, 200, 150);
    ASSERT_EQ(CountOf<CComLogo>(), 1);
    auto* logo = dynamic_cast<CComLogo*>(doc()->GetObjectStack().GetHead());
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->GetText(), "Sale\r\n");
    RECT bounds{};
    logo->GetBoundRect(bounds);
    EXPECT_EQ((bounds.left + bounds.right) / 2, 200); // centred on the drop point
    EXPECT_EQ(history().GetPosition(), 1);
    Choose(ID_EDIT_UNDO);
    EXPECT_EQ(doc()->GetObjectStack().GetCount(), 0);
}

TEST_F(GallerySession, DoubleClickedButtonFrameAndBackgroundEachOneUndoStep) {
    DoubleClickButtonAndFrame();

    ShowPage(CComGalleryTab::kBackground);
    PickGroup(CComGalleryTab::kBackground, "Gradation");
    DoubleClickFirstTemplate(CComGalleryTab::kBackground);
    EXPECT_NE(dynamic_cast<CComTexGrad*>(doc()->GetBackground()), nullptr);
    EXPECT_EQ(doc()->GetObjectStack().GetCount(), 2);
    EXPECT_EQ(history().GetPosition(), 3);

    Choose(ID_EDIT_UNDO);
    EXPECT_EQ(dynamic_cast<CComTexGrad*>(doc()->GetBackground()), nullptr);
    EXPECT_EQ(CountOf<CComFrame>(), 1);
}

// Open replaces the document: the templates go into the one opened, not the one it replaced.
TEST_F(GallerySession, DoubleClickedTemplatesGoIntoTheDocumentOpened) {
    ASSERT_NE(OpenPicture(120, 90), nullptr);
    ASSERT_EQ(history().GetPosition(), 0);
    DoubleClickButtonAndFrame();
    EXPECT_EQ(CountOf<CComImage>(), 1);
}

TEST_F(GallerySession, ATemplateDoubleClickedWithNothingSelectedLandsAtTheCanvasCentre) {
    const dSize canvas = doc()->GetCanvasSize();
    ASSERT_NE(canvas.w, canvas.h); // a square canvas would hide a swapped coordinate
    ShowPage(CComGalleryTab::kButton);
    DoubleClickFirstTemplate(CComGalleryTab::kButton);
    ASSERT_EQ(CountOf<CComButton>(), 1);
    RECT bounds{};
    doc()->GetObjectStack().GetHead()->GetBoundRect(bounds);
    EXPECT_NEAR((bounds.left + bounds.right) / 2, canvas.w / 2, 1);
    EXPECT_NEAR((bounds.top + bounds.bottom) / 2, canvas.h / 2, 1);
}

// A selected picture that reaches beyond the canvas: the template lands in what shows of it.
TEST_F(GallerySession, ATemplateDoubleClickedOnAPictureLargerThanTheCanvasLandsOnTheCanvas) {
    ASSERT_NE(OpenPicture(800, 600), nullptr);
    doc()->SetCanvasSize(600, 200);
    settle();
    ASSERT_EQ(doc()->GetSelection().GetCount(), 1);
    ShowPage(CComGalleryTab::kButton);
    DoubleClickFirstTemplate(CComGalleryTab::kButton);
    ASSERT_EQ(CountOf<CComButton>(), 1);
    RECT bounds{};
    doc()->GetObjectStack().GetHead()->GetBoundRect(bounds);
    EXPECT_GE(bounds.left, 0);
    EXPECT_GE(bounds.top, 0);
    EXPECT_LE(bounds.right, 600);
    EXPECT_LE(bounds.bottom, 200);
}

// Edit Object on a placed button opens its sheet, which takes the keyboard from the main
// window.
TEST_F(GallerySession, TheEditObjectSheetTakesTheKeyboard) {
    frame()->activateWindow();
    ShowPage(CComGalleryTab::kButton);
    DoubleClickFirstTemplate(CComGalleryTab::kButton);
    ASSERT_EQ(CountOf<CComButton>(), 1);
    ASSERT_EQ(doc()->GetSelection().GetCount(), 1);
    Choose(ID_EDIT_OBJECT);
    QWidget* sheet = view()->GetPropFrame(kPropButton);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == sheet; },
                                test_support::kBusyMachineWaitMs));
    sheet->hide();
}

// A key belongs to the window that has the focus: Del over a file of the Other page asks
// about that file, and Del over a template leaves the object selected on the canvas alone.
TEST_F(GallerySession, DelInTheGalleryLeavesTheCanvasSelectionAlone) {
    ASSERT_NE(OpenPicture(120, 90), nullptr);
    const std::filesystem::path old = file("pictures/old.png");
    std::filesystem::create_directories(old.parent_path());
    WritePicture(old, 30, 20);
    frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame(), test_support::kBusyMachineWaitMs));

    CComContentsWnd* list = SelectFileInContents(old);
    ASSERT_NE(list, nullptr);
    AnswerMessage(QStringLiteral("No"));
    QTest::keyClick(list, Qt::Key_Delete);
    settle();
    EXPECT_EQ(doc()->GetObjectStack().GetCount(), 1);
    EXPECT_TRUE(std::filesystem::exists(old));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("old.png")) << messages[0].toStdString();

    ASSERT_EQ(SelectFileInContents(old), list);
    AnswerMessage(QStringLiteral("Yes"));
    QTest::keyClick(list, Qt::Key_Delete);
    settle();
    EXPECT_FALSE(std::filesystem::exists(old));
    EXPECT_EQ(doc()->GetObjectStack().GetCount(), 1);

    ShowPage(CComGalleryTab::kButton);
    CComGalleryView* buttons = Tab().GetView(CComGalleryTab::kButton);
    frame()->activateWindow(); // back from the question
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame(), test_support::kBusyMachineWaitMs));
    buttons->setFocus();
    ASSERT_TRUE(buttons->hasFocus());
    for (const QKeyCombination key :
         {QKeyCombination(Qt::Key_Delete), QKeyCombination(Qt::ShiftModifier, Qt::Key_Delete),
          QKeyCombination(Qt::ControlModifier, Qt::Key_X)})
        QTest::keyClick(buttons, key.key(), key.keyboardModifiers());
    settle();
    EXPECT_EQ(doc()->GetObjectStack().GetCount(), 1);
    EXPECT_EQ(history().GetPosition(), 0);
    // The same key over the canvas still deletes the selected object.
    view()->setFocus();
    QTest::keyClick(view(), Qt::Key_Delete);
    settle();
    EXPECT_EQ(doc()->GetObjectStack().GetCount(), 0);
}

TEST_F(GallerySession, HoldingTheRightButtonDragsATemplateAndTheCanvasAsksHowToPaste) {
    ShowPage(CComGalleryTab::kButton);
    CComGalleryView* view = Tab().GetView(CComGalleryTab::kButton);
    const QPoint at = FirstTemplate(view);
    drop_at_ = QPoint(150, 120);
    drag_buttons_ = Qt::RightButton;
    // The canvas's drop menu, looked for until it comes (the drag starts when the button
    // has been held long enough, however late a busy machine runs the timer): a button
    // template pastes as an object, the default.
    QStringList offered;
    bool answered = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || answered) return;
        answered = true;
        for (QAction* action : menu->actions())
            if (action->isEnabled() && !action->isSeparator()) offered << action->text();
        ASSERT_NE(menu->defaultAction(), nullptr);
        // The user takes the default entry with Return.
        menu->setActiveAction(menu->defaultAction());
        QTest::keyClick(menu, Qt::Key_Return);
    });
    answer.start(10);
    QTest::mousePress(view->viewport(), Qt::RightButton, {}, at);
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, test_support::kBusyMachineWaitMs));
    answer.stop();
    QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, at);
    settle();
    EXPECT_EQ(offered, (QStringList{"Paste as &Object", "Cancel"}));
    EXPECT_EQ(CountOf<CComButton>(), 1);
    EXPECT_EQ(history().GetPosition(), 1);
}

TEST_F(GallerySession, AGroupShowsOnlyItsTemplates) {
    ShowPage(CComGalleryTab::kButton);
    PickGroup(CComGalleryTab::kButton, "Goods");
    CComGalleryView* view = Tab().GetView(CComGalleryTab::kButton);
    int shown = 0;
    for (const CComGalleryItem& item : view->Items())
        if (item.IsVisible()) {
            ++shown;
            EXPECT_NE(item.GetPath().find("/Button/Goods/"), std::string::npos) << item.GetPath();
        }
    EXPECT_GT(shown, 0);
    EXPECT_LT(size_t(shown), view->Items().size());
    DoubleClickFirstTemplate(CComGalleryTab::kButton);
    EXPECT_EQ(CountOf<CComButton>(), 1);
}

TEST_F(GallerySession, ThumbnailSizeAndTitlesFromTheGalleryAndFromThePreferences) {
    ShowPage(CComGalleryTab::kButton);
    CComGalleryView* buttons = Tab().GetView(CComGalleryTab::kButton);
    CComGalleryView* logos = Tab().GetView(CComGalleryTab::kLogo);
    // The size menu of one page: every other page follows.
    buttons->OnCommand(6020);
    EXPECT_EQ(logos->GetSizeCommand(), 6020);
    EXPECT_EQ(ThePreferences().gallery_size, 1);
    buttons->OnCommand(6027);
    EXPECT_FALSE(logos->ShowsTitles());

    // The preferences' General page: "Display size of image" and "Show title/filename."
    // act as soon as OK is pressed.
    Answer([](QWidget& sheet) {
        QComboBox* sizes = nullptr;
        for (QComboBox* combo : sheet.findChildren<QComboBox*>())
            if (combo->findText(QStringLiteral("128 x 128")) >= 0) sizes = combo;
        ASSERT_NE(sizes, nullptr);
        sizes->setCurrentIndex(sizes->findText(QStringLiteral("128 x 128")));
        for (QCheckBox* box : sheet.findChildren<QCheckBox*>())
            if (box->text().remove('&') == QStringLiteral("Show title/filename."))
                box->setChecked(true);
        Press(QStringLiteral("OK"))(sheet);
    });
    Choose(ID_FILE_PREFERENCES);
    for (int page = 0; page < 4; ++page) {
        EXPECT_EQ(Tab().GetView(page)->GetSizeCommand(), 6024) << page;
        EXPECT_TRUE(Tab().GetView(page)->ShowsTitles()) << page;
    }
    EXPECT_GT(buttons->GetCellSize().height(), 134);
}

TEST_F(GallerySession, APlainColourDraggedOntoTheCanvasBecomesTheBackground) {
    ShowPage(CComGalleryTab::kBackground);
    auto* area = dynamic_cast<CComGalleryColorArea*>(Tab().GetBackgroundPage()->GetColorView());
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(area->isVisible());
    CComColorView* colours = area->GetColorView();
    const CComColorCell& cell = colours->Cells()[40];
    drop_at_ = QPoint(100, 100);
    QTest::mousePress(colours, Qt::LeftButton, {}, cell.rect.center());
    QTest::mouseRelease(colours, Qt::LeftButton, {}, cell.rect.center());
    settle();
    auto* plain = dynamic_cast<CComTexColor*>(doc()->GetBackground());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetColor1() & 0xFFFFFF, cell.color);
    EXPECT_EQ(history().GetPosition(), 1);
}

TEST_F(GallerySession, APlainColourDoubleClickedBecomesTheBackground) {
    ShowPage(CComGalleryTab::kBackground);
    auto* area = dynamic_cast<CComGalleryColorArea*>(Tab().GetBackgroundPage()->GetColorView());
    ASSERT_NE(area, nullptr);
    CComColorView* colours = area->GetColorView();
    const CComColorCell& cell = colours->Cells()[75];
    // The first click of the two drags the colour out, as a click does; it lands nowhere.
    ComSetDragRunner([](QWidget*, std::unique_ptr<QMimeData>) { return Qt::IgnoreAction; });
    QTest::mouseDClick(colours, Qt::LeftButton, {}, cell.rect.center());
    settle();
    auto* plain = dynamic_cast<CComTexColor*>(doc()->GetBackground());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetColor1() & 0xFFFFFF, cell.color);
    EXPECT_EQ(history().GetPosition(), 1);
    Choose(ID_EDIT_UNDO);
    const auto* before = dynamic_cast<CComTexColor*>(doc()->GetBackground());
    EXPECT_TRUE(!before || (before->GetColor1() & 0xFFFFFF) != cell.color);
}

} // namespace
