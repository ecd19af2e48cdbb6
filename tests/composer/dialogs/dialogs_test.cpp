/*
 * Tests the new canvas, alignment and file preview dialogs by driving their widgets directly and
 * reading back values, messages and stored settings. The canvas tests put numbers in by arrow, by
 * text and by key, and check what OK accepts. The alignment test goes through the settings store,
 * writing a value before a dialog opens and reading it after the dialog closes. The preview tests
 * write small picture files into a temporary folder, with bmp building the bitmaps in memory, and
 * pass their names to the dialog as a selection would.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <string>
#include <vector>

#include "composer/dialogs/com_align_dlg.h"
#include "composer/dialogs/com_new_canvas_dlg.h"
#include "composer/dialogs/preview_file_dialog.h"
#include "composer/dialogs/range_spin_box.h"
#include "composer/document/open_file_filter.h"
#include "platform/settings/settings_store.h"
#include "support/metafile_writer.h"
#include "support/settings_sandbox.h"
#include "support/temp_dir.h"

namespace {

/// Writes the widget's picture when QUOR_DIALOG_SHOTS names a folder, for looking at.
void shoot(QWidget& widget, const char* name) {
    const QByteArray folder = qgetenv("QUOR_DIALOG_SHOTS");
    // An unset variable reads as empty, so an ordinary run writes no files.
    if (folder.isEmpty()) return;
    widget.adjustSize();
    widget.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(name));
}

// Builds an uncompressed 24-bit bitmap: 54 bytes of headers, then the rows. A 20 x 10 picture has
// rows of 60 bytes and a file size of 54 + 600 = 654.
std::vector<unsigned char> bmp(int w, int h) {
    // Rows are padded to a multiple of 4 bytes, as the format demands: a width of 3 needs 9 bytes
    // and takes 12.
    const int stride = (w * 3 + 3) & ~3;
    std::vector<unsigned char> out;
    // Appends the low n bytes of v, lowest first, which is the byte order of the format.
    auto put = [&](uint32_t v, int n) {
        for (int k = 0; k < n; ++k)
            out.push_back(uint8_t(v >> (8 * k)));
    };
    put('B' | 'M' << 8, 2);
    put(uint32_t(54 + stride * h), 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(uint32_t(w), 4);
    put(uint32_t(h), 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(uint32_t(stride * h), 4);
    // The four header fields that remain, 4 bytes each, are left at zero.
    out.insert(out.end(), 16, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < stride; ++x)
            out.push_back(x < w * 3 ? uint8_t(x * 7 + y * 3) : 0);
    return out;
}

} // namespace

TEST(NewCanvasDlg, KeepsTheSizeAndRefusesValuesOutsideTheRange) {
    CComNewCanvasDlg dialog;
    std::vector<QString> messages;
    dialog.SetMessage([&](const QString& text) { messages.push_back(text); });
    dialog.SetCanvasSize(640, 480);
    EXPECT_EQ(dialog.WidthBox()->value(), 640);
    EXPECT_EQ(dialog.HeightBox()->value(), 480);
    shoot(dialog, "new_canvas.png");
    // The arrows stop at 1 and 2048.
    dialog.WidthBox()->setValue(1);
    dialog.WidthBox()->stepDown();
    EXPECT_EQ(dialog.GetWidth(), 1);
    dialog.WidthBox()->setValue(2048);
    dialog.WidthBox()->stepUp();
    EXPECT_EQ(dialog.GetWidth(), 2048);
    // Typing 0 keeps the dialog open with a message.
    dialog.show();
    dialog.HeightBox()->findChild<QLineEdit*>()->setText("0");
    dialog.accept();
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(dialog.isVisible());
    dialog.HeightBox()->findChild<QLineEdit*>()->setText("300");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetHeight(), 300);
}

// A number typed beyond the range is kept as typed and refused with the range at OK, not cut
// down key by key to a size the user did not ask for.
TEST(NewCanvasDlg, AHeightTypedBeyondTheRangeIsRefusedWithTheRange) {
    CComNewCanvasDlg dialog;
    std::vector<QString> messages;
    dialog.SetMessage([&](const QString& text) { messages.push_back(text); });
    dialog.SetCanvasSize(640, 480);
    dialog.show();
    QLineEdit* edit = dialog.HeightBox()->findChild<QLineEdit*>();
    edit->setFocus();
    // Selected so that the typed digits replace the 480 instead of joining it.
    edit->selectAll();
    // Goes through the box's validator one digit at a time, which setText on the line edit would
    // skip.
    QTest::keyClicks(edit, "99999");
    EXPECT_EQ(dialog.HeightBox()->cleanText(), "99999");
    dialog.accept();
    EXPECT_EQ(messages, std::vector<QString>{"Please enter an integer between 1 and 2048."});
    EXPECT_TRUE(dialog.isVisible());
}

TEST(AlignDlg, OpensOnTheStoredPositionAndKeepsItOnCancel) {
    SettingsSandbox settings;
    struct Case {
        int stored;
        int shown;
    };
    // Stored values are limited to 0..8: 12 opens as 8 and -3 as 0. The -3 is written as a large
    // unsigned number, so it must be read back as signed; otherwise it would end up at 8.
    for (const Case c : {Case{12, 8}, Case{-3, 0}, Case{2, 2}}) {
        WriteAppRegistryDword(kAlignSection, kAlignValue, uint32_t(c.stored));
        CComAlignDlg dialog;
        EXPECT_EQ(dialog.GetChoice(), c.shown) << c.stored;
        EXPECT_TRUE(dialog.Button(c.shown)->isChecked());
    }
    // With no stored value the dialog opens on 4, and since Cancel writes nothing, the read after
    // it gives 4 as well.
    DeleteAppRegistryValue(kAlignSection, kAlignValue);
    {
        CComAlignDlg dialog;
        EXPECT_EQ(dialog.GetChoice(), 4);
        EXPECT_EQ(dialog.Button(0)->toolTip(), "Align in the top left corner.");
        shoot(dialog, "align.png");
        dialog.Button(6)->click();
        dialog.reject();
    }
    EXPECT_EQ(ReadAlignSetting(), 4);
    CComAlignDlg dialog;
    dialog.Button(6)->click();
    dialog.accept();
    EXPECT_EQ(ReadAlignSetting(), 6);
}

TEST(PreviewFileDialog, ShowsTheSelectedImageAndItsSize) {
    TempDir dir;
    const std::string picture = dir.write("photo.bmp", bmp(640, 480));
    const std::string small = dir.write("small.bmp", bmp(20, 10));
    const std::string text = dir.write("notes.txt", {'h', 'i'});
    metafile_writer::Wmf wmf;
    wmf.record(metafile_writer::kWmfSetWindowExt, {10, 10});
    // The rectangle record lists bottom, right, top, left, so this one fills the whole 10 x 10
    // window.
    metafile_writer::wmf_red_fill(wmf).record(metafile_writer::kWmfRectangle, {10, 10, 0, 0});
    const std::string metafile = dir.write("art.wmf", wmf.finish_placeable(1000, 500, 1000));

    CQarPreviewFileDialog dialog(true, QString(), QString(), QString());
    dialog.setDirectory(QString::fromStdString(dir.path.string()));
    dialog.OnFileNameChange(QString::fromStdString(picture));
    // The dialog is never shown, so isVisible would be false throughout; isHidden tells whether
    // the line itself was hidden.
    EXPECT_FALSE(dialog.SizeLine()->isHidden());
    EXPECT_EQ(dialog.SizeLine()->text(), "640 x 480");
    shoot(dialog, "preview_file_dialog.png");

    dialog.OnFileNameChange(QString::fromStdString(metafile));
    // The metafile gives its extent as 1000 by 500 in its own units; the size line shows the
    // converted size, not those numbers.
    EXPECT_EQ(dialog.SizeLine()->text(), "95 x 47");
    dialog.OnFileNameChange(QString()); // a folder: the preview stays
    EXPECT_FALSE(dialog.SizeLine()->isHidden());
    dialog.OnFileNameChange(QString::fromStdString(text));
    EXPECT_TRUE(dialog.SizeLine()->isHidden());

    dialog.OnFileNameChange(QString::fromStdString(small));
    EXPECT_EQ(dialog.SizeLine()->text(), "20 x 10");
    dialog.PreviewBox()->setChecked(false);
    EXPECT_TRUE(dialog.SizeLine()->isHidden());
    EXPECT_FALSE(dialog.GetShowPreview());
    // Ticking the box again brings back the size of the file that is still selected, without a new
    // selection.
    dialog.PreviewBox()->setChecked(true);
    EXPECT_EQ(dialog.SizeLine()->text(), "20 x 10");
    EXPECT_FALSE(dialog.SizeLine()->isHidden());

    const QStringList filters = dialog.nameFilters();
    // Stops the test on a mismatch, since front and back must not be called on an empty list.
    ASSERT_EQ(filters.size(), 12);
    EXPECT_TRUE(filters.front().startsWith("All Image Files"));
    EXPECT_TRUE(filters.back().startsWith("All Files"));
}

// Paste File offers the kinds that Open offers: what the loader reads, and documents.
TEST(PreviewFileDialog, ItsFirstFilterListsTheKindsOpenLists) {
    // Takes the patterns out of the first filter: the text after the first bracket, less the
    // closing one, split at spaces. "A (*.b *.a)" gives *.a and *.b. Sorting makes the comparison
    // ignore the order in which the two filters list their kinds.
    const auto patterns = [](const QString& filter) {
        const QString first = filter.section(";;", 0, 0);
        QStringList list = first.section('(', 1).chopped(1).split(' ', Qt::SkipEmptyParts);
        list.sort();
        return list;
    };
    const QString paste = CQarPreviewFileDialog::DefaultFilter();
    EXPECT_TRUE(paste.startsWith("All Image Files (*.mif "));
    EXPECT_EQ(patterns(paste), patterns(QString::fromStdString(OpenFileFilter())));
}
