/*
 * Drives the save wizard from outside through its pages: a choice between two images when both are
 * given, a choice of format, and the page of that format, from which Finish writes the file.
 * Helpers at the top draw test pictures, read PNG and JPEG files back through libpng and libjpeg,
 * and wrap the dialog so that the test itself answers the file chooser and counts failure reports.
 * The chooser builds its name from a path the test can change, so saving, cancelling and failing
 * go through the same FinishWizard call. The keyboard tests wait for the dialog to be the active
 * window first, because key presses are sent to the focused widget.
 */
#include "composer/dialogs/com_save_wizard.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include <unistd.h>

#include <jpeglib.h>
#include <png.h>

#include "core/model/image.h"
#include "core/model/image_exports.h"
#include "platform/save/replace_file.h"
#include "support/busy_machine.h"
#include "support/palette_pictures.h"
#include "support/settings_sandbox.h"
#include "support/tab_cycle.h"

namespace fs = std::filesystem;

namespace {

/// A colourful image: a gradient in red and green with a blue checker; with `holes` its
/// top-left quarter is fully transparent.
dDirectImage* make_image(int width, int height, bool holes) {
    // The caller gets a raw pointer, which the tests hand on to SetImages and do not delete.
    dDirectImage* image = dCreateDirectImage();
    image->set_dimension(width, height, nullptr);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Multiplying before dividing keeps the ramp smooth: in a width of 64, x = 63 gives 63
            // * 255 / 63 = 255. Both sides must be at least 2, or the divisor is zero.
            const uint32_t r = uint32_t(x * 255 / (width - 1)),
                           g = uint32_t(y * 255 / (height - 1));
            // The checker cells are 8 pixels wide: (0, 0) sums to 0 and gets 40, (8, 0) sums to 1
            // and gets 200, (8, 8) sums to 2 and gets 40 again.
            const uint32_t b = ((x / 8 + y / 8) % 2) ? 200u : 40u;
            // In a 64 x 48 picture the hole covers x below 32 and y below 24. Only alpha is
            // cleared there; the colour bits stay under it.
            const uint32_t a = holes && x < width / 2 && y < height / 2 ? 0u : 255u;
            image->pixels(y)[x] = a << 24 | r << 16 | g << 8 | b;
        }
    return image;
}

/// An opaque image of `count` flat blocks, each of its own colour.
dDirectImage* make_blocks(int count) {
    dDirectImage* image = dCreateDirectImage();
    // Each block is 4 pixels wide and as high as the picture, so 16 blocks make 64 x 8.
    image->set_dimension(count * 4, 8, nullptr);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < count * 4; ++x) {
            const uint32_t k = uint32_t(x / 4);
            // Red alone already tells the blocks apart up to 256 of them, because 37 is odd and so
            // k * 37 does not repeat modulo 256 before that. Block 0 is black and block 1 is
            // 0xFF255BAD.
            image->pixels(y)[x] =
                0xFF000000u | (k * 37 % 256) << 16 | (k * 91 % 256) << 8 | (k * 173 % 256);
        }
    return image;
}

// A file that cannot be opened reads as an empty vector, so a missing file shows up as a failed
// comparison and not as an exception.
std::vector<uint8_t> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// A wizard over one canvas image, moved on to the page of `format` (0 GIF, 1 JPEG, 2 PNG).
struct Wizard {
    CComSaveWizardDialog dialog;
    // The path without its suffix; the chooser adds "." and the suffix the dialog asks for. An
    // empty path stands for a cancelled file dialog.
    fs::path target;
    int reports = 0;
    int chooser_calls = 0;

    Wizard(int format, bool holes, const fs::path& folder)
        : Wizard(format, make_image(64, 48, holes), folder) {}
    // Both callbacks capture `this`, so a Wizard has to stay where it was built. The chooser reads
    // `target` when it is called, which lets a test redirect a later Finish by assigning to it.
    Wizard(int format, dDirectImage* image, const fs::path& folder) : target(folder / "out") {
        dialog.SetFileChooser([this](const QString&, const QString& suffix) {
            ++chooser_calls;
            return target.empty() ? QString()
                                  : QString::fromStdString(target.string()) + "." + suffix;
        });
        dialog.SetFailureReport([this](const QString&) { ++reports; });
        EXPECT_TRUE(dialog.SetImages(image, nullptr));
        // The format has to be checked before Next, since Next opens the page of whichever format
        // is checked. With one image there is no select page, so a single Next is enough.
        dialog.FormatButton(format)->setChecked(true);
        EXPECT_TRUE(dialog.Next());
    }
    // Looks the page up on each call, because going back and choosing another format replaces it.
    // A reference kept from before such a change must not be used.
    CComSaveWizardImagePage& page() { return *dialog.FormatPage(); }
};

