// make_composer_pictures <pictures folder> <manual folder>: the Composer's windows for its
// manual, opened the way a user opens them, on a document with a picture selected, and
// each saved under the help context its Help button asks for.
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

#include "composer/contents/bookmark_dlg.h"
#include "composer/dialogs/com_prop_sheet.h"
#include "composer/dialogs/com_wizard_dialog.h"
#include "composer/document/com_image.h"
#include "composer/document/composer_doc.h"
#include "composer/document/document_commands.h"
#include "composer/document/view_hints.h"
#include "composer/effect_dialogs/effect_dialog_registry.h"
#include "composer/effects/effect_table.h"
#include "composer/res/com_messages.h"
#include "composer/res/command_ids.h"
#include "composer/shell/composer_app.h"
#include "composer/shell/main_frame.h"
#include "help/pictures/window_grabber.h"
#include "platform/messages/message_bus.h"
#include "platform/settings/application_title.h"
#include "toolkit/twain/twain_source_dlg.h"

namespace {

/// A small landscape: sky, sun, hills; the picture the tools and effects are shown on.
CComImage* add_landscape(CComposerDoc& doc, int x, int y) {
    constexpr int kWidth = 240, kHeight = 160;
    // QImage leaves new pixels uninitialised, so the sky has to fill the whole rectangle before
    // anything else is painted. This format holds each pixel as one 0xAARRGGBB word, which lets
    // the loop below copy whole words.
    QImage scene(kWidth, kHeight, QImage::Format_ARGB32);
    QPainter painter(&scene);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, kHeight);
    sky.setColorAt(0, QColor(70, 130, 210));
    sky.setColorAt(1, QColor(250, 210, 150));
    painter.fillRect(scene.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 236, 120));
    painter.drawEllipse(QPointF(170, 50), 24, 24);
    painter.setBrush(QColor(60, 140, 70));
    // Both hills are ellipses that run past the bottom edge so that only their tops show: this one
    // spans rows 100 to 240 of a picture 160 high, leaving 60 rows visible.
    painter.drawEllipse(QRectF(-60, 100, 240, 140));
    painter.setBrush(QColor(40, 110, 60));
    painter.drawEllipse(QRectF(90, 115, 220, 120));
    painter.end();
    CComImage* image = doc.NewImageObject(kWidth, kHeight, x, y, true);
    dDirectImage* pixels = image->GetImage(kSourceImage);
    // Copied row by row, each side giving its own row address, so nothing depends on how either
    // image pads its rows.
    for (int row = 0; row < kHeight; ++row) {
        const auto* line = reinterpret_cast<const uint32_t*>(scene.constScanLine(row));
        std::copy(line, line + kWidth, pixels->pixels(row));
    }
    return image;
}

/// Every page of a wizard, each saved under the context F1 asks for on it.
void save_wizard_pages(WindowGrabber& grabber, QDialog& dialog) {
    auto* wizard = dynamic_cast<CComWizardDialog*>(&dialog);
    // On a failed cast only the note is left; WithModal still rejects the dialog after this
    // returns, so the run goes on.
    if (!wizard) {
        grabber.Note("a wizard did not come up");
        return;
    }
    // A logo shows its text on every page.
    if (auto* text = wizard->findChild<QPlainTextEdit*>()) {
        text->setPlainText("Web Logo");
        Settle(1500); // the page takes typed text after a pause
    }
    for (int page = 0; page < wizard->GetPageCount(); ++page) {
        // The page has to be active before both calls below: the grab shows whatever page is up,
        // and the picture must be filed under that page's context.
        wizard->SetActivePage(page);
        grabber.Save(*wizard, wizard->HelpContext());
    }
}

