/*
 * Answers the command route for the ids that CComDocCommands handles and supplies the dialogs,
 * clipboard access and messages those commands ask for. The constructor builds the hooks once and
 * hands them to the commands object, which the three route methods then consult. The hooks are
 * closures over the parent widget, so their dialogs open when a hook is called, not when it is
 * made. A cancelled file or align dialog comes back as an empty optional.
 */
#include "composer/shell/document_command_target.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <memory>

#include <map>
#include <memory>

#include "composer/dialogs/com_align_dlg.h"
#include "composer/dialogs/com_wizard_dialog.h"
#include "composer/dialogs/file_dialog_folder.h"
#include "composer/dialogs/install_dialogs.h"
#include "composer/dialogs/preview_file_dialog.h"
#include "platform/clipboard/clipboard_check.h"
#include "platform/settings/application_title.h"

namespace {

/// The save dialog's filter: the document file (when offered) and the image types.
QString save_filter(bool with_document) {
    // The document type goes first when offered; the image types keep one order, because
    // starting_type takes the first of them as its default.
    QStringList entries;
    if (with_document) entries << QStringLiteral("Glyphon Files (*.mif)");
    entries << QStringLiteral("GIF Files (*.gif)")
            << QStringLiteral("JPEG Files (*.jpg *.jpeg *.jpe)")
            << QStringLiteral("PNG Files (*.png)") << QStringLiteral("Bitmap Files (*.bmp)");
    return entries.join(QStringLiteral(";;"));
}

/// The first extension a filter such as "PNG Files (*.png)" names, without its dot.
QString filter_suffix(const QString& filter) {
    // The search for the end starts at the star, so spaces in the description do not count: "JPEG
    // Files (*.jpg *.jpeg *.jpe)" has its star at 12 and the next space at 17, giving 17 - 12 - 2
    // = 3 characters, "jpg".
    const qsizetype star = filter.indexOf(QStringLiteral("*."));
    if (star < 0) return QString();
    const qsizetype end = filter.indexOf(QRegularExpression(QStringLiteral("[ )]")), star);
    return filter.mid(star + 2, end < 0 ? -1 : end - star - 2);
}

/// The file type last saved with each save dialog, by the dialog's title id.
using SavedTypes = std::map<int, QString>;

/// The type a save dialog starts on: the one saved with last, else the first image type.
QString starting_type(const SavedTypes& saved, int dialog_id, const QString& filters) {
    // A remembered type counts only if this call offers it: after a save as *.mif, the same dialog
    // id opened without the document type falls back to GIF.
    const auto last = saved.find(dialog_id);
    if (last != saved.end() && filters.split(QStringLiteral(";;")).contains(last->second))
        return last->second;
    // Built without the document type, so a first save starts on GIF even when *.mif is offered.
    return save_filter(false).section(QStringLiteral(";;"), 0, 0);
}

} // namespace

ComCommandHooks DefaultCommandHooks(QWidget* parent) {
    ComCommandHooks hooks;
    // The save dialogs start on the type the user saved with last in this window.
    auto saved_types = std::make_shared<SavedTypes>();
    hooks.save_file = [parent,
                       saved_types](int dialog_id, const std::string& title,
                                    bool with_document) -> std::optional<std::filesystem::path> {
        const QString filters = save_filter(with_document);
        QFileDialog dialog(parent, QString::fromStdString(title), FileDialogFolder(), filters);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        const QString type = starting_type(*saved_types, dialog_id, filters);
        dialog.selectNameFilter(type);
        // The chosen type decides the extension a bare name gets, and so the format written;
        // the dialog asks before replacing a file under that full name.
        dialog.setDefaultSuffix(filter_suffix(type));
        // The suffix set above fits only the starting type; switching from GIF to PNG must change
        // it from "gif" to "png", or a bare name would get the old extension.
        QObject::connect(
            &dialog, &QFileDialog::filterSelected, &dialog,
            [&dialog](const QString& filter) { dialog.setDefaultSuffix(filter_suffix(filter)); });
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        // Reached only after acceptance, so a cancelled dialog changes neither the remembered
        // folder nor the remembered type.
        RememberFileDialogFolder(dialog.selectedFiles().front());
        (*saved_types)[dialog_id] = dialog.selectedNameFilter();
        return dialog.selectedFiles().front().toStdString();
    };
    hooks.paste_file = [parent](const std::string& folder,
                                bool preview) -> std::optional<ComPasteFileChoice> {
        CQarPreviewFileDialog dialog(true, QString(), QString(), QString(), parent);
        dialog.setWindowTitle(QObject::tr("Paste File"));
        dialog.setDirectory(folder.empty() ? FileDialogFolder() : QString::fromStdString(folder));
        dialog.SetShowPreview(preview);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        // The preview switch travels back with the path, so a change to it is reported only when a
        // file is chosen.
        return ComPasteFileChoice{dialog.selectedFiles().front().toStdString(),
                                  dialog.GetShowPreview()};
    };
    hooks.align_dialog = [parent]() -> std::optional<int> {
        CComAlignDlg dialog(parent);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.GetChoice();
    };
    hooks.save_wizard = [parent](dDirectImage* canvas, dDirectImage* objects) {
        RunSaveWizard(parent, canvas, objects);
    };
    hooks.object_wizard = [parent](int kind) { return RunObjectWizard(parent, kind); };
    // The clipboard keeps ownership of the returned data; callers must not delete it or hold on to
    // it across event processing.
    hooks.clipboard = [] { return QGuiApplication::clipboard()->mimeData(); };
    // The check is made once with the hooks and held by shared pointer, so copies of this closure
    // ask the same object.
    hooks.can_paste = [check = std::make_shared<platform::ClipboardCheck>(
                           &CComposerDoc::CanPaste)] { return check->Offers(); };
    // Qt stacks override cursors, so each call with true needs a matching call with false.
    hooks.wait_cursor = [](bool on) {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    hooks.message = [parent](int, const std::string& text) {
        QMessageBox::warning(parent, QString::fromStdString(platform::ApplicationTitle()),
                             QString::fromStdString(text));
    };
    return hooks;
}

CComDocCommandTarget::CComDocCommandTarget(CComposerDoc& document, QWidget* parent)
    : commands_(document, DefaultCommandHooks(parent)) {}

bool CComDocCommandTarget::OnCommand(uint32_t id) {
    if (!CComDocCommands::Handles(id)) return false;
    // True means the id belongs here, not that the command succeeded; IsEnabled is not consulted
    // at this point.
    commands_.Run(id);
    return true;
}

bool CComDocCommandTarget::OnUpdateCommand(platform::CCmdUI& ui) {
    if (!CComDocCommands::Handles(ui.m_nID)) return false;
    ui.Enable(commands_.IsEnabled(ui.m_nID));
    return true;
}

bool CComDocCommandTarget::HasCommandHandler(uint32_t id) const {
    // Depends on the id alone, so a currently disabled command still counts as having a handler.
    return CComDocCommands::Handles(id);
}
