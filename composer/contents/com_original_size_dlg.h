#pragma once
// The Show Original Size dialog: one image of the contents list at its full size, one image
// pixel per screen pixel, in a dialog sized to the image.

#include <string>

#include <QDialog>
#include <QImage>

class QFrame;
class QPushButton;

class CComOriginalSizeDlg : public QDialog {
  public:
    explicit CComOriginalSizeDlg(const std::string& path, QWidget* parent = nullptr);

    int ImageWidth() const { return image_width_; }
    int ImageHeight() const { return image_height_; }
    QFrame* Frame() const { return frame_; }
    QPushButton* OkButton() const { return ok_; }

    /// The one picture the dialogs share; it keeps the last image shown.
    static QImage& FullSizeImage();

  private:
    void placeControls();

    int image_width_ = 0;
    int image_height_ = 0;
    QFrame* frame_ = nullptr;
    QPushButton* ok_ = nullptr;
};
