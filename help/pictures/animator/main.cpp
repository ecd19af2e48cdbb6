// make_animator_pictures <pictures folder> <manual folder> <sample animation>: the
// Animator's windows for its manual, on the sample animation, each dialog opened the way a
// user opens it and saved under the help context its Help button asks for.
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QTabWidget>

#include <cstdlib>
#include <string>

#include "animator/document/anm_doc.h"
#include "animator/document/attribute_frame.h"
#include "animator/shell/anm_app.h"
#include "animator/shell/anm_command_ids.h"
#include "animator/shell/anm_frame_commands.h"
#include "animator/shell/anm_palette_dialogs.h"
#include "animator/shell/anm_palette_grid.h"
#include "animator/shell/anm_preference_sheet.h"
#include "animator/shell/anm_properties_bar.h"
#include "animator/shell/anm_startup_dialog.h"
#include "animator/shell/anm_wizard_file_page.h"
#include "animator/shell/anm_wizard_sheet.h"
#include "animator/shell/main_frame.h"
#include "help/pictures/window_grabber.h"
#include "platform/settings/application_title.h"
#include "toolkit/twain/twain_source_dlg.h"

namespace {

/// The sample the main window shows, from the program's last argument.
std::string sample;

void take_pictures(WindowGrabber& grabber) {
    CAnmApp app;
    AnmAppPrompts prompts;
    prompts.ask_save = [](const std::string&) { return platform::SaveAnswer::no; };
    prompts.message = [&grabber](const QString& text) { grabber.Note(text.toStdString()); };
    prompts.startup = [](bool) { return std::optional<std::pair<int, bool>>(); };
    app.SetPrompts(prompts);
    if (!app.InitInstance({"Animator", QString::fromStdString(sample)})) {
        grabber.Note("the Animator did not open " + sample);
        return;
    }
    CMainFrame& frame = *app.GetMainFrame();
    frame.resize(1024, 700);
    frame.show();
    grabber.Save(frame, 0x20080);

    CAnmDoc* doc = app.GetActive().doc;
    CAnmFrameCommands* commands = app.GetActiveCommands();
    if (!doc || !commands) {
        grabber.Note("the Animator shows no animation");
        return;
    }
    // The transition runs from the one selected frame (the first picture) to the next.
    for (int row = 0; row < doc->GetFrameCount(); ++row)
        doc->SelectRow(row, row == 1);
    grabber.WithModal([&] { commands->OnCommand(ID_ANM_ADD_EFFECT); });
    grabber.WithModal([&] { commands->OnCommand(ID_ANM_TOTAL_TIME); });
    commands->OnCommand(ID_ANM_SELECT_ALL);
    grabber.WithModal([&] { commands->OnCommand(ID_ANM_CHANGE_PROPERTIES); });

    // The properties bar's pages, for the animation's attributes and for its first picture.
    // Floated at its own size, so that the pictures hold the page and no empty room.
    frame.ShowPropertiesBar(true);
    CAnmPropertiesBar& bar = *frame.GetPropertiesBar();
    QDockWidget& dock = *frame.GetPropertiesDock();
    dock.setFloating(true);
    for (int row : {0, 1}) {
        for (int r = 0; r < doc->GetFrameCount(); ++r)
            doc->SelectRow(r, r == row);
        doc->SetCaretIndex(row);
        frame.OnIdle();
        dock.adjustSize();
        grabber.Save(bar, bar.HelpContext());
    }
    dock.setFloating(false);

    // The palette dialogs on the animation's palette, as the bar's buttons open them.
    const dColormap& palette = doc->GetAttributeFrame()->GetColormap();
    CAnmColorIndexDlg colours(&frame);
    colours.GetGrid()->SetColormap(palette);
    colours.GetGrid()->SetSelection(0);
    CAnmEditPaletteDlg editor(&frame);
    editor.GetGrid()->SetColormap(palette);
    editor.Start();
    CAnmPresetPaletteDlg presets(&frame);
    CAnmStartupDialog startup(true, &frame);
    for (QDialog* dialog : std::initializer_list<QDialog*>{&colours, &editor, &presets, &startup}) {
        dialog->show();
        grabber.SaveByHelp(*dialog);
        dialog->hide();
    }

    // Each page of the preferences and of the wizard.
    grabber.WithModal([&] { app.OnPreferences(); },
                      [&](QDialog& dialog) {
                          auto& sheet = static_cast<CAnmPreferenceSheet&>(dialog);
                          for (int page = 0; page < sheet.Tabs()->count(); ++page) {
                              sheet.Tabs()->setCurrentIndex(page);
                              grabber.SaveByHelp(sheet);
                          }
                      });
    CAnmDoc built;
    CAnmWizardSheet wizard(&built, nullptr, &frame);
    wizard.show();
    // Paths as a user's list shows them; nothing is read unless Preview or Finish is pressed.
    wizard.FilePage()->AddFiles({"/home/user/Pictures/sunrise.png", "/home/user/Pictures/noon.png",
                                 "/home/user/Pictures/sunset.png"});
    do
        grabber.SaveByHelp(wizard);
    while (wizard.Next());
    wizard.hide();

    CQarTwainSourceDlg scanner(
        {"test:0", "test:1"},
        {"Noname frontend-tester (test:0)", "Noname frontend-tester (test:1)"}, "test:0", &frame);
    scanner.show();
    grabber.SaveByHelp(scanner);
    scanner.hide();
    frame.hide();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) return RunPictureProgram(0, argv, take_pictures);
    sample = argv[3];
    return RunPictureProgram(3, argv, take_pictures);
}
