/*
 * Lets the user pick a fill from a colour grid, a gallery strip or a chooser dialog, and keeps the
 * pick as the page's single texture. SetMode() decides which of the two stacked views is visible
 * and what the choice line, the combo and the button show. Picks arrive as messages from the views
 * or through the button; they build a complete new texture, swap it in with replace_texture() and
 * then call changed(), which asks the sheet to apply the page. Switching the group only changes
 * the view, and the texture stays until something is picked.
 */
#include "composer/dialogs/com_prop_color_page.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "composer/dialogs/com_focus_static.h"
#include "composer/dialogs/com_item_view.h"
#include "composer/dialogs/preview_file_dialog.h"
#include "composer/document/com_dib.h"
#include "composer/document/com_tex_color.h"
#include "composer/document/com_tex_grad.h"
#include "composer/document/com_tex_image.h"
#include "composer/document/composer_doc.h"
#include "composer/document/document_paths.h"
#include "composer/document/mif_file.h"
#include "composer/res/com_messages.h"
#include "composer/widgets/com_color_button.h"
#include "composer/widgets/com_color_view.h"
#include "platform/files/cfile.h"
#include "platform/settings/settings_store.h"

namespace {

constexpr const char* kTextureSection = "Texture";

// The runtime class creates an object of the texture's actual class, so a gradation is copied as a
// gradation. `made` owns the object until the cast has succeeded; if it fails, the object is freed
// and null is returned.
std::unique_ptr<CComTexture> copy_of(const CComTexture& texture) {
    std::unique_ptr<platform::CObject> made(texture.GetRuntimeClass()->CreateObject());
    auto* copy = dynamic_cast<CComTexture*>(made.get());
    if (!copy) return nullptr;
    made.release();
    copy->CopyFrom(texture);
    return std::unique_ptr<CComTexture>(copy);
}

// One chooser shared by all pages, created on first use, so it can be set before any page exists.
CComPropColorPage::GradationChooser& gradation_chooser() {
    static CComPropColorPage::GradationChooser choose;
    return choose;
}

std::unique_ptr<CComTexture> colour_texture(uint32_t colour) {
    auto texture = std::make_unique<CComTexColor>();
    texture->SetColor1(colour);
    return texture;
}

} // namespace

QString ColourChoiceText(uint32_t colour) {
    // Red is the lowest byte: 0x0000FF gives "  R:255  G:  0  B:  0".
    return QString::asprintf("  R:%3d  G:%3d  B:%3d", int(colour & 0xFF), int(colour >> 8 & 0xFF),
                             int(colour >> 16 & 0xFF));
}

CComPropColorPage::CComPropColorPage(const QString& caption, const std::string& section,
                                     QWidget* parent)
    : CComStripPage(kTemplate, caption, parent), section_(section),
      texture_(colour_texture(0x0000FF)), combo_(new QComboBox), choice_(new QLabel),
      other_(new QPushButton) {
    // Filled before the combo's signal is connected further down, so filling it does not run
    // group_changed().
    LoadTextureCategories(combo_, categories_, items_);
    // The line names a texture by its title, which may be a file's name: shown as written.
    choice_->setTextFormat(Qt::PlainText);

    colour_view_ = new CComColorView(this, section_, FocusStatic());
    colour_view_->setObjectName(QStringLiteral("Color Item View"));
    colour_view_->setFocusPolicy(Qt::NoFocus);
    auto* strip = new CComItemView(this, &items_, mode_, true, FocusStatic());
    set_strip(strip);
    auto* views = new QVBoxLayout(FocusStatic());
    views->setContentsMargins(0, 0, 0, 0);
    views->addWidget(colour_view_);
    views->addWidget(strip);
    FocusStatic()->setMinimumWidth(colour_view_->sizeHint().width());
    // The height fits the taller of the two views, so the rows below stay in place when SetMode()
    // swaps them.
    FocusStatic()->setFixedHeight(std::max(colour_view_->sizeHint().height(), kStripHeight));

    auto* group_label = new QLabel(tr("&Group:"));
    group_label->setBuddy(combo_);
    auto* row = new QHBoxLayout;
    row->addWidget(group_label);
    row->addWidget(combo_, 1);
    row->addStretch(1);
    choice_->setFrameShape(QFrame::StyledPanel);
    choice_->setMinimumWidth(200);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(choice_, 1);
    bottom->addWidget(other_);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    layout->addLayout(row);
    layout->addWidget(FocusStatic());
    layout->addLayout(bottom);
    layout->addStretch();

    connect(combo_, &QComboBox::currentIndexChanged, this, [this] { group_changed(); });
    connect(other_, &QPushButton::clicked, this, [this] { other_clicked(); });
    on_message(WM_COM_SETCOLOR, [this](platform::WPARAM colour, platform::LPARAM) {
        colour_chosen(uint32_t(colour));
        return platform::LRESULT(0);
    });
    on_message(WM_COM_ITEMSELECTED,
               [this](platform::WPARAM index, platform::LPARAM) { return item_chosen(index); });

    SetMode(mode_, true, nullptr);
}

