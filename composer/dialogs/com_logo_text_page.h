#pragma once
// The "Text and Font" page of the logo sheet and the Logo Wizard: the logo's text, font
// face, size and style, anti-aliasing, leading and tracking in percent, alignment and the
// automatic font size mode. Typing is applied 600 ms after the last key (one change, not
// one per key), or at once when the wizard leaves the page; the wizard's Next follows
// whether there is text at every key. The other controls apply at once. A value out of
// its range is told and nothing is sent. An empty text is never applied: a logo without
// text has no size, so it could be neither seen nor clicked.

#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "composer/dialogs/com_prop_page.h"
#include "composer/document/logo_font.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class RangeSpinBox;
namespace platform {
class WindowTimers;
}

/// The page's text (lines separated by line feeds) in the logo's form (every line ended by
/// CR LF), and back.
std::string LogoTextFromPage(const QString& text);
QString PageTextFromLogo(const std::string& text);

/// The values of the page.
struct ComLogoTextValues {
    QString text;
    QString face;
    int size = 45;
    int leading = 0;
    int tracking = 0;
    int alignment = 0;
    bool auto_size = false;
    bool bold = false;
    bool italic = false;
    bool anti_alias = false;
    bool underline = false;
    bool strike_out = false;
};

class CComLogoPropTextPage : public CComPropPage {
  public:
    static constexpr int kTemplate = 213;
    static constexpr int kMaxText = 1024;

    explicit CComLogoPropTextPage(const QString& caption, QWidget* parent = nullptr);
    ~CComLogoPropTextPage() override;

    /// The enumerated record of the selected face with the page's size and style; false,
    /// with `out` untouched, when no listed face is selected.
    bool GetLogFont(LOGFONT& out) const;
    /// Selects the record's face (or the default font's face, or the first) and takes the
    /// size and style from it.
    void SetLogFont(const LOGFONT& font);
    void EnableSizeControls(bool enable);

    ComLogoTextValues& Values() { return values_; }
    const ComLogoTextValues& Values() const { return values_; }
    int ScreenResolution() const { return resolution_; }
    /// The faces offered (one record per family).
    const std::vector<LOGFONT>& FontList() const { return fonts_; }

    void OnSetActive() override;
    /// Typing still waiting for its pause is applied at once.
    bool OnKillActive() override;
    /// A page timer fired: the pause after typing or dragging is over. False when a value
    /// was out of its range (the user was told).
    bool OnTimer(uint32_t id);
    void UpdateControls() override;
    /// Reads the controls into the values; on a range error the user is told and false
    /// returned with the values as they were.
    bool ReadControls();

    /// How a refused value is told (a message box unless replaced, as the tests do).
    void SetMessage(std::function<void(const QString&)> show) { message_ = std::move(show); }

    QPlainTextEdit* TextEdit() const { return text_; }
    QComboBox* FaceCombo() const { return face_; }
    RangeSpinBox* SizeBox() const { return size_; }
    RangeSpinBox* LeadingBox() const { return leading_; }
    RangeSpinBox* TrackingBox() const { return tracking_; }
    QCheckBox* AutoSizeCheck() const { return auto_size_; }
    QCheckBox* BoldCheck() const { return bold_; }
    QButtonGroup* Alignment() const { return alignment_; }
    platform::WindowTimers& Timers() const { return *timers_; }

    static constexpr uint32_t kTextTimer = 323;
    static constexpr uint32_t kSizeTimer = 324;

  private:
    void read_defaults();
    void select_face(const QString& face);
    /// A face, style or alignment control changed.
    void style_changed();
    void auto_size_clicked();
    void tell(const QString& text);

    ComLogoTextValues values_;
    std::vector<LOGFONT> fonts_;
    int resolution_ = 96;
    /// True while the page writes its own controls, whose signals are not the user's.
    bool writing_ = false;
    QPlainTextEdit* text_;
    QComboBox* face_;
    RangeSpinBox* size_;
    RangeSpinBox* leading_;
    RangeSpinBox* tracking_;
    QCheckBox* auto_size_;
    QCheckBox* bold_;
    QCheckBox* italic_;
    QCheckBox* anti_alias_;
    QCheckBox* underline_;
    QCheckBox* strike_out_;
    QButtonGroup* alignment_;
    platform::WindowTimers* timers_;
    std::function<void(const QString&)> message_;
};
