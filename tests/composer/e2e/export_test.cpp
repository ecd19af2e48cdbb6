// The canvas written through File > Export in the type chosen in the save dialog.

#include <QImage>

#include <fstream>

#include "composer/document/document_commands.h"
#include "composer_session.h"

namespace {

std::string FileStart(const std::filesystem::path& path, size_t count) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(count, '\0');
    in.read(bytes.data(), std::streamsize(count));
    bytes.resize(size_t(in.gcount()));
    return bytes;
}

using Export = ComposerSession;

TEST_F(Export, ExportWritesTheTypeChosenInTheDialogAndAddsItsExtension) {
    WritePicture(file("photo.png"), 64, 48);
    Open(file("photo.png"));
    const struct {
        const char* name;
        const char* type;
        const char* written;
        std::string magic;
    } cases[] = {
        {"export2", "PNG Files", "export2.png", "\x89PNG"},
        {"export3", "JPEG Files", "export3.jpg", "\xFF\xD8\xFF"},
        {"export4", "GIF Files", "export4.gif", "GIF8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Answer(ChooseFile(file(c.name), c.type));
        Choose(kCmdExport);
        EXPECT_FALSE(std::filesystem::exists(file(c.name)));
        EXPECT_EQ(FileStart(file(c.written), c.magic.size()), c.magic);
    }
    // The written PNG holds the canvas: the picture at its top-left on the white canvas.
    const QImage written(QString::fromStdString(file("export2.png").string()));
    ASSERT_EQ(written.size(), QSize(640, 480));
    EXPECT_EQ(written.pixel(3, 2) & 0xFFFFFF,
              uint32_t(Pixels(TopPicture())[2 * 64 + 3]) & 0xFFFFFF);
    EXPECT_EQ(written.pixel(600, 400), qRgb(255, 255, 255));
}

} // namespace