// Runs inside RunPictureProgram, which creates the QApplication beforehand and prints the notes
// afterwards. Every window made here is therefore gone before the QApplication is. A window that
// fails leaves a note and the rest are still tried; only a failed start ends the run early.
void take_pictures(WindowGrabber& grabber) {
    platform::SetApplicationTitle("Glyphon Designer");
    CComposerApp app;
    // None of these answers opens a window that would wait for a user: the path prompts return no
    // path, the save question gets a no, and message texts end up among the notes.
    app.SetPrompts(ComposerAppPrompts{
        [](const std::filesystem::path&) { return std::optional<std::filesystem::path>(); },
        [](const std::string&) { return std::optional<std::filesystem::path>(); },
        [](const std::string&) { return platform::SaveAnswer::no; },
        [&grabber](const QString& text) { grabber.Note(text.toStdString()); },
        {}});
    if (!app.InitInstance({"Composer"})) {
        grabber.Note("the Composer did not start");
        return;
    }
    CMainFrame& frame = *app.GetMainFrame();
    CComposerDoc& doc = *app.GetDocument();
    platform::CommandRouter& router = app.GetRouter();
    frame.resize(1024, 700);
    frame.show();
    // The two pictures lie side by side, this one from x = 300 to 540 and the next from 40 to 280,
    // so neither hides the other. Only the second is kept as the selection.
    add_landscape(doc, 300, 120);
    CComImage* picture = add_landscape(doc, 40, 40);
    doc.SelectObject(picture);
    doc.UpdateAllViews(nullptr, kHintCanvasChanged, nullptr);
    grabber.Save(frame, kHelpContextMainFrame);

    // The command does not return while its modal dialog is up. WithModal's 20 ms timer fires
    // inside the dialog's event loop, saves the picture and rejects the dialog, and only then does
    // Execute come back.
    grabber.WithModal([&] { router.Execute(ID_FILE_NEW_CANVAS); });
    router.Execute(ID_EDIT_SELECT_ALL); // Align lines up two or more
    grabber.WithModal([&] { router.Execute(ID_OBJECT_ALIGN); });
    // Select All has widened the selection, so it is narrowed to one picture again for the tools
    // and effects below.
    doc.SelectObject(picture);
    for (uint32_t tool : {ID_TOOL_COLOR_TONE, ID_TOOL_BRIGHTNESS, ID_TOOL_SHADOW, ID_TOOL_BUTTON})
        grabber.WithModal([&] { router.Execute(tool); });
    grabber.WithModal([&] { router.Execute(ID_TOOL_GRADATION); });

    for (int32_t id = kFirstEffectId; id <= kLastEffectId; ++id) {
        const EffectInfo* effect = FindEffectInfo(id);
        // Ids without an entry, a dialog or a registered dialog are skipped here, because
        // WithModal would wait for nothing and add a note for each. Effects that share a help
        // context still open, but Save keeps the first picture.
        if (effect && effect->dialog && HasRegisteredEffectDialog(effect->dialog))
            grabber.WithModal([&] { RunRegisteredEffectDialog(id, effect->dialog, &frame); });
    }
    for (uint32_t wizard : {kCmdLogoWizard, kCmdButtonWizard, kCmdFrameWizard})
        grabber.WithModal([&] { router.Execute(wizard); },
                          [&](QDialog& dialog) { save_wizard_pages(grabber, dialog); });

    // The bars and the modeless Cross dialog, each on its own.
    struct Pane {
        // The message and GetBar number the bars separately, so each entry must pair two values
        // that mean the same bar.
        uint32_t pane;
        FrameBar bar;
    };
    for (const Pane& shown : {Pane{kPaneRedEyes, FrameBar::RedEyes},
                              Pane{kPaneEffectPalette, FrameBar::EffectPalette}}) {
        platform::SendMessage(&frame, WM_COM_SHOWTOOLPANE, shown.pane, 0);
        QDockWidget* bar = frame.GetBar(shown.bar);
        if (bar) {
            // A docked bar gets its size from the frame's layout. Floating makes it a window of
            // its own, which adjustSize can then fit to its contents before the grab.
            bar->setFloating(true);
            bar->adjustSize();
            grabber.SaveByHelp(*bar);
            bar->hide();
        }
    }
    // WithModal looks for the active modal widget and would never see a modeless dialog, so this
    // one is saved directly.
    platform::SendMessage(&frame, WM_COM_SHOWTOOLPANE, kPaneCross, 0);
    if (QWidget* cross = frame.GetCrossDialog()) {
        grabber.SaveByHelp(*cross);
        cross->close();
    }

    CQarTwainSourceDlg scanner(
        {"test:0", "test:1"},
        {"Noname frontend-tester (test:0)", "Noname frontend-tester (test:1)"}, "test:0", &frame);
    // Opened with show, which returns at once, so the picture can be taken in the next statement
    // without WithModal. The bookmark dialog below works the same way.
    scanner.show();
    grabber.SaveByHelp(scanner);
    scanner.hide();
    CComBookmarkDlg bookmarks("", 0, &frame);
    bookmarks.show();
    grabber.SaveByHelp(bookmarks);
    bookmarks.hide();
    Settle();
    doc.SetModifiedFlag(false);
    frame.hide();
}

} // namespace

int main(int argc, char** argv) {
    // The exit status is 2 for a wrong argument count and 1 when the settings folder cannot be
    // made. Otherwise it is 0, even with notes or after the three-minute timeout.
    return RunPictureProgram(argc, argv, take_pictures);
}
