#pragma once
// "Making Transition": the modal dialog in which the user picks a transition kind, its
// length and its frame count between a start picture and an end picture, watches a preview
// and confirms. The generated frames stay in the dialog's list after OK for the caller to
// take; Cancel deletes them. The last choices live in the directory settings.
//
// The last generation is cached by kind, frame count and seconds, so that OK after a
// preview with the same choices reuses the previewed frames and a change of the seconds
// alone only re-times them.

#include <QDialog>

#include <functional>
#include <memory>

#include "animator/transitions/transition_frames.h"
#include "platform/messages/message_bus.h"

class AttributeFrame;
class CAnmDirectories;
class CAnmTransitionCombo;
class CAnmTransitionPreviewWnd;
class CAnmUpDownEdit;
class ImageFrame;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

/// Control ids of the dialog (each control's object name is its id).
enum AnmTransitionControl : int {
    kTransitionOk = 1,
    kTransitionCancel = 2,
    kTransitionHelp = 3,
    kTransitionSwap = 1201,
    kTransitionArrowToPreview = 1205,
    kTransitionArrowToEnd = 1206,
    kTransitionKind = 2000,
    kTransitionSeconds = 2002,
    kTransitionFrames = 2005,
    kTransitionEndWindow = 2012,
    kTransitionStartPreview = 2013,
    kTransitionStopPreview = 2014,
    kTransitionStartWindow = 2015,
    kTransitionProgress = 2016,
    kTransitionPercent = 2017,
    kTransitionPreviewWindow = 2019,
};

class CAnmTransitionDialog : public QDialog, public platform::MessageTarget {
  public:
    /// The help context of the dialog: the help base plus its template id 148.
    static constexpr uint32_t kHelpContext = 0x20094;

    /// `start` and `end` are screen-sized pictures that stay the caller's; for a missing
    /// one the dialog makes the background of the screen, fully transparent. The settings
    /// are read here and written when the dialog closes.
    CAnmTransitionDialog(AttributeFrame* attribute, const dDirectImage* start,
                         const dDirectImage* end, CAnmDirectories& settings,
                         QWidget* parent = nullptr);
    ~CAnmTransitionDialog() override;

    /// Replaces how messages are shown (a message box by default).
    void SetMessageBox(std::function<void(const QString& text)> show);

    /// True when an effect kind runs from its end back to its start.
    bool IsSwapped() const;
    /// Hands the generated frames over, in display order.
    TransitionFrames TakeFrames();

    // The dialog's actions, as its controls trigger them.
    void OnKindChanged(int row);
    void OnSwap();
    void OnStartPreview();
    void OnStopPreview();
    /// Reads the edit boxes with their range checks; false (the user told) when one is out
    /// of range.
    bool UpdateData();
    void accept() override;
    void reject() override;
    void done(int result) override;

    int GetKind() const { return m_kind; }
    int GetSeconds() const { return m_seconds; }
    int GetFrameCount() const { return m_frames; }
    bool GetSwap() const { return m_swap; }
    const TransitionFrames& GetFrames() const { return m_generated; }
    /// How many generations have run (each regeneration counts; a re-timing does not).
    int GetGenerationCount() const { return m_generations; }
    /// The control of an id, null for none.
    QWidget* GetDlgItem(int id) const;
    CAnmTransitionPreviewWnd* GetStartWindow() const { return m_startWnd; }
    CAnmTransitionPreviewWnd* GetPreviewWindow() const { return m_previewWnd; }
    CAnmTransitionPreviewWnd* GetEndWindow() const { return m_endWnd; }

  private:
    void build_controls();
    void load_settings();
    void make_preview_frames();
    bool create_windows();
    void finish_controls();
    /// The end window's frame for the current kind: the end frame, the start frame for
    /// rotations, or the effect at full strength.
    void make_result_frame();
    /// Start, preview and end windows show the frames the kind and the swap call for.
    void show_frames();
    void reset_progress();
    void on_progress(int frame);
    /// Generates afresh, re-times, or does nothing, as the cache says; false, the cache and
    /// the play list cleared, when that fails.
    bool bring_up_to_date();
    bool generate();
    void delete_generated();
    void clear_cache();
    /// Releases the preview frames and the pictures the dialog made.
    void release_preview();
    void show_message(const QString& text);

    // Controls.
    CAnmTransitionCombo* m_kindList = nullptr;
    QLabel* m_percent = nullptr;
    QProgressBar* m_progress = nullptr;
    CAnmUpDownEdit* m_framesSpin = nullptr;
    CAnmUpDownEdit* m_secondsSpin = nullptr;
    QPushButton* m_swapButton = nullptr;
    QPushButton* m_startButton = nullptr;
    QPushButton* m_stopButton = nullptr;

    int m_seconds = 1;
    int m_frames = 20;
    bool m_started = false;
    bool m_startTransparent = false;
    bool m_endTransparent = false;
    bool m_swap = false;
    int m_kind = 0;

    AttributeFrame* m_attribute;
    const dDirectImage* m_startImage;
    const dDirectImage* m_endImage;
    /// The pictures the dialog made itself, when the caller gave none.
    dDirectImagePtr m_ownStart;
    dDirectImagePtr m_ownEnd;

    std::unique_ptr<ImageFrame> m_startFrame;
    ImageFrame* m_resultFrame = nullptr;
    std::unique_ptr<ImageFrame> m_endFrame;
    std::unique_ptr<ImageFrame> m_effectFrame;

    TransitionFrames m_generated;
    int m_cacheKind = 0;
    int m_cacheSeconds = 0;
    int m_cacheFrames = 0;
    int m_generations = 0;

    /// The sunken places of the three windows.
    QFrame* m_startPlace = nullptr;
    QFrame* m_previewPlace = nullptr;
    QFrame* m_endPlace = nullptr;
    CAnmTransitionPreviewWnd* m_startWnd = nullptr;
    CAnmTransitionPreviewWnd* m_previewWnd = nullptr;
    CAnmTransitionPreviewWnd* m_endWnd = nullptr;

    CAnmDirectories& m_settings;
    std::function<void(const QString& text)> m_message;
};
