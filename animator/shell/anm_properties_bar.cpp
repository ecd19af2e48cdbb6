/*
 * Shows the properties of the document's caret frame and turns edits into undoable changes.
 * `OnUpdateCmdUI` polls the caret frame, switches the page and calls `load`, which fills the
 * controls and remembers the numbers shown. Edits arrive in `ApplyControl` and button clicks in
 * `OnButton`; both go through `live_document`, so nothing is applied while loading or to a frame
 * that has left the document. The apply and palette methods snapshot the frame before they change
 * it, hand over the snapshot once the change is accepted, then report the frame and commit the
 * step. `m_frame`, `m_loading` and `m_reload` are the state that ties these paths together.
 */
#include "animator/shell/anm_properties_bar.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <memory>

#include "animator/document/anm_doc.h"
#include "animator/document/anm_undo_snapshots.h"
#include "animator/document/attribute_frame.h"
#include "animator/document/comment_frame.h"
#include "animator/document/image_frame.h"
#include "animator/res/anm_strings.h"
#include "animator/shell/anm_command_ids.h"
#include "animator/shell/anm_palette_dialogs.h"
#include "animator/shell/anm_palette_grid.h"
#include "animator/views/anm_color_button.h"
#include "animator/views/anm_format.h"
#include "animator/views/anm_view.h"
#include "core/model/colormap.h"
#include "platform/dialogs/plain_text_edit.h"

namespace {

QString text(uint32_t id) {
    return QString::fromStdString(LoadAnmString(id));
}

/// The property that keeps the value a number box showed when its page was loaded.
constexpr char kLoadedValue[] = "loadedValue";

/// A number box whose arrows (and arrow keys) apply at once, as a released spin button does;
/// typed values apply when the box is left or Enter is pressed. Undo and Redo keys go to the
/// animation unless the box has its own typing to undo or redo.
class ApplySpinBox : public QSpinBox {
  public:
    // The text field is a separate widget that gets keys before the box does, so the box has to
    // filter its events as well as override its own `event`.
    ApplySpinBox(QWidget* parent, std::function<void()> apply)
        : QSpinBox(parent), apply_(std::move(apply)) {
        lineEdit()->installEventFilter(this);
    }

    // The base call must come first: `apply_` reads the new value from the box. Applying may
    // reload the box, so the value can differ from the stepped one when this returns.
    void stepBy(int steps) override {
        QSpinBox::stepBy(steps);
        apply_();
    }

  protected:
    // The key reaches the text field first and then the box, which hands it to the field
    // again; both must leave it to the window's shortcut.
    bool event(QEvent* event) override { return leaves_to_window(event) || QSpinBox::event(event); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        return (watched == lineEdit() && leaves_to_window(event)) ||
               QSpinBox::eventFilter(watched, event);
    }

  private:
    // Qt sends ShortcutOverride to ask whether the focused widget wants a key before shortcuts see
    // it. Answering true here ends the handling without accepting the event, so the key is free
    // for the window's shortcut. With own typing to undo or redo the answer is false and the
    // normal handling claims the key.
    bool leaves_to_window(QEvent* event) const {
        if (event->type() != QEvent::ShortcutOverride) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        return (key->matches(QKeySequence::Undo) && !lineEdit()->isUndoAvailable()) ||
               (key->matches(QKeySequence::Redo) && !lineEdit()->isRedoAvailable());
    }

    std::function<void()> apply_;
};

} // namespace

// The pages are added in the order of the page numbers, because `show_page` passes the page
// straight to the stack and `GetCaption` uses it as an index too. The empty page must stay last:
// it is reached as count - 1.
CAnmPropertiesBar::CAnmPropertiesBar(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(build_attribute_page());
    m_stack->addWidget(build_image_page());
    m_stack->addWidget(build_comment_page());
    // Without a current frame the bar stays where it is, empty; so it starts.
    m_stack->addWidget(new QWidget(this));
    m_stack->setCurrentIndex(m_stack->count() - 1);
    layout->addWidget(m_stack);
    setWindowTitle(text(IDS_ANM_BAR_PROPERTIES));
    AnmPropertiesPrompts prompts;
    // Accepting the dialog without a selected cell gives -1, which `choose_index` treats like a
    // cancel.
    prompts.pick_index = [this](const dColormap& palette, int selected) -> std::optional<int> {
        CAnmColorIndexDlg dialog(this);
        dialog.GetGrid()->SetColormap(palette);
        dialog.GetGrid()->SetSelection(selected);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.GetGrid()->GetSelection();
    };
    // The result pairs the edited colours with the dialog's remap choice. The grid is filled
    // before `Start` is called.
    prompts.edit_palette =
        [this](const dColormap& palette) -> std::optional<std::pair<dColormap, bool>> {
        CAnmEditPaletteDlg dialog(this);
        dialog.GetGrid()->SetColormap(palette);
        dialog.Start();
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        dColormap edited;
        dialog.GetGrid()->ToColormap(edited);
        return std::pair{edited, dialog.GetRemap()};
    };
    // Closing the box in a way other than Yes counts as no.
    prompts.ask_yes_no = [this](uint32_t id) {
        return QMessageBox::question(this, GetCaption(), text(id)) == QMessageBox::Yes;
    };
    prompts.adopt_frame_palette = [](CAnmDoc& doc, ImageFrame& frame) {
        doc.AdoptFramePalette(frame);
    };
    m_prompts = std::move(prompts);
}

