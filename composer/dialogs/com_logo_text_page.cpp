/*
 * Edits a logo's text, font, spacing and alignment, with values_ as the accepted state between the
 * controls and the rest of the page. ReadControls copies the controls into values_ and
 * UpdateControls copies them back, with writing_ set so that the handlers ignore the change.
 * Typing goes through two timers to OnTimer, while font, style and alignment choices go straight
 * to style_changed; both read first and then apply, but only when there is text. Font heights and
 * point sizes are converted with resolution_, so it is set before the defaults are read.
 */
#include "composer/dialogs/com_logo_text_page.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "composer/dialogs/range_spin_box.h"
#include "composer/document/com_logo_alpha.h"
#include "platform/dialogs/plain_text_edit.h"
#include "platform/messages/window_timers.h"
#include "platform/settings/settings_store.h"

namespace {

constexpr const char* kSection = "Logo";
constexpr uint32_t kTextPause = 600;

QLabel* buddy_label(const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

// The settings hold unsigned values, so a negative number passes through a cast each way: -60 is
// handed over as 4294967236 and comes back as -60.
int32_t read_int(const char* name, int32_t fallback) {
    return int32_t(ReadAppRegistryDword(kSection, name, uint32_t(fallback), false));
}

} // namespace

// Each line gets its own line end, the last one too: "A\nB" becomes "A\r\nB\r\n". Empty text stays
// empty instead of turning into one blank line.
std::string LogoTextFromPage(const QString& text) {
    if (text.isEmpty()) return {};
    std::string out;
    for (const QString& line : text.split(QLatin1Char('\n')))
        out += line.toStdString() + "\r\n";
    return out;
}

// Undoes LogoTextFromPage. Only one final line end is dropped, so a blank last line typed by the
// user survives: "A\r\n\r\n" becomes "A\n\n" and then "A\n".
QString PageTextFromLogo(const std::string& text) {
    QString out = LogoTextToQString(text);
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (out.endsWith(QLatin1Char('\n'))) out.chop(1);
    return out;
}

CComLogoPropTextPage::CComLogoPropTextPage(const QString& caption, QWidget* parent)
    : CComPropPage(kTemplate, caption, parent), text_(new platform::PlainTextEdit),
      face_(new QComboBox), size_(new RangeSpinBox(1, 300)), leading_(new RangeSpinBox(-100, 100)),
      tracking_(new RangeSpinBox(-100, 100)), auto_size_(new QCheckBox(tr("Font Size Aut&o Mode"))),
      bold_(new QCheckBox(tr("Bol&d"))), italic_(new QCheckBox(tr("&Italic"))),
      anti_alias_(new QCheckBox(tr("&Anti-alias"))), underline_(new QCheckBox(tr("&Underline"))),
      strike_out_(new QCheckBox(tr("&Strikeout"))), alignment_(new QButtonGroup(this)),
      timers_(new platform::WindowTimers([this](uint32_t id) { OnTimer(id); }, this)) {
    // One record per family the screen offers. A family whose name does not fit the
    // record could never be found again by name, so it is not offered.
    for (const QString& family : QFontDatabase::families()) {
        // The length is checked on the UTF-8 form, so a name with non-ASCII letters reaches the
        // limit with fewer characters.
        const std::string name = family.toStdString();
        if (name.empty() || name.size() > size_t(kMaxFaceNameLength)) continue;
        LOGFONT font;
        SetFaceName(font, name);
        fonts_.push_back(font);
    }
    // Without a screen resolution_ keeps its earlier value; the lower bound of 1 matters because
    // SetLogFont divides by it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        resolution_ = std::max(1, qRound(screen->logicalDotsPerInchY()));

    text_->setTabChangesFocus(true);
    // Four lines at least; the box takes the room the page has to spare, without asking
    // for more (the sheet's size comes from its largest page).
    text_->setMinimumHeight(text_->fontMetrics().height() * 4 + 10);
    text_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    for (const LOGFONT& font : fonts_)
        face_->addItem(QString::fromStdString(FaceName(font)));
    // Sorting reorders the box but not fonts_, so an index in one means nothing in the other;
    // GetLogFont searches by name for that reason.
    face_->model()->sort(0);

    auto* font_box = new QGridLayout;
    font_box->addWidget(buddy_label(tr("&Font Name:"), face_), 0, 0);
    font_box->addWidget(face_, 0, 1, 1, 3);
    font_box->addWidget(buddy_label(tr("Font Si&ze:"), size_), 1, 0);
    font_box->addWidget(size_, 1, 1);
    font_box->addWidget(auto_size_, 1, 2, 1, 2);
    auto* style = new QGridLayout;
    style->addWidget(bold_, 0, 0);
    style->addWidget(italic_, 0, 1);
    style->addWidget(anti_alias_, 0, 2);
    style->addWidget(underline_, 1, 0);
    style->addWidget(strike_out_, 1, 1);
    font_box->addLayout(style, 2, 0, 1, 4);

    auto* spacing = new QGridLayout;
    spacing->addWidget(buddy_label(tr("&Leading:"), leading_), 0, 0);
    spacing->addWidget(leading_, 0, 1);
    spacing->addWidget(new QLabel(tr("%")), 0, 2);
    spacing->addWidget(buddy_label(tr("T&racking:"), tracking_), 1, 0);
    spacing->addWidget(tracking_, 1, 1);
    spacing->addWidget(new QLabel(tr("%")), 1, 2);

    auto* align_box = new QGroupBox(tr("Alignment"));
    auto* align_row = new QHBoxLayout(align_box);
    const QString names[] = {tr("L&eft"), tr("&Center"), tr("Ri&ght")};
    // The button ids 0 to 2 are the very numbers kept in values_.alignment.
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(names[i]);
        alignment_->addButton(radio, i);
        align_row->addWidget(radio);
    }

