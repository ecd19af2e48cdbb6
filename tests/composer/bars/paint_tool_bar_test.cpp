/*
 * Drives the paint tool bar through stored settings, tool buttons, sliders and edits, then checks
 * the paint settings it reports, the cell its size window selects and the messages it sends. A bar
 * reads its stored values while it is built, so each test creates the sandbox first, writes the
 * values next and builds the bar last. Recorders stand in for the canvas view and the main window,
 * and a document made active for the test decides whether the controls are enabled. The final test
 * needs no bar: it reads single pixels of one tip preview.
 */
#include "composer/bars/com_paint_tool_bar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <vector>

#include "composer/bars/com_paint_size_wnd.h"
#include "composer/document/active_document.h"
#include "composer/document/com_image.h"
#include "composer/document/composer_doc.h"
#include "composer/res/com_messages.h"
#include "platform/messages/main_window.h"
#include "platform/settings/settings_store.h"
#include "support/settings_sandbox.h"

namespace {

using platform::LPARAM;
using platform::WPARAM;

/// Notes the messages a bar sends to the canvas view or the main window.
class PaintToolRecorder : public platform::MessageTarget {
  public:
    struct Sent {
        uint32_t message;
        WPARAM w;
        LPARAM l;
        // Lets a whole list of messages be compared at once, so an extra, missing or reordered
        // message fails the test as well as a wrong one.
        bool operator==(const Sent&) const = default;
    };
    // Messages are kept in order of arrival, and each is answered with 0.
    platform::LRESULT WindowProc(uint32_t message, WPARAM w, LPARAM l) override {
        sent.push_back({message, w, l});
        return 0;
    }
    std::vector<Sent> sent;
};

/// The main window's document, with one picture selected or two objects selected.
class ActiveDocument {
  public:
    // The first picture is selected in any case; a count above 1 toggles a second picture, placed
    // at x 20, into the selection. The document becomes the active one only once its selection is
    // complete.
    explicit ActiveDocument(int selected) {
        EXPECT_TRUE(doc.OnNewDocument());
        CComImage* first = doc.NewImageObject(10, 10, 0, 0, false);
        doc.SelectObject(first);
        if (selected > 1) doc.ToggleSelection(doc.NewImageObject(10, 10, 20, 0, false));
        SetActiveDocument(&doc);
    }
    // The destructor's body runs before the member document is destroyed, so the global pointer is
    // cleared while the document still exists.
    ~ActiveDocument() { SetActiveDocument(nullptr); }
    // A copy's destructor would clear the active document while the first holder still relies on
    // it, so copying is ruled out.
    ActiveDocument(const ActiveDocument&) = delete;
    ActiveDocument& operator=(const ActiveDocument&) = delete;

  private:
    CComposerDoc doc{16};
};

struct Tip {
    int32_t size;
    bool soft, round;
};

// Turns the integer flags into bools for comparison and drops the paint kind that GetPaintSettings
// returns.
Tip selected_tip(const CComPaintToolBar& bar) {
    CComPaintSettings settings;
    bar.GetPaintSettings(settings);
    return {settings.size, settings.soft != 0, settings.round != 0};
}

} // namespace

TEST(PaintToolBar, ReadsItsSettingsWithDefaultsForValuesOutOfRangeAndWritesThemBack) {
    SettingsSandbox sandbox;
    // The size index 12 and the opacity 101 are refused and replaced by 2 and 0, while the
    // tolerance 40 is accepted as stored.
    WriteAppRegistryDword(CComPaintToolBar::kSection, "Size Index", 12);
    WriteAppRegistryDword(CComPaintToolBar::kSection, "Opacity Value", 101);
    WriteAppRegistryDword(CComPaintToolBar::kSection, "Permissible Value", 40);
    {
        // The inner scope destroys the bar before the stored values are read back below.
        CComPaintToolBar bar;
        EXPECT_EQ(bar.GetPaintType(), uint32_t(kPaintPen)); // the default
        EXPECT_TRUE(bar.GetToolButton(2004)->isChecked());
        EXPECT_EQ(bar.GetSizeWnd()->GetSelectedCell(), 2);
        // Cell 2 in the pen's mode is the tip of 7 pixels.
        EXPECT_EQ(selected_tip(bar).size, 7);
        EXPECT_EQ(bar.GetTransparency(), 0);
        EXPECT_EQ(bar.GetTolerance(), 40);
        EXPECT_EQ(bar.GetToleranceSlider()->value(), 40);
        // The edit moves the slider and the value; the slider moves the edit.
        bar.GetTransparencyEdit()->setValue(30);
        EXPECT_EQ(bar.GetTransparencySlider()->value(), 30);
        bar.GetToleranceSlider()->setValue(200);
        EXPECT_EQ(bar.GetToleranceEdit()->value(), 200);
        bar.GetSizeWnd()->SelectCell(4);
        bar.OnToolButton(2009); // ellipse
    }
    // 15 is the paint type that button 2009 selects, so the last tool chosen is the one stored.
    EXPECT_EQ(ReadAppRegistryDword(CComPaintToolBar::kSection, "Paint Type", 0, false), 15u);
    EXPECT_EQ(ReadAppRegistryDword(CComPaintToolBar::kSection, "Size Index", 0, false), 4u);
    EXPECT_EQ(ReadAppRegistryDword(CComPaintToolBar::kSection, "Opacity Value", 0, false), 30u);
    EXPECT_EQ(ReadAppRegistryDword(CComPaintToolBar::kSection, "Permissible Value", 0, false),
              200u);

    // 18 belongs to no tool: the bar starts with type 0, which means no tool, and with the size
    // window in mode 4.
    WriteAppRegistryDword(CComPaintToolBar::kSection, "Paint Type", 18);
    CComPaintToolBar unknown;
    EXPECT_EQ(unknown.GetPaintType(), 0u);
    EXPECT_EQ(unknown.GetSizeWnd()->GetMode(), 4);
    EXPECT_FALSE(unknown.GetTransparencySlider()->isEnabled());
    EXPECT_FALSE(unknown.GetToleranceSlider()->isEnabled());
}