void CAnmPropertiesBar::SetPrompts(AnmPropertiesPrompts prompts) {
    // Keeps the default of every prompt the caller leaves empty.
    if (prompts.pick_index) m_prompts.pick_index = std::move(prompts.pick_index);
    if (prompts.edit_palette) m_prompts.edit_palette = std::move(prompts.edit_palette);
    if (prompts.ask_yes_no) m_prompts.ask_yes_no = std::move(prompts.ask_yes_no);
    if (prompts.adopt_frame_palette)
        m_prompts.adopt_frame_palette = std::move(prompts.adopt_frame_palette);
}

// The id serves twice, as the object name for `button` and as the argument of `OnButton`.
// Auto-default is off so that Enter in a field cannot press the button when the bar sits in a
// dialog.
QPushButton* CAnmPropertiesBar::add_button(int id, const QString& label) {
    auto* button = new QPushButton(label, this);
    button->setObjectName(QString::number(id));
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, id] { OnButton(id); });
    return button;
}

// Ids used with `show_entry` must be created here, since that method casts the button it finds to
// `CAnmColorButton`.
CAnmColorButton* CAnmPropertiesBar::add_colour_button(int id) {
    auto* button = new CAnmColorButton(this);
    button->setObjectName(QString::number(id));
    button->setFixedWidth(40);
    connect(button, &QPushButton::clicked, this, [this, id] { OnButton(id); });
    return button;
}

QPushButton* CAnmPropertiesBar::button(int id) const {
    return findChild<QPushButton*>(QString::number(id));
}

// The id is the object name and also selects the case in the apply methods. The range given is a
// starting point for some boxes; `load` narrows or shifts it to suit the frame.
QSpinBox* CAnmPropertiesBar::add_spin(int id, int low, int high) {
    auto* box = new ApplySpinBox(this, [this, id] { ApplyControl(id); });
    box->setObjectName(QString::number(id));
    box->setRange(low, high);
    box->setKeyboardTracking(false);
    // Enter emits this, and leaving the box emits it again. After the first, `load` has refreshed
    // the remembered number, so the second finds the box unchanged and records no further step.
    connect(box, &QSpinBox::editingFinished, this, [this, id] { ApplyControl(id); });
    return box;
}

// `clicked` reports the user's action and not `setChecked`, so filling the page does not apply
// anything.
QCheckBox* CAnmPropertiesBar::add_check(int id, const QString& label) {
    auto* box = new QCheckBox(label, this);
    box->setObjectName(QString::number(id));
    connect(box, &QCheckBox::clicked, this, [this, id] { ApplyControl(id); });
    return box;
}