struct TempFolder {
    // Has to stay declared before `path`, whose initialiser asks the sandbox for its folder. The
    // tests in turn declare a TempFolder before their dialog, so that it is destroyed after it.
    SettingsSandbox sandbox;
    fs::path path = sandbox.folder() / "files";
    TempFolder() { fs::create_directories(path); }
};

/// The distinct colours of a picture.
size_t colour_count(const QImage& picture) {
    // QImage::pixel gives ARGB for palette pictures too, so colours are counted and not indices,
    // and two pixels that differ only in alpha count as two.
    std::set<QRgb> colours;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            colours.insert(picture.pixel(x, y));
    return colours.size();
}

struct PngInfo {
    // The type and interlace start at -1 because 0 is a real value for both (grey, and no
    // interlacing); a file that could not be read therefore matches neither.
    int width = 0, height = 0, colour_type = -1, interlace = -1;
};

PngInfo read_png(const fs::path& path) {
    PngInfo info;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return info;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop meta = png_create_info_struct(png);
    // libpng reports an error by jumping back here with a nonzero value, which skips the block and
    // leaves `info` at its defaults. The cleanup below runs on both ways out.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        // Reads the whole picture without transforms, so the colour type is the one stored in the
        // file, and damaged pixel data counts as a failure as well as a bad header.
        png_read_png(png, meta, PNG_TRANSFORM_IDENTITY, nullptr);
        info.width = int(png_get_image_width(png, meta));
        info.height = int(png_get_image_height(png, meta));
        info.colour_type = png_get_color_type(png, meta);
        info.interlace = png_get_interlace_type(png, meta);
    }
    png_destroy_read_struct(&png, &meta, nullptr);
    std::fclose(file);
    return info;
}

struct JpegInfo {
    int width = 0, height = 0;
    // `complete` is set only after the last row was read and libjpeg finished without an error.
    bool progressive = false, complete = false;
};

struct JpegError {
    // Must remain the first member: the error handler gets a pointer to this base and casts it
    // back to JpegError to find `jump`.
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

JpegInfo read_jpeg(const std::vector<uint8_t>& bytes) {
    JpegInfo info;
    jpeg_decompress_struct cinfo{};
    JpegError error{};
    // The handler is in place before the decompressor is created, because creating it can already
    // raise an error.
    cinfo.err = jpeg_std_error(&error.base);
    // libjpeg's own error_exit ends the process, which would take the whole test run with it.
    // Jumping out instead turns a bad file into `complete == false`.
    error.base.error_exit = [](j_common_ptr c) {
        std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1);
    };
    if (setjmp(error.jump) == 0) {
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&cinfo, TRUE);
        jpeg_start_decompress(&cinfo);
        info.width = int(cinfo.output_width);
        info.height = int(cinfo.output_height);
        // True for a file stored in several scans, which is how a progressive JPEG differs here
        // from a baseline one written in a single scan.
        info.progressive = jpeg_has_multiple_scans(&cinfo);
        std::vector<JSAMPLE> row(size_t(cinfo.output_width) * cinfo.output_components);
        // Every row has to be fetched although none is looked at: jpeg_finish_decompress raises an
        // error when rows are left over.
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW rows[1] = {row.data()};
            jpeg_read_scanlines(&cinfo, rows, 1);
        }
        jpeg_finish_decompress(&cinfo);
        info.complete = true;
    }
    jpeg_destroy_decompress(&cinfo);
    return info;
}

/// Finishes the page and checks that the file holds exactly the bytes counted.
std::vector<uint8_t> finish(Wizard& wizard, const char* suffix) {
    // The checks are EXPECTs, so after a failed Finish the function still returns what it read,
    // possibly nothing. `target` must not be empty here, as the file name is built from it again.
    EXPECT_TRUE(wizard.dialog.FinishWizard());
    const fs::path file = fs::path(wizard.target.string() + "." + suffix);
    const std::vector<uint8_t> bytes = read_bytes(file);
    EXPECT_EQ(bytes, wizard.page().EncodedBytes());
    EXPECT_EQ(wizard.page().ConvertedSizeText()->text(),
              QStringLiteral("%1 bytes").arg(bytes.size()));
    return bytes;
}

} // namespace

