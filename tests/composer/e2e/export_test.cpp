// The canvas written through File > Export in the type chosen in the save dialog.

#include <QImage>

#include <fstream>

#include <QLabel>
#include <QRadioButton>

#include "composer/dialogs/com_save_wizard.h"
#include "composer/document/document_commands.h"
#include "composer_session.h"
#include "support/busy_machine.h"

namespace {

// Runs the export command and the save wizard, then judges the result by the file on disk: its
// name, its first bytes and, in places, the decoded image. The reader of first bytes returns fewer
// than asked for when the file is short, and an empty string when it cannot be opened, so a failed
// export shows up as a plain mismatch. Dialog answers are set up before the command that opens the
// dialog.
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
        // The name is given without an extension, so a file under the bare name would mean the
        // extension was not added.
        EXPECT_FALSE(std::filesystem::exists(file(c.name)));
        EXPECT_EQ(FileStart(file(c.written), c.magic.size()), c.magic);
    }
    // The written PNG holds the canvas: the picture at its top-left on the white canvas.
    const QImage written(QString::fromStdString(file("export2.png").string()));
    // An unreadable file decodes to an empty image; stopping here keeps the pixel reads below
    // within bounds.
    ASSERT_EQ(written.size(), QSize(640, 480));
    // Pixels are stored row by row, 64 to a row, so point (3, 2) is element 2 * 64 + 3 = 131. The
    // mask drops the alpha byte and compares colour only.
    EXPECT_EQ(written.pixel(3, 2) & 0xFFFFFF,
              uint32_t(Pixels(TopPicture())[2 * 64 + 3]) & 0xFFFFFF);
    // This point lies well outside the 64 x 48 picture, so it shows bare canvas.
    EXPECT_EQ(written.pixel(600, 400), qRgb(255, 255, 255));
}

TEST_F(Export, TheNextExportStartsOnTheTypeChosenLast) {
    WritePicture(file("photo.png"), 64, 48);
    Open(file("photo.png"));
    Answer(ChooseFile(file("first"), "JPEG Files"));
    Choose(kCmdExport);
    ASSERT_TRUE(std::filesystem::exists(file("first.jpg")));
    // The user only types a name: the dialog still shows JPEG.
    Answer(ChooseFile(file("second")));
    // No type is passed this time, so second.jpg can only appear if the dialog kept the earlier
    // choice.
    Choose(kCmdExport);
    EXPECT_EQ(FileStart(file("second.jpg"), 3), "\xFF\xD8\xFF");
}

TEST_F(Export, TheSaveWizardWritesTheBytesItPreviewedInTheChosenFormat) {
    WritePicture(file("photo.png"), 40, 30);
    Open(file("photo.png"));
    const struct {
        int format;
        const char* name;
        const char* written;
        std::string magic;
    } cases[] = {
        {0, "wizard1", "wizard1.gif", "GIF8"},
        {1, "wizard2", "wizard2.jpg", "\xFF\xD8\xFF"},
        {2, "wizard3", "wizard3.png", "\x89PNG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        QString previewed;
        // Runs while the wizard is open, inside the Choose call below. A failed ASSERT here leaves
        // only this lambda, not the test.
        Answer([&](QWidget& dialog) {
            auto* wizard = dynamic_cast<CComSaveWizardDialog*>(&dialog);
            ASSERT_NE(wizard, nullptr);
            QTest::mouseClick(wizard->ChoiceButton(1), Qt::LeftButton); // canvas and object
            QTest::mouseClick(wizard->NextButton(), Qt::LeftButton);
            QTest::mouseClick(wizard->FormatButton(c.format), Qt::LeftButton);
            QTest::mouseClick(wizard->NextButton(), Qt::LeftButton);
            // The label reads just "bytes" until a size is known, so any other text means the
            // preview is ready.
            QLabel* size = wizard->FormatPage()->ConvertedSizeText();
            // The preview encodes after a short pause.
            EXPECT_TRUE(QTest::qWaitFor([&] { return size->text() != "bytes"; },
                                        test_support::kBusyMachineWaitMs));
            previewed = size->text();
            QTest::mouseClick(wizard->FinishButton(), Qt::LeftButton);
        });
        // Second answer in line: the file dialog that comes up after Finish.
        Answer(ChooseFile(file(c.name)));
        Choose(ID_FILE_SAVE_WIZARD);
        ASSERT_TRUE(std::filesystem::exists(file(c.written)));
        // The label must match the file's exact length: a file of 1234 bytes needs "1234 bytes".
        EXPECT_EQ(previewed,
                  QString("%1 bytes").arg(qint64(std::filesystem::file_size(file(c.written)))));
        EXPECT_EQ(FileStart(file(c.written), c.magic.size()), c.magic);
        const QImage written(QString::fromStdString(file(c.written).string()));
        // The canvas size, not the picture's 40 x 30, confirms that the whole canvas was saved.
        EXPECT_EQ(written.size(), QSize(640, 480));
    }
}

TEST_F(Export, TheSaveWizardKeepsOneSizeForAllItsPages) {
    WritePicture(file("photo.png"), 40, 30);
    Open(file("photo.png"));
    std::vector<QSize> sizes;
    Answer([&](QWidget& dialog) {
        auto* wizard = dynamic_cast<CComSaveWizardDialog*>(&dialog);
        ASSERT_NE(wizard, nullptr);
        const auto next = [&] {
            QTest::mouseClick(wizard->NextButton(), Qt::LeftButton);
            // The size the dialog's fixed layout gives the window on the screen.
            sizes.push_back(wizard->sizeHint());
        };
        sizes.push_back(wizard->sizeHint()); // the choice of image
        next();                              // the formats
        for (int format : {2, 1, 0}) {       // PNG, JPEG, GIF
            // Each round starts on the formats page, records the page after it and goes back, so
            // the next format can be picked.
            QTest::mouseClick(wizard->FormatButton(format), Qt::LeftButton);
            next();
            QTest::mouseClick(wizard->BackButton(), Qt::LeftButton);
        }
        Press("Cancel")(dialog);
    });
    Choose(ID_FILE_SAVE_WIZARD);
    // One size for the first page, one for the formats and three for the format pages. A wizard
    // answer that stopped early would give fewer.
    ASSERT_EQ(sizes.size(), 5u);
    for (const QSize& size : sizes)
        EXPECT_EQ(size, sizes.front());
}

} // namespace