QWidget* CAnmPropertiesBar::build_attribute_page() {
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    form->addRow(add_check(kPropAutoSize, tr("Auto Size")));
    form->addRow(tr("Width"), add_spin(kPropScreenWidth, 0, 65535));
    form->addRow(tr("Height"), add_spin(kPropScreenHeight, 0, 65535));
    auto* palette = new QHBoxLayout;
    palette->addWidget(add_check(kPropGlobalPalette, tr("Global Palette")));
    m_colours = new QLabel(page);
    palette->addWidget(m_colours);
    palette->addWidget(add_button(kPropGlobalEdit, tr("Edit...")));
    form->addRow(palette);
    auto* background = new QHBoxLayout;
    background->addWidget(new QLabel(tr("Index"), page));
    background->addWidget(add_spin(kPropBackgroundIndex, 0, 255));
    CAnmColorButton* pick = add_colour_button(kPropBackgroundButton);
    pick->setToolTip(tr("Select from Palette"));
    background->addWidget(pick);
    form->addRow(tr("Background Color"), background);
    auto* repeat = new QHBoxLayout;
    // The group makes the two radio buttons exclude each other; it carries no ids, since each
    // button passes its own to `ApplyControl`.
    auto* group = new QButtonGroup(page);
    for (const auto& [id, label] : {std::pair{int(kPropInfinite), tr("Infinite")},
                                    std::pair{int(kPropFinite), tr("finite")}}) {
        auto* button = new QRadioButton(label, page);
        button->setObjectName(QString::number(id));
        group->addButton(button);
        // The init capture makes a copy of the structured binding, which C++17 does not allow a
        // lambda to capture directly.
        connect(button, &QRadioButton::clicked, this, [this, id = id] { ApplyControl(id); });
        repeat->addWidget(button);
    }
    repeat->addWidget(add_spin(kPropLoopCount, 1, 65535));
    repeat->addWidget(new QLabel(tr("times"), page));
    form->addRow(tr("Repeat"), repeat);
    return page;
}

QWidget* CAnmPropertiesBar::build_image_page() {
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    auto* size = new QHBoxLayout;
    size->addWidget(add_spin(kPropWidth, 1, 2048));
    size->addWidget(new QLabel(tr("Height"), page));
    size->addWidget(add_spin(kPropHeight, 1, 2048));
    form->addRow(tr("Width"), size);
    auto* position = new QHBoxLayout;
    position->addWidget(add_spin(kPropLeft, -2048, 2048));
    position->addWidget(new QLabel(tr("Y"), page));
    position->addWidget(add_spin(kPropTop, -2048, 2048));
    form->addRow(tr("X"), position);
    // Milliseconds in the box, tens of milliseconds in the frame: the limit 655350 stands for
    // 65535, and one arrow step of 10 is one unit.
    auto* delay = add_spin(kPropDelay, 0, 655350);
    delay->setSingleStep(10);
    delay->setSuffix(tr(" msec"));
    form->addRow(tr("Delay Time"), delay);
    auto* transparency = new QHBoxLayout;
    transparency->addWidget(add_check(kPropTransparent, tr("Transparency")));
    transparency->addWidget(new QLabel(tr("Index"), page));
    transparency->addWidget(add_spin(kPropTransparentIndex, 0, 255));
    CAnmColorButton* choose = add_colour_button(kPropTransparentButton);
    choose->setToolTip(tr("Select from Palette"));
    transparency->addWidget(choose);
    QPushButton* pick = add_button(kPropPickTransparent, tr("Pick"));
    pick->setToolTip(tr("Click the colour in the animation"));
    transparency->addWidget(pick);
    form->addRow(transparency);
    auto* local = new QHBoxLayout;
    local->addWidget(add_check(kPropLocalPalette, tr("Use local palette.")));
    local->addWidget(add_button(kPropLocalEdit, tr("Edit...")));
    form->addRow(local);
    form->addRow(add_check(kPropInterlace, tr("Interlace")));
    m_disposal = new QComboBox(page);
    m_disposal->addItems({tr("Not Defined"), tr("Leave the Image As Is"),
                          tr("Restore to Background Color"), tr("Restore to Previous State")});
    // `activated` comes from the user's choice and not from `setCurrentIndex`. It also comes when
    // the same item is chosen again, which `unchanged` then catches.
    connect(m_disposal, &QComboBox::activated, this, [this] { ApplyControl(kPropDisposal); });
    form->addRow(tr("Disposal Method"), m_disposal);
    return page;
}

QWidget* CAnmPropertiesBar::build_comment_page() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    m_comment = new platform::PlainTextEdit(page);
    // `textChanged` also fires when code sets the text, hence the flag. Typing applies at once
    // here, without waiting for the field to be left.
    connect(m_comment, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading) ApplyControl(kPropComment);
    });
    layout->addWidget(m_comment);
    return page;
}

// Finds a box on any page, shown or not, and returns null if the id belongs to another kind of
// control. `unchanged` relies on that null.
QSpinBox* CAnmPropertiesBar::spin(int id) const {
    return findChild<QSpinBox*>(QString::number(id));
}

QCheckBox* CAnmPropertiesBar::check(int id) const {
    return findChild<QCheckBox*>(QString::number(id));
}