// Walks forward through select, format and format page, then back, checking which buttons are
// enabled at each stop. The two images differ in size, 20 x 20 and 10 x 10, so the size of the
// exported picture tells which one was taken.
TEST(SaveWizard, ButtonsFollowThePages) {
    TempFolder folder;
    CComSaveWizardDialog both;
    ASSERT_TRUE(both.SetImages(make_image(20, 20, false), make_image(10, 10, true)));
    EXPECT_TRUE(both.HasSelectPage());
    EXPECT_TRUE(both.ChoiceButton(0)->isChecked());
    EXPECT_FALSE(both.BackButton()->isEnabled());
    EXPECT_TRUE(both.NextButton()->isEnabled());
    ASSERT_TRUE(both.Next());
    EXPECT_TRUE(both.BackButton()->isEnabled() && both.NextButton()->isEnabled());
    ASSERT_TRUE(both.Next());
    EXPECT_TRUE(both.FinishButton()->isEnabled());
    EXPECT_FALSE(both.NextButton()->isEnabled());
    // The objects image is exported while "Object Only" is chosen.
    EXPECT_EQ(both.FormatPage()->ExportPane()->Picture().size(), QSize(10, 10));

    // Back to the choice: the page follows the new export image the next time.
    both.Back();
    both.Back();
    // The format is left alone, so only the export image changes; the same kind of page must then
    // show 20 x 20 where it showed 10 x 10.
    both.ChoiceButton(1)->setChecked(true);
    both.Next();
    both.Next();
    EXPECT_EQ(both.FormatPage()->ExportPane()->Picture().size(), QSize(20, 20));

    CComSaveWizardDialog none;
    // With neither image there is nothing to save, and Run returns -1 at once without waiting for
    // input.
    EXPECT_EQ(none.Run(nullptr, nullptr), -1);
}

// Tab goes around each page of the wizard and comes back, whichever format is chosen.
TEST(SaveWizard, TabComesAroundOnEveryPage) {
    TempFolder folder;
    for (int format = 0; format < 3; ++format) {
        CComSaveWizardDialog dialog;
        ASSERT_TRUE(dialog.SetImages(make_image(20, 20, false), make_image(10, 10, true)));
        // An empty string means that the walk succeeded; any other text ends up in the failure
        // message.
        EXPECT_EQ(WalkTabAround(dialog), "") << "the choice page";
        ASSERT_TRUE(dialog.Next());
        dialog.FormatButton(format)->setChecked(true);
        EXPECT_EQ(WalkTabAround(dialog), "") << "the format page";
        ASSERT_TRUE(dialog.Next());
        EXPECT_EQ(WalkTabAround(dialog), "") << "the page of format " << format;
        dialog.hide();
    }
}

// On each format page the keyboard reaches Finish, as Back and Next, by a letter of its own.
TEST(SaveWizard, EveryFormatPageReachesFinishByALetterOfItsOwn) {
    TempFolder folder;
    for (int format = 0; format < 3; ++format) {
        Wizard wizard(format, false, folder.path);
        wizard.dialog.show();
        // A multiset, so that two controls sharing a letter count as 2; a plain set would hide the
        // clash.
        std::multiset<QKeySequence> letters;
        for (QWidget* control : wizard.dialog.findChildren<QWidget*>()) {
            // Pages that are not showing are skipped, since their letters cannot clash. This is
            // also why the dialog is shown first: before that, none of its controls is visible.
            if (!control->isVisible()) continue;
            if (auto* button = qobject_cast<QAbstractButton*>(control))
                letters.insert(QKeySequence::mnemonic(button->text()));
            // A label's letter works only through its buddy, so labels without one are left out.
            if (auto* label = qobject_cast<QLabel*>(control))
                if (label->buddy()) letters.insert(QKeySequence::mnemonic(label->text()));
        }
        const QKeySequence finish = QKeySequence::mnemonic(wizard.dialog.FinishButton()->text());
        // Checked separately because a text without a letter gives an empty sequence, which a
        // count of 1 alone would not rule out.
        EXPECT_FALSE(finish.isEmpty()) << format;
        EXPECT_EQ(letters.count(finish), 1u) << format;
    }
}

