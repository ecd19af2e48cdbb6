/*
 * Builds a tabbed property sheet whose set of tabs depends on the kind of object being edited. The
 * Load methods copy an object's values into the pages, and the Apply methods write back just the
 * tab that is active, chosen by its index. Page notifications arrive as messages and are passed to
 * virtual methods; the base sheet answers them with nothing, while the modeless dialog forwards
 * page changes to its view. A floating tool window can host that dialog as an ordinary child
 * widget. Tab order is the state that everything shares: applying and help lookup both read the
 * index as a fixed page.
 */
#include "composer/dialogs/com_prop_sheet.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "composer/dialogs/com_logo_effect_page.h"
#include "composer/dialogs/com_logo_outline_page.h"
#include "composer/dialogs/com_logo_text_page.h"
#include "composer/dialogs/com_prop_color_page.h"
#include "composer/dialogs/com_shape_page.h"
#include "composer/document/com_button.h"
#include "composer/document/com_logo.h"
#include "composer/res/com_messages.h"
#include "platform/help/help_service.h"

namespace {

// Added to a page's template number to form the help context that HelpContext returns.
constexpr uint32_t kHelpBase = 0x20000;

// A kind that is neither button nor frame falls through to the logo section, and that includes
// kPropNone.
const char* colour_section(int kind) {
    return kind == kPropButton ? "Button" : kind == kPropFrame ? "Frame" : "Logo";
}

QString colour_wizard_caption(int kind) {
    return kind == kPropButton  ? QObject::tr("Button Wizard (Color)")
           : kind == kPropFrame ? QObject::tr("Photo Frame Wizard (Color)")
                                : QObject::tr("Logo Wizard (Color)");
}

/// The sheet's pages. A wizard hides the tab bar: QTabWidget still counts the hidden bar
/// in its size, which left an empty strip of the bar's height along the dialog's bottom.
class SheetTabs : public QTabWidget {
  public:
    // Both hints need the correction: the preferred size and the minimum size each include the
    // bar, and the layout consults both.
    QSize sizeHint() const override { return without_hidden_bar(QTabWidget::sizeHint()); }
    QSize minimumSizeHint() const override {
        return without_hidden_bar(QTabWidget::minimumSizeHint());
    }

  private:
    QSize without_hidden_bar(QSize size) const {
        // isVisibleTo asks whether the bar would show once the tabs do, so the answer is already
        // right while the dialog is not on screen. With a hidden bar 30 high, a hint of 400 x 330
        // becomes 400 x 300.
        if (tabBar()->isVisibleTo(this)) return size;
        return size - QSize(0, tabBar()->sizeHint().height());
    }
};

} // namespace

QString PropFrameCaption(int kind) {
    switch (kind) {
    case kPropLogo:
        return QObject::tr("Edit Logo Object");
    case kPropButton:
        return QObject::tr("Edit Button Object");
    case kPropFrame:
        return QObject::tr("Edit Photo Frame Object");
    default:
        return {};
    }
}