QRadioButton* CAnmPropertiesBar::radio(int id) const {
    return findChild<QRadioButton*>(QString::number(id));
}

// The page number indexes the table, so its order must match that of the pages; `pageNone` is
// handled before the table is read.
QString CAnmPropertiesBar::GetCaption() const {
    static constexpr uint32_t kCaptions[] = {IDS_ANM_BAR_ATTRIBUTES, IDS_ANM_BAR_IMAGE,
                                             IDS_ANM_BAR_COMMENTS};
    return text(m_page == pageNone ? IDS_ANM_BAR_PROPERTIES : kCaptions[m_page]);
}

// Follows the page shown, with the same table order as `GetCaption`; the empty page has its own
// number, 128.
uint32_t CAnmPropertiesBar::HelpContext() const {
    static constexpr int kPages[] = {kAttributePageTemplate, kImagePageTemplate,
                                     kCommentPageTemplate};
    return kAnmHelpContextBase + uint32_t(m_page == pageNone ? 128 : kPages[m_page]);
}

// Meant to be called again and again: it does little unless the caret frame, the page or
// `m_reload` changed. With no source, document or caret frame, or with a frame of another kind,
// the empty page is shown.
void CAnmPropertiesBar::OnUpdateCmdUI() {
    CAnmDoc* doc = m_source ? m_source() : nullptr;
    AnmFrame* frame = doc ? doc->GetCaretFrame() : nullptr;
    const int page = !frame                 ? pageNone
                     : frame->IsAttribute() ? pageAttribute
                     : frame->IsImage()     ? pageImage
                     : frame->IsComment()   ? pageComment
                                            : pageNone;
    // Must precede the comparison below, because a page change clears `m_frame` and so forces a
    // load.
    show_page(page);
    if (page == pageNone) return;
    // The old pointer is compared but not followed, since its frame may be gone by now. `m_reload`
    // covers the case where the frame is the same but an edit changed its values.
    if (frame != m_frame || m_reload) {
        m_frame = frame;
        load();
    }
    m_reload = false;
}

// Clearing `m_frame` makes `live_document` return null, so the controls of the new page cannot act
// on the previous page's frame before `load` has run.
void CAnmPropertiesBar::show_page(int page) {
    if (page == m_page) return;
    m_page = page;
    m_frame = nullptr;
    m_stack->setCurrentIndex(page == pageNone ? m_stack->count() - 1 : page);
    setWindowTitle(GetCaption());
    if (parentWidget()) parentWidget()->setWindowTitle(GetCaption());
}

