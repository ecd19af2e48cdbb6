#pragma once
// One integer parameter of an effect options dialog: a label, an optional slider and a
// field. Moving the slider shows the number at once and asks for a preview when the slider
// comes to rest; typing a number inside the range moves the slider and asks for a preview;
// a number outside the range changes nothing until the dialog reads its fields back, which
// tells the user the range.

#include <QObject>
#include <QString>

#include <functional>
#include <initializer_list>

struct EffectParam;
class QGridLayout;
class QLabel;
class QSlider;
class QWidget;
class RangeSpinBox;

class EffectValueField : public QObject {
  public:
    /// A field for `low`..`high`; a slider with ticks every `ticks` when `ticks` > 0.
    EffectValueField(QWidget* parent, const QString& label, int low, int high, int ticks);
    /// The field of a number of the effect table: its label, range and ticks.
    EffectValueField(QWidget* parent, const EffectParam& param);

    /// Shows a value in the slider and the field without reporting it.
    void Show(int value);
    /// Called with each value the user sets, then `settled` once the preview should follow.
    void SetHandlers(std::function<void(int)> changed, std::function<void()> settled);
    /// Whether the field reads as a number inside its range; otherwise tells the user so
    /// and puts the focus on the field.
    bool Check() const;
    /// Places the label, the slider and the field in `row` of a three-column grid.
    void AddTo(QGridLayout* grid, int row) const;
    void SetEnabled(bool enabled);

    QLabel* GetLabel() const { return label_; }
    QSlider* GetSlider() const { return slider_; }
    RangeSpinBox* GetField() const { return field_; }

    /// How refused values are told (a message box over the dialog unless replaced).
    using MessageSink = std::function<void(QWidget* dialog, const QString& text)>;
    static void SetMessageSink(MessageSink sink);
    /// Tells `text` to the user over `dialog` through the sink.
    static void Tell(QWidget* dialog, const QString& text);

  private:
    void slid(int value);
    void typed();

    QLabel* label_ = nullptr;
    QSlider* slider_ = nullptr;
    RangeSpinBox* field_ = nullptr;
    std::function<void(int)> changed_;
    std::function<void()> settled_;
    /// Set while the field shows a value itself, so that its own handlers keep still.
    bool showing_ = false;
};

/// Checks the fields in order; false at the first one that the user must correct.
bool CheckFields(std::initializer_list<const EffectValueField*> fields);
