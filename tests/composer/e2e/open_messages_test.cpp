// File > Open as a new user meets it: the dialog starts where the user is, lists every
// file the program opens first and previews the picture chosen in its list; a file that
// cannot be opened says why, and a damaged picture that opens says that it is damaged.

#include <QCheckBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QListView>
#include <QRadioButton>

#include <fstream>
#include <memory>

#include "composer/bars/com_gallery_bar.h"
#include "composer/contents/com_contents_wnd.h"
#include "composer/contents/contents_page.h"
#include "composer/dialogs/com_save_wizard.h"
#include "composer/dialogs/preview_file_dialog.h"
#include "composer/gallery/gallery_tab.h"
#include "composer_session.h"
#include "platform/dialogs/dialog_frame.h"
#include "support/busy_machine.h"
#include "support/lock_holder.h"
#include "support/outside_names.h"

namespace {

namespace fs = std::filesystem;

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

/// The first bytes of a PNG file whose header states w x h pixels; no pixel data follows.
std::string PngHeader(uint32_t w, uint32_t h) {
    std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (uint32_t value : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += char(value >> shift);
    bytes += std::string("\x08\x06\0\0\0\0\0\0\0", 9); // depth, colour type, ..., CRC
    return bytes;
}

QString Canonical(const QString& folder) {
    return QFileInfo(folder).canonicalFilePath();
}
QString Canonical(const fs::path& folder) {
    return Canonical(QString::fromStdString(folder.string()));
}

class OpenMessages : public ComposerSession {
  protected:
    void TearDown() override {
        fs::current_path(started_in_);
        ComposerSession::TearDown();
    }
    /// File > Open of a file that does not open: the text of the message that says so.
    QString OpenFailing(const fs::path& path) {
        messages.clear();
        Answer(ChooseFile(path));
        AnswerMessage();
        Choose(ID_FILE_OPEN);
        return messages.isEmpty() ? QString() : messages.back();
    }
    /// Clicks the file in the dialog's list, as a user picks it, once the list shows it.
    static void ClickInList(QFileDialog& dialog, const fs::path& path) {
        auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
        auto* files = list ? qobject_cast<QFileSystemModel*>(list->model()) : nullptr;
        ASSERT_NE(files, nullptr);
        const QString name = QString::fromStdString(path.string());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !list->visualRect(files->index(name)).isEmpty(); },
                                    test_support::kBusyMachineWaitMs));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(files->index(name)).center());
    }

    /// The first child of that class (which need not declare itself to Qt's type system).
    template <class T> static T* Find(QWidget& parent) {
        for (QWidget* child : parent.findChildren<QWidget*>())
            if (auto* found = dynamic_cast<T*>(child)) return found;
        return nullptr;
    }

    fs::path started_in_ = fs::current_path();
};

TEST_F(OpenMessages, TheFileDialogsStartInTheStartFolderThenInTheFolderOfTheLastChosenFile) {
    const fs::path start = file("start"), other = file("other");
    fs::create_directories(start);
    fs::create_directories(other);
    WritePicture(start / "photo.png", 120, 90);
    WritePicture(other / "second.png", 40, 30);
    fs::current_path(start); // the folder the program was started from

    Answer([&](QWidget& widget) {
        auto* dialog = dynamic_cast<CQarPreviewFileDialog*>(&widget);
        if (!dialog) {
            ADD_FAILURE() << "no preview in " << widget.metaObject()->className();
            qobject_cast<QDialog*>(&widget)->reject();
            return;
        }
        EXPECT_EQ(Canonical(dialog->directory().absolutePath()), Canonical(start));
        const QString first = dialog->nameFilters().value(0);
        EXPECT_TRUE(first.startsWith("All supported files")) << first.toStdString();
        for (const char* pattern : {"*.mif", "*.png", "*.jpg", "*.gif", "*.bmp", "*.tif"})
            EXPECT_TRUE(first.contains(pattern)) << pattern;
        ClickInList(*dialog, start / "photo.png");
        EXPECT_TRUE(dialog->PreviewBox()->isChecked());
        EXPECT_EQ(dialog->Preview()->GetImage().size(), QSize(120, 90));
        EXPECT_EQ(dialog->SizeLine()->text(), "120 x 90");
        EXPECT_TRUE(dialog->SizeLine()->isVisible());
        ChooseFile(start / "photo.png")(widget);
    });
    Choose(ID_FILE_OPEN);
    ASSERT_NE(TopPicture(), nullptr);
    EXPECT_EQ(TopPicture()->GetSize().w, 120);

    // The next dialog starts where the last one left off, in another folder too.
    Answer([&](QWidget& widget) {
        auto* dialog = qobject_cast<QFileDialog*>(&widget);
        if (!dialog) return ChooseFile("")(widget); // fails and closes what opened
        EXPECT_EQ(Canonical(dialog->directory().absolutePath()), Canonical(start));
        ChooseFile(other / "second.png")(widget);
    });
    Choose(ID_FILE_OPEN);
    ASSERT_NE(TopPicture(), nullptr);
    EXPECT_EQ(TopPicture()->GetSize().w, 40);

    // The save wizard's file dialog follows as well.
    Answer([](QWidget& dialog) {
        auto* wizard = dynamic_cast<CComSaveWizardDialog*>(&dialog);
        if (!wizard) return ChooseFile("")(dialog);                 // fails and closes what opened
        QTest::mouseClick(wizard->ChoiceButton(1), Qt::LeftButton); // canvas and object
        QTest::mouseClick(wizard->NextButton(), Qt::LeftButton);
        QTest::mouseClick(wizard->FormatButton(2), Qt::LeftButton);
        QTest::mouseClick(wizard->NextButton(), Qt::LeftButton);
        QLabel* size = wizard->FormatPage()->ConvertedSizeText();
        EXPECT_TRUE(QTest::qWaitFor([&] { return size->text() != "bytes"; },
                                    test_support::kBusyMachineWaitMs));
        QTest::mouseClick(wizard->FinishButton(), Qt::LeftButton);
    });
    Answer([&](QWidget& widget) {
        auto* dialog = qobject_cast<QFileDialog*>(&widget);
        if (!dialog) return ChooseFile("")(widget); // fails and closes what opened
        EXPECT_EQ(Canonical(dialog->directory().absolutePath()), Canonical(other));
        ChooseFile("exported")(widget);
    });
    Choose(ID_FILE_SAVE_WIZARD);
    EXPECT_TRUE(fs::exists(other / "exported.png"));
}

