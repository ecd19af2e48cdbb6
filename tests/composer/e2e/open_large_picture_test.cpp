// Opening a picture larger than the memory left is refused before anything is decoded, with
// the picture's size and the memory it needs; opening a large picture shows the progress
// gauge, and Escape stops it. Either way the document that was open stays as it was.

#include <QKeyEvent>
#include <QProgressBar>

#include <zlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "composer_session.h"
#include "toolkit/memory/picture_memory.h"

namespace {

namespace fs = std::filesystem;

void Put32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char(v >> shift);
}

std::string Chunk(const char* type, const std::string& data) {
    std::string chunk;
    Put32(chunk, uint32_t(data.size()));
    chunk += std::string(type, 4) + data;
    Put32(chunk, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(chunk.data() + 4),
                                uInt(chunk.size() - 4))));
    return chunk;
}

/// A w x h RGBA PNG of transparent black, packed by deflate into a few kilobytes.
void WriteZeroPng(const fs::path& path, uint32_t w, uint32_t h) {
    const std::vector<Bytef> rows(size_t(w * 4 + 1) * h, 0);
    uLongf packed_size = compressBound(uLong(rows.size()));
    std::vector<Bytef> packed(packed_size);
    ASSERT_EQ(compress2(packed.data(), &packed_size, rows.data(), uLong(rows.size()), 9), Z_OK);
    std::string header;
    Put32(header, w);
    Put32(header, h);
    header += std::string{8, 6, 0, 0, 0};
    std::ofstream(path, std::ios::binary)
        << "\x89PNG\r\n\x1a\n"
        << Chunk("IHDR", header)
        << Chunk("IDAT", std::string(packed.begin(), packed.begin() + long(packed_size)))
        << Chunk("IEND", "");
}

class OpenLargePicture : public ComposerSession {
  protected:
    void TearDown() override {
        SetMemoryRoomSource(nullptr);
        ComposerSession::TearDown();
    }
};

TEST_F(OpenLargePicture, APictureTheMemoryCannotHoldIsRefusedAndTheDocumentStays) {
    WritePicture(file("photo.png"), 64, 48);
    Open(file("photo.png"));
    ASSERT_NE(TopPicture(), nullptr);
    WriteZeroPng(file("large.png"), 4000, 3000);
    // A machine with 32 MB free; the picture takes 47 MB: 4 bytes a pixel and the decoder.
    SetMemoryRoomSource([] { return MemoryRoom{int64_t(32) << 20, -1}; });

    Answer(ChooseFile(file("large.png")));
    AnswerMessage();
    Choose(ID_FILE_OPEN);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("large.png")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("the picture is 4000 x 3000 pixels and needs 47 MB of "
                                     "memory to open, but only 32 MB is free"))
        << messages[0].toStdString();
    ASSERT_NE(TopPicture(), nullptr);
    EXPECT_EQ(TopPicture()->GetSize().w, 64);
    EXPECT_EQ(doc()->GetTitle(), "photo.png");

    // Where the address-space limit leaves less than the memory does, the limit holds.
    SetMemoryRoomSource([] { return MemoryRoom{int64_t(8) << 30, int64_t(40) << 20}; });
    messages.clear();
    Answer(ChooseFile(file("large.png")));
    AnswerMessage();
    Choose(ID_FILE_OPEN);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("needs 47 MB of memory to open, but only 40 MB is free"))
        << messages[0].toStdString();
    EXPECT_EQ(TopPicture()->GetSize().w, 64);

    // With the room for it, it opens.
    SetMemoryRoomSource([] { return MemoryRoom{int64_t(47) << 20, -1}; });
    Open(file("large.png"));
    ASSERT_NE(TopPicture(), nullptr);
    EXPECT_EQ(TopPicture()->GetSize().w, 4000);
}

/// Presses Escape on the main window as soon as the gauge it watches shows, as a user
/// stops an operation once it shows its progress.
class EscapeWhenShown : public QObject {
  public:
    explicit EscapeWhenShown(QWidget* window) : window_(window) {}
    bool shown = false;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show && !shown) {
            shown = true;
            QApplication::postEvent(
                window_, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            QApplication::postEvent(
                window_, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
        }
        return false;
    }

  private:
    QWidget* window_;
};

TEST_F(OpenLargePicture, OpeningShowsTheGaugeAndEscapeStopsItWithTheDocumentKept) {
    WritePicture(file("photo.png"), 64, 48);
    Open(file("photo.png"));
    ASSERT_NE(TopPicture(), nullptr);
    WriteZeroPng(file("large.png"), 3000, 3000);
    EscapeWhenShown escape(frame());
    frame()->GetGauge()->installEventFilter(&escape);

    Open(file("large.png"));
    EXPECT_TRUE(escape.shown);
    EXPECT_TRUE(frame()->GetGauge()->isHidden());
    ASSERT_NE(TopPicture(), nullptr);
    EXPECT_EQ(TopPicture()->GetSize().w, 64);
    EXPECT_EQ(doc()->GetTitle(), "photo.png");
    EXPECT_EQ(doc()->GetObjectStack().GetCount(), 1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();

    // Without Escape the same picture opens.
    frame()->GetGauge()->removeEventFilter(&escape);
    Open(file("large.png"));
    ASSERT_NE(TopPicture(), nullptr);
    EXPECT_EQ(TopPicture()->GetSize().w, 3000);
    EXPECT_EQ(doc()->GetTitle(), "large.png");
}

} // namespace