// Copies the frame into the page's controls; `m_frame` must be set and alive. Ranges that depend
// on the frame are mostly set before the values, because a box clamps what it is given.
void CAnmPropertiesBar::load() {
    // While this is set `live_document` returns null, so a control that signals in spite of the
    // blockers still applies nothing.
    m_loading = true;
    const QSignalBlocker blockStack(m_stack);
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    // Covers nested widgets as well, including the text fields inside the number boxes. The
    // blockers live until they are cleared near the end.
    for (QWidget* child : findChildren<QWidget*>())
        blockers.push_back(std::make_unique<QSignalBlocker>(child));
    if (m_frame->IsAttribute()) {
        const auto* a = static_cast<AttributeFrame*>(m_frame);
        check(kPropAutoSize)->setChecked(a->IsAutoSize());
        spin(kPropScreenWidth)->setValue(a->GetWidth());
        spin(kPropScreenHeight)->setValue(a->GetHeight());
        m_colours->setText(a->HasGlobalPalette()
                               ? QString::fromStdString(FormatText(
                                     LoadAnmString(IDS_ANM_COLORS_FORMAT), a->GetColormap().size()))
                               : QString());
        check(kPropGlobalPalette)->setChecked(a->HasGlobalPalette());
        const int count = a->GetColormap().size();
        // A palette of 16 colours allows 0..15. Without a global palette, or with an empty one,
        // the full 0..255 is kept.
        spin(kPropBackgroundIndex)
            ->setRange(0, a->HasGlobalPalette() && count > 0 ? count - 1 : 255);
        spin(kPropBackgroundIndex)->setValue(a->HasGlobalPalette() ? a->GetBackgroundIndex() : 0);
        // An index past the last colour has no entry to show; the button then keeps its colour.
        if (a->HasGlobalPalette() && a->GetBackgroundIndex() < count) {
            show_entry(kPropBackgroundButton, a->GetColormap()[a->GetBackgroundIndex()]);
        }
        radio(a->IsInfinite() ? kPropInfinite : kPropFinite)->setChecked(true);
        spin(kPropLoopCount)->setValue(a->GetLoopCount());
    } else if (m_frame->IsImage()) {
        const auto* f = static_cast<ImageFrame*>(m_frame);
        const AttributeFrame* owner = f->GetOwner();
        spin(kPropWidth)->setValue(f->GetWidth());
        spin(kPropHeight)->setValue(f->GetHeight());
        // The position may run from just off the left or top edge to the far edge of the screen. A
        // frame 100 wide on a screen 320 wide gets -100..320; without an owner the upper limit is
        // 2048.
        spin(kPropLeft)->setRange(-f->GetWidth(), owner ? owner->GetWidth() : 2048);
        spin(kPropTop)->setRange(-f->GetHeight(), owner ? owner->GetHeight() : 2048);
        spin(kPropLeft)->setValue(f->GetLeft());
        spin(kPropTop)->setValue(f->GetTop());
        spin(kPropDelay)->setValue(f->GetDelay() * 10);
        check(kPropTransparent)->setChecked(f->IsTransparent());
        spin(kPropTransparentIndex)->setValue(f->GetTransparentIndex());
        check(kPropInterlace)->setChecked(f->IsInterlaced());
        check(kPropLocalPalette)->setChecked(f->HasLocalPalette());
        dColormap palette;
        if (f->IsTransparent() && f->GetPalette(palette) > 0) {
            spin(kPropTransparentIndex)->setRange(0, palette.size() - 1);
            // The index may lie beyond the colours, so it is tested before the palette is read.
            if (f->GetTransparentIndex() < palette.size()) {
                show_entry(kPropTransparentButton, palette[f->GetTransparentIndex()]);
            }
        }
        m_disposal->setCurrentIndex(f->GetDisposal());
    } else if (m_frame->IsComment()) {
        m_comment->setPlainText(
            QString::fromStdString(static_cast<CommentFrame*>(m_frame)->GetText()));
    }
    // Remembers what the boxes hold after clamping, not the frame's own numbers. If a box cut 300
    // down to 255, leaving it untouched compares 255 with 255 and records nothing.
    for (QSpinBox* box : findChildren<QSpinBox*>()) {
        box->setProperty(kLoadedValue, box->value());
        // The text shown is the frame's now; typing before it is no longer the field's to
        // undo, so Undo goes to the animation.
        if (auto* edit = box->findChild<QLineEdit*>()) edit->setText(edit->text());
    }
    m_disposal->setProperty(kLoadedValue, m_disposal->currentIndex());
    blockers.clear();
    m_loading = false;
    // Comes after the values are in place, because it reads the check boxes and radio buttons.
    enable_controls();
}

// Packs the entry as 0x00BBGGRR, red lowest: r 255, g 128, b 0 becomes 0x000080FF.
void CAnmPropertiesBar::show_entry(int id, const dColorPacket& entry) {
    static_cast<CAnmColorButton*>(button(id))
        ->SetColor(uint32_t(entry.r) | uint32_t(entry.g) << 8 | uint32_t(entry.b) << 16);
}

// Decides from the controls' state and not from the frame, so the controls must already show the
// frame's values. Pages other than the current frame's are left alone, and the comment page has
// nothing to grey.
void CAnmPropertiesBar::enable_controls() {
    if (!m_frame) return;
    if (m_frame->IsAttribute()) {
        const bool manual = !check(kPropAutoSize)->isChecked();
        spin(kPropScreenWidth)->setEnabled(manual);
        spin(kPropScreenHeight)->setEnabled(manual);
        spin(kPropLoopCount)->setEnabled(radio(kPropFinite)->isChecked());
        const bool global = check(kPropGlobalPalette)->isChecked();
        for (int id : {kPropBackgroundIndex})
            spin(id)->setEnabled(global);
        for (int id : {kPropBackgroundButton, kPropGlobalEdit})
            button(id)->setEnabled(global);
    } else if (m_frame->IsImage()) {
        const bool transparent = check(kPropTransparent)->isChecked();
        spin(kPropTransparentIndex)->setEnabled(transparent);
        button(kPropTransparentButton)->setEnabled(transparent);
        button(kPropPickTransparent)->setEnabled(transparent);
        button(kPropLocalEdit)->setEnabled(check(kPropLocalPalette)->isChecked());
    }
}