CComPropColorPage::~CComPropColorPage() = default;

// Null replaces nothing: the page keeps its texture, and the plain view shows that texture's first
// colour.
void CComPropColorPage::LoadTexture(const CComTexture* texture) {
    int mode = kPlainColour;
    if (texture && texture->IsKindOf(&CComTexGrad::runtimeClass))
        mode = kGradation;
    else if (texture && texture->IsKindOf(&CComTexImage::runtimeClass))
        mode = kTexture;
    SetMode(mode, true, texture);
}

// Without `select` the choice line stays empty and the views keep their own selection, since the
// texture held may belong to another group. When copying `texture` fails, the old one is kept, so
// texture_ does not become null here.
void CComPropColorPage::SetMode(int mode, bool select, const CComTexture* texture) {
    mode_ = mode;
    if (texture)
        if (std::unique_ptr<CComTexture> copy = copy_of(*texture)) texture_ = std::move(copy);
    choice_->clear();
    if (mode == kPlainColour) {
        colour_view_->show();
        strip()->hide();
        if (select) {
            colour_view_->SelectColor(texture_->GetColor1());
            choice_->setText(ColourChoiceText(texture_->GetColor1()));
        }
    } else {
        colour_view_->hide();
        strip()->show();
        strip()->SetGroup(mode);
        if (select) {
            // The gallery item is recognised by the texture's path. A texture with an empty path
            // matches no item, whatever the search returns; the strip's selection is then cleared
            // and the line stays blank.
            if (const CComGalleryItem* item = FindGalleryItem(items_, texture_->GetPathName());
                item && !texture_->GetPathName().empty()) {
                choice_->setText(QString::fromStdString(item->GetTitle()));
                strip()->SelectById(item->GetId());
            } else {
                strip()->ClearSelection(true);
            }
        }
    }
    if (select) {
        // Blocked so that this change does not come back through group_changed() as if the user
        // had picked a group.
        const QSignalBlocker quiet(combo_);
        SelectGalleryCategory(combo_, categories_, mode);
    }
    static const char* const kCaptions[] = {"&Other Colors...", "&Other Gradations...",
                                            "&Other Textures..."};
    // Mode 2 takes index 1, the gradations; the clamp keeps a category id outside 1 to 3 within
    // the array.
    other_->setText(tr(kCaptions[std::clamp(mode, 1, 3) - 1]));
    // Checked only here, so a chooser set later shows on the button at the next SetMode().
    other_->setEnabled(mode != kGradation || gradation_chooser());
}

void CComPropColorPage::OnSetActive() {
    // The page holds a texture from construction on, so its input counts as complete at once.
    wizard_buttons(true);
    CComStripPage::OnSetActive();
}

QWidget* CComPropColorPage::key_target() const {
    return mode_ == kPlainColour ? static_cast<QWidget*>(colour_view_) : strip();
}

void CComPropColorPage::strip_focused(bool focused) {
    // In plain colour mode the strip is hidden and must not take on the active look.
    if (mode_ != kPlainColour) CComStripPage::strip_focused(focused);
}

void CComPropColorPage::group_changed() {
    const int id = GetSelectedCategory(combo_, categories_);
    // -1 means that no category is selected. Picking the current group again is ignored, because
    // SetMode() would clear the choice line.
    if (id != -1 && id != mode_) SetMode(id, false, nullptr);
}

void CComPropColorPage::replace_texture(std::unique_ptr<CComTexture> texture) {
    // Ignoring null here keeps GetTexture() from returning null.
    if (texture) texture_ = std::move(texture);
}

void CComPropColorPage::changed() {
    // On a hidden page the new texture is kept, but the page is not marked as modified and the
    // sheet is not told.
    if (!isVisible()) return;
    SetModified(true);
    apply();
}