// The low two bits of the flags give the kind and the next bit selects the wizard captions. Flags
// of 6, for example, are 4 + 2: a button sheet with wizard captions.
CComPropSheet::CComPropSheet(const QString& caption, QWidget* parent, int flags)
    : QDialog(parent), kind_(flags & 3), tabs_(new SheetTabs) {
    setWindowTitle(caption);
    const bool wizard = flags & kPropWizardCaptions;
    auto pick = [wizard](const QString& plain, const QString& wizard_caption) {
        return wizard ? wizard_caption : plain;
    };
    // Every page exists; only those of the kind are shown.
    text_ = new CComLogoPropTextPage(pick(tr("Text and Font"), tr("Logo Wizard (Text and Font)")),
                                     this);
    colour_ = new CComPropColorPage(pick(tr("Color"), colour_wizard_caption(kind_)),
                                    colour_section(kind_), this);
    outline_ = new CComLogoPropOutlinePage(pick(tr("Outline"), tr("Logo Wizard (Outline)")), this);
    effect_ =
        new CComLogoPropEffectPage(pick(tr("Logo Effect"), tr("Logo Wizard (Logo Effect)")), this);
    button_ = new CComButtonPropStylePage(pick(tr("Shape"), tr("Button Wizard (Shape)")), this);
    frame_ = new CComFramePropStylePage(pick(tr("Shape"), tr("Photo Frame Wizard (Shape)")), this);
    for (CComPropPage* page :
         std::initializer_list<CComPropPage*>{text_, colour_, outline_, effect_, button_, frame_}) {
        // The pages are children of the sheet, so one that never becomes a tab would otherwise
        // appear on top of the dialog when it is shown.
        page->hide();
        page->SetSheet(this);
    }
    // The order of the add_page calls fixes the tab indices. ApplyToLogo, ApplyToButton,
    // ApplyToFrame and HelpContext test those numbers directly, so a reordered tab must be changed
    // there too.
    switch (kind_) {
    case kPropLogo:
        for (CComPropPage* page :
             std::initializer_list<CComPropPage*>{text_, colour_, outline_, effect_})
            add_page(page);
        break;
    case kPropButton:
        add_page(button_);
        add_page(colour_);
        break;
    case kPropFrame:
        add_page(frame_);
        add_page(colour_);
        break;
    default:
        break;
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);

    // Connected after the pages are in: addTab makes the first page current by itself, and that
    // change is not passed on to OnSetActive or OnPageActivated.
    connect(tabs_, &QTabWidget::currentChanged, this, [this] {
        if (CComPropPage* page = GetActivePage()) page->OnSetActive();
        OnPageActivated();
    });
    // The handler goes through the virtual method, so a derived sheet's override supplies the
    // answer that the page receives.
    on_message(WM_COM_PAGECHANGED, [this](platform::WPARAM wParam, platform::LPARAM lParam) {
        return OnPageChanged(wParam, lParam);
    });
    // A wParam of 1 means the input is complete; any other value counts as incomplete.
    on_message(WM_COM_WIZARDBUTTONS, [this](platform::WPARAM wParam, platform::LPARAM) {
        OnWizardButtons(wParam == 1);
        return platform::LRESULT(0);
    });
}

CComPropSheet::~CComPropSheet() = default;

void CComPropSheet::add_page(CComPropPage* page) {
    tabs_->addTab(page, page->Caption());
}

int CComPropSheet::GetPageCount() const {
    return tabs_->count();
}

int CComPropSheet::GetActiveIndex() const {
    return tabs_->currentIndex();
}

void CComPropSheet::SetActivePage(int index) {
    tabs_->setCurrentIndex(index);
}

CComPropPage* CComPropSheet::GetActivePage() const {
    return GetPage(tabs_->currentIndex());
}

CComPropPage* CComPropSheet::GetPage(int index) const {
    // An empty sheet has a current index of -1, for which the tab widget returns null. The cast
    // passes that null on, so callers of GetActivePage have to test it.
    return dynamic_cast<CComPropPage*>(tabs_->widget(index));
}

uint32_t CComPropSheet::HelpContext() const {
    const int index = GetActiveIndex();
    switch (kind_) {
    case kPropLogo:
        // The logo pages use consecutive numbers from the text page's template on, so the outline
        // tab at index 2 gives the base plus that template plus 2. The max keeps an index of -1
        // from being added as a huge unsigned number.
        return kHelpBase + CComLogoPropTextPage::kTemplate + uint32_t(std::max(0, index));
    case kPropButton:
        return kHelpBase +
               (index == 0 ? CComButtonPropStylePage::kTemplate : CComPropColorPage::kTemplate);
    case kPropFrame:
        return kHelpBase +
               (index == 0 ? CComFramePropStylePage::kTemplate : CComPropColorPage::kTemplate);
    default:
        return 0;
    }
}