TEST_F(OpenMessages, AFileThatDoesNotOpenSaysWhyAndTheDocumentStays) {
    WritePicture(file("photo.png"), 64, 48);
    Open(file("photo.png"));
    ASSERT_NE(TopPicture(), nullptr);
    WriteBytes(file("huge.png"), PngHeader(100000, 100000));
    WriteBytes(file("empty.png"), "");
    WriteBytes(file("notes.png"), "Shopping list: bread, milk.\n");
    WriteBytes(file("renamed.mif"), ReadBytes(file("photo.png")));
    WriteBytes(file("animation.png"), std::string("GIF89a\x10\0\x10\0", 10));
    const struct {
        const char* name;
        const char* says;
    } cases[] = {
        {"huge.png", "too large: it is 100000 x 100000 pixels"},
        {"empty.png", "the file is empty"},
        {"notes.png", "the file is not a picture"},
        {"renamed.mif", "the file is a PNG picture, not a Glyphon document as its name says"},
        {"animation.png", "the file is a GIF picture, not a PNG picture as its name says"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = OpenFailing(file(c.name));
        EXPECT_TRUE(text.contains(c.says)) << text.toStdString();
        EXPECT_TRUE(text.contains(c.name)) << text.toStdString();
        EXPECT_FALSE(text.contains("cannot be opened, read or written")) << text.toStdString();
        ASSERT_NE(TopPicture(), nullptr);
        EXPECT_EQ(TopPicture()->GetSize().w, 64);
    }
}

TEST_F(OpenMessages, ADamagedFileSaysThatItIsDamaged) {
    WritePicture(file("photo.png"), 64, 48);
    WritePicture(file("photo.bmp"), 64, 48, "BMP");
    Open(file("photo.png"));
    ASSERT_NE(TopPicture(), nullptr);
    ASSERT_TRUE(doc()->FileSaveAs(file("document.mif")));
    const std::string png = ReadBytes(file("photo.png"));
    const std::string bmp = ReadBytes(file("photo.bmp"));
    const std::string mif = ReadBytes(file("document.mif"));
    std::string crc = png;
    crc[32] = char(crc[32] ^ 1); // the header chunk's checksum
    std::string deep = bmp;
    deep[28] = char(0x30), deep[29] = char(0x75); // 30000 bits per pixel
    WriteBytes(file("crc.png"), crc);
    WriteBytes(file("cut.png"), png.substr(0, png.size() / 2));
    WriteBytes(file("deep.bmp"), deep);
    WriteBytes(file("cut.bmp"), bmp.substr(0, bmp.size() / 2));
    WriteBytes(file("cut.mif"), mif.substr(0, mif.size() / 2));
    for (const char* name : {"crc.png", "cut.png", "deep.bmp", "cut.bmp", "cut.mif"}) {
        SCOPED_TRACE(name);
        const QString text = OpenFailing(file(name));
        EXPECT_TRUE(text.contains(name)) << text.toStdString();
        EXPECT_TRUE(text.contains("damaged")) << text.toStdString();
        EXPECT_FALSE(text.contains("cannot be opened, read or written")) << text.toStdString();
        EXPECT_FALSE(text.contains("not a composer document")) << text.toStdString();
        ASSERT_NE(TopPicture(), nullptr);
        EXPECT_EQ(TopPicture()->GetSize().w, 64);
    }
}

TEST_F(OpenMessages, AnOS2V2BitmapOpensAtItsWholeSize) {
    // A 127 x 64 24-bit bitmap with the 16-byte OS/2 2.x header: 32-bit width and height.
    std::string bmp = "BM";
    const auto u32 = [&](uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8)
            bmp += char(v >> shift);
    };
    const auto u16 = [&](uint16_t v) { bmp += char(v), bmp += char(v >> 8); };
    const uint32_t row = 384, offset = 14 + 16;
    u32(offset + row * 64), u32(0), u32(offset);
    u32(16), u32(127), u32(64), u16(1), u16(24);
    bmp += std::string(size_t(row) * 64, char(0x80));
    WriteBytes(file("os2.bmp"), bmp);
    Open(file("os2.bmp"));
    ASSERT_NE(TopPicture(), nullptr);
    EXPECT_EQ(TopPicture()->GetSize().w, 127);
    EXPECT_EQ(TopPicture()->GetSize().h, 64);
}

