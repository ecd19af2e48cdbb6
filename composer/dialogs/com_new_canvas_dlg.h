#pragma once
// The New Canvas dialog: the width and height of the canvas that New with Canvas Size
// creates, each 1 to 2048 pixels. Out-of-range or empty values, kept as typed, keep the
// dialog open with a message and the focus back on the field.

#include <QDialog>
#include <QString>

#include <functional>

class RangeSpinBox;

class CComNewCanvasDlg : public QDialog {
  public:
    explicit CComNewCanvasDlg(QWidget* parent = nullptr);

    /// The caller sets the size before showing the dialog and reads it after OK.
    void SetCanvasSize(int width, int height);
    int GetWidth() const;
    int GetHeight() const;

    RangeSpinBox* WidthBox() const { return width_; }
    RangeSpinBox* HeightBox() const { return height_; }

    /// Checks both fields (height first) and closes with OK when they are valid.
    void accept() override;
    /// How a refused value is told (a message box unless replaced, as the tests do).
    void SetMessage(std::function<void(const QString&)> show) { message_ = std::move(show); }

  private:
    std::function<void(const QString&)> message_;
    RangeSpinBox* width_;
    RangeSpinBox* height_;
};

inline constexpr int kMinCanvasSide = 1;
inline constexpr int kMaxCanvasSide = 2048;
