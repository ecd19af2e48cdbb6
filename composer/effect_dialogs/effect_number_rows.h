#pragma once
// The numbers of an effect options dialog. Each number is a digits-only field with a slider
// (or up and down arrows) beside it; both show one position, and the effect's parameter is
// a mapping of that position. Moving a slider shows the new number at once and refreshes
// the preview when the slider is let go; a typed number inside the range moves the slider
// and refreshes the preview, one outside it is refused with the range message and changes
// nothing.

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QGridLayout;
class QLabel;
class QSlider;
class QWidget;
class RangeSpinBox;

class EffectNumberRows : public QObject {
  public:
    /// One number.
    struct Row {
        QString label;
        int low = 0;
        int high = 0;
        /// The slider's tick interval; 0 puts up and down arrows on the field instead of a
        /// slider beside it.
        int ticks = 0;
        /// The position that shows the parameter as the dialog opens.
        std::function<int()> position;
        /// Stores the parameter of a position.
        std::function<void(int)> store;
        /// A word after the field ("degrees"); empty for none.
        QString unit = {};
    };

    /// The rows' widgets belong to `dialog`. Their handlers act only once `active` answers
    /// true (the dialog has opened); `refresh` redraws the dialog's preview.
    EffectNumberRows(QWidget* dialog, std::function<bool()> active, std::function<void()> refresh);

    /// Adds a row and returns its index.
    int Add(Row row);
    /// Every slider and field takes its row's position (as the dialog opens).
    void Show();
    /// Puts the rows into `grid` from `first_row` on: label, slider, field, unit.
    void LayOut(QGridLayout* grid, int first_row) const;
    /// Stores every field's number; false after telling the user about the first field that
    /// does not hold a number of its range, which then takes the focus.
    bool ReadBack();

    /// How the user is told of a refused number (a message box unless replaced).
    void SetMessageSink(std::function<void(const QString&)> sink) { message_ = std::move(sink); }

    int Count() const { return int(rows_.size()); }
    /// Null for a row with arrows.
    QSlider* Slider(int row) const { return rows_[size_t(row)].slider; }
    RangeSpinBox* Field(int row) const { return rows_[size_t(row)].field; }

  private:
    struct Controls {
        Row row;
        QLabel* label = nullptr;
        QSlider* slider = nullptr;
        RangeSpinBox* field = nullptr;
        QLabel* unit = nullptr;
    };

    void slid(size_t index, int position);
    void typed(size_t index);
    void tell(const QString& text);

    QWidget* dialog_;
    std::function<bool()> active_;
    std::function<void()> refresh_;
    std::function<void(const QString&)> message_;
    std::vector<Controls> rows_;
    /// Set while the rows write their own widgets, whose change handlers then keep still.
    bool writing_ = false;
};
