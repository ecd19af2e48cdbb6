#pragma once
// One effect of the Effect Palette: a thumbnail of the effect on the palette's sample with
// the effect's name under it. A click picks the effect, a double click applies it to the
// selected picture, the right button opens its Apply / Options menu; the view that owns
// the button does the work.

#include <QAbstractButton>
#include <QImage>

#include <cstdint>

class CComEffectView;
class dDirectImage;

class CComEffectButton : public QAbstractButton {
  public:
    CComEffectButton(CComEffectView& view, const QString& name, int32_t effect_id, int page,
                     QWidget* parent);

    int32_t GetEffectId() const { return effect_id_; }
    int GetPage() const { return page_; }
    const QString& GetName() const { return name_; }

    /// The sizes the button draws with, copied from the view at every layout.
    void SetMetrics(QSize button, int thumbnail, int widest_name, int tallest_name);
    /// Renders the effect at its defaults on `sample`, a reduced copy of a picture
    /// `source_width` wide (size-dependent parameters shrink with it); an effect that gives
    /// nothing shows the sample unchanged. Laid over opaque white.
    void SetThumbnail(const dDirectImage* sample, int source_width);
    const QImage& GetThumbnail() const { return thumbnail_; }

    bool IsSelected() const { return selected_; }
    /// Stores the flag and repaints the whole button.
    void SetSelected(bool selected);

    QSize sizeHint() const override { return button_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    CComEffectView& view_;
    QString name_;
    QImage thumbnail_;
    int32_t effect_id_;
    QSize button_;
    int thumbnail_size_ = 0;
    int widest_name_ = 0;
    int tallest_name_ = 0;
    bool selected_ = false;
    int page_;
};
