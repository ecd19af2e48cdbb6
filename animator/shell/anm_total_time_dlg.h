#pragma once
// "Total Time for Animation": shows how long the animation plays and lets the user scale
// that time by a factor or give the new time in seconds. Each edit follows the other: the
// factor keeps one decimal, so a typed time settles on the time of the rounded factor.

#include <QDialog>
#include <QString>

class AnmSpinEdit;
class QLabel;

class CAnmTotalTimeDlg : public QDialog {
  public:
    static constexpr int kTemplateId = 171;

    /// `seconds` is the current total time (above 0); `hadZeroDelays` adds the caution
    /// about frames of no delay.
    CAnmTotalTimeDlg(double seconds, bool hadZeroDelays, double factor = 1.0,
                     QWidget* parent = nullptr);

    double GetFactor() const { return m_factor; }
    double GetNewSeconds() const { return m_newSeconds; }

    AnmSpinEdit* FactorEdit() const { return m_factorEdit; }
    AnmSpinEdit* SecondsEdit() const { return m_secondsEdit; }
    QLabel* CurrentLabel() const { return m_current; }
    QLabel* Caution() const { return m_caution; }

  private:
    void factor_changed();
    void seconds_changed();
    /// Writes a text computed by the other rule into an edit.
    void put(AnmSpinEdit* edit, const QString& text);
    /// The text held back while the user typed into `edit` goes in.
    void finish_typing(AnmSpinEdit* edit);

    double m_seconds;
    double m_factor;
    double m_newSeconds;
    bool m_initialised = false;
    QString m_pendingFactor;
    QString m_pendingSeconds;
    AnmSpinEdit* m_factorEdit;
    AnmSpinEdit* m_secondsEdit;
    QLabel* m_current;
    QLabel* m_caution;
};