TEST_F(OpenMessages, ACutOffJpegOpensAndSaysThatItIsDamaged) {
    WritePicture(file("whole.jpg"), 160, 120, "JPG");
    Open(file("whole.jpg")); // a whole JPEG opens without a word
    ASSERT_NE(TopPicture(), nullptr);
    const std::string bytes = ReadBytes(file("whole.jpg"));
    WriteBytes(file("cut.jpg"), bytes.substr(0, bytes.size() / 2));

    Answer(ChooseFile(file("cut.jpg")));
    AnswerMessage();
    Choose(ID_FILE_OPEN);
    ASSERT_NE(TopPicture(), nullptr);
    EXPECT_EQ(TopPicture()->GetSize().w, 160);
    EXPECT_EQ(doc()->GetTitle(), "cut.jpg");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("cut.jpg is damaged")) << messages[0].toStdString();
}

// A file another program holds opens as it is, and the user is told why nothing of a cut save
// was looked at. When another user named the folder it lies in with markup, separators or
// format characters, the message box (as the program's start makes every box) shows the
// name as plain text, those characters as their codes.
TEST_F(OpenMessages, TheBusyMessageShowsAnotherUsersFolderNamesAsPlainText) {
    const std::unique_ptr<QObject> frames(platform::InstallDialogFrames(*qApp));
    for (const OutsideName& name : kOutsideNames) {
        SCOPED_TRACE(name.what);
        const fs::path folder = file("shared") / name.name;
        fs::create_directories(folder);
        WritePicture(folder / "photo.png", 40, 30);
        Qt::TextFormat format = Qt::AutoText;
        QString text;
        Answer(ChooseFile(folder / "photo.png"));
        Answer([&](QWidget& dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
                format = box->textFormat();
                text = box->text();
            }
            Press("OK")(dialog);
        });
        {
            const LockHolder holder(folder / "photo.png");
            Choose(ID_FILE_OPEN);
        }
        EXPECT_EQ(format, Qt::PlainText);
        const QString shown = QString::fromStdString(file("shared").string()) + "/" +
                              QString::fromUtf8(name.shown) + "/photo.png";
        EXPECT_TRUE(text.startsWith("Another program is using " + shown + ", so it opens as it is"))
            << text.toStdString();
        EXPECT_FALSE(HoldsFormatOrSeparator(text)) << text.toStdString();
        ASSERT_NE(TopPicture(), nullptr);
        EXPECT_EQ(TopPicture()->GetSize().w, 40);
    }
}

TEST_F(OpenMessages, ADoubleClickOnAPictureInTheContentsBrowserOpensItInTheProgram) {
    const fs::path folder = file("pictures");
    fs::create_directories(folder);
    WritePicture(folder / "photo.png", 50, 40);
    CComGalleryTab* tab =
        dynamic_cast<CComGalleryBar*>(frame()->GetBar(FrameBar::Gallery)->widget())->GetTab();
    QTest::mouseClick(tab->tabBar(), Qt::LeftButton, {},
                      tab->tabBar()->tabRect(CComGalleryTab::kOther).center());
    settle();
    auto* page = Find<CComContentsPage>(*tab);
    ASSERT_NE(page, nullptr);
    page->SelectFolderPath(folder.string());
    auto* list = Find<CComContentsWnd>(*page);
    ASSERT_NE(list, nullptr);
    const auto shown = [&] {
        const auto& names = list->Names();
        return std::find(names.begin(), names.end(), "photo.png") - names.begin();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return size_t(shown()) < list->Names().size(); },
                                test_support::kBusyMachineWaitMs));
    const std::vector<QRect> cells = list->CellRects();
    ASSERT_LT(size_t(shown()), cells.size());

    const QPoint at = cells[size_t(shown())].center();
    QMouseEvent click(QEvent::MouseButtonDblClick, at, list->viewport()->mapToGlobal(at),
                      Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(list->viewport(), &click);
    settle();
    ASSERT_NE(TopPicture(), nullptr);
    EXPECT_EQ(TopPicture()->GetSize().w, 50);
    EXPECT_EQ(doc()->GetTitle(), "photo.png");
}

} // namespace
