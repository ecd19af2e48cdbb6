/*
 * Checks the composer document's object stack, its selection and the hints it sends to views. The
 * fixture fills a document with small objects and attaches a recording view; each test then
 * changes the stack and compares both the resulting order and the hints the view heard. Changes to
 * the stack become undo steps, and the question about saving is answered from that same history.
 * The last test, apart from the document, looks at the file filter text, which depends on the
 * picture readers available at that moment.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "composer/document/composer_doc.h"
#include "composer/document/document_fixtures.h"
#include "composer/document/open_file_filter.h"
#include "composer/document/undo_actions.h"
#include "toolkit/v_generic.h"

namespace {

using Hint = RecordingView::Hint;

/// A document with `n` 10 x 10 objects, object i at (10 i, 0), and a recording view.
struct StackFixture : ::testing::Test {
    void fill(int n) {
        for (int i = 0; i < n; ++i) {
            // Each object lands on top of the one before, so the vector runs from bottom to top.
            // The view is attached afterwards and hears nothing of the filling.
            objects.push_back(doc.InsertObject(MakeObject(10, 10, 10 * i, 0, 0xFF000000 | i)));
        }
        doc.AddView(&view);
    }
    std::vector<CComDib*> stack() const {
        std::vector<CComDib*> out;
        // The list's head is the top of the stack; walking it backwards gives bottom-first order,
        // directly comparable with `objects`.
        for (auto it = doc.GetObjectStack().rbegin(); it != doc.GetObjectStack().rend(); ++it)
            out.push_back(*it);
        return out;
    }
    CComposerDoc doc{8};
    RecordingView view;
    std::vector<CComDib*> objects;
};

using SelectionTest = StackFixture;
using StackOperations = StackFixture;

TEST_F(SelectionTest, ExtendFromTheAnchorKeepsItAtTheTail) {
    fill(6);
    doc.SelectObject(objects[1]);
    // The range from the anchor, object 1, to the given object is selected whole. The given object
    // becomes the head and the anchor stays at the tail, where the next extension finds it.
    doc.ExtendSelection(objects[4]);
    const CComObList& sel = doc.GetSelection();
    ASSERT_EQ(sel.GetCount(), 4);
    EXPECT_EQ(sel.GetHead(), objects[4]);
    EXPECT_EQ(sel.GetTail(), objects[1]);
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(sel.Contains(objects[i]));
    // Downwards from the same anchor.
    doc.ExtendSelection(objects[0]);
    // The new range replaces the old one: objects 2 to 4 are no longer selected.
    EXPECT_EQ(sel.GetCount(), 2);
    EXPECT_EQ(sel.GetHead(), objects[0]);
    EXPECT_EQ(sel.GetTail(), objects[1]);
}

TEST_F(SelectionTest, ToggleTwiceAndCopyInStackOrder) {
    fill(3);
    doc.SelectObject(objects[2]);
    doc.ToggleSelection(objects[0], &view, true);
    doc.ToggleSelection(objects[0]);
    EXPECT_EQ(doc.GetSelection().GetCount(), 1);
    EXPECT_EQ(doc.GetSelection().GetHead(), objects[2]);

    doc.ToggleSelection(objects[0]);
    CComObList copy;
    // With false the copy holds the document's own objects and must not delete them. With true it
    // holds clones that belong to the caller, hence the DeleteAll further down.
    doc.CopySelection(copy, false);
    EXPECT_EQ(copy.GetHead(), objects[2]);
    EXPECT_EQ(copy.GetTail(), objects[0]);

    CComObList clones;
    doc.CopySelection(clones, true);
    ASSERT_EQ(clones.GetCount(), 2);
    EXPECT_NE(clones.GetHead(), objects[2]);
    EXPECT_EQ(BoundOf(*clones.GetHead()), BoundOf(*objects[2]));
    clones.DeleteAll();

    // The sender of a selection change is not told; the others hear hint 10.
    RecordingView other;
    doc.AddView(&other);
    view.hints.clear();
    doc.SelectObject(nullptr, &view, true);
    EXPECT_TRUE(view.hints.empty());
    EXPECT_EQ(other.hints, (std::vector<Hint>{{kHintSelection, nullptr}}));
    EXPECT_TRUE(doc.GetSelection().IsEmpty());
}

TEST_F(StackOperations, AddRemoveAndTheirHints) {
    fill(3);
    // AddObject leaves its undo step open, so the caller commits it.
    CComDib* added = doc.AddObject(MakeObject(1, 1, 0, 0, 0), false);
    EXPECT_EQ(view.hints.back(), (Hint{kHintObjectAdded, nullptr}));
    doc.CommitUndo();
    EXPECT_EQ(doc.GetObjectStack().GetHead(), added);

    EXPECT_EQ(doc.RemoveObject(objects[0]), added); // the bottom-most: the top-most
    EXPECT_EQ(view.hints.back(), (Hint{kHintObjectRemoved, objects[0]}));
    // The object just below the removed one is returned; the removal above, with nothing below,
    // went round to the top.
    EXPECT_EQ(doc.RemoveObject(objects[2]), objects[1]);
    std::unique_ptr<CComDib> stranger(MakeObject(1, 1, 0, 0, 0));
    // Null means the object is not in this stack, but it is also the result of removing the last
    // object, so it does not by itself signal failure.
    EXPECT_EQ(doc.RemoveObject(stranger.get()), nullptr);
    doc.CommitUndo();
    // Both removals were committed together, so a single undo restores them, each at its old
    // place.
    doc.GetUndoManager().Undo();
    EXPECT_EQ(stack(), (std::vector<CComDib*>{objects[0], objects[1], objects[2], added}));

    CComposerDoc single(8);
    CComDib* only = single.InsertObject(MakeObject(1, 1, 0, 0, 0));
    EXPECT_EQ(single.RemoveObject(only), nullptr);
    single.CommitUndo();
}

TEST_F(StackOperations, ArrangeMovesAndTurns) {
    fill(3);
    view.hints.clear();
    // An object already at the end it is sent to is left alone and views hear nothing, which
    // spares them a repaint.
    doc.ArrangeObject(objects[2], kArrangeToTop); // already on top
    doc.ArrangeObject(objects[2], kArrangeOneUp);
    doc.ArrangeObject(objects[0], kArrangeOneDown);
    EXPECT_TRUE(view.hints.empty());

    const struct {
        int object;
        unsigned type;
        std::vector<int> order;
    } cases[] = {
        {0, kArrangeToTop, {1, 2, 0}},
        {0, kArrangeToBottom, {0, 1, 2}},
        {0, kArrangeOneUp, {1, 0, 2}},
        {0, kArrangeOneDown, {0, 1, 2}},
    };
    // The cases build on each other: each starts from the order the previous one left, so they
    // cannot be rearranged.
    for (const auto& c : cases) {
        doc.ArrangeObject(objects[c.object], c.type);
        std::vector<CComDib*> expected;
        for (int i : c.order)
            expected.push_back(objects[i]);
        EXPECT_EQ(stack(), expected) << c.type;
        EXPECT_EQ(view.hints.back(), (Hint{kHintStackOrder, objects[c.object]}));
    }

    view.hints.clear();
    doc.ArrangeObject(objects[1], kArrangeRotateRight);
    // A turn can change the area an object covers, so it is announced first as moving and then as
    // changed. A flip stays inside the same box and sends only the second hint.
    EXPECT_EQ(view.hints, (std::vector<Hint>{{kHintObjectMoving, objects[1]},
                                             {kHintObjectChanged, objects[1]}}));
    view.hints.clear();
    doc.ArrangeObject(objects[1], kArrangeFlipHorizontal);
    EXPECT_EQ(view.hints, (std::vector<Hint>{{kHintObjectChanged, objects[1]}}));
    view.hints.clear();
    // A code past the last arrangement is ignored without a hint.
    doc.ArrangeObject(objects[1], kArrangeRotateLeft + 1);
    EXPECT_TRUE(view.hints.empty());
}

TEST_F(StackOperations, MoveInStackIsOneUndoableStep) {
    const struct {
        int from, to;
        std::vector<int> order;
    } cases[] = {
        {1, 3, {0, 2, 1, 3, 4}},
        {3, 1, {0, 3, 1, 2, 4}},
        {0, 9, {1, 2, 3, 4, 0}},
        {2, 2, {0, 1, 2, 3, 4}},
    };
    fill(5);
    // The target is a gap counted before the object is taken out: moving 1 to 3 puts it under
    // object 3, at index 2. A target past the end, such as 9, means the top.
    for (const auto& c : cases) {
        const int steps = doc.GetUndoManager().GetPosition();
        doc.MoveInStack(c.from, c.to);
        std::vector<CComDib*> expected;
        for (int i : c.order)
            expected.push_back(objects[i]);
        EXPECT_EQ(stack(), expected) << c.from << " to " << c.to;
        // Even the move from 2 to 2, which changes nothing, adds a step.
        EXPECT_EQ(doc.GetUndoManager().GetPosition(), steps + 1);
        doc.GetUndoManager().Undo();
        EXPECT_EQ(stack(), objects);
        doc.GetUndoManager().Redo();
        EXPECT_EQ(stack(), expected);
        // Each case ends undone, so the next one starts from the original order; its move then
        // replaces the step left for redo.
        doc.GetUndoManager().Undo();
    }
}

TEST_F(StackOperations, DrawCanvasCompositesBottomUpInsideTheRectangle) {
    doc.InsertObject(MakeObject(10, 10, 0, 0, 0xFF0000FF));
    doc.InsertObject(MakeObject(10, 10, 5, 5, 0x80FF0000))->SetAlpha(255);

    auto canvas = [](uint32_t fill) {
        auto target = std::unique_ptr<CComDib>(MakeObject(20, 20, 0, 0, fill));
        return target;
    };
    auto whole = canvas(0xFFFFFFFF);
    doc.DrawCanvas(*whole, 0, 0, RECT{0, 0, 20, 20});
    const dDirectImage* w = whole->GetImage(kShownImage);
    EXPECT_EQ(w->pixels(2)[2], 0xFF0000FFu);
    // The upper object ends at pixel 14, so (18, 18) keeps the target's own white: DrawCanvas
    // draws over the target.
    EXPECT_EQ(w->pixels(18)[18], 0xFFFFFFFFu);
    EXPECT_NE(w->pixels(7)[7], 0xFF0000FFu); // the upper object lies over the lower one

    // Two halves give the same pixels as the whole.
    auto halves = canvas(0xFFFFFFFF);
    // The cut at row 8 runs through both objects. The half-transparent one would show a seam if a
    // row were blended twice or left out.
    doc.DrawCanvas(*halves, 0, 0, RECT{0, 0, 20, 8});
    doc.DrawCanvas(*halves, 0, 8, RECT{0, 8, 20, 20});
    const dDirectImage* h = halves->GetImage(kShownImage);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(h->pixels(y)[x], w->pixels(y)[x]) << x << "," << y;

    // An offset part, and a rectangle placed outside the target, which draws nothing.
    auto part = canvas(0xFFFFFFFF);
    // Canvas (5, 5) lands on target (3, 3), and pixels before that point must stay untouched.
    doc.DrawCanvas(*part, 3, 3, RECT{5, 5, 10, 10});
    EXPECT_EQ(part->GetImage(kShownImage)->pixels(3)[3], w->pixels(5)[5]);
    EXPECT_EQ(part->GetImage(kShownImage)->pixels(2)[2], 0xFFFFFFFFu);
    auto none = canvas(0xFF00FF00);
    // Column 20 is the first one past the 20-pixel target, so everything is clipped away.
    doc.DrawCanvas(*none, 20, 0, RECT{0, 0, 20, 20});
    EXPECT_EQ(none->GetImage(kShownImage)->pixels(5)[5], 0xFF00FF00u);
}

TEST_F(StackOperations, ModifiedStateComesFromTheUndoHistory) {
    int asked = 0;
    // The answer "no" lets the caller go on without saving, so SaveModified returns true; the
    // counter shows whether it asked at all.
    doc.SetPrompts({[&](const std::string&) {
                        ++asked;
                        return platform::SaveAnswer::no;
                    },
                    {},
                    {}});
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_EQ(asked, 0);
    doc.InsertObject(MakeObject(2, 2, 0, 0, 0));
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_EQ(asked, 1);
    // Undoing the one insertion returns to the unchanged state, so there is nothing to ask about
    // and the count stays at 1.
    doc.GetUndoManager().Undo();
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_EQ(asked, 1);
}

TEST_F(StackOperations, NewDocumentEmptiesStackAndHistory) {
    fill(2);
    doc.SelectObject(objects[0]);
    view.hints.clear();
    EXPECT_TRUE(doc.OnNewDocument());
    EXPECT_TRUE(doc.GetObjectStack().IsEmpty());
    EXPECT_TRUE(doc.GetSelection().IsEmpty());
    EXPECT_FALSE(doc.GetUndoManager().CanUndo());
    // Emptying must be the first thing views hear, as the objects they may still refer to are
    // gone.
    EXPECT_EQ(view.hints.front(), (Hint{kHintDocumentEmptied, nullptr}));
}

} // namespace

namespace {

TEST(OpenFileFilter, ListsThePicturesTheLoaderReadsNow) {
    // The layered file is read as the TIFF it is.
    if (vLoaderReads(vLoaderTIFF)) {
        EXPECT_NE(OpenFileFilter().find(" *.wxl"), std::string::npos);
    }
    if (vLoaderReads(vLoaderPhotoCD)) {
        // Built in: the filter lists Photo CD and FlashPix files with the others.
        EXPECT_NE(OpenFileFilter().find(" *.pcd"), std::string::npos);
        EXPECT_NE(OpenFileFilter().find(" *.fpx"), std::string::npos);
        // The rest needs a loader without Photo CD, which this one is not.
        return;
    }
    const std::string without = OpenFileFilter();
    EXPECT_EQ(without.find("*.pcd"), std::string::npos);
    EXPECT_TRUE(without.starts_with("All supported files (*.mif *.bmp *.gif *.png *.xbm *.mimg"));
    EXPECT_NE(without.find(");;Glyphon Files (*.mif);;Pictures (*.bmp *.gif *.png *.xbm *.mimg"),
              std::string::npos);
    EXPECT_TRUE(without.ends_with(");;All Files (*)"));
    // The reader fails on each file, but the filter asks only whether one is registered. The text
    // is made anew on each call, so the new pattern shows at once.
    vRegisterLoaderReader(
        vLoaderPhotoCD, [](vGeneric&, const char*) { return false; }, nullptr);
    EXPECT_NE(OpenFileFilter().find(" *.pcd"), std::string::npos);
    // Registration holds for the whole process; without removing it, later calls would still list
    // Photo CD files.
    vRegisterLoaderReader(vLoaderPhotoCD, nullptr, nullptr);
}

} // namespace