// The cell index is shared by all modes, so one index means different tips: cell 11 is a soft
// round 63 for the brush and a hard square 19 for the pen.
TEST(PaintToolBar, TheSelectedCellFollowsTheToolsSizeWindowMode) {
    SettingsSandbox sandbox;
    WriteAppRegistryDword(CComPaintToolBar::kSection, "Paint Type", kPaintBrush);
    CComPaintToolBar bar;
    CComPaintSizeWnd* sizes = bar.GetSizeWnd();
    // The lower-right cell of the brush's mode is the largest soft tip.
    sizes->ClickAt(sizes->GetCell(11)->geometry().center());
    EXPECT_EQ(sizes->GetSelectedCell(), 11);
    struct Step {
        uint32_t button;
        int32_t mode, cell;
        Tip tip;
    };
    // Mode 3 brings the selected cell from 11 down to 5. The following modes keep 5, and the brush
    // at the end also has 5 instead of its earlier 11, which now gives a hard round tip of 19.
    for (Step s : {Step{2005, 0, 11, {63, true, true}}, Step{2004, 1, 11, {19, false, false}},
                   Step{2008, 3, 5, {19, false, false}}, Step{2016, 2, 5, {19, false, true}},
                   Step{2015, 4, 5, {0, false, false}}, Step{2005, 0, 5, {19, false, true}}}) {
        // The brush is already chosen at the first step, and choosing the current tool again would
        // switch it off.
        if (bar.GetPaintType() != PaintTypeOfButton(s.button)) bar.OnToolButton(s.button);
        EXPECT_EQ(sizes->GetMode(), s.mode) << s.button;
        EXPECT_EQ(sizes->GetSelectedCell(), s.cell) << s.button;
        const Tip tip = selected_tip(bar);
        EXPECT_EQ(tip.size, s.tip.size) << s.button;
        EXPECT_EQ(tip.soft, s.tip.soft) << s.button;
        EXPECT_EQ(tip.round, s.tip.round) << s.button;
    }
    // Hidden cells take no clicks.
    bar.OnToolButton(2009);
    EXPECT_EQ(sizes->CellAt(sizes->GetCell(8)->geometry().center()), -1);
}

