/*
 * Lets the user choose a transition, generates its frames and plays them between the two end
 * pictures. The constructor builds the controls, loads the stored choices and only then makes the
 * frames and windows, with m_started holding back change signals until all is ready. Preview and
 * OK share one path: UpdateData reads the boxes, then bring_up_to_date compares the choices with
 * the cached ones and generates, re-times or reuses m_generated. The windows show frames that the
 * dialog owns, so they must let go of a frame before it is destroyed. Both ways of closing end in
 * done, which stores the choices.
 */
#include "animator/transition_dialog/anm_transition_dialog.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "animator/document/attribute_frame.h"
#include "animator/document/image_frame.h"
#include "animator/res/anm_messages.h"
#include "animator/res/anm_strings.h"
#include "animator/settings/anm_directories.h"
#include "animator/transition_dialog/anm_transition_combo.h"
#include "animator/transition_dialog/anm_transition_preview_wnd.h"
#include "animator/transition_dialog/anm_up_down_edit.h"
#include "animator/transitions/generate_transition.h"
#include "animator/transitions/transition_generators.h"
#include "animator/transitions/transition_kinds.h"
#include "platform/help/help_service.h"
#include "platform/messages/wait_cursor.h"

namespace {

constexpr int kMinSeconds = 1, kMaxSeconds = 5, kDefaultSeconds = 1;
constexpr int kMinFrames = 2, kMaxFrames = 100, kDefaultFrames = 20;
/// The client size of each of the three picture windows.
constexpr int kPreviewSide = 128;

/// What the dialog passes to every reduction: frames of their own palette, dithered.
TransitionOptions dialog_options() {
    TransitionOptions options;
    options.keepGlobalPalette = false;
    options.dither = 2;
    return options;
}

QString text(uint32_t id) {
    return QString::fromStdString(LoadAnmString(id));
}

// Both bounds count as inside. A value outside becomes the fallback rather than the nearest bound:
// 9 seconds against 1 to 5 gives the default 1, not 5.
int in_range_or(int value, int low, int high, int fallback) {
    return value < low || value > high ? fallback : value;
}

QPushButton* icon_button(int id, const QString& icon, const QString& tip, QWidget* parent) {
    auto* button = new QPushButton(QIcon(icon), QString(), parent);
    button->setObjectName(QString::number(id));
    button->setToolTip(tip);
    button->setIconSize(QSize(16, 16));
    return button;
}

QLabel* arrow(int id, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::number(id));
    label->setPixmap(QIcon(QStringLiteral(":/icons/185.svg")).pixmap(16, 16));
    return label;
}

QFrame* place(QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    frame->setLineWidth(1);
    // The frame's border lies inside its fixed size, so it is added on both sides: a border of 1
    // gives 130 x 130 and leaves 128 x 128 for the picture window.
    const int border = 2 * frame->frameWidth();
    frame->setFixedSize(kPreviewSide + border, kPreviewSide + border);
    return frame;
}

/// A caption over a picture place.
QVBoxLayout* captioned(const QString& caption, QFrame* frame) {
    auto* column = new QVBoxLayout;
    column->addWidget(new QLabel(caption));
    column->addWidget(frame);
    return column;
}

} // namespace

CAnmTransitionDialog::CAnmTransitionDialog(AttributeFrame* attribute, const dDirectImage* start,
                                           const dDirectImage* end, CAnmDirectories& settings,
                                           QWidget* parent)
    : QDialog(parent), m_attribute(attribute), m_startImage(start), m_endImage(end),
      m_settings(settings) {
    m_message = [this](const QString& message) {
        QMessageBox::warning(this, text(IDS_ANM_APP_TITLE), message);
    };
    // The handlers use controls that build_controls creates, so these messages must not arrive
    // before it has run.
    on_message(WM_ANM_TRANSITIONFRAME, [this](platform::WPARAM frame, platform::LPARAM) {
        on_progress(int(frame));
        return platform::LRESULT(0);
    });
    // Puts the buttons back as OnStopPreview does, but without stopping the preview window.
    on_message(WM_ANM_TRANSITIONPASS, [this](platform::WPARAM, platform::LPARAM) {
        m_startButton->setEnabled(true);
        m_stopButton->setEnabled(false);
        return platform::LRESULT(0);
    });
    build_controls();
    // The stored kind must be loaded before the list is filled, and the list may correct it. The
    // corrected m_kind then decides which result frame make_preview_frames builds.
    load_settings();
    m_kindList->LoadIcons();
    m_kind = m_kindList->FillKindList(m_kind);
    m_secondsSpin->SetStepRange(kMinSeconds, kMaxSeconds);
    m_framesSpin->SetStepRange(kMinFrames, kMaxFrames);
    make_preview_frames();
    // Without its pictures the dialog still works, only without the windows that show them.
    if (m_startFrame && m_endFrame) create_windows();
    finish_controls();
    // From here on OnKindChanged acts on the list's signals; those sent while the list was being
    // filled were ignored.
    m_started = true;
}

