#pragma once
// The read-only fields beside a position picker, which show its coordinates and radius.
// They change only when the picker moves.

#include <QString>

#include <initializer_list>
#include <utility>

class QGroupBox;
class QLineEdit;
class QWidget;

/// A read-only field for one coordinate.
QLineEdit* MakeReadout(QWidget* parent);
/// Shows a coordinate with up to six significant digits.
void ShowReadout(QLineEdit* readout, float value);
/// A titled group of labelled read-outs side by side ("X:", "Y:").
QGroupBox* MakeReadoutGroup(const QString& title,
                            std::initializer_list<std::pair<QString, QLineEdit*>> readouts,
                            QWidget* parent);