    auto* lower = new QHBoxLayout;
    lower->addLayout(spacing);
    lower->addWidget(align_box, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buddy_label(tr("&Text:"), text_));
    layout->addWidget(text_, 1);
    layout->addLayout(font_box);
    layout->addLayout(lower);

    // The defaults need the filled face box and resolution_. Both calls come before the
    // connections, so the first fill triggers no handler.
    read_defaults();
    UpdateControls();

    connect(text_, &QPlainTextEdit::textChanged, this, [this] {
        if (writing_) return;
        // The nested textChanged from setPlainText returns early on writing_; the outer call then
        // goes on and starts the pause for the shortened text.
        if (text_->toPlainText().size() > kMaxText) {
            // Typing stops at the page's limit, as a limited edit does.
            writing_ = true;
            text_->setPlainText(text_->toPlainText().left(kMaxText));
            // Replacing the text puts the cursor back at the start, and further typing would land
            // there.
            text_->moveCursor(QTextCursor::End);
            writing_ = false;
        }
        if (!isVisible()) return;
        timers_->SetTimer(kTextTimer, kTextPause);
        // Next follows the text box at once: were it still disabled after the first key, a
        // quick Alt+N would find no button to press.
        wizard_buttons(!text_->toPlainText().isEmpty());
    });
    // The three boxes share one timer, so changes to several of them within the pause are applied
    // together.
    for (RangeSpinBox* box : {size_, leading_, tracking_})
        connect(box, &QSpinBox::textChanged, this, [this] {
            if (!writing_ && isVisible()) timers_->SetTimer(kSizeTimer, kTextPause);
        });
    // This signal also fires when code sets the index, so style_changed has to test writing_. The
    // clicked signals below come from the user only.
    connect(face_, &QComboBox::currentIndexChanged, this, [this] { style_changed(); });
    for (QCheckBox* box : {anti_alias_, bold_, italic_, strike_out_, underline_})
        connect(box, &QCheckBox::clicked, this, [this] { style_changed(); });
    connect(alignment_, &QButtonGroup::idClicked, this, [this] { style_changed(); });
    connect(auto_size_, &QCheckBox::clicked, this, [this] { auto_size_clicked(); });
}

CComLogoPropTextPage::~CComLogoPropTextPage() = default;