// Covers a dialog destroyed without being closed. After accept or reject this is a second release,
// which finds the frames and the dialog's own pictures already gone.
CAnmTransitionDialog::~CAnmTransitionDialog() {
    release_preview();
}

void CAnmTransitionDialog::SetMessageBox(std::function<void(const QString& text)> show) {
    m_message = std::move(show);
}

void CAnmTransitionDialog::show_message(const QString& message) {
    if (m_message) m_message(message);
}

void CAnmTransitionDialog::build_controls() {
    setWindowTitle(tr("Making Transition"));
    m_startPlace = place(this);
    m_previewPlace = place(this);
    m_endPlace = place(this);
    m_startButton = icon_button(kTransitionStartPreview, QStringLiteral(":/icons/186.svg"),
                                text(IDS_ANM_TIP_START_PREVIEW), this);
    m_stopButton = icon_button(kTransitionStopPreview, QStringLiteral(":/icons/187.svg"),
                               text(IDS_ANM_TIP_STOP_PREVIEW), this);
    connect(m_startButton, &QPushButton::clicked, this, [this] { OnStartPreview(); });
    connect(m_stopButton, &QPushButton::clicked, this, [this] { OnStopPreview(); });

    auto* pictures = new QHBoxLayout;
    pictures->addLayout(captioned(tr("Start Image"), m_startPlace));
    pictures->addWidget(arrow(kTransitionArrowToPreview, this));
    auto* preview = captioned(tr("Preview"), m_previewPlace);
    auto* playButtons = new QHBoxLayout;
    playButtons->addStretch();
    playButtons->addWidget(m_startButton);
    playButtons->addWidget(m_stopButton);
    playButtons->addStretch();
    preview->addLayout(playButtons);
    pictures->addLayout(preview);
    pictures->addWidget(arrow(kTransitionArrowToEnd, this));
    pictures->addLayout(captioned(tr("End Image"), m_endPlace));
    // Items 0 and 4 are the start and end columns, with the arrows at 1 and 3 and the preview at
    // 2. The stretch keeps their pictures at the top beside the preview column, which is taller by
    // its row of buttons. Adding or moving an item in this row means changing these indexes.
    for (QVBoxLayout* column : {static_cast<QVBoxLayout*>(pictures->itemAt(0)->layout()),
                                static_cast<QVBoxLayout*>(pictures->itemAt(4)->layout())})
        column->addStretch();

    auto* settingsBox = new QGroupBox(tr("Effect Settings"), this);
    m_kindList = new CAnmTransitionCombo(settingsBox);
    m_kindList->setObjectName(QString::number(kTransitionKind));
    m_kindList->setToolTip(text(IDS_ANM_TIP_TRANSITION_TYPE));
    m_kindList->setMaxVisibleItems(16);
    connect(m_kindList, &QComboBox::currentIndexChanged, this,
            [this](int row) { OnKindChanged(row); });
    m_secondsSpin = new CAnmUpDownEdit(kTransitionSeconds, settingsBox);
    // Stepping writes the member at once, while typed text reaches it only through UpdateData.
    m_secondsSpin->onStepped = [this](int position) { m_seconds = position; };
    m_framesSpin = new CAnmUpDownEdit(kTransitionFrames, settingsBox);
    m_framesSpin->onStepped = [this](int position) { m_frames = position; };
    auto* timeLabel = new QLabel(tr("&Time:"), settingsBox);
    timeLabel->setObjectName("2001");
    timeLabel->setBuddy(m_secondsSpin);
    auto* framesLabel = new QLabel(tr("&Number of Frames:"), settingsBox);
    framesLabel->setObjectName("2007");
    framesLabel->setBuddy(m_framesSpin);
    m_swapButton = new QPushButton(tr("Swap Start Image and End Image"), settingsBox);
    m_swapButton->setObjectName(QString::number(kTransitionSwap));
    connect(m_swapButton, &QPushButton::clicked, this, [this] { OnSwap(); });
    // The dialog keeps its size whether the button shows or not.
    QSizePolicy keep = m_swapButton->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_swapButton->setSizePolicy(keep);
    auto* grid = new QGridLayout(settingsBox);
    grid->addWidget(m_kindList, 0, 0, 1, 6);
    grid->addWidget(timeLabel, 1, 0);
    grid->addWidget(m_secondsSpin, 1, 1);
    grid->addWidget(new QLabel(tr("sec"), settingsBox), 1, 2);
    grid->addWidget(framesLabel, 1, 3);
    grid->addWidget(m_framesSpin, 1, 4);
    grid->setColumnStretch(5, 1);
    grid->addWidget(m_swapButton, 2, 0, 1, 6, Qt::AlignLeft);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QString::number(kTransitionProgress));
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    m_percent = new QLabel(QStringLiteral("100%"), this);
    m_percent->setObjectName(QString::number(kTransitionPercent));
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(m_progress, 1);
    progressRow->addWidget(m_percent);

    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    QPushButton* ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QString::number(kTransitionOk));
    ok->setDefault(true);
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole)
        ->setObjectName(QString::number(kTransitionCancel));
    QPushButton* help = buttons->addButton(tr("&Help"), QDialogButtonBox::HelpRole);
    help->setObjectName(QString::number(kTransitionHelp));
    // accept and reject are virtual, so the buttons run this class's overrides, which settle the
    // frames before the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this,
            [] { platform::HelpService::instance().WinHelp(kHelpContext); });

    auto* left = new QVBoxLayout;
    left->addLayout(pictures);
    left->addWidget(settingsBox);
    left->addLayout(progressRow);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(buttons);
    setTabOrder(m_kindList, m_secondsSpin);
    setTabOrder(m_secondsSpin, m_framesSpin);
    setTabOrder(m_framesSpin, m_swapButton);
}