void CComPropSheet::LoadFromLogo(const CComLogo& logo) {
    // This is a reference into the text page, so the assignments below change the page's own
    // values without a separate store step.
    ComLogoTextValues& values = text_->Values();
    values.text = PageTextFromLogo(logo.GetText());
    LOGFONT font;
    // If the logo yields no font, the text page keeps the one it had.
    if (logo.GetLogFont(font)) text_->SetLogFont(font);
    values.anti_alias = logo.GetSmooth();
    const dPoint margin = logo.GetMargin();
    values.tracking = margin.x;
    values.leading = margin.y;
    values.alignment = logo.GetFormat();
    values.auto_size = logo.GetFontSizeAuto();
    // With automatic sizing the size controls are disabled, since the size is then not the user's
    // to enter.
    text_->EnableSizeControls(!values.auto_size);
    colour_->LoadTexture(logo.GetTexture());
    outline_->LoadOutline(logo.GetOutline());
    effect_->LoadEffect(logo.GetEffect());
    text_->SetModified(false);
    // UpdateControls is called just for the tab in view; a sheet without tabs has no active page
    // and skips it.
    if (CComPropPage* page = GetActivePage()) page->UpdateControls();
}

void CComPropSheet::LoadFromButton(const CComButton& button) {
    button_->SelectPath(button.GetPathName());
    colour_->LoadTexture(button.GetTexture());
    if (CComPropPage* page = GetActivePage()) page->UpdateControls();
}

void CComPropSheet::LoadFromFrame(const CComFrame& frame) {
    frame_->SelectPath(frame.GetPathName());
    colour_->LoadTexture(frame.GetTexture());
    if (CComPropPage* page = GetActivePage()) page->UpdateControls();
}

void CComPropSheet::ApplyToLogo(CComLogo& logo) {
    // The cases follow the tab order set up for a logo in the constructor: text, colour, outline,
    // effect.
    switch (GetActiveIndex()) {
    case 0: {
        const ComLogoTextValues& values = text_->Values();
        // An emptied text box leaves the logo's text: without text it would have no size.
        if (!values.text.isEmpty()) logo.SetText(LogoTextFromPage(values.text));
        LOGFONT font;
        // When the page cannot supply a font, the logo's present font stays.
        if (text_->GetLogFont(font)) logo.SetLogFont(font);
        logo.SetSmooth(values.anti_alias);
        logo.SetMargin(values.tracking, values.leading);
        logo.SetFormat(values.alignment);
        logo.SetFontSizeAuto(values.auto_size);
        break;
    }
    case 1:
        logo.SetTexture(colour_->GetTexture());
        break;
    case 2:
        logo.SetOutline(outline_->GetOutline());
        break;
    case 3:
        logo.SetEffect(effect_->GetEffect());
        break;
    default:
        // Leaving here also covers the index of -1, for which the GetActivePage call below would
        // be null.
        return;
    }
    GetActivePage()->SetModified(false);
}

template <class Load> void CComPropSheet::load_shape(CComButton& button, Load load) {
    // A shape that fails to load would leave the object without its picture: a button that
    // has one loads the new shape on a copy and takes it only when it read.
    if (!button.GetImage(kSourceImage)) {
        // Without a source image there is no picture to lose, so the shape is loaded straight into
        // the object and the result is not needed.
        load(button);
        return;
    }
    // The clone belongs to this scope and is freed on return. Only a successful load is copied
    // back, so a failed cast or load leaves the original untouched.
    std::unique_ptr<CComDib> trial(button.Clone());
    auto* shaped = dynamic_cast<CComButton*>(trial.get());
    if (shaped && load(*shaped)) button.Copy(*shaped);
}

void CComPropSheet::ApplyToButton(CComButton& button, int reload) {
    const int index = GetActiveIndex();
    if (index == 0) {
        const std::string& path = button_->GetPath();
        // An empty path means no shape file is selected, and the object keeps the shape it has.
        if (!path.empty())
            load_shape(button,
                       [&](CComButton& b) { return b.LoadShape(path.c_str(), reload != 0); });
    } else if (index == 1) {
        button.SetTexture(colour_->GetTexture());
    } else {
        return;
    }
    GetActivePage()->SetModified(false);
}

