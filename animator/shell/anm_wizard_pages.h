#pragma once
// The animation wizard's later pages: the alignment of frames of different sizes, the
// repetition and delay, and the last page, which can play the animation before the wizard
// closes.

#include <QTimer>

#include <functional>

#include "animator/shell/anm_wizard_page.h"

class AnmSpinEdit;
class CAnmPlayerWnd;
class QButtonGroup;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

/// The controls of the later pages.
enum AnmWizardPageControl : int {
    kWizardPlacementFirst = 1165, ///< 1165..1173: placements 0..8
    kWizardPlacementHint = 1174,
    kWizardInfinite = 1175,
    kWizardFinite = 1176,
    kWizardRepeatCount = 1177,
    kWizardDelay = 1180,
    kWizardPreview = 1185,
    kWizardStop = 1187,
    kWizardProgress = 1184,
};

class CAnmWizardPositionPage : public CAnmWizardPage {
  public:
    explicit CAnmWizardPositionPage(CAnmWizardSheet& sheet);

    void OnSetActive() override;
    /// 0..8, -1 when none is chosen.
    int GetPlacement() const;
    void SetPlacement(int placement);

    QButtonGroup* Placements() const { return m_placements; }
    QLineEdit* Hint() const { return m_hint; }

  private:
    void show_hint();

    QButtonGroup* m_placements;
    QLineEdit* m_hint;
};

class CAnmWizardTimePage : public CAnmWizardPage {
  public:
    explicit CAnmWizardTimePage(CAnmWizardSheet& sheet);

    void OnSetActive() override;
    /// Keeps the user here while the repeat count or the delay is not a number in range.
    bool OnKillActive() override;

    void SetFinite(bool finite);
    bool IsInfinite() const;
    void SetRepeatCount(int count);
    int GetRepeatCount() const { return m_count; }
    void SetDelayMs(int delay);
    int GetDelayMs() const { return m_delay; }

    QRadioButton* Infinite() const { return m_infinite; }
    QRadioButton* Finite() const { return m_finite; }
    AnmSpinEdit* CountEdit() const { return m_countEdit; }
    AnmSpinEdit* DelayEdit() const { return m_delayEdit; }
    /// Tells the user why a value is refused; tests replace it.
    std::function<void(const QString& text)> showMessage;

  private:
    void enable_count();
    /// Reads an edit as an integer in [low, high]; otherwise tells the user and fails.
    bool read(AnmSpinEdit* edit, int low, int high, int& value);

    QRadioButton* m_infinite;
    QRadioButton* m_finite;
    QWidget* m_countControls[3] = {};
    AnmSpinEdit* m_countEdit;
    AnmSpinEdit* m_delayEdit;
    int m_count = 1;
    int m_delay = 0;
};

class CAnmWizardFinishPage : public CAnmWizardPage {
  public:
    explicit CAnmWizardFinishPage(CAnmWizardSheet& sheet);

    void OnSetActive() override;
    bool OnKillActive() override;
    /// Builds the animation and plays it fitted into the preview area.
    void OnPreview();
    void OnStop();
    /// The poll of the player: once it has stopped by itself, Preview is offered again.
    void OnPollTimer();

    CAnmPlayerWnd* Player() const { return m_player; }
    QWidget* PreviewArea() const { return m_area; }
    QPushButton* PreviewButton() const { return m_preview; }
    QPushButton* StopButton() const { return m_stop; }
    QProgressBar* Progress() const { return m_progress; }
    bool IsPolling() const { return m_poll.isActive(); }

  private:
    void offer_preview();

    QPushButton* m_preview;
    QPushButton* m_stop;
    QWidget* m_area;
    CAnmPlayerWnd* m_player;
    QProgressBar* m_progress;
    QTimer m_poll;
};
