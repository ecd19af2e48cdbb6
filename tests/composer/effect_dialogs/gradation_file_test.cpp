/*
 * Saves gradients to files and loads them back, both through the dialog's Save and Load and by
 * calling the file functions directly. The fixture stands in for the file chooser and the message
 * box, so a test sets `answer` first, then calls OnSave or OnLoad, and reads the outcome from the
 * dialog and from `told`. Files and settings both live in the sandbox, and the tests write
 * settings before opening a dialog, which reads them as it opens.
 */
#include "composer/effect_dialogs/gradation_file.h"

#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <vector>

#include "composer/document/com_tex_color.h"
#include "composer/document/com_tex_grad.h"
#include "composer/document/document_paths.h"
#include "composer/document/mif_file.h"
#include "composer/effect_dialogs/com_color_swap_toggle.h"
#include "composer/effect_dialogs/com_gradation_dlg.h"
#include "composer/effect_dialogs/com_tip_color_button.h"
#include "composer/res/com_messages.h"
#include "core/model/image.h"
#include "platform/files/cfile.h"
#include "platform/settings/settings_store.h"
#include "support/settings_sandbox.h"

namespace {

std::vector<uint32_t> file_pixels_of(const dDirectImage* image) {
    std::vector<uint32_t> out;
    for (int32_t y = 0; image && y < image->height(); ++y)
        out.insert(out.end(), image->pixels(y), image->pixels(y) + image->width());
    return out;
}

/// A dialog whose file choices and messages are the test's.
class GradationFiles : public testing::Test {
  protected:
    // Must be called before OnSave or OnLoad, so that both ask the test for a path instead of the
    // user.
    void drive(CComGradationDlg& dialog) {
        dialog.SetMessageSink([this](const QString& text) { told.push_back(text); });
        // `preview` goes both ways: it arrives with the remembered switch and, when loading,
        // leaves with the user's new setting. Returning nothing means the user cancelled, and then
        // it is left alone.
        dialog.SetFileChooser([this](bool load, bool& preview) -> std::optional<std::string> {
            offered_preview = preview;
            if (!answer) return std::nullopt;
            if (load) preview = choose_preview;
            return answer->string();
        });
    }
    std::filesystem::path file(const char* name) const { return settings.folder() / name; }