// The search goes through all descendants, so it also finds the picture windows inside their
// sunken places and the two labels named 2001 and 2007.
QWidget* CAnmTransitionDialog::GetDlgItem(int id) const {
    return findChild<QWidget*>(QString::number(id));
}

void CAnmTransitionDialog::load_settings() {
    m_settings.Load();
    // The kind is taken unchecked here; FillKindList replaces a code that has no row.
    m_kind = m_settings.transition_type;
    m_seconds = in_range_or(m_settings.transition_time, kMinSeconds, kMaxSeconds, kDefaultSeconds);
    m_frames = in_range_or(m_settings.transition_frame, kMinFrames, kMaxFrames, kDefaultFrames);
}

// Without an attribute no frames are made, and the constructor then creates no picture windows. A
// missing picture is replaced by a background of the dialog's own before its frame is made from
// it.
void CAnmTransitionDialog::make_preview_frames() {
    if (!m_attribute) return;
    const TransitionOptions options = dialog_options();
    if (!m_startImage) {
        m_ownStart = MakeBackgroundImage(*m_attribute);
        m_startImage = m_ownStart.get();
    }
    m_startFrame = MakeTransitionFrame(*m_attribute, m_startImage, options);
    if (!m_endImage) {
        m_ownEnd = MakeBackgroundImage(*m_attribute);
        m_endImage = m_ownEnd.get();
    }
    m_endFrame = MakeTransitionFrame(*m_attribute, m_endImage, options);
    // Taken from the full pictures once here and passed along with every generation.
    m_startTransparent = HasTransparentPixels(m_startImage);
    m_endTransparent = HasTransparentPixels(m_endImage);
    // One frame alone is of no use, so a failure of either drops both, along with the pictures the
    // dialog made.
    if (!m_startFrame || !m_endFrame) {
        release_preview();
        return;
    }
    make_result_frame();
}