void CComPropSheet::ApplyToFrame(CComFrame& frame, int reload) {
    const int index = GetActiveIndex();
    if (index == 0) {
        const std::string& path = frame_->GetPath();
        const bool fit = frame_->GetFit();
        if (!path.empty())
            load_shape(frame, [&](CComButton& b) {
                // load_shape hands over a plain button reference, but the frame's loader also
                // takes the fit option, so the type is recovered first. A failed cast reports a
                // failed load.
                auto* f = dynamic_cast<CComFrame*>(&b);
                return f && f->LoadShape(path.c_str(), fit, reload != 0);
            });
    } else if (index == 1) {
        frame.SetTexture(colour_->GetTexture());
    } else {
        return;
    }
    GetActivePage()->SetModified(false);
}

void CComPropSheet::ApplyToObject(CComDib& object, int reload) {
    // A photo frame is a button too, so it is asked for first.
    if (auto* logo = dynamic_cast<CComLogo*>(&object))
        ApplyToLogo(*logo);
    else if (auto* frame = dynamic_cast<CComFrame*>(&object))
        ApplyToFrame(*frame, reload);
    else if (auto* button = dynamic_cast<CComButton*>(&object))
        ApplyToButton(*button, reload);
}

// The base sheet sends nothing on and answers 0; CComPropDialog overrides this to ask its view.
platform::LRESULT CComPropSheet::OnPageChanged(platform::WPARAM, platform::LPARAM) {
    return 0;
}

void CComPropSheet::OnWizardButtons(bool) {}

// Masking the kind drops the wizard bit, so these pages carry their plain captions. The view is
// held as a raw pointer and not deleted here; it has to outlive the page changes sent to it.
CComPropDialog::CComPropDialog(platform::MessageTarget* view, int kind, QWidget* parent)
    : CComPropSheet(tr("Object Properties"), parent, kind & 3), view_(view),
      help_(new QPushButton(tr("&Help"))) {
    const auto open_help = [this] { platform::HelpService::instance().WinHelp(HelpContext()); };
    auto* key = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // Limits F1 to focus inside the sheet, which still works when the sheet is embedded in another
    // window.
    key->setContext(Qt::WidgetWithChildrenShortcut);
    connect(key, &QShortcut::activated, this, open_help);
    // The sheet applies every change as it is made, so Help is its only button.
    help_->setAutoDefault(false);
    connect(help_, &QPushButton::clicked, this, open_help);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(help_);
    // The cast relies on the base constructor having installed a QVBoxLayout, so the button row
    // lands under the tabs.
    static_cast<QVBoxLayout*>(layout())->addLayout(buttons);
}

platform::LRESULT CComPropDialog::OnPageChanged(platform::WPARAM wParam, platform::LPARAM lParam) {
    return platform::SendMessage(view_, WM_COM_STYLEPROPERTIES, wParam, lParam);
}

// Embedded in a frame, window() is that frame, and closing just the sheet would leave an empty
// window behind. As a window of its own, the sheet takes the normal dialog path.
void CComPropDialog::reject() {
    if (window() != this)
        window()->hide();
    else
        CComPropSheet::reject();
}

CComPropFrame::CComPropFrame(platform::MessageTarget* view, int kind, QWidget* parent)
    : QDialog(parent, Qt::Tool), kind_(kind), sheet_(new CComPropDialog(view, kind, this)) {
    setWindowTitle(PropFrameCaption(kind));
    // A QDialog is a separate window even with a parent. Clearing its window flags turns it into a
    // child that the layout can place, and makes window() in reject return this frame.
    sheet_->setWindowFlags(Qt::Widget);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sheet_);
    // Changing the window flags hides a widget, so the sheet is marked visible again and then
    // appears together with the frame.
    sheet_->show();
}