// Gives the document only while an edit may go ahead, otherwise null. The source is asked afresh
// and `FindFrame` confirms that the document still has the frame, so callers should call this
// before they follow `m_frame`, and again after a dialog.
CAnmDoc* CAnmPropertiesBar::live_document() const {
    if (m_loading || !m_frame) return nullptr;
    CAnmDoc* doc = m_source ? m_source() : nullptr;
    return doc && doc->FindFrame(m_frame) ? doc : nullptr;
}

// Compares number boxes and the disposal list with what `load` remembered. Check boxes, radio
// buttons and push buttons have no number box under their id, so they are reported as changed and
// go on to be applied.
bool CAnmPropertiesBar::unchanged(int id) const {
    if (id == kPropDisposal)
        return m_disposal->currentIndex() == m_disposal->property(kLoadedValue).toInt();
    const QSpinBox* box = spin(id);
    return box && box->value() == box->property(kLoadedValue).toInt();
}

// Entry point for edits from the controls. Frame type picks the apply method, which returns false
// for a refused value or an id it does not know. An accepted comment is the one result that is not
// reloaded: setting the text again would move the cursor and drop the field's undo history in the
// middle of typing.
void CAnmPropertiesBar::ApplyControl(int id) {
    CAnmDoc* doc = live_document();
    // A field left as it was loaded records no step.
    if (!doc || unchanged(id)) return;
    bool applied = false;
    if (m_frame->IsAttribute())
        applied = apply_attribute(*doc, id);
    else if (m_frame->IsImage())
        applied = apply_image(*doc, id);
    else if (m_frame->IsComment())
        applied = apply_comment(*doc);
    // A refused value goes back to what the frame keeps; an applied one may have moved
    // other values (a refitted screen), so both reload.
    if (!applied || m_frame->IsAttribute() || m_frame->IsImage()) load();
}

// Handles the buttons that open a dialog or start a picking. Ids that do not fit the frame, or
// palette buttons for an attribute frame without a global palette, do nothing but reload the page.
void CAnmPropertiesBar::OnButton(int id) {
    CAnmDoc* doc = live_document();
    if (!doc) return;
    if (m_frame->IsAttribute()) {
        const auto& attribute = *static_cast<AttributeFrame*>(m_frame);
        if (id == kPropBackgroundButton && attribute.HasGlobalPalette())
            choose_index(id, kPropBackgroundIndex, attribute.GetColormap(),
                         attribute.GetBackgroundIndex());
        else if (id == kPropGlobalEdit && attribute.HasGlobalPalette())
            edit_global_palette(*doc);
    } else if (m_frame->IsImage()) {
        auto* frame = static_cast<ImageFrame*>(m_frame);
        // Filled by `GetPalette` in the condition below, and only when the transparent colour's
        // button was pressed. A frame with no colours opens no dialog.
        dColormap palette;
        if (id == kPropTransparentButton && frame->GetPalette(palette) > 0)
            choose_index(id, kPropTransparentIndex, palette, frame->GetTransparentIndex());
        else if (id == kPropLocalEdit)
            edit_local_palette(*doc);
        else if (CAnmView* view = m_view ? m_view() : nullptr; view && id == kPropPickTransparent)
            view->BeginPickTransparent(frame);
    }
    // A dialog may have ended with the frame gone (its animation closed meanwhile).
    if (live_document()) load();
}

// Puts the chosen index into the number box and applies it under the button's id, because the
// apply methods read the index from the box for either id. Passing the box's id would make
// `unchanged` part of the decision. `ApplyControl` looks up the live document again, which matters
// after a dialog.
void CAnmPropertiesBar::choose_index(int button, int box, const dColormap& palette, int current) {
    const std::optional<int> chosen = m_prompts.pick_index(palette, current);
    // No value means cancelled, a negative one that no cell was selected; both leave the frame
    // alone.
    if (!chosen || *chosen < 0) return;
    {
        const QSignalBlocker block(spin(box));
        spin(box)->setValue(*chosen);
    }
    ApplyControl(button);
}

void CAnmPropertiesBar::keyPressEvent(QKeyEvent* event) {
    // Esc on the image page ends a picking of the transparent colour under way.
    if (event->key() == Qt::Key_Escape && m_page == pageImage) {
        if (CAnmView* view = m_view ? m_view() : nullptr; view && view->IsPicking())
            view->EndPickTransparent();
        // Esc is consumed on the image page even when no picking is under way, so it does not
        // travel on to the parent.
        return;
    }
    QWidget::keyPressEvent(event);
}