// Sets m_resultFrame, which owns nothing and points into the start, end or effect frame. The old
// effect frame is destroyed first, so no window may still show it when this is called.
void CAnmTransitionDialog::make_result_frame() {
    m_effectFrame.reset();
    switch (TransitionCategory(m_kind)) {
    case 0:
        m_resultFrame = m_endFrame.get();
        return;
    case 3:
        m_resultFrame = m_startFrame.get();
        return;
    default:
        break;
    }
    if (m_attribute && m_startImage) {
        platform::CWaitCursor wait;
        m_effectFrame = MakeEndEffectFrame(*m_attribute, *m_startImage, m_kind, dialog_options());
    }
    // If no effect frame could be made, the end frame stands in, so the end window still has a
    // picture.
    m_resultFrame = m_effectFrame ? m_effectFrame.get() : m_endFrame.get();
}

bool CAnmTransitionDialog::create_windows() {
    const std::pair<QFrame*, int> places[] = {{m_startPlace, kTransitionStartWindow},
                                              {m_previewPlace, kTransitionPreviewWindow},
                                              {m_endPlace, kTransitionEndWindow}};
    // The null entries matter on failure: the cleanup deletes all three, and deleting null does
    // nothing.
    CAnmTransitionPreviewWnd* windows[3] = {};
    for (size_t i = 0; i < 3; ++i) {
        auto* window = new CAnmTransitionPreviewWnd(places[i].first);
        window->setObjectName(QString::number(places[i].second));
        window->setFocusPolicy(Qt::TabFocus);
        // Start and preview windows open on the start frame and the end window on the result, the
        // same as show_frames without a swap.
        window->SetFrame(m_attribute, i == 2 ? m_resultFrame : m_startFrame.get());
        const QRect client = places[i].first->contentsRect();
        window->setGeometry(client);
        // Stored before Create is tried, so that a window whose Create fails is deleted with the
        // earlier ones. The members are set only after all three succeed; until then they stay
        // null, which the other methods test for.
        windows[i] = window;
        if (!window->Create(client.size())) {
            for (CAnmTransitionPreviewWnd* made : windows)
                delete made;
            return false;
        }
    }
    m_startWnd = windows[0];
    m_previewWnd = windows[1];
    m_endWnd = windows[2];
    return true;
}

void CAnmTransitionDialog::finish_controls() {
    m_stopButton->setEnabled(false);
    m_swapButton->setVisible(IsEffectKind(m_kind));
    reset_progress();
    // The percentage is visible only during a generation.
    m_percent->hide();
    m_secondsSpin->SetPosition(m_seconds);
    m_framesSpin->SetPosition(m_frames);
}

void CAnmTransitionDialog::reset_progress() {
    m_progress->setValue(0);
    m_percent->setText(QStringLiteral("  0%"));
}

// Turns a frame number into a share of the requested count, cut to a whole number: frame 5 of 20
// shows 25, frame 1 of 3 shows 33. The check in front keeps the division away from zero.
void CAnmTransitionDialog::on_progress(int frame) {
    if (m_frames <= 0) return;
    const int percent = int(double(frame) / m_frames * 100);
    m_progress->setValue(percent);
    // Padding to three digits matches the text of reset_progress, so the label keeps its length.
    m_percent->setText(QString::asprintf("%3d%c", percent, '%'));
    // The generation holds the event loop: show the step now.
    m_progress->repaint();
    m_percent->repaint();
}

// A swap exchanges the two ends: start and preview windows show the result frame and the end
// window the start frame. Only pointers change hands; nothing is generated.
void CAnmTransitionDialog::show_frames() {
    if (!m_startWnd || !m_previewWnd || !m_endWnd) return;
    ImageFrame* first = m_swap ? m_resultFrame : m_startFrame.get();
    ImageFrame* last = m_swap ? m_startFrame.get() : m_resultFrame;
    m_startWnd->SetHomeFrame(first);
    m_previewWnd->SetHomeFrame(first);
    m_endWnd->SetHomeFrame(last);
}

void CAnmTransitionDialog::OnKindChanged(int row) {
    // Besides the signals before m_started, this skips row -1, which the list reports when nothing
    // is selected.
    if (!m_started || row < 0) return;
    const int kind = KindFromIndex(row);
    if (kind == m_kind) return;
    const bool wasEffect = IsEffectKind(m_kind);
    m_kind = kind;
    // The windows let go of the old effect frame before it goes.
    for (CAnmTransitionPreviewWnd* window : {m_startWnd, m_previewWnd, m_endWnd})
        if (window && m_effectFrame && window->GetHomeFrame() == m_effectFrame.get())
            window->SetHomeFrame(nullptr);
    // m_generated is left alone here. Its cached kind no longer matches, so the next preview or OK
    // generates again.
    if (m_startFrame && m_endFrame) make_result_frame();
    // A swap survives only a change from one effect kind to another; with a plain kind on either
    // side it is dropped, since the swap button is hidden for plain kinds.
    if (!(wasEffect && IsEffectKind(kind))) m_swap = false;
    show_frames();
    m_swapButton->setVisible(IsEffectKind(kind));
}

