/*
 * Runs the frame commands on a small real document with its window and reads the outcome back from
 * the frames, the selection and the undo history. Some commands are started by their id and others
 * by calling their method. Row 0 is the attribute row, so image frames begin at row 1. Clipboard
 * and preferences outlive a single test, so the tests set the state they need first, and the
 * fixture puts the changed preference back.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <filesystem>
#include <fstream>
#include <memory>

#include "animator/document/anm_doc.h"
#include "animator/document/anm_frame_views.h"
#include "animator/document/attribute_frame.h"
#include "animator/document/image_frame.h"
#include "animator/settings/anm_app_preferences.h"
#include "animator/shell/anm_command_ids.h"
#include "animator/shell/anm_frame_commands.h"
#include "animator/views/anm_player_clock.h"
#include "animator/views/child_frame.h"
#include "animator/views/view_fixtures.h"
#include "support/temp_dir.h"

namespace {

struct FrameEnableProbe : platform::CCmdUI {
    using CCmdUI::CCmdUI;
    // Passes the call on to the base class and also notes the state. A command that never calls
    // this reads as disabled, because the flag starts as false.
    void Enable(bool on) override {
        CCmdUI::Enable(on);
        enabled = on;
    }
    bool enabled = false;
};

/// A 24-bit bottom-up bitmap file of one red colour.
void WriteBitmapFile(const std::filesystem::path& path, int width, int height) {
    // Rows of a bitmap file are padded to a multiple of four bytes: a width of 6 gives 18 bytes,
    // rounded up to 20. With a height of 4 that makes 80 bytes of pixels and a file of 134.
    const int stride = (width * 3 + 3) & ~3;
    const uint32_t pixels = uint32_t(stride * height);
    std::vector<uint8_t> bytes(54 + pixels, 0);
    // The format wants the lowest byte first whatever the machine's own order, so the value is
    // written byte by byte.
    const auto put32 = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, uint32_t(bytes.size()));
    // The pixels start after the 14-byte file header and the 40-byte info header.
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(width));
    // A positive height marks the rows as stored from the bottom up.
    put32(22, uint32_t(height));
    // One plane and 24 bits per pixel are two-byte fields; their upper bytes are already zero.
    bytes[26] = 1;
    bytes[28] = 24;
    put32(34, pixels);
    // Each pixel is stored as blue, green, red, so the offset of 2 sets red and the other two stay
    // zero.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bytes[54 + size_t(y * stride + x * 3 + 2)] = 0xff;
    // The stream is a temporary, closed at the end of the statement, so the file is complete when
    // the function returns.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

/// One 40 x 20 frame at (10, 10) on a 100 x 80 screen that keeps its size, in a window
/// with its commands; the frame is selected.
class FrameCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        // The axis is a preference of the whole application. TearDown restores it so that the
        // value a test sets does not leak into the next one.
        saved_axis_ = AnmAppPreferences().transform_axis;
        std::vector<std::unique_ptr<ImageFrame>> frames;
        frames.push_back(anm_view_test::ColourFrame(nullptr, 40, 20, 1, 10, 10));
        anm_view_test::MakeAnimation(doc_, 100, 80, std::move(frames));
        child_ = std::make_unique<CChildFrame>(&doc_);
        commands_ =
            std::make_unique<CAnmFrameCommands>(doc_, *child_->GetView(), AnmFrameCommandHooks{});
        frame_ = static_cast<ImageFrame*>(doc_.GetFrameAt(1));
        doc_.SelectRow(1, true);
    }
    void TearDown() override {
        AnmAppPreferences().transform_axis = saved_axis_;
        // The commands were given the window's view, so they must go before the window does.
        commands_.reset();
        child_.reset();
    }

    CAnmDoc doc_;
    std::unique_ptr<CChildFrame> child_;
    std::unique_ptr<CAnmFrameCommands> commands_;
    // Points to the frame inside the document. The tests read it after edits and undo, so they
    // rely on those changing this same object.
    ImageFrame* frame_ = nullptr;
    int saved_axis_ = 1;
};

TEST_F(FrameCommands, RotateNinetyRightAboutTheImageOrTheScreen) {
    struct Case {
        int axis, left, top;
    };
    // The frame's centre is (30, 20). Turned about itself (axis 0), a 20 x 40 frame around that
    // centre starts at (20, 0). Turned about the screen's centre (50, 40), the offset (-20, -20)
    // becomes (20, -20), so the centre moves to (70, 20) and the frame starts at (60, 0).
    for (const Case& c : {Case{0, 20, 0}, Case{1, 60, 0}}) {
        AnmAppPreferences().transform_axis = c.axis;
        commands_->Rotate(90);
        EXPECT_EQ(frame_->GetWidth(), 20);
        EXPECT_EQ(frame_->GetHeight(), 40);
        EXPECT_EQ(frame_->GetLeft(), c.left) << c.axis;
        EXPECT_EQ(frame_->GetTop(), c.top) << c.axis;
        // One undo step brings the frame back.
        ASSERT_TRUE(commands_->OnCommand(ID_ANM_UNDO));
        EXPECT_EQ(frame_->GetWidth(), 40);
        EXPECT_EQ(frame_->GetLeft(), 10);
        EXPECT_EQ(frame_->GetTop(), 10);
    }
}

TEST_F(FrameCommands, FlipHorizontallyAboutTheScreenMirrorsThePosition) {
    AnmAppPreferences().transform_axis = 1;
    commands_->Flip(0);
    EXPECT_EQ(frame_->GetLeft(), 100 - 40 - 10);
    AnmAppPreferences().transform_axis = 0;
    commands_->Flip(0);
    // The first flip was not undone, so the frame starts from 50; mirroring about the image itself
    // leaves the position there.
    EXPECT_EQ(frame_->GetLeft(), 50);
}

TEST_F(FrameCommands, EnablingFollowsTheSelection) {
    // Each question uses a new probe, so no answer carries over from an earlier one.
    const auto enabled = [this](uint32_t id) {
        FrameEnableProbe probe(id);
        commands_->OnUpdateCommand(probe);
        return probe.enabled;
    };
    EXPECT_TRUE(enabled(ID_ANM_DELETE));
    EXPECT_TRUE(enabled(ID_ANM_ROTATE_RIGHT));
    // The attribute row and one image frame: nothing to invert.
    doc_.SelectRow(0, true);
    EXPECT_FALSE(enabled(ID_ANM_INVERT_ORDER));
    // Only the attribute row: nothing to delete.
    doc_.SelectRow(1, false);
    EXPECT_FALSE(enabled(ID_ANM_DELETE));
    EXPECT_FALSE(enabled(ID_ANM_PASTE)); // no clipboard yet
    // Reverse Selection flips every row, the attribute row included.
    commands_->ReverseSelection();
    EXPECT_FALSE(doc_.IsRowSelected(0));
    EXPECT_TRUE(doc_.IsRowSelected(1));
}

TEST_F(FrameCommands, DuplicateInsertsACopyAsOneUndoStep) {
    commands_->Duplicate();
    ASSERT_EQ(doc_.GetImageFrameCount(), 2);
    EXPECT_EQ(static_cast<ImageFrame*>(doc_.GetFrameAt(2))->GetWidth(), 40);
    commands_->Undo();
    EXPECT_EQ(doc_.GetImageFrameCount(), 1);
    commands_->Redo();
    EXPECT_EQ(doc_.GetImageFrameCount(), 2);
}

} // namespace

TEST_F(FrameCommands, CopyAndPasteThroughTheClipboardThenCutAsOneStep) {
    const auto enabled = [this](uint32_t id) {
        FrameEnableProbe probe(id);
        commands_->OnUpdateCommand(probe);
        return probe.enabled;
    };
    // The clipboard is shared beyond this test, so whatever it holds has to go before Paste can be
    // expected to be off.
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(enabled(ID_ANM_PASTE));
    ASSERT_TRUE(enabled(ID_ANM_COPY));
    ASSERT_TRUE(commands_->OnCommand(ID_ANM_COPY));
    EXPECT_TRUE(enabled(ID_ANM_PASTE));
    ASSERT_TRUE(commands_->OnCommand(ID_ANM_PASTE));
    ASSERT_EQ(doc_.GetImageFrameCount(), 2);
    const auto* pasted = static_cast<ImageFrame*>(doc_.GetFrameAt(2));
    EXPECT_EQ(pasted->GetWidth(), 40);
    // The copy keeps its position as well as its size.
    EXPECT_EQ(pasted->GetLeft(), 10);
    // The pasted frame is the selection; Cut removes it in one undoable step.
    ASSERT_TRUE(commands_->OnCommand(ID_ANM_CUT));
    // One frame left means that only the pasted one was selected; had the original stayed selected
    // too, Cut would have removed both.
    EXPECT_EQ(doc_.GetImageFrameCount(), 1);
    commands_->Undo();
    // Undo takes back the Cut alone, and the paste before it stays.
    EXPECT_EQ(doc_.GetImageFrameCount(), 2);
    // Nothing but the attribute row selected: nothing to copy.
    for (int row = 0; row < doc_.GetFrameCount(); ++row)
        doc_.SelectRow(row, row == 0);
    EXPECT_FALSE(enabled(ID_ANM_COPY));
    EXPECT_FALSE(enabled(ID_ANM_CUT));
}

TEST_F(FrameCommands, APictureCopiedInAnotherProgramPastesAsAFrame) {
    const auto enabled = [this](uint32_t id) {
        EnableProbe probe(id);
        commands_->OnUpdateCommand(probe);
        return probe.enabled;
    };
    // Counts frames by the picture's size, 30 x 12, which the fixture's 40 x 20 frame cannot
    // match.
    const auto pasted = [this] {
        int count = 0;
        for (int row = 1; row < doc_.GetFrameCount(); ++row) {
            const auto* frame = static_cast<ImageFrame*>(doc_.GetFrameAt(row));
            count += frame->GetWidth() == 30 && frame->GetHeight() == 12;
        }
        return count;
    };
    // A browser or an image program offers its copy as a PNG or JPEG file.
    int count = 0;
    for (const char* format : {"PNG", "JPEG"}) {
        SCOPED_TRACE(format);
        QImage picture(30, 12, QImage::Format_RGB32);
        picture.fill(QColor(20, 200, 60));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(picture.save(&buffer, format));
        // The clipboard takes ownership of the data, so it is not deleted here.
        auto* data = new QMimeData;
        data->setData(QString("image/") + QString(format).toLower(), bytes);
        QGuiApplication::clipboard()->setMimeData(data);
        ASSERT_TRUE(enabled(ID_ANM_PASTE));
        ASSERT_TRUE(commands_->OnCommand(ID_ANM_PASTE));
        // The picture from the first round stays in the document, so the expected count is 1 after
        // PNG and 2 after JPEG.
        EXPECT_EQ(pasted(), ++count);
    }
}

TEST_F(FrameCommands, InsertImageLoadsEveryFileOrNothing) {
    const TempDir scratch;
    const std::filesystem::path& folder = scratch.path;
    const std::filesystem::path bmp = folder / "red.bmp";
    WriteBitmapFile(bmp, 6, 4);
    std::vector<std::filesystem::path> chosen;
    std::vector<std::string> messages;
    AnmFrameCommandHooks hooks;
    // The list is captured by reference, so changing it later decides what the next insertion
    // gets; while it is empty it stands for a cancelled dialog.
    hooks.image_paths = [&] { return chosen; };
    hooks.message = [&](const std::string& text) { messages.push_back(text); };
    // Replaces the fixture's commands, which were built with empty hooks.
    commands_ = std::make_unique<CAnmFrameCommands>(doc_, *child_->GetView(), std::move(hooks));

    // Cancelled: nothing happens.
    ASSERT_TRUE(commands_->OnCommand(ID_ANM_INSERT_IMAGE));
    EXPECT_EQ(doc_.GetImageFrameCount(), 1);
    // One unreadable file cancels the whole insertion and names the file.
    chosen = {bmp, folder / "missing.bmp"};
    commands_->InsertImage();
    EXPECT_EQ(doc_.GetImageFrameCount(), 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("missing.bmp"), std::string::npos);
    // Two readable files: two frames in one step.
    chosen = {bmp, bmp};
    commands_->InsertImage();
    ASSERT_EQ(doc_.GetImageFrameCount(), 3);
    EXPECT_EQ(static_cast<ImageFrame*>(doc_.GetFrameAt(2))->GetWidth(), 6);
    commands_->Undo();
    // One undo takes the count from 3 back to 1, so both files went in as a single step.
    EXPECT_EQ(doc_.GetImageFrameCount(), 1);
}