// Applies one control to the attribute frame. An unknown id or a refused value returns before
// anything is added to the undo list, and the unused snapshot is freed on return.
bool CAnmPropertiesBar::apply_attribute(CAnmDoc& doc, int id) {
    auto* frame = static_cast<AttributeFrame*>(m_frame);
    // Must be created before the switch, since it has to capture the frame as it was.
    auto action = std::make_unique<CAnmUndoAttributes>(frame);
    bool ok = true;
    switch (id) {
    case kPropAutoSize:
        frame->SetAutoSize(check(id)->isChecked());
        break;
    case kPropScreenWidth:
        ok = frame->SetWidth(spin(id)->value());
        break;
    case kPropScreenHeight:
        ok = frame->SetHeight(spin(id)->value());
        break;
    case kPropGlobalPalette:
        frame->SetGlobalPalette(check(id)->isChecked());
        break;
    // The box and the colour button share a case; `choose_index` has already put the picked index
    // into the box.
    case kPropBackgroundIndex:
    case kPropBackgroundButton:
        ok = frame->SetBackgroundIndex(spin(kPropBackgroundIndex)->value());
        break;
    case kPropInfinite:
        frame->SetInfinite(true);
        break;
    case kPropFinite:
        frame->SetInfinite(false);
        break;
    case kPropLoopCount:
        ok = frame->SetLoopCount(spin(id)->value());
        break;
    default:
        return false;
    }
    if (!ok) return false;
    // The snapshot is handed over before the document's follow-up work, and `CommitUndoStep` comes
    // after that work, so the step is closed once everything is done.
    doc.AddUndoAction(std::move(action));
    if (id == kPropAutoSize) doc.AutoSizeScreen();
    if (id == kPropScreenWidth || id == kPropScreenHeight) doc.SanitizeImageFrames();
    if (id == kPropGlobalPalette) doc.ApplyGlobalPaletteFlag();
    // Makes the next `OnUpdateCmdUI` load the page again although the frame pointer is the same.
    m_reload = true;
    doc.FrameChanged(frame);
    doc.CommitUndoStep();
    return true;
}

// Applies one control to the image frame, with a snapshot taken first. Unlike `apply_attribute`, a
// refused value does not return at once, because a change of size or position is followed by a
// refit in either case.
bool CAnmPropertiesBar::apply_image(CAnmDoc& doc, int id) {
    auto* frame = static_cast<ImageFrame*>(m_frame);
    auto action = std::make_unique<CAnmUndoImageFrame>(frame);
    bool ok = true;
    bool fits = false;
    switch (id) {
    case kPropWidth:
        // The comma runs two assignments: the setter's answer goes into `ok`, and `fits` becomes
        // true whatever that answer was.
        ok = frame->SetWidth(spin(id)->value(), false), fits = true;
        break;
    case kPropHeight:
        ok = frame->SetHeight(spin(id)->value(), false), fits = true;
        break;
    case kPropLeft:
        ok = frame->SetLeft(spin(id)->value(), false), fits = true;
        break;
    case kPropTop:
        ok = frame->SetTop(spin(id)->value(), false), fits = true;
        break;
    case kPropDelay:
        // Integer division turns milliseconds into tens: 125 gives 12, and the reload then shows
        // 120.
        ok = frame->SetDelay(spin(id)->value() / 10);
        break;
    case kPropTransparent:
        ok = frame->SetTransparent(check(id)->isChecked());
        break;
    case kPropTransparentIndex:
    case kPropTransparentButton:
        ok = frame->SetTransparentIndex(spin(kPropTransparentIndex)->value());
        break;
    case kPropLocalPalette:
        // Ticking just sets the flag, while unticking has conditions and may ask the user. If that
        // is refused, `ApplyControl` reloads and the tick comes back.
        ok =
            check(id)->isChecked() ? frame->SetLocalPalette(true) : drop_local_palette(doc, *frame);
        break;
    case kPropInterlace:
        frame->SetInterlace(check(id)->isChecked());
        break;
    case kPropDisposal:
        ok = frame->SetDisposal(m_disposal->currentIndex());
        break;
    default:
        return false;
    }
    if (ok) doc.AddUndoAction(std::move(action));
    // Size and position refit the screen even when the value was refused.
    if (fits) doc.AutoSizeScreen();
    if (ok) {
        m_reload = true;
        doc.FrameChanged(frame);
    }
    // Runs after a refusal too, since `AutoSizeScreen` may have been called by then.
    doc.CommitUndoStep();
    return ok;
}

