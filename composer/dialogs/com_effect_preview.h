#pragma once
// The preview of an effect options dialog: one image flattened on white, drawn centred in
// the control at its own size or reduced to fit (never enlarged).

#include <QWidget>

#include "core/model/image_ptr.h"

class CComEffectPreview : public QWidget {
  public:
    explicit CComEffectPreview(QWidget* parent = nullptr);

    /// Takes the image (freed with the next one or with the control) after laying it over
    /// opaque white in place; a null image changes nothing. The caller may keep the pointer,
    /// write new pixels into it and `update()` the control, but never frees it.
    void SetImage(dDirectImage* image);
    const dDirectImage* GetImage() const { return image_.get(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    dDirectImagePtr image_;
};