void CComPropColorPage::colour_chosen(uint32_t colour) {
    choice_->setText(ColourChoiceText(colour));
    replace_texture(colour_texture(colour));
    changed();
}

// Gradations and pictures differ on failure: a gradation is always followed by changed(), a
// picture only when it was loaded. An index past the items is refused with -1 before anything is
// touched.
platform::LRESULT CComPropColorPage::item_chosen(platform::WPARAM index) {
    if (index >= items_.size()) return -1;
    const CComGalleryItem& item = items_[index];
    choice_->setText(QString::fromStdString(item.GetTitle()));
    if (item.GetGroup() == kGradation) {
        load_gradation(item.GetPath());
        // Reported even when the file was no gradation: the object then gets its unchanged
        // texture again.
        changed();
    } else if (item.GetGroup() == kTexture && load_picture(item.GetPath())) {
        changed();
    }
    return 0;
}

// Any failure returns silently and leaves the current texture in place.
void CComPropColorPage::load_gradation(const std::string& path) {
    platform::CFile file;
    if (!file.Open(path, platform::CFile::modeRead)) return;
    CComMifFile mif(file);
    if (mif.ReadHeader() != 1) return;
    std::unique_ptr<CComTexture> background = mif.ReadBackground();
    if (!background || !background->IsKindOf(&CComTexGrad::runtimeClass)) return;
    // The path is what SetMode() later uses to find the item in the strip again.
    background->SetPathName(path);
    replace_texture(std::move(background));
}

bool CComPropColorPage::load_picture(const std::string& path) {
    auto picture = std::make_unique<CComDib>();
    int status = 0;
    std::string cause;
    if (!picture->LoadImageFile(path.c_str(), status, nullptr, &cause)) {
        tell(QString::fromStdString(FileFailureText(kFailReadFileText, path, cause)));
        return false;
    }
    auto texture = std::make_unique<CComTexImage>();
    texture->SetPathName(path);
    // After release() the texture holds the picture. It is swapped in only when complete, so a
    // failed load leaves the old texture.
    texture->SetImageObject(picture.release(), false);
    replace_texture(std::move(texture));
    return true;
}

void CComPropColorPage::other_clicked() {
    if (mode_ == kPlainColour) {
        COLORREF start = texture_->GetColor1();
        // The grid's selection, if there is one, takes precedence over the texture's first colour
        // as the dialog's starting colour. Cancelling leaves texture_ and the user colours
        // unchanged.
        if (colour_view_->GetSelectedColor(start)) choice_->setText(ColourChoiceText(start));
        const std::optional<COLORREF> chosen = CComColorButton::AskColor(start, this);
        if (!chosen) return;
        colour_view_->AddUserColor(*chosen);
        colour_chosen(*chosen);
        return;
    }
    if (mode_ == kGradation) {
        if (!gradation_chooser()) return;
        if (std::unique_ptr<CComTexture> gradient = gradation_chooser()(this)) {
            replace_texture(std::move(gradient));
            changed();
        }
        return;
    }
    if (mode_ != kTexture) return;
    std::optional<std::string> path;
    // A replaced chooser bypasses the dialog and its stored settings.
    if (choose_file_) {
        path = choose_file_();
    } else {
        CQarPreviewFileDialog dialog(true, QString(), QString(), QString(), this);
        const std::string folder =
            ReadAppRegistryString(kTextureSection, "Default directory", "", false);
        if (!folder.empty()) dialog.setDirectory(QString::fromStdString(folder));
        dialog.SetShowPreview(ReadAppRegistryDword(kTextureSection, "Preview On", 1, false) == 1);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
        path = dialog.selectedFiles().front().toStdString();
        // Folder and preview setting are stored only after a file was accepted, but before it is
        // read, so they are kept even if loading fails.
        WriteRegistryString(GetAppRegistryKey() + "\\" + kTextureSection, "Default directory",
                            GetPathFolder(*path));
        WriteAppRegistryDword(kTextureSection, "Preview On", dialog.GetShowPreview() ? 1 : 0);
    }
    if (path && load_picture(*path)) changed();
}

void CComPropColorPage::SetGradationChooser(GradationChooser choose) {
    gradation_chooser() = std::move(choose);
}

// Reads this class's own message_, not the one that CComStripPage::tell() uses.
void CComPropColorPage::tell(const QString& text) {
    if (message_)
        message_(text);
    else
        QMessageBox::warning(this, window()->windowTitle(), text);
}