// Does not set `m_reload`, unlike the other apply methods, so the text is not loaded over what the
// user is typing. If `SetText` refuses, no step is recorded and the field returns to the frame's
// text.
bool CAnmPropertiesBar::apply_comment(CAnmDoc& doc) {
    auto* frame = static_cast<CommentFrame*>(m_frame);
    auto action = std::make_unique<CAnmUndoComment>(frame);
    if (!frame->SetText(m_comment->toPlainText().toStdString())) return false;
    doc.AddUndoAction(std::move(action));
    doc.FrameChanged(frame);
    doc.CommitUndoStep();
    return true;
}

// Moves the frame from its own palette to the global one, and returns false if it keeps its own.
// The document must have an attribute frame, as the pointer is followed without a test.
bool CAnmPropertiesBar::drop_local_palette(CAnmDoc& doc, ImageFrame& frame) {
    const AttributeFrame& owner = *doc.GetAttributeFrame();
    if (!owner.HasGlobalPalette() && m_prompts.adopt_frame_palette)
        m_prompts.adopt_frame_palette(doc, frame);
    // Asked a second time because the prompt above may have given the document a global palette;
    // `owner` is a reference and shows the new state.
    if (!owner.HasGlobalPalette()) return false;
    // The question is asked only when the frame's colours differ from the global ones, since equal
    // palettes lose nothing.
    if (!frame.HasPalette(owner.GetColormap()) &&
        !m_prompts.ask_yes_no(IDS_ANM_MSG_PALETTE_DIFFERS))
        return false;
    return frame.SetLocalPalette(false);
}

// Cancelling the dialog or answering no leaves the document untouched, because both come before
// the snapshot and the first change.
void CAnmPropertiesBar::edit_global_palette(CAnmDoc& doc) {
    AttributeFrame& attribute = *doc.GetAttributeFrame();
    const auto edited = m_prompts.edit_palette(attribute.GetColormap());
    if (!edited) return;
    // True once one image frame has no local palette: it draws with the global colours, so the
    // edit would affect it and the user is asked first.
    bool shared = false;
    for (const AnmFrame* frame : doc.GetFrames())
        shared |= frame->IsImage() && !static_cast<const ImageFrame*>(frame)->HasLocalPalette();
    if (shared && !m_prompts.ask_yes_no(IDS_ANM_MSG_GLOBAL_PALETTE_EDIT)) return;
    // The background's colour is copied before `SetColormap` replaces the entries; afterwards the
    // same index may hold another colour.
    const int background = attribute.GetBackgroundIndex();
    const bool hadBackground = background < attribute.GetColormap().size();
    const dColorPacket old = hadBackground ? attribute.GetColormap()[background] : dColorPacket{};
    auto action = std::make_unique<CAnmUndoAttributes>(&attribute);
    if (!attribute.SetColormap(edited->first)) return;
    // With remapping, the background follows its colour: if index 3 was red and the edited palette
    // has its closest red at 7, the index becomes 7. Without remapping, or if the old index had no
    // entry, the index is not changed here.
    if (edited->second && hadBackground)
        attribute.SetBackgroundIndex(attribute.GetColormap().closest_color(old.r, old.g, old.b));
    doc.RemapToGlobalPalette(edited->second);
    m_reload = true;
    doc.FrameChanged(&attribute);
    // Added late, but the snapshot dates from before `SetColormap` and so still holds the old
    // colours and background index.
    doc.AddUndoAction(std::move(action));
    doc.CommitUndoStep();
}

// The dialog edits a copy, so cancelling changes nothing. The snapshot is taken after the dialog
// and before `ConvertToPalette`; if the conversion is refused, it is discarded and no step is
// recorded. `OnButton` reloads the page afterwards in either case, provided the frame is still
// there.
void CAnmPropertiesBar::edit_local_palette(CAnmDoc& doc) {
    auto* frame = static_cast<ImageFrame*>(m_frame);
    dColormap palette;
    frame->GetPalette(palette);
    const auto edited = m_prompts.edit_palette(palette);
    if (!edited) return;
    auto action = std::make_unique<CAnmUndoImageFrame>(frame);
    if (!frame->ConvertToPalette(edited->first, edited->second)) return;
    doc.AddUndoAction(std::move(action));
    m_reload = true;
    doc.FrameChanged(frame);
    doc.CommitUndoStep();
}