// Enter, pressed where the focus is, goes Next on the first pages and Finish on the format
// page, whichever control held the focus when a button gave up its use.
TEST(SaveWizard, EnterGoesNextThenFinishes) {
    TempFolder folder;
    CComSaveWizardDialog dialog;
    int chooser_calls = 0;
    const fs::path target = folder.path / "enter";
    dialog.SetFileChooser([&](const QString&, const QString& suffix) {
        ++chooser_calls;
        return QString::fromStdString(target.string()) + "." + suffix;
    });
    ASSERT_TRUE(dialog.SetImages(make_image(20, 20, false), make_image(10, 10, true)));
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, test_support::kBusyMachineWaitMs));
    // Sends the key where a real one would go, to the focused widget, and to the dialog itself
    // when no widget has the focus.
    const auto enter = [&] {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &dialog, Qt::Key_Return);
    };
    enter();
    EXPECT_EQ(dialog.windowTitle(), "Save Wizard (Select File Format)");
    EXPECT_TRUE(dialog.NextButton()->isDefault());
    // The mouse on Next leaves the focus on it; the format page then takes Next's use away.
    dialog.NextButton()->setFocus();
    enter();
    // No format was picked on the way, so this also fixes GIF as the format the wizard starts
    // with.
    ASSERT_NE(dynamic_cast<CComSaveWizardGifPage*>(dialog.CurrentPage()), nullptr);
    EXPECT_TRUE(dialog.FinishButton()->isDefault());
    enter();
    EXPECT_EQ(chooser_calls, 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(fs::exists(fs::path(target.string() + ".gif")));
}

/// The Fit / Actual Size toggle of a page of the wizard; null when it has none.
QPushButton* FitToggle(QWidget* page) {
    // Finds the button by its exact text, so a changed label gives null and stops the callers at
    // their ASSERT_NE.
    for (QPushButton* button : page->findChildren<QPushButton*>())
        if (button->text() == "Fit / Actual Size") return button;
    return nullptr;
}

// Enter goes Next or Finish from whichever control of a page holds the focus: the choices
// of the select page, and the Fit / Actual Size toggles of the select page and of the
// format page, which are buttons but take only Space.
TEST(SaveWizard, EnterOnEveryControlOfThePagesGoesOn) {
    enum Control { kObjectOnly, kCanvasAndObject, kSelectToggle, kFormatToggle };
    const struct {
        const char* what;
        Control control;
    } cases[] = {{"Object Only", kObjectOnly},
                 {"Canvas and Object", kCanvasAndObject},
                 {"the select page's Fit / Actual Size", kSelectToggle},
                 {"the format page's Fit / Actual Size", kFormatToggle}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        CComSaveWizardDialog dialog;
        int chooser_calls = 0;
        dialog.SetFileChooser([&](const QString&, const QString& suffix) {
            ++chooser_calls;
            return QString::fromStdString((folder.path / "enter").string()) + "." + suffix;
        });
        ASSERT_TRUE(dialog.SetImages(make_image(20, 20, false), make_image(10, 10, true)));
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, test_support::kBusyMachineWaitMs));
        // An ASSERT inside a lambda leaves only the lambda: if the focus is not taken, no key is
        // sent, the failure is recorded and the test goes on to its checks.
        const auto enter_on = [](QWidget* control) {
            control->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), control);
            QTest::keyClick(control, Qt::Key_Return);
        };
        if (c.control == kFormatToggle) {
            ASSERT_TRUE(dialog.Next());
            ASSERT_TRUE(dialog.Next());
            QPushButton* toggle = FitToggle(dialog.CurrentPage());
            ASSERT_NE(toggle, nullptr);
            // A click would flip this state, so finding it unchanged shows that Enter went past
            // the toggle to Finish.
            const bool checked = toggle->isChecked();
            enter_on(toggle);
            EXPECT_EQ(toggle->isChecked(), checked) << "the toggle clicked";
            EXPECT_EQ(chooser_calls, 1);
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            continue;
        }
        // Choice 1 is only a placeholder for the select page's toggle, which replaces it on the
        // next line.
        QWidget* control = dialog.ChoiceButton(c.control == kObjectOnly ? 0 : 1);
        if (c.control == kSelectToggle) control = FitToggle(dialog.CurrentPage());
        ASSERT_NE(control, nullptr);
        // Checked beforehand, so that Enter on it has nothing to change. In the other two cases
        // "Object Only" stays checked from the start, and the last check makes sure that Enter did
        // not alter the choice.
        if (c.control == kCanvasAndObject) dialog.ChoiceButton(1)->setChecked(true);
        enter_on(control);
        EXPECT_EQ(dialog.windowTitle(), "Save Wizard (Select File Format)");
        EXPECT_EQ(dialog.ChoiceButton(1)->isChecked(), c.control == kCanvasAndObject);
    }
}

