#pragma once
// A colour swatch: a button filled with its colour. A click (or Space) opens the colour
// dialog, and a colour chosen there is told to the parent with WM_COM_COLORCHANGED.

#include <QAbstractButton>

#include <functional>
#include <optional>

#include "composer/widgets/com_color_view.h"

class CComColorButton : public QAbstractButton {
  public:
    explicit CComColorButton(QWidget* parent = nullptr);

    COLORREF GetColor() const { return color_; }
    void SetColor(COLORREF color);
    /// Opens the colour dialog on the swatch's colour; after OK the swatch takes the chosen
    /// colour and tells its parent.
    void ChooseColor();
    /// How the colour is asked for; tests replace the dialog.
    using Chooser = std::function<std::optional<COLORREF>(COLORREF current, QWidget* parent)>;
    static void SetChooser(Chooser chooser);
    static std::optional<COLORREF> AskColor(COLORREF current, QWidget* parent);

    QSize sizeHint() const override { return QSize(28, 22); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    COLORREF color_ = 0xFFFFFF;
};
