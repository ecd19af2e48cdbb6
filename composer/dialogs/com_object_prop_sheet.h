#pragma once
// The Properties sheet of one canvas object: its position, size and transparency on one
// "General" page. The canvas view fills the fields from the object and runs the sheet
// modally; Apply and OK send WM_COM_OBJECTPROPERTIES to the view, which records the undo
// step and applies the fields to the object through `ApplyToObject` while the sheet is
// still shown. A value that does not read back inside its range is refused with a message
// and nothing is sent.

#include <QDialog>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

#include "platform/messages/message_bus.h"

class CComDib;
class QPushButton;
class QSlider;
class QTabWidget;
class RangeSpinBox;

/// The transparency in percent shown for an object's alpha: 100 - alpha x 100 / 255
/// (alpha 255 gives 0, 128 gives 50, 0 gives 100).
int TransparencyFromAlpha(uint8_t alpha);
/// The alpha that a transparency in percent (0..100) sets: 255 - transparency x 255 / 100
/// (0 gives 255, 50 gives 128, 100 gives 0).
uint8_t AlphaFromTransparency(int transparency);

/// The values of the page: the object's bounding rectangle and its transparency.
struct ComObjectFields {
    int x = 0;
    int y = 0;
    int width = 1;
    int height = 1;
    int transparency = 0;

    bool operator==(const ComObjectFields&) const = default;
};

inline constexpr int kObjectPositionLimit = 2048;
inline constexpr int kObjectSideLimit = 2048;

/// The "General" page: X and Y (-2048..2048), Width and Height (1..2048 pixels) and the
/// transparency (0..100 %) as a field kept in step with a slider.
class CComObjectPropPage : public QWidget {
  public:
    /// `view` receives WM_COM_OBJECTPROPERTIES from `OnApply`; it may be null.
    explicit CComObjectPropPage(platform::MessageTarget* view, QWidget* parent = nullptr);

    /// Shows the values as they are (the object may lie beyond the ranges) and clears the
    /// modified flag.
    void SetFields(const ComObjectFields& fields);
    /// The values as last read back without an error.
    const ComObjectFields& GetFields() const { return fields_; }

    /// Reads every field back, in the order X, Y, width, height, transparency. The first
    /// one that is not an integer inside its range is told to the user and gets the focus;
    /// the reading fails with the stored values kept.
    bool ReadBack();
    /// Reads the page back and, when it holds, sends WM_COM_OBJECTPROPERTIES (wParam 0,
    /// lParam 0) to the view and clears the modified flag; false on a range error.
    bool OnApply();

    bool IsModified() const { return modified_; }
    void SetModified(bool modified);
    /// Called whenever the modified flag changes (the sheet enables Apply with it).
    void SetModifiedHandler(std::function<void(bool)> handler) {
        on_modified_ = std::move(handler);
    }
    /// How a refused value is told (a message box unless replaced, as the tests do).
    void SetMessage(std::function<void(const QString&)> show) { message_ = std::move(show); }

    RangeSpinBox* XBox() const { return x_; }
    RangeSpinBox* YBox() const { return y_; }
    RangeSpinBox* WidthBox() const { return width_; }
    RangeSpinBox* HeightBox() const { return height_; }
    RangeSpinBox* TransparencyBox() const { return transparency_; }
    QSlider* TransparencySlider() const { return slider_; }

  private:
    /// A field was edited: read the page back and mark it modified when it holds. Values
    /// still being typed (empty, a lone sign) neither mark it nor bring a message.
    void field_changed();
    void slider_moved(int position);
    void transparency_typed();
    void tell(const QString& text);

    platform::MessageTarget* view_;
    RangeSpinBox* x_;
    RangeSpinBox* y_;
    RangeSpinBox* width_;
    RangeSpinBox* height_;
    RangeSpinBox* transparency_;
    QSlider* slider_;
    ComObjectFields fields_;
    bool modified_ = false;
    /// True while the page writes its own fields, whose changes are not the user's.
    bool writing_ = false;
    std::function<void(bool)> on_modified_;
    std::function<void(const QString&)> message_;
};

/// The modal "Object Properties" sheet with the General page and OK, Cancel and Apply.
/// Apply is enabled only while the page is modified.
class CComObjectPropSheet : public QDialog {
  public:
    /// `view` is the canvas view that applies the page; the view passes itself.
    explicit CComObjectPropSheet(platform::MessageTarget* view, QWidget* parent = nullptr);

    CComObjectPropPage* Page() const { return page_; }
    QTabWidget* Pages() const { return tabs_; }
    QPushButton* ApplyButton() const { return apply_; }

    /// Fills the page from the object: its bounding rectangle and the transparency of its
    /// alpha.
    void LoadFromObject(const CComDib& object);

    /// Writes the page's values into the object: when its bounding rectangle differs from
    /// (X, Y, width, height), a new size rescales its quad about the bounding top-left at
    /// full quality, and the object is then moved so its bounding top-left is (X, Y); the
    /// alpha follows the transparency. Clears the page's modified flag.
    void ApplyToObject(CComDib& object);

    /// OK: the page is applied while the sheet is still shown, then the sheet closes; on a
    /// range error it stays open and nothing is sent.
    void accept() override;

  private:
    CComObjectPropPage* page_;
    QTabWidget* tabs_;
    QPushButton* apply_;
};