    SettingsSandbox settings;
    std::vector<QString> told;
    // The path the chooser returns; while it is empty, the chooser acts as if cancelled.
    std::optional<std::filesystem::path> answer;
    // The switch as the dialog last passed it in, recorded even when the choice is cancelled.
    bool offered_preview = false;
    bool choose_preview = true;
};

TEST_F(GradationFiles, AWaveSavedAndLoadedBackIsTheSameGradient) {
    answer = file("wave.mif");
    std::vector<uint32_t> shown;
    {
        CComGradationDlg dialog(0);
        drive(dialog);
        dialog.GetShapeButton(5)->click();
        dialog.GetValueField()->setValue(7);
        // Ends the pause after typing; until then the 7 is only in the field and not in the
        // gradient to be saved.
        dialog.OnTimer(CComGradationDlg::kNumberTimer);
        dialog.GetColorButton(1)->SetColor(0x336699);
        platform::SendMessage(&dialog, WM_COM_COLORCHANGED);
        // Taken before the dialog closes, to compare with what a second dialog draws from the
        // file.
        shown = file_pixels_of(dialog.GetPreviewImage());
        dialog.OnSave();
        dialog.reject();
    }
    ASSERT_TRUE(told.empty()) << told.front().toStdString();
    EXPECT_EQ(ReadAppRegistryString(kGradationSection, "Default directory", "", false),
              GetPathFolder(answer->string()));

    // A fresh dialog on a circle takes the wave back.
    WriteAppRegistryDword(kGradationSection, "Type", 1);
    // Closing the first dialog stored its shape and colours. Both are overwritten here, so that
    // shape 5 and 0x336699 can only come from the file.
    WriteAppRegistryDword(kGradationSection, "From", 0);
    CComGradationDlg dialog(1);
    drive(dialog);
    dialog.OnLoad();
    ASSERT_TRUE(told.empty()) << told.front().toStdString();
    EXPECT_EQ(dialog.GetChoice().type, 5);
    EXPECT_EQ(dialog.GetChoice().number, 7);
    EXPECT_EQ(dialog.GetChoice().colour1, 0x336699u);
    // This colour was never touched, so it is the default, carried through the file unchanged.
    EXPECT_EQ(dialog.GetChoice().colour2, 0x00FFFFu);
    EXPECT_TRUE(dialog.GetShapeButton(5)->isChecked());
    EXPECT_EQ(dialog.GetValueField()->value(), 7);
    EXPECT_EQ(file_pixels_of(dialog.GetPreviewImage()), shown);
}

TEST_F(GradationFiles, LoadingUnderTheSwapKeepsTheGradientAsTheFileShowsIt) {
    CComTexGradLinear linear;
    linear.SetColor1(0x0000FF);
    linear.SetColor2(0x00FF00);
    linear.SetAngle(45);
    ASSERT_EQ(SaveGradationFile(file("linear.mif"), linear), GradationFileStatus::kOk);
    CComTexSpectrumLinear spectrum;
    spectrum.SetColor1(0xFF0000);
    spectrum.SetAngle(120);
    ASSERT_EQ(SaveGradationFile(file("spectrum.mif"), spectrum), GradationFileStatus::kOk);

    // Stored before the dialog opens, so the swap is already on when the file is loaded.
    WriteAppRegistryDword(kGradationSection, "Reverse", 1);
    CComGradationDlg dialog(1);
    drive(dialog);
    answer = file("linear.mif");
    dialog.OnLoad();
    EXPECT_EQ(dialog.GetSwapToggle()->GetState(), 1);
    // Under the swap, button 2 stands for the gradient's first colour. The file's 0x0000FF
    // therefore goes to button 2 and its 0x00FF00 to button 1.
    EXPECT_EQ(dialog.GetColorButton(2)->GetColor(), 0x0000FFu);
    EXPECT_EQ(dialog.GetColorButton(1)->GetColor(), 0x00FF00u);
    EXPECT_EQ(dialog.GetChoice().angle, 45);
    std::unique_ptr<CComTexture> again = dialog.CreateTexture();
    // Handing the texture out swaps the colours once more, which gives back the order in the file.
    EXPECT_EQ(again->GetColor1(), 0x0000FFu);
    EXPECT_EQ(again->GetColor2(), 0x00FF00u);

    // The spectrum has one colour: only the button of the gradient's first colour changes.
    answer = file("spectrum.mif");
    dialog.OnLoad();
    EXPECT_EQ(dialog.GetChoice().type, 6);
    EXPECT_EQ(dialog.GetChoice().angle, 120);
    EXPECT_EQ(dialog.GetColorButton(2)->GetColor(), 0xFF0000u);
    // Still the second colour of the linear file loaded before, since the spectrum brings none to
    // replace it.
    EXPECT_EQ(dialog.GetColorButton(1)->GetColor(), 0x00FF00u);
    EXPECT_TRUE(told.empty());
}

TEST_F(GradationFiles, FilesThatHoldNoGradientAreRefusedAndChangeNothing) {
    // A plain colour can be saved as a document without error, but loading must refuse it because
    // its background is no gradient.
    CComTexColor plain;
    plain.SetColor1(0x123456);
    ASSERT_EQ(SaveGradationFile(file("plain.mif"), plain), GradationFileStatus::kOk);
    std::ofstream(file("text.mif")) << "no container here";

    struct Case {
        const char* name;
        GradationFileStatus status;
        const char* message;
        const char* cause;
    };
    // Each message names the file and why it was refused.
    const Case cases[] = {
        {"plain.mif", GradationFileStatus::kInvalid, "Invalid gradation file.",
         "the document's background is no gradient"},
        {"text.mif", GradationFileStatus::kInvalid, "Invalid gradation file.",
         "the file is no document of the program"},
        {"missing.mif", GradationFileStatus::kCannotOpen, "The file cannot be opened.",
         platform::OpenFailureText(ENOENT)},
    };
    // One dialog serves all the cases, so a change made by a refused file would also show in the
    // cases after it.
    CComGradationDlg dialog(1);
    drive(dialog);
    const GradationChoice before = dialog.GetChoice();
    for (const Case& c : cases) {
        std::unique_ptr<CComTexture> gradient;
        // Each file is loaded twice, first directly for the status and then through the dialog for
        // the message.
        EXPECT_EQ(LoadGradationFile(file(c.name), gradient), c.status) << c.name;
        EXPECT_FALSE(gradient);
        told.clear();
        answer = file(c.name);
        dialog.OnLoad();
        ASSERT_EQ(told.size(), 1u) << c.name;
        // The message has two lines: the general text, then the path and the cause, closed with a
        // full stop.
        EXPECT_EQ(told[0],
                  QString("%1\n%2: %3.")
                      .arg(c.message, QString::fromStdString(file(c.name).string()), c.cause));
        EXPECT_EQ(dialog.GetChoice().type, before.type);
        EXPECT_EQ(dialog.GetChoice().colour1, before.colour1);
    }
}

TEST_F(GradationFiles, AFailedSaveLeavesTheOldFileAndTellsTheUser) {
    const std::filesystem::path target = file("kept.mif");
    std::ofstream(target) << "old";
    // With only read permission left, the file can still be checked afterwards but not opened for
    // writing.
    std::filesystem::permissions(target, std::filesystem::perms::owner_read);
    CComGradationDlg dialog(1);
    drive(dialog);
    answer = target;
    dialog.OnSave();
    ASSERT_EQ(told.size(), 1u);
    // Only the start is compared, up to the colon after the path; the reason that follows is left
    // open.
    EXPECT_TRUE(told[0].startsWith("Failed to save the gradation file.\n" +
                                   QString::fromStdString(target.string()) + ": "))
        << told[0].toStdString();
    std::ifstream in(target);
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "old");
    // Write access is given back before the fixture is torn down.
    std::filesystem::permissions(target, std::filesystem::perms::owner_all);
}

TEST_F(GradationFiles, ThePreviewSwitchIsRememberedAfterAChoiceOnly) {
    CComTexGradCircle circle;
    ASSERT_EQ(SaveGradationFile(file("circle.mif"), circle), GradationFileStatus::kOk);
    WriteAppRegistryDword(kGradationSection, "Preview On", 0);
    CComGradationDlg dialog(1);
    drive(dialog);
    // No answer is set yet, so the stored 0 is offered and must still be stored afterwards,
    // although `choose_preview` is true.
    dialog.OnLoad(); // cancelled
    EXPECT_FALSE(offered_preview);
    // The fallback 9 is neither setting, so a missing value could not pass for a stored 0.
    EXPECT_EQ(ReadAppRegistryDword(kGradationSection, "Preview On", 9, false), 0u);
    answer = file("circle.mif");
    choose_preview = true;
    dialog.OnLoad();
    EXPECT_EQ(ReadAppRegistryDword(kGradationSection, "Preview On", 9, false), 1u);
    // Only exactly 1 turns the switch on.
    WriteAppRegistryDword(kGradationSection, "Preview On", 2);
    dialog.OnLoad();
    EXPECT_FALSE(offered_preview);
}

} // namespace