// Fills values_ from the stored settings, with fallbacks for a first run. The fallback height of
// -60 is 45 points at a resolution of 96. The text is not touched, and the face chosen inside
// SetLogFont is replaced by the last call.
void CComLogoPropTextPage::read_defaults() {
    LOGFONT font;
    font.lfHeight = read_int("lfHeight", -60);
    font.lfWeight = read_int("lfWeight", 400);
    font.lfItalic = uint8_t(read_int("lfItalic", 0));
    font.lfUnderline = uint8_t(read_int("lfUnderline", 0));
    font.lfStrikeOut = uint8_t(read_int("lfStrikeOut", 0));
    SetLogFont(font);
    values_.tracking = read_int("MarginX", 0);
    values_.leading = read_int("MarginY", 0);
    values_.anti_alias = read_int("Smooth", 1) != 0;
    values_.alignment = read_int("Align", 0);
    select_face(QStringLiteral("Times"));
}

// Takes the first name the face box offers: the wanted face, then the application's font, then the
// first entry in sorted order. With an empty box the face is empty, and GetLogFont then fails.
void CComLogoPropTextPage::select_face(const QString& face) {
    for (const QString& wanted : {face, QApplication::font().family()}) {
        // The two flags together ask for the whole name in exact case; a fixed-string match alone
        // would ignore case.
        if (face_->findText(wanted, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0) {
            values_.face = wanted;
            return;
        }
    }
    values_.face = face_->count() > 0 ? face_->itemText(0) : QString();
}

// Starts from the family's record in fonts_ and overwrites size and style from values_. Returns
// false and leaves `out` alone when the face is empty or has no record.
bool CComLogoPropTextPage::GetLogFont(LOGFONT& out) const {
    if (values_.face.isEmpty()) return false;
    const std::string face = values_.face.toStdString();
    for (const LOGFONT& font : fonts_) {
        if (FaceName(font) != face) continue;
        out = font;
        // A negative height asks for the character height rather than the cell height: 36 points
        // at a resolution of 96 give -48.
        out.lfHeight = -MulDiv(values_.size, resolution_, 72);
        out.lfWidth = 0;
        out.lfWeight = values_.bold ? 700 : 400;
        out.lfItalic = values_.italic ? 1 : 0;
        out.lfStrikeOut = values_.strike_out ? 1 : 0;
        out.lfUnderline = values_.underline ? 1 : 0;
        return true;
    }
    return false;
}

// The counterpart of GetLogFont: a height of -48 at a resolution of 96 gives 36 points. A face the
// box lacks is replaced by select_face, so the face kept can differ from the one passed in.
void CComLogoPropTextPage::SetLogFont(const LOGFONT& font) {
    select_face(QString::fromStdString(FaceName(font)));
    values_.size = -MulDiv(font.lfHeight, 72, resolution_);
    // Only exactly 700 counts as bold, so any other weight comes back from GetLogFont as 400.
    values_.bold = font.lfWeight == 700;
    values_.italic = font.lfItalic != 0;
    values_.strike_out = font.lfStrikeOut != 0;
    values_.underline = font.lfUnderline != 0;
}

void CComLogoPropTextPage::EnableSizeControls(bool enable) {
    size_->setEnabled(enable);
}

void CComLogoPropTextPage::OnSetActive() {
    wizard_buttons(!values_.text.isEmpty());
    CComPropPage::OnSetActive();
}

void CComLogoPropTextPage::UpdateControls() {
    writing_ = true;
    // Setting equal text again would still lose the cursor position and the undo history.
    if (text_->toPlainText() != values_.text) text_->setPlainText(values_.text);
    face_->setCurrentIndex(
        face_->findText(values_.face, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    size_->setValue(values_.size);
    leading_->setValue(values_.leading);
    tracking_->setValue(values_.tracking);
    // The stored alignment may be outside 0 to 2; it then has no button and the checked one stays
    // as it is.
    if (QAbstractButton* radio = alignment_->button(values_.alignment)) radio->setChecked(true);
    auto_size_->setChecked(values_.auto_size);
    bold_->setChecked(values_.bold);
    italic_->setChecked(values_.italic);
    anti_alias_->setChecked(values_.anti_alias);
    underline_->setChecked(values_.underline);
    strike_out_->setChecked(values_.strike_out);
    writing_ = false;
}

// Reads all controls or none: the values go into a copy that replaces values_ only at the end, so
// a bad number leaves the accepted state whole. The first box that fails is reported, focused and
// selected, and the caller must stop on false.
bool CComLogoPropTextPage::ReadControls() {
    ComLogoTextValues read = values_;
    int* targets[] = {&read.size, &read.leading, &read.tracking};
    RangeSpinBox* boxes[] = {size_, leading_, tracking_};
    for (int i = 0; i < 3; ++i) {
        const RangeSpinBox::Reading reading = boxes[i]->Read(*targets[i]);
        if (reading == RangeSpinBox::Reading::kInRange) continue;
        tell(reading == RangeSpinBox::Reading::kOutOfRange ? boxes[i]->RangeMessage()
                                                           : tr("Please enter an integer."));
        boxes[i]->setFocus();
        boxes[i]->selectAll();
        return false;
    }
    read.text = text_->toPlainText();
    read.face = face_->currentText();
    // With no button checked the id is -1, which becomes 0, the left alignment.
    read.alignment = std::max(0, alignment_->checkedId());
    read.auto_size = auto_size_->isChecked();
    read.bold = bold_->isChecked();
    read.italic = italic_->isChecked();
    read.anti_alias = anti_alias_->isChecked();
    read.underline = underline_->isChecked();
    read.strike_out = strike_out_->isChecked();
    values_ = read;
    return true;
}

// Runs a pause still under way at once, so that leaving the page does not drop the last typing. A
// number that cannot be read makes it return false.
bool CComLogoPropTextPage::OnKillActive() {
    for (const uint32_t id : {kTextTimer, kSizeTimer})
        if (timers_->interval(id) >= 0 && !OnTimer(id)) return false;
    return true;
}

// Returns false only when a number could not be read, which OnKillActive passes on.
bool CComLogoPropTextPage::OnTimer(uint32_t id) {
    timers_->KillTimer(id);
    if (id == kTextTimer) {
        const QString before = values_.text;
        if (!ReadControls()) return false;
        // A style change during the pause may already have read and applied the new text; the
        // comparison prevents a second apply.
        if (values_.text != before && !values_.text.isEmpty()) {
            SetModified(true);
            apply();
        }
    } else if (id == kSizeTimer) {
        if (!ReadControls()) return false;
        if (!values_.text.isEmpty()) {
            SetModified(true);
            apply();
        }
    } else {
        return true;
    }
    wizard_buttons(!values_.text.isEmpty());
    return true;
}

// Acts without a pause. ReadControls takes in typed text and numbers as well, so a bad number
// stops the style change from being applied too.
void CComLogoPropTextPage::style_changed() {
    if (writing_ || !isVisible() || !ReadControls()) return;
    if (!values_.text.isEmpty()) {
        SetModified(true);
        apply();
    }
    wizard_buttons(!values_.text.isEmpty());
}

void CComLogoPropTextPage::auto_size_clicked() {
    if (writing_ || !ReadControls()) return;
    EnableSizeControls(!values_.auto_size);
    if (!isVisible()) return;
    SetModified(true);
    if (values_.auto_size) {
        // Automatic mode leaves the size in values_ alone; only switching it off asks for a
        // height.
        apply();
        return;
    }
    // The view answers with the font height that automatic mode had chosen, so the size
    // shown is the one the logo has now.
    const platform::LRESULT height = apply(1);
    // A zero answer carries no height and keeps the old size; an answer of -60 at a resolution of
    // 96 becomes 45 points.
    if (height != 0) values_.size = -MulDiv(int32_t(height), 72, resolution_);
    UpdateControls();
}

// A set message_ receives the text in place of the message box.
void CComLogoPropTextPage::tell(const QString& text) {
    if (message_)
        message_(text);
    else
        QMessageBox::warning(this, window()->windowTitle(), text);
}
