#pragma once
// "Change Properties at One Time": the user ticks any of nine image-frame properties and
// gives one value for each; the frame commands then set the ticked ones on every selected
// image frame. The controls of a property are enabled with its tick, and the ranges of the
// position and of the transparent index follow the other choices.

#include <QDialog>

#include <functional>

#include "animator/shell/anm_frame_properties.h"

class AnmSpinEdit;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;

class CAnmChangePropertiesDlg : public QDialog {
  public:
    /// The dialog's template number; its help context is the help base plus it.
    static constexpr int kTemplateId = 154;

    /// Starts from the values of `initial` (the first selected frame's); nothing is ticked.
    CAnmChangePropertiesDlg(const AnmPropertiesContext& context, const AnmFrameProperties& initial,
                            QWidget* parent = nullptr);

    /// The ticks and values as the controls hold them after OK.
    const AnmFrameProperties& GetProperties() const { return m_values; }

    /// Reads the controls, tells the user about the first ticked value out of its range,
    /// then enables the controls and sets the arrows' ranges by the choices.
    void UpdateControls();
    /// Closes with OK only when every ticked value is inside its range.
    void accept() override;

    QCheckBox* Check(AnmFrameProperty property) const { return m_checks[property]; }
    AnmSpinEdit* Edit(AnmPropertyField field) const { return m_edits[field]; }
    QButtonGroup* Transparency() const { return m_transparency; }
    QButtonGroup* Interlace() const { return m_interlace; }
    QComboBox* Palette() const { return m_palette; }
    QComboBox* Disposal() const { return m_disposal; }
    /// Tells the user why a value is refused; tests replace it.
    std::function<void(const QString& text)> showMessage;

  private:
    AnmSpinEdit* add_edit(AnmPropertyField field, int step = 1);
    QButtonGroup* add_choice(const QString& no, const QString& yes, int value);
    /// The controls into the fields; false, with the focus on it, when a ticked value does
    /// not read as an integer inside its range.
    bool exchange();
    /// Puts the focus on the field's edit and tells the user why.
    void refuse(AnmPropertyField field, const QString& text);

    AnmPropertiesContext m_context;
    AnmFrameProperties m_values;
    QCheckBox* m_checks[kAnmPropCount] = {};
    AnmSpinEdit* m_edits[kAnmFieldDelay + 1] = {};
    QButtonGroup* m_transparency = nullptr;
    QButtonGroup* m_interlace = nullptr;
    QLabel* m_indexLabel = nullptr;
    QLabel* m_msecLabel = nullptr;
    QComboBox* m_palette = nullptr;
    QComboBox* m_disposal = nullptr;
};