// In the recorded messages the last number is the mode: 1 puts the canvas into paint mode and 0
// takes it out.
TEST(PaintToolBar, TheToolButtonsPutTheCanvasIntoPaintModeAndTakeItOut) {
    SettingsSandbox sandbox;
    WriteAppRegistryDword(CComPaintToolBar::kSection, "Paint Type", kPaintPen);
    PaintToolRecorder view;
    PaintToolRecorder frame;
    platform::SetMainWindow(&frame);
    ActiveDocument doc(1);
    {
        // This scope ends the bar's life while both recorders exist and the main window is still
        // registered.
        CComPaintToolBar bar;
        bar.SetActiveViewSource([&view] { return &view; });
        bar.show();
        ASSERT_FALSE(view.sent.empty()); // shown with a tool: paint mode
        EXPECT_EQ(view.sent.back(), (PaintToolRecorder::Sent{WM_COM_SETTOOLMODE, 1, 1}));
        EXPECT_TRUE(bar.GetTransparencySlider()->isEnabled());
        // The pen uses the transparency but not the tolerance; the fill chosen next turns the
        // tolerance on.
        EXPECT_FALSE(bar.GetToleranceSlider()->isEnabled());

        view.sent.clear();
        QTest::mouseClick(bar.GetToolButton(2001), Qt::LeftButton); // the fill
        EXPECT_EQ(view.sent, (std::vector<PaintToolRecorder::Sent>{{WM_COM_SETTOOLMODE, 1, 1}}));
        EXPECT_TRUE(bar.GetToleranceSlider()->isEnabled());
        EXPECT_EQ(bar.GetSizeWnd()->GetMode(), 4);

        // The checked tool again: no tool and out of paint mode, the rest as it was.
        view.sent.clear();
        QTest::mouseClick(bar.GetToolButton(2001), Qt::LeftButton);
        EXPECT_EQ(view.sent, (std::vector<PaintToolRecorder::Sent>{{WM_COM_SETTOOLMODE, 1, 0}}));
        EXPECT_EQ(bar.GetPaintType(), 0u);
        EXPECT_FALSE(bar.GetToolButton(2001)->isChecked());
        EXPECT_TRUE(bar.GetToleranceSlider()->isEnabled());

        view.sent.clear();
        bar.hide();
        // Hiding takes the canvas out of paint mode even though no tool is chosen any more, and
        // the main window is told separately that the pane closed.
        EXPECT_EQ(view.sent, (std::vector<PaintToolRecorder::Sent>{{WM_COM_SETTOOLMODE, 1, 0}}));
        ASSERT_FALSE(frame.sent.empty());
        EXPECT_EQ(frame.sent.back(), (PaintToolRecorder::Sent{WM_COM_TOOLPANECLOSED, 1, 0}));
    }
    // The main window pointer is global, so it is cleared before the local recorder goes away.
    platform::SetMainWindow(nullptr);
}

TEST(PaintToolBar, NothingIsEnabledWhenTheDocumentCannotBePainted) {
    SettingsSandbox sandbox;
    PaintToolRecorder view;
    ActiveDocument doc(2);
    CComPaintToolBar bar;
    bar.SetActiveViewSource([&view] { return &view; });
    bar.OnUpdateControls();
    EXPECT_FALSE(bar.GetToolButton(2000)->isEnabled());
    EXPECT_FALSE(bar.GetSizeWnd()->isEnabled());
    EXPECT_FALSE(bar.GetTransparencySlider()->isEnabled());
    // The handler is called directly because a click on the disabled button would not reach it.
    bar.OnToolButton(2005); // chosen, but no paint mode for two objects
    EXPECT_EQ(bar.GetPaintType(), uint32_t(kPaintBrush));
    EXPECT_TRUE(view.sent.empty());
}

TEST(PaintToolBar, TheRectangleInsideIsNeverRound) {
    SettingsSandbox sandbox;
    WriteAppRegistryDword(CComPaintToolBar::kSection, "Paint Type", kPaintRectInside);
    CComPaintToolBar bar;
    CComPaintSettings settings;
    EXPECT_EQ(bar.GetPaintSettings(settings), kPaintKindShape);
    EXPECT_EQ(settings.size, 0);
    EXPECT_EQ(settings.round, 0);
    // Both buttons draw a shape; this one differs in the round flag.
    bar.OnToolButton(2018); // the round one
    bar.GetPaintSettings(settings);
    EXPECT_EQ(settings.round, 1);
}

TEST(TipPreview, BlendsTheTipBetweenTheWindowColours) {
    CComTipPreview cell(7, 63, false, nullptr);
    QPalette palette = cell.palette();
    // With white for the window and black for the text, a pixel reads 0 where the tip covers it
    // fully and 255 where it does not reach.
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    cell.setPalette(palette);
    const QImage& soft = cell.GetPreview();
    // The middle of 45 pixels is index 22. The edge pixel checked below lies 22 pixels from it,
    // well within the disc's radius of 31.5.
    ASSERT_EQ(soft.size(), QSize(45, 45));
    EXPECT_EQ(soft.pixel(22, 22), qRgb(0, 0, 0));
    // The soft disc of 63 is cut at the cell: even its edge is tinted.
    EXPECT_LT(qRed(soft.pixel(0, 22)), 255);
    // The preview is fetched again after each change of kind. The square of 7 reaches 3 pixels to
    // each side of the centre: 22 - 3 = 19 and 22 + 3 = 25.
    cell.SetKind(kTipSquare);
    EXPECT_EQ(cell.GetPreview().pixel(18, 18), qRgb(255, 255, 255)); // square of 7 at 19..25
    EXPECT_EQ(cell.GetPreview().pixel(19, 19), qRgb(0, 0, 0));
    EXPECT_EQ(cell.GetPreview().pixel(25, 25), qRgb(0, 0, 0));
    EXPECT_EQ(cell.GetPreview().pixel(26, 25), qRgb(255, 255, 255));
}