// Only the direction changes, and the cache does not record it. OnStartPreview compares it with
// the preview's own direction before playing.
void CAnmTransitionDialog::OnSwap() {
    m_swap = !m_swap;
    show_frames();
}

bool CAnmTransitionDialog::IsSwapped() const {
    return IsEffectKind(m_kind) && m_swap;
}

TransitionFrames CAnmTransitionDialog::TakeFrames() {
    // The preview gives up its list first, because the frames are about to belong to the caller.
    // The cache is cleared too, so that the emptied list is not taken for a current generation.
    if (m_previewWnd) m_previewWnd->ClearPlayList();
    clear_cache();
    return std::move(m_generated);
}

bool CAnmTransitionDialog::UpdateData() {
    const struct {
        CAnmUpDownEdit* box;
        int low, high;
        int* member;
    } fields[] = {{m_secondsSpin, kMinSeconds, kMaxSeconds, &m_seconds},
                  {m_framesSpin, kMinFrames, kMaxFrames, &m_frames}};
    // The boxes are read in order and each good value is stored at once. With 3 seconds and 101
    // frames, m_seconds becomes 3, m_frames keeps its old value, the user is told the range 2 to
    // 100 and the result is false.
    for (const auto& field : fields) {
        const std::optional<int> value = field.box->ReadValue();
        if (!value || *value < field.low || *value > field.high) {
            // A box without a readable number gets the message that names no range.
            show_message(value ? tr("Please enter an integer between %1 and %2.")
                                     .arg(field.low)
                                     .arg(field.high)
                               : tr("Please enter an integer."));
            // Focus and selection go to the failing box, so that typing replaces the bad entry.
            field.box->setFocus();
            field.box->selectAll();
            return false;
        }
        *field.member = *value;
    }
    return true;
}

void CAnmTransitionDialog::clear_cache() {
    // A frame count of 0 lies below the minimum of 2, so after UpdateData the cache cannot match,
    // even for a kind whose code is 0.
    m_cacheKind = m_cacheSeconds = m_cacheFrames = 0;
}

// The cache values may stay, since bring_up_to_date generates whenever the list is empty.
void CAnmTransitionDialog::delete_generated() {
    // The preview lets go of the frames before they go.
    if (m_previewWnd && !m_previewWnd->GetPlayList().empty()) m_previewWnd->ClearPlayList();
    m_generated.clear();
}

// Replaces m_generated with a new run for the current choices. The request holds no swap, so the
// same frames serve both directions. Errors are shown through the callback, and the caller only
// has to deal with the false result.
bool CAnmTransitionDialog::generate() {
    platform::CWaitCursor wait;
    // The old frames go first, so a failed run cannot leave them behind as if they matched the new
    // choices.
    delete_generated();
    reset_progress();
    m_percent->show();
    TransitionRequest request;
    request.attribute = m_attribute;
    request.start = m_startImage;
    request.end = m_endImage;
    request.kind = m_kind;
    request.frames = m_frames;
    request.seconds = m_seconds;
    request.options = dialog_options();
    request.startTransparent = m_startTransparent;
    request.endTransparent = m_endTransparent;
    // Each step comes back as WM_ANM_TRANSITIONFRAME to the handler set in the constructor, which
    // moves the bar.
    request.progress = [this](int frame) {
        platform::SendMessage(this, WM_ANM_TRANSITIONFRAME, platform::WPARAM(frame));
    };
    // Counted before the outcome is known, so a failed run counts as well.
    ++m_generations;
    const bool ok = GenerateTransition(m_generated, request, [this](const std::string& message) {
        show_message(QString::fromStdString(message));
    });
    reset_progress();
    m_percent->hide();
    return ok;
}