// A format taken by its letter, Enter to its page and Enter again finishes; the arrows
// move among the formats and never leave them for Cancel.
TEST(SaveWizard, KeysPickAFormatAndFinish) {
    const struct {
        int format;
        Qt::Key letter;
        const char* suffix;
    } cases[] = {{1, Qt::Key_J, ".jpg"}, {2, Qt::Key_P, ".png"}};
    for (const auto& c : cases) {
        TempFolder folder;
        CComSaveWizardDialog dialog;
        int chooser_calls = 0;
        dialog.SetFileChooser([&](const QString&, const QString& suffix) {
            ++chooser_calls;
            return QString::fromStdString((folder.path / "keys").string()) + "." + suffix;
        });
        ASSERT_TRUE(dialog.SetImages(make_image(20, 20, false), make_image(10, 10, true)));
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, test_support::kBusyMachineWaitMs));
        const auto key = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : &dialog, key, modifiers);
        };
        // Next pressed with the mouse keeps no keys: the page shown takes them.
        QTest::mouseClick(dialog.NextButton(), Qt::LeftButton);
        ASSERT_EQ(dialog.windowTitle(), "Save Wizard (Select File Format)");
        // Down past the last format and Up past the first stay among the formats.
        const auto on_a_format = [&] {
            QWidget* focus = QApplication::focusWidget();
            return focus == dialog.FormatButton(0) || focus == dialog.FormatButton(1) ||
                   focus == dialog.FormatButton(2);
        };
        // With three formats, four presses run past the end from whichever one has the focus.
        for (int i = 0; i < 4; ++i) {
            key(Qt::Key_Down);
            EXPECT_TRUE(on_a_format()) << c.suffix << " Down " << i;
        }
        for (int i = 0; i < 4; ++i) {
            key(Qt::Key_Up);
            EXPECT_TRUE(on_a_format()) << c.suffix << " Up " << i;
        }
        // The letter clicks its button the way a press shows, a moment later.
        key(c.letter, Qt::AltModifier);
        // Keeps handling events until the delayed click has checked the button. Pressing Enter
        // straight away could open the page of the format checked before.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.FormatButton(c.format)->isChecked(); },
                                    test_support::kBusyMachineWaitMs))
            << c.suffix;
        key(Qt::Key_Return);
        ASSERT_NE(dialog.CurrentPage(), nullptr);
        EXPECT_EQ(dialog.CurrentPage(), dialog.FormatPage()) << c.suffix;
        key(Qt::Key_Return);
        EXPECT_EQ(chooser_calls, 1) << c.suffix;
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.suffix;
        // The suffix in the file name shows that the letter's format was the one written.
        EXPECT_TRUE(fs::exists(folder.path / (std::string("keys") + c.suffix))) << c.suffix;
    }
}

// Going back and forward with the same format must give the very same page object, so its settings
// survive; this is checked by address. After a change of format the type of the page is checked
// instead.
TEST(SaveWizard, SameFormatKeepsItsPageAnotherReplacesIt) {
    TempFolder folder;
    Wizard wizard(1, false, folder.path);
    CComSaveWizardImagePage* jpeg = &wizard.page();
    wizard.dialog.Back();
    wizard.dialog.Next();
    EXPECT_EQ(&wizard.page(), jpeg);
    wizard.dialog.Back();
    wizard.dialog.FormatButton(2)->setChecked(true);
    wizard.dialog.Next();
    EXPECT_NE(dynamic_cast<CComSaveWizardPngPage*>(&wizard.page()), nullptr);
}

