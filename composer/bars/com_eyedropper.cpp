/*
 * Runs a modal colour pick by grabbing the mouse and keyboard through a widget and waiting in a
 * nested event loop. The event filter turns input into Press, Move, Release and Cancel; the first
 * three go through SampleColor, which reads a colour and reports it to the owner with flags.
 * Release and Cancel end in finish, which undoes the grabs and stops the loop so that DoModal
 * returns. Two helpers fill and update the channel labels that owners show meanwhile.
 */
#include "composer/bars/com_eyedropper.h"

#include <QApplication>
#include <QEventLoop>
#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include "composer/res/com_messages.h"
#include "platform/messages/message_bus.h"

std::optional<COLORREF> SampleScreenColor(const QPoint& global) {
    if (QWidget* under = QApplication::widgetAt(global)) {
        QWidget* top = under->window();
        const QImage image = top->grab().toImage();
        // The grabbed image is in device pixels while the mapped point is in logical ones: at a
        // ratio of 2, point (100, 50) is pixel (200, 100).
        const QPoint local = top->mapFromGlobal(global) * image.devicePixelRatio();
        if (image.rect().contains(local)) return FromQColor(image.pixelColor(local));
    }
    // Other programs' windows: X11 lets a client read the screen, Wayland does not.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return std::nullopt;
    QScreen* screen = QGuiApplication::screenAt(global);
    if (!screen) return std::nullopt;
    // grabWindow counts from the screen's own corner: on a screen starting at (1920, 0), global
    // (2000, 10) becomes (80, 10).
    const QPoint at = global - screen->geometry().topLeft();
    const QImage pixel = screen->grabWindow(0, at.x(), at.y(), 1, 1).toImage();
    if (pixel.isNull()) return std::nullopt;
    return FromQColor(pixel.pixelColor(0, 0));
}

// Owner and grabber are borrowed and must outlive the run, since finish still uses the grabber.
CComEyedropperWnd::CComEyedropperWnd(platform::MessageTarget* owner, QWidget* grabber)
    : owner_(owner), grabber_(grabber) {}

// Covers a loop that ended without a pick or cancel, as when the application quits. The grabs and
// the filter would otherwise stay on the grabber.
CComEyedropperWnd::~CComEyedropperWnd() {
    if (running_) finish();
}

void CComEyedropperWnd::DoModal() {
    running_ = true;
    // Without tracking Qt drops the moves with no button held, and hovering reports nothing.
    grabber_tracking_ = grabber_->hasMouseTracking();
    grabber_->setMouseTracking(true);
    grabber_->grabMouse(Qt::CrossCursor);
    grabber_->grabKeyboard();
    grabber_->installEventFilter(this);
    QEventLoop loop;
    loop_ = &loop;
    loop.exec();
    // The loop is a local object, so the pointer is cleared before it goes out of scope; finish
    // checks for null.
    loop_ = nullptr;
}

// Clears running_ so the destructor does not undo the grabs twice. quit only asks the loop to end,
// so the calling handler still completes before DoModal returns.
void CComEyedropperWnd::finish() {
    running_ = false;
    grabber_->removeEventFilter(this);
    grabber_->releaseMouse();
    grabber_->releaseKeyboard();
    grabber_->setMouseTracking(grabber_tracking_);
    if (loop_) loop_->quit();
}

// Hovering sends no flags, a held button sends the foreground or background flag, and a release
// adds the final flag to it. When the colour cannot be read, nothing is sent.
void CComEyedropperWnd::SampleColor(const QPoint& global, bool held, bool final) {
    const std::optional<COLORREF> colour = sampler_(global);
    if (!colour) return;
    uint32_t flags = 0;
    if (held || final) flags = alt_ ? kEyedropperBackground : kEyedropperForeground;
    if (final) flags |= kEyedropperFinal;
    platform::SendMessage(owner_, WM_COM_EYEDROPPER, *colour, flags);
}

// Alt is read only at the press, so letting go of it during the drag does not switch the target.
void CComEyedropperWnd::Press(const QPoint& global, bool alt) {
    alt_ = alt;
    SampleColor(global, true, false);
}

void CComEyedropperWnd::Move(const QPoint& global, bool left_held) {
    SampleColor(global, left_held, false);
}

void CComEyedropperWnd::Release(const QPoint& global) {
    // Must come before alt_ is reset, or a background pick would end as a foreground one. The run
    // ends even if this last sample reads nothing.
    SampleColor(global, false, true);
    alt_ = false;
    finish();
}

void CComEyedropperWnd::Cancel() {
    // The colour 0 is only a filler here; owners go by the cancel flag.
    platform::SendMessage(owner_, WM_COM_EYEDROPPER, 0, kEyedropperCancel);
    finish();
}

// Returning true keeps the handled events from the grabber. The palette bar passes its eyedropper
// button as grabber, and the picking click would otherwise press that button too.
bool CComEyedropperWnd::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint global = mouse->globalPosition().toPoint();
        if (mouse->button() == Qt::RightButton)
            Cancel();
        else if (mouse->button() == Qt::LeftButton)
            Press(global, mouse->modifiers() & Qt::AltModifier);
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        Move(mouse->globalPosition().toPoint(), mouse->buttons() & Qt::LeftButton);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) Release(mouse->globalPosition().toPoint());
        return true;
    }
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) Cancel();
        // Other keys are swallowed as well, so typing does not reach the grabber during a run.
        return true;
    default:
        return false;
    }
}

void RunEyedropper(platform::MessageTarget* owner, QWidget* grabber,
                   const CComEyedropperWnd::Sampler& sampler) {
    CComEyedropperWnd eyedropper(owner, grabber);
    eyedropper.SetSampler(sampler);
    eyedropper.DoModal();
}

void CComEyedropperPick::Run(platform::MessageTarget* owner, QWidget* grabber, COLORREF current,
                             const CComEyedropperWnd::Sampler& sampler) {
    // Stored before the run because reports arrive while Run is still waiting, and Picked may be
    // asked then.
    saved_ = current;
    RunEyedropper(owner, grabber, sampler);
}

void ShowColorChannels(QLabel* const (&labels)[3], COLORREF colour) {
    const int channels[] = {int(colour & 0xFF), int(colour >> 8 & 0xFF), int(colour >> 16 & 0xFF)};
    for (int i = 0; i < 3; ++i) {
        const QString text = QString::asprintf("%3d", channels[i]);
        // Equal text is skipped, which spares needless label updates while the pointer crosses one
        // colour.
        if (labels[i]->text() != text) labels[i]->setText(text);
    }
}

// Fills the labels array, so it must run before ShowColorChannels uses it. The value labels stay
// empty until then.
void AddColorChannels(QHBoxLayout* row, QWidget* parent, QLabel* (&labels)[3],
                      const QString (&names)[3]) {
    for (int i = 0; i < 3; ++i) {
        labels[i] = new QLabel(parent);
        labels[i]->setFont(QFont(QStringLiteral("monospace")));
        row->addWidget(new QLabel(names[i], parent));
        row->addWidget(labels[i]);
    }
}