bool CAnmTransitionDialog::bring_up_to_date() {
    bool ok = true;
    // Kind and frame count are tested before the seconds, because a new generation already uses
    // the current seconds. With 20 frames over 1 second cached, asking for 3 seconds only re-times
    // them, while asking for 30 frames generates again whatever the seconds.
    if (m_generated.empty() || m_cacheKind != m_kind || m_cacheFrames != m_frames)
        ok = generate();
    else if (m_cacheSeconds != m_seconds)
        ok = DistributeTransitionTime(m_generated, m_seconds);
    else
        return true;
    if (!ok) {
        // A failure may leave m_generated in part changed, so the cleared cache forces a full
        // generation next time, and the preview does not keep a list it could still play.
        clear_cache();
        if (m_previewWnd) m_previewWnd->ClearPlayList();
        return false;
    }
    // The cache is updated only after success, and the preview then gets the new list in the
    // current direction.
    m_cacheKind = m_kind;
    m_cacheSeconds = m_seconds;
    m_cacheFrames = m_frames;
    if (m_previewWnd) m_previewWnd->SetPlayList(m_generated, IsSwapped());
    return true;
}

void CAnmTransitionDialog::OnStartPreview() {
    if (!UpdateData()) return;
    // Has to be worked out before bring_up_to_date, which makes the cache match the choices and
    // would hide whether anything had changed.
    const bool upToDate = !m_generated.empty() && m_cacheKind == m_kind &&
                          m_cacheFrames == m_frames && m_cacheSeconds == m_seconds;
    if (!bring_up_to_date()) return;
    if (!m_previewWnd) return;
    // When nothing was regenerated or re-timed, the preview still holds its old list, so a swap
    // made since then is applied here. In the other case bring_up_to_date has already passed the
    // direction on.
    if (upToDate && IsEffectKind(m_kind) && m_swap != m_previewWnd->IsReversed())
        m_previewWnd->SetPlayList(m_generated, m_swap);
    m_previewWnd->Start();
    m_startButton->setEnabled(false);
    m_stopButton->setEnabled(true);
}

void CAnmTransitionDialog::OnStopPreview() {
    if (m_previewWnd) m_previewWnd->Stop();
    m_startButton->setEnabled(true);
    m_stopButton->setEnabled(false);
}

// Detaches the windows before any frame is destroyed. m_generated is not touched, so TakeFrames
// still works after OK.
void CAnmTransitionDialog::release_preview() {
    for (CAnmTransitionPreviewWnd* window : {m_startWnd, m_previewWnd, m_endWnd})
        if (window) window->Detach();
    m_resultFrame = nullptr;
    m_startFrame.reset();
    m_endFrame.reset();
    m_effectFrame.reset();
    // The caller's pictures stay; the dialog's own go, and nothing points at them after.
    if (m_ownStart) m_startImage = nullptr;
    // The test must come before the reset below, as it tells a picture of the dialog's own from
    // one of the caller's.
    if (m_ownEnd) m_endImage = nullptr;
    m_ownStart.reset();
    m_ownEnd.reset();
}

// A bad entry or a failed generation returns early and leaves the dialog open. The preview frames
// are therefore released only once both steps have succeeded, since an open dialog still needs
// them.
void CAnmTransitionDialog::accept() {
    if (m_previewWnd) m_previewWnd->Stop();
    if (!UpdateData()) return;
    if (!bring_up_to_date()) return;
    release_preview();
    QDialog::accept();
}

void CAnmTransitionDialog::reject() {
    if (m_previewWnd) m_previewWnd->Stop();
    // Cancel gives the caller nothing, so the generated frames go as well, after the preview has
    // let go of them.
    delete_generated();
    release_preview();
    QDialog::reject();
}

// Reached through QDialog::accept and QDialog::reject, so the choices are stored after Cancel too.
// On Cancel the boxes are not read: a number typed but not yet taken over by UpdateData is not
// stored.
void CAnmTransitionDialog::done(int result) {
    QDialog::done(result);
    m_settings.transition_type = m_kind;
    // Checked again because a stepped value reaches the member without passing UpdateData.
    m_settings.transition_time = in_range_or(m_seconds, kMinSeconds, kMaxSeconds, kDefaultSeconds);
    m_settings.transition_frame = in_range_or(m_frames, kMinFrames, kMaxFrames, kDefaultFrames);
    m_settings.Save();
}
