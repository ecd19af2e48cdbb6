#include "composer/contents/com_original_size_dlg.h"

#include <climits>

#include <QFrame>
#include <QPainter>
#include <QPushButton>

#include "composer/gallery/gallery_thumbnail.h"

namespace {

constexpr int kOkTop = 35;   // below the frame
constexpr int kOkWidth = 83; // the button's own width
constexpr int kFrameTop = 8;

/// The black frame with the picture inside its border, one to one.
class FullSizeFrame : public QFrame {
  public:
    using QFrame::QFrame;

  protected:
    void paintEvent(QPaintEvent* event) override {
        QFrame::paintEvent(event);
        QPainter painter(this);
        painter.drawImage(QPoint(3, 3), CComOriginalSizeDlg::FullSizeImage());
    }
};

} // namespace

QImage& CComOriginalSizeDlg::FullSizeImage() {
    static QImage image;
    return image;
}

CComOriginalSizeDlg::CComOriginalSizeDlg(const std::string& path, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(tr("Show Original Size"));
    FullSizeImage() = LoadGalleryThumbnail(path, QSize(INT_MAX, INT_MAX));
    image_width_ = FullSizeImage().width();
    image_height_ = FullSizeImage().height();
    frame_ = new FullSizeFrame(this);
    frame_->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame_->setLineWidth(1);
    ok_ = new QPushButton(tr("OK"), this);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    placeControls();
}

void CComOriginalSizeDlg::placeControls() {
    const int width = std::max(image_width_ + 30, 150);
    setFixedSize(width, image_height_ + 100);
    frame_->setGeometry((width - image_width_ - 6) / 2, kFrameTop, image_width_ + 6,
                        image_height_ + 6);
    const int button_width = kOkWidth > width ? width - 10 : kOkWidth;
    ok_->setGeometry((width - button_width) / 2, image_height_ + kOkTop, button_width,
                     ok_->sizeHint().height());
}
