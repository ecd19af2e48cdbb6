#pragma once
// The property sheet of a logo, a button or a photo frame, with the pages of the object's
// kind: a logo has text, colour, outline and effect pages, a button and a photo frame a
// shape and a colour page. The sheet fills its pages from an object and applies the ACTIVE
// page to one, so every change on a page is exactly one change of the object.
//
// Used modeless (`CComPropDialog` inside the floating `CComPropFrame` that the canvas view
// keeps per kind: a page change goes to the view as WM_COM_STYLEPROPERTIES, and the view
// records the undo step and applies the page) and modal (the object wizards).

#include <QDialog>
#include <QString>

#include <cstdint>
#include <memory>

#include "platform/messages/message_bus.h"

class CComButton;
class CComButtonPropStylePage;
class CComDib;
class CComFrame;
class CComFramePropStylePage;
class CComLogo;
class CComLogoPropEffectPage;
class CComLogoPropOutlinePage;
class CComLogoPropTextPage;
class CComPropColorPage;
class CComPropPage;
class QPushButton;
class QTabWidget;

/// The kinds of object a sheet edits (the low two bits of its flags).
enum ComPropKind : int {
    kPropNone = 0,
    kPropLogo = 1,
    kPropButton = 2,
    kPropFrame = 3,
};
/// Flag bit of the sheet: the pages take their wizard captions.
inline constexpr int kPropWizardCaptions = 4;

/// The caption of the floating window of a kind: "Edit Logo Object", "Edit Button Object",
/// "Edit Photo Frame Object".
QString PropFrameCaption(int kind);

class CComPropSheet : public QDialog, public platform::MessageTarget {
  public:
    CComPropSheet(const QString& caption, QWidget* parent, int flags);
    ~CComPropSheet() override;

    int GetKind() const { return kind_; }

    /// Fills the text, colour, outline and effect pages from the logo.
    void LoadFromLogo(const CComLogo& logo);
    /// The shape page shows the object's shape file, the colour page takes its fill.
    void LoadFromButton(const CComButton& button);
    void LoadFromFrame(const CComFrame& frame);

    /// Applies only the active page to the logo.
    void ApplyToLogo(CComLogo& logo);
    /// Applies only the active page: the shape file (with `reload` the object keeps its
    /// quad) or the fill. A shape file that cannot be read leaves the object as it was.
    void ApplyToButton(CComButton& button, int reload);
    void ApplyToFrame(CComFrame& frame, int reload);
    /// By class: a logo, else a photo frame, else a button; other objects are left alone.
    void ApplyToObject(CComDib& object, int reload);

    int GetPageCount() const;
    int GetActiveIndex() const;
    void SetActivePage(int index);
    CComPropPage* GetActivePage() const;
    CComPropPage* GetPage(int index) const;
    QTabWidget* Tabs() const { return tabs_; }
    /// The help context of the active page; 0 for a sheet without pages.
    uint32_t HelpContext() const;

    CComLogoPropTextPage* TextPage() const { return text_; }
    CComPropColorPage* ColorPage() const { return colour_; }
    CComLogoPropOutlinePage* OutlinePage() const { return outline_; }
    CComLogoPropEffectPage* EffectPage() const { return effect_; }
    CComButtonPropStylePage* ButtonPage() const { return button_; }
    CComFramePropStylePage* FramePage() const { return frame_; }

  protected:
    /// A page asked to be applied; the answer goes back to the page.
    virtual platform::LRESULT OnPageChanged(platform::WPARAM wParam, platform::LPARAM lParam);
    /// A page told whether its input is complete.
    virtual void OnWizardButtons(bool complete);
    /// The active page changed.
    virtual void OnPageActivated() {}

  private:
    void add_page(CComPropPage* page);
    /// Loads the shape on a copy first, so a file that cannot be read changes nothing.
    template <class Load> void load_shape(CComButton& button, Load load);

    int kind_;
    QTabWidget* tabs_;
    CComLogoPropTextPage* text_;
    CComPropColorPage* colour_;
    CComLogoPropOutlinePage* outline_;
    CComLogoPropEffectPage* effect_;
    CComButtonPropStylePage* button_;
    CComFramePropStylePage* frame_;
};

/// The modeless sheet: every page change goes to the canvas view as WM_COM_STYLEPROPERTIES
/// and the view's answer back to the page. F1 and the Help button open the help of the
/// active page.
class CComPropDialog : public CComPropSheet {
  public:
    CComPropDialog(platform::MessageTarget* view, int kind, QWidget* parent = nullptr);

    QPushButton* HelpButton() const { return help_; }

    /// Esc inside the sheet hides the window it lives in, which stays for the next use.
    void reject() override;

  protected:
    platform::LRESULT OnPageChanged(platform::WPARAM wParam, platform::LPARAM lParam) override;

  private:
    platform::MessageTarget* view_;
    QPushButton* help_;
};

/// The small floating window of one kind's modeless sheet. Closing only hides it; the
/// view keeps it for the next Edit Object.
class CComPropFrame : public QDialog {
  public:
    CComPropFrame(platform::MessageTarget* view, int kind, QWidget* parent);

    int GetKind() const { return kind_; }
    CComPropDialog* Sheet() const { return sheet_; }

  private:
    int kind_;
    CComPropDialog* sheet_;
};
