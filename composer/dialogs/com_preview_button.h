#pragma once
// A button that shows an image, optionally through one colour-correction step, flattened
// onto white. A click (mouse or Space) tells its dialog WM_COM_PREVIEWCLICKED with the
// step's correction id, so the dialog knows which variation was picked.

#include <QAbstractButton>
#include <QImage>

#include "toolkit/effects/kro_correct.h"

class dDirectImage;

class CComPreviewButton : public QAbstractButton {
  public:
    explicit CComPreviewButton(QWidget* parent = nullptr);

    /// The step applied to the next image; level 0 shows the image as it is.
    void SetCorrection(int32_t id, int32_t level);
    const CComCorrectStep& GetCorrection() const { return step_; }
    /// Shows a copy of `image` corrected by the step (uncorrected when the step yields
    /// nothing) and laid over opaque white; null shows nothing.
    void SetImage(const dDirectImage* image);
    /// The picture painted: the corrected image over white (null when there is none).
    const QImage& Picture() const { return picture_; }
    /// Sends WM_COM_PREVIEWCLICKED with the correction id to the dialog the button is in.
    void NotifyParent();

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    CComCorrectStep step_;
    QImage picture_;
};
