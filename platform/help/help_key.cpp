#include "platform/help/help_key.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPushButton>

#include <utility>

#include "platform/help/help_service.h"
#include "platform/help/help_window.h"

namespace platform {
namespace {

bool usable(const QAbstractButton* button) {
    return button->isVisible() && button->isEnabled();
}

QAbstractButton* help_button(QWidget* window) {
    for (QDialogButtonBox* box : window->findChildren<QDialogButtonBox*>())
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == QDialogButtonBox::HelpRole && usable(button))
                return button;
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->text().remove(u'&') == QObject::tr("Help") && usable(button)) return button;
    return nullptr;
}

/// The help context a window named, kept as a child of the window.
class HelpContextSource : public QObject {
  public:
    HelpContextSource(std::function<uint32_t()> context, QObject* window)
        : QObject(window), context_(std::move(context)) {}
    uint32_t context() const { return context_ ? context_() : 0; }

  private:
    std::function<uint32_t()> context_;
};

HelpContextSource* help_context_of(const QWidget* window) {
    for (QObject* child : window->children())
        if (auto* source = dynamic_cast<HelpContextSource*>(child)) return source;
    return nullptr;
}

class HelpKeyFilter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget) return false;
        // A key press reaches the filter once for each widget it passes; it is answered at
        // the focus widget, or at the window itself when none of its widgets has the focus
        // (a dialog just opened, while the focus is still remembered in the main window).
        const QWidget* focus = QApplication::focusWidget();
        const bool focus_here = focus && focus->window() == widget->window();
        if (focus_here ? widget != focus : !widget->isWindow()) return false;
        return AnswerHelpKey(widget->window());
    }
};

} // namespace

void SetHelpContext(QWidget* window, std::function<uint32_t()> context) {
    if (!window) return;
    delete help_context_of(window);
    new HelpContextSource(std::move(context), window);
}

bool AnswerHelpKey(QWidget* window) {
    if (!window || qobject_cast<QMainWindow*>(window)) return false;
    if (const HelpContextSource* source = help_context_of(window)) {
        if (const uint32_t context = source->context()) {
            HelpService::instance().WinHelp(context);
            return true;
        }
    }
    if (QAbstractButton* button = help_button(window)) {
        button->click();
        return true;
    }
    HelpService::instance().WinHelp(0, HELP_FINDER);
    return true;
}

void InstallHelpKey(QApplication& application) {
    application.installEventFilter(new HelpKeyFilter(&application));
}

} // namespace platform
