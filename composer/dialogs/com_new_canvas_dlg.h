#pragma once
// The New Canvas dialog: the width and height of the canvas that New with Canvas Size
// creates, each 1 to 2048 pixels. Out-of-range or empty values keep the dialog open with a
// message and the focus back on the field.

#include <QDialog>
#include <QString>

#include <functional>

class QSpinBox;

class CComNewCanvasDlg : public QDialog {
  public:
    explicit CComNewCanvasDlg(QWidget* parent = nullptr);

    /// The caller sets the size before showing the dialog and reads it after OK.
    void SetCanvasSize(int width, int height);
    int GetWidth() const;
    int GetHeight() const;

    QSpinBox* WidthBox() const { return width_; }
    QSpinBox* HeightBox() const { return height_; }

    /// Checks both fields (height first) and closes with OK when they are valid.
    void accept() override;
    /// How a refused value is told (a message box unless replaced, as the tests do).
    void SetMessage(std::function<void(const QString&)> show) { message_ = std::move(show); }

  private:
    std::function<void(const QString&)> message_;
    QSpinBox* width_;
    QSpinBox* height_;
};

inline constexpr int kMinCanvasSide = 1;
inline constexpr int kMaxCanvasSide = 2048;
