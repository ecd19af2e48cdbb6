#pragma once
// Effect options dialogs that work around a point of the picture, chosen on a picker over a
// second view of the picture beside the preview. The picker is the only way to change the
// point (and the radius); read-only fields echo it, and the dialog's numbers set the rest.
// `CComCircleEffectDlg` hosts the centre picker (a centre and a radius), `CComPointEffectDlg`
// the point pad (one point).

#include <QGroupBox>
#include <QLineEdit>

#include "composer/document/com_image.h"
#include "composer/effect_dialogs/com_center_picker.h"
#include "composer/effect_dialogs/com_xy_pad.h"
#include "composer/effect_dialogs/number_effect_dlg.h"
#include "composer/effect_dialogs/picker_hosts.h"
#include "composer/effect_dialogs/picker_readouts.h"

/// The picture the picker shows: the backup's image, null without a selected picture.
inline const dDirectImage* PickerSource(const CComEffectOptionsDlg& dialog) {
    const CComImage* backup = dialog.GetBackup();
    return backup ? backup->GetImage(kShownImage) : nullptr;
}

template <class Effect>
class CComCircleEffectDlg : public CComNumberEffectDlg<Effect>, public CenterPickerHost {
  public:
    /// The picker's drag: the centre and radius show in the read-outs and the preview.
    void SetCenter(float x, float y, float radius) override {
        this->current_.centre_x = x;
        this->current_.centre_y = y;
        this->current_.radius = radius;
        show_point();
        this->Refresh();
    }

    CComCenterPicker* GetPicker() const { return picker_; }
    QLineEdit* GetXReadout() const { return x_; }
    QLineEdit* GetYReadout() const { return y_; }
    QLineEdit* GetRadiusReadout() const { return radius_; }

  protected:
    CComCircleEffectDlg(const QString& caption, QWidget* parent)
        : CComNumberEffectDlg<Effect>(caption, false, parent) {
        picker_ = new CComCenterPicker(this);
        picker_->setFixedSize(kEffectPickerWidth, kEffectPickerHeight);
        x_ = MakeReadout(this);
        y_ = MakeReadout(this);
        radius_ = MakeReadout(this);
        this->controls_->addWidget(
            MakeReadoutGroup(QObject::tr("Center"),
                             {{QObject::tr("X:"), x_}, {QObject::tr("Y:"), y_}}, this),
            0, 0, 1, 4);
        this->controls_->addWidget(
            MakeReadoutGroup(QObject::tr("Radius"), {{QString(), radius_}}, this), 1, 0, 1, 4);
    }

    /// Opens with the picker on the backup's picture at the current centre and radius.
    void OpenWithPicker() {
        this->Open(picker_, [this] {
            show_point();
            picker_->SetImage(PickerSource(*this));
            picker_->SetCircle(this->current_.centre_x, this->current_.centre_y,
                               this->current_.radius);
        });
    }

  private:
    void show_point() {
        ShowReadout(x_, this->current_.centre_x);
        ShowReadout(y_, this->current_.centre_y);
        ShowReadout(radius_, this->current_.radius);
    }

    CComCenterPicker* picker_ = nullptr;
    QLineEdit* x_ = nullptr;
    QLineEdit* y_ = nullptr;
    QLineEdit* radius_ = nullptr;
};

template <class Effect>
class CComPointEffectDlg : public CComNumberEffectDlg<Effect>, public PointPadHost {
  public:
    /// The pad's drag: the point shows in the read-outs and the preview.
    void SetPoint(float x, float y) override {
        this->current_.centre_x = x;
        this->current_.centre_y = y;
        show_point();
        this->Refresh();
    }

    CComXYPad* GetPicker() const { return pad_; }
    QLineEdit* GetXReadout() const { return x_; }
    QLineEdit* GetYReadout() const { return y_; }

  protected:
    CComPointEffectDlg(const QString& caption, const QString& point_title, QWidget* parent)
        : CComNumberEffectDlg<Effect>(caption, false, parent) {
        pad_ = new CComXYPad(this);
        pad_->setFixedSize(kEffectPickerWidth, kEffectPickerHeight);
        x_ = MakeReadout(this);
        y_ = MakeReadout(this);
        this->controls_->addWidget(
            MakeReadoutGroup(point_title, {{QObject::tr("X:"), x_}, {QObject::tr("Y:"), y_}}, this),
            0, 0, 1, 4);
    }

    /// Opens with the pad on the backup's picture at the current point.
    void OpenWithPicker() {
        this->Open(pad_, [this] {
            show_point();
            pad_->SetImage(PickerSource(*this));
            pad_->SetPosition(this->current_.centre_x, this->current_.centre_y);
        });
    }

  private:
    void show_point() {
        ShowReadout(x_, this->current_.centre_x);
        ShowReadout(y_, this->current_.centre_y);
    }

    CComXYPad* pad_ = nullptr;
    QLineEdit* x_ = nullptr;
    QLineEdit* y_ = nullptr;
};