// Uses a picture of exactly sixteen flat colours, so the count in the converted preview shows
// directly how far each button reduces it. Button 6 takes its count from the spin box.
TEST(SaveWizard, GifColourButtonsGiveTheColoursTheirLabelsSay) {
    TempFolder folder;
    Wizard wizard(0, make_blocks(16), folder.path);
    auto& gif = dynamic_cast<CComSaveWizardGifPage&>(wizard.page());
    // Sixteen colours fit "16 colors" exactly; fewer buttons merge them.
    gif.ColorButton(1)->setChecked(true);
    EXPECT_EQ(colour_count(gif.ConvertedPane()->Picture()), 16u);
    gif.ColorButton(0)->setChecked(true);
    EXPECT_LE(colour_count(gif.ConvertedPane()->Picture()), 8u);
    // The palette has 8 entries whether or not the picture uses them all, hence an exact check
    // here and an upper limit for the colours above.
    EXPECT_EQ(gif.ConvertedPane()->handle.loader().palette_size(), 8);
    gif.ColorButton(6)->setChecked(true);
    gif.OtherCount()->setValue(12);
    EXPECT_TRUE(gif.RefreshPending()); // typed counts wait for a pause
    // The typed 12 has not been applied yet: the page still reports 256 until FlushRefresh takes
    // the place of the pause.
    EXPECT_EQ(gif.ColorCount(), 256);
    gif.FlushRefresh();
    EXPECT_EQ(gif.ColorCount(), 12);
    EXPECT_LE(colour_count(gif.ConvertedPane()->Picture()), 12u);
    // More than 8 colours rules out a preview left over from the 8-colour button.
    EXPECT_GT(colour_count(gif.ConvertedPane()->Picture()), 8u);

    gif.Interlace()->setChecked(true);
    const std::vector<uint8_t> bytes = finish(wizard, "gif");
    // Guards the six bytes of the signature read on the next line.
    ASSERT_GT(bytes.size(), 10u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
    vImageHandle back;
    ASSERT_TRUE(back.load_file((wizard.target.string() + ".gif").c_str()));
    EXPECT_EQ(back.width(), 64);
    // A GIF colour table holds a power of two entries, so 12 colours are stored in a table of 16.
    EXPECT_EQ(back.loader().palette_size(), 16);
}

TEST(SaveWizard, GifKeepsEveryColourOfAPictureThatFitsItsPalette) {
    // 202 colours in 256 entries: every pixel keeps its own colour, dithered or not.
    for (const int dither : {0, 1}) {
        SCOPED_TRACE(dither);
        TempFolder folder;
        // A second copy to compare with, because the wizard is given the other one for good.
        const dDirectImagePtr picture = RedTextPicture();
        Wizard wizard(0, RedTextPicture().release(), folder.path);
        auto& gif = dynamic_cast<CComSaveWizardGifPage&>(wizard.page());
        gif.Dither()->setCurrentIndex(dither);
        EXPECT_EQ(gif.ColorCount(), 256);
        finish(wizard, "gif");
        // Compares the source with the file read back from disk, not with the preview, so a colour
        // lost in encoding would show as well.
        EXPECT_EQ(GifColours(wizard.target.string() + ".gif"), PictureColours(*picture));
    }
}

TEST(SaveWizard, GifOfMoreColoursThanItsPaletteIsReducedAsBefore) {
    // The bytes this reduction has always written, with dither and without.
    const uint64_t written[] = {0x4F4201174D040BA3ull, 0x05DCBE4DDB40F6C5ull};
    for (const int dither : {0, 1}) {
        SCOPED_TRACE(dither);
        TempFolder folder;
        Wizard wizard(0, ManyColourPicture().release(), folder.path);
        auto& gif = dynamic_cast<CComSaveWizardGifPage&>(wizard.page());
        gif.Dither()->setCurrentIndex(dither);
        finish(wizard, "gif");
        // `dither` doubles as the index: the first hash belongs to setting 0, the second to
        // setting 1. A change to the colour reduction or to the way the file is encoded will show
        // up here.
        EXPECT_EQ(FileHash(wizard.target.string() + ".gif"), written[dither]);
    }
}

// The picture has a transparent quarter, and the page must turn transparency on by itself. The
// test then writes the file twice to the same path, with and without it, and loads it again each
// time.
TEST(SaveWizard, GifKeepsTransparencyOnAWhiteEntry) {
    TempFolder folder;
    Wizard wizard(0, true, folder.path);
    auto& gif = dynamic_cast<CComSaveWizardGifPage&>(wizard.page());
    EXPECT_TRUE(gif.Transparent()->isChecked());
    EXPECT_FALSE(gif.IndexText()->text().isEmpty());
    finish(wizard, "gif");
    vImageHandle back;
    ASSERT_TRUE(back.load_file((wizard.target.string() + ".gif").c_str()));
    const int index = back.loader().transparent_index();
    ASSERT_GE(index, 0);
    // (0, 0) lies in the transparent quarter, so it must hold the index the file declares as
    // transparent.
    EXPECT_EQ(back.loader().pixel_index(0, 0), index);
    const uint8_t* entries = back.loader().palette_entries();
    ASSERT_NE(entries, nullptr);

    // Turning transparency off clears the index text and writes an opaque file.
    gif.Transparent()->setChecked(false);
    EXPECT_TRUE(gif.IndexText()->text().isEmpty());
    finish(wizard, "gif");
    ASSERT_TRUE(back.load_file((wizard.target.string() + ".gif").c_str()));
    // A negative index means that the file declares no transparent entry.
    EXPECT_LT(back.loader().transparent_index(), 0);
}

TEST(SaveWizard, GifTakesThePickedColourAsTransparentEvenInTheFirstColumn) {
    TempFolder folder;
    Wizard wizard(0, make_blocks(16), folder.path);
    wizard.dialog.show();
    auto& gif = dynamic_cast<CComSaveWizardGifPage&>(wizard.page());
    // The blocks are opaque, so transparency starts off and only the pick can turn it on.
    EXPECT_FALSE(gif.Transparent()->isChecked());
    // Pick..., then a click on the converted preview at the picture's pixel (0, 4).
    QPushButton* pick = nullptr;
    for (QPushButton* button : gif.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Pick...")) pick = button;
    ASSERT_NE(pick, nullptr);
    QTest::mouseClick(pick, Qt::LeftButton);
    CComImagePane* pane = gif.ConvertedPane();
    ASSERT_TRUE(pane->IsPicking());
    QRect shown = pane->InnerRect();
    // Works out where the picture lies in the pane. In fit mode GetFitRect supplies the rectangle
    // and the scale; at actual size the scale stays 1 and the panning shifts the rectangle.
    float scale = 1.0f;
    if (pane->Mode() & kPaneFit)
        scale = pane->GetFitRect(shown);
    else
        shown.translate(pane->PanOffset());
    // Half a pixel is added to hit the middle of row 4: at a scale of 2 that is 9 pixels down, and
    // row 4 covers 8 and 9. The left edge itself is used to land in column 0.
    QTest::mouseClick(pane, Qt::LeftButton, {},
                      QPoint(shown.left(), shown.top() + int(4.5f * scale)));
    EXPECT_FALSE(pane->IsPicking());
    EXPECT_TRUE(gif.Transparent()->isChecked());

    finish(wizard, "gif");
    vImageHandle back;
    ASSERT_TRUE(back.load_file((wizard.target.string() + ".gif").c_str()));
    const int index = back.loader().transparent_index();
    ASSERT_GE(index, 0);
    // Blocks are 4 pixels wide, so (0, 4) is in block 0 and (4, 4), checked next, is the first
    // column of block 1.
    EXPECT_EQ(back.loader().pixel_index(0, 4), index);
    EXPECT_NE(back.loader().pixel_index(4, 4), index); // the next block keeps its colour
    EXPECT_EQ(gif.IndexText()->text(), QString::number(index));
}

TEST(SaveWizard, JpegIsWrittenAsEncodedForThePreview) {
    TempFolder folder;
    Wizard wizard(1, true, folder.path);
    auto& jpeg = dynamic_cast<CComSaveWizardJpegPage&>(wizard.page());
    // The size at the quality the page starts with, kept to compare with quality 10 below.
    const int at75 = jpeg.EncodedSize();
    jpeg.Quality()->setValue(10);
    EXPECT_EQ(jpeg.QualityText()->text(), QStringLiteral("10"));
    EXPECT_LT(jpeg.EncodedSize(), at75);
    jpeg.Progressive()->setChecked(true);
    const std::vector<uint8_t> bytes = finish(wizard, "jpg");
    // Decoded here with libjpeg directly, so the check does not depend on the application's own
    // loader.
    const JpegInfo info = read_jpeg(bytes);
    EXPECT_TRUE(info.complete);
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.height, 48);
    EXPECT_TRUE(info.progressive);
    // A second Finish with the same settings writes the same bytes: nothing is encoded
    // again from the decoded preview.
    finish(wizard, "jpg");
    EXPECT_EQ(read_bytes(wizard.target.string() + ".jpg"), bytes);
}

TEST(SaveWizard, PngKeepsFullColourAndInterlace) {
    TempFolder folder;
    Wizard wizard(2, true, folder.path);
    auto& png = dynamic_cast<CComSaveWizardPngPage&>(wizard.page());
    const int plain = png.EncodedSize();
    png.Interlace()->setChecked(true);
    // Interlacing may make a file larger or smaller, so only a difference is expected; it shows
    // that the preview was encoded again.
    EXPECT_NE(png.EncodedSize(), plain);
    finish(wizard, "png");
    const PngInfo info = read_png(wizard.target.string() + ".png");
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.height, 48);
    // The transparent quarter is what calls for an alpha channel in the file.
    EXPECT_EQ(info.colour_type, PNG_COLOR_TYPE_RGB_ALPHA);
    EXPECT_EQ(info.interlace, PNG_INTERLACE_ADAM7);
    const QImage picture = png.ConvertedPane()->Picture();
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
    // The corner opposite the hole is opaque and must come back exactly, as PNG loses nothing.
    EXPECT_EQ(picture.pixel(63, 47), png.ExportPane()->Picture().pixel(63, 47));
    EXPECT_LE(png.ConvertedGauge()->value(), 100);
}

