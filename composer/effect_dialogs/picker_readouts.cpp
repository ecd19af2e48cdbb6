/*
 * Makes the read-only fields that show a picker's coordinates, formats values into them and groups
 * them under a title.
 */
#include "composer/effect_dialogs/picker_readouts.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

QLineEdit* MakeReadout(QWidget* parent) {
    auto* readout = new QLineEdit(parent);
    readout->setReadOnly(true);
    // Read-outs take no focus on Tab: nothing in them can be changed.
    readout->setFocusPolicy(Qt::ClickFocus);
    readout->setMaximumWidth(72);
    return readout;
}

void ShowReadout(QLineEdit* readout, float value) {
    // The 'g' format drops trailing zeros and turns to an exponent for large or tiny values: 0.5
    // shows as 0.5, 1234567 as 1.23457e+06.
    readout->setText(QString::number(double(value), 'g', 6));
}

QGroupBox* MakeReadoutGroup(const QString& title,
                            std::initializer_list<std::pair<QString, QLineEdit*>> readouts,
                            QWidget* parent) {
    auto* group = new QGroupBox(title, parent);
    auto* layout = new QHBoxLayout(group);
    for (const auto& [label, readout] : readouts) {
        // An empty label adds no text, just the field.
        if (!label.isEmpty()) {
            auto* text = new QLabel(label, group);
            text->setBuddy(readout);
            layout->addWidget(text);
        }
        // Adding the field to the layout makes the group its parent, whatever parent it was made
        // with.
        layout->addWidget(readout);
    }
    layout->addStretch();
    return group;
}