TEST(SaveWizard, CancelWritesNothing) {
    TempFolder folder;
    Wizard wizard(2, false, folder.path);
    wizard.target.clear(); // the file dialog is cancelled
    // The chooser returns an empty name, which FinishWizard treats as a cancel: it returns false
    // and, as checked below, reports no failure.
    EXPECT_FALSE(wizard.dialog.FinishWizard());
    EXPECT_EQ(wizard.chooser_calls, 1);
    wizard.dialog.reject();
    EXPECT_TRUE(fs::is_empty(folder.path));
    EXPECT_EQ(wizard.reports, 0);
}

TEST(SaveWizard, AFailedWriteReportsAndLeavesTheOldFile) {
    TempFolder folder;
    Wizard wizard(1, false, folder.path);
    // The temporary stream is closed at the end of this statement, so "old" is on the disk before
    // Finish runs.
    std::ofstream(folder.path / "out.jpg") << "old";
    // A disk that fills up halfway through the write.
    platform::SetReplaceFileWriter([](int descriptor, std::span<const uint8_t> bytes) {
        // Writes half of the bytes and then claims ENOSPC; if even that write fails, its own errno
        // is returned. Either way the caller sees an error after a partial write.
        return ::write(descriptor, bytes.data(), bytes.size() / 2) >= 0 ? ENOSPC : errno;
    });
    EXPECT_FALSE(wizard.dialog.FinishWizard());
    // The writer is shared by the whole process, so the default is put back before the later saves
    // and the next tests. Using EXPECT above makes sure this line is reached.
    platform::SetReplaceFileWriter(nullptr);
    EXPECT_EQ(wizard.reports, 1);
    EXPECT_EQ(read_bytes(folder.path / "out.jpg"), std::vector<uint8_t>({'o', 'l', 'd'}));
    // One entry means that only out.jpg is there: the half-written data left no extra file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()), 1);

    // A folder that does not exist fails the same way, and the wizard stays usable.
    wizard.target = folder.path / "missing" / "out";
    // This time the default writer is in use, and the failure comes from the path alone. The
    // missing folder must not be created on the way.
    EXPECT_FALSE(wizard.dialog.FinishWizard());
    EXPECT_EQ(wizard.reports, 2);
    EXPECT_FALSE(fs::exists(folder.path / "missing"));
    wizard.target = folder.path / "out";
    EXPECT_TRUE(wizard.dialog.FinishWizard());
    EXPECT_EQ(read_bytes(folder.path / "out.jpg"), wizard.page().EncodedBytes());
}
