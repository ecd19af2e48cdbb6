/*
 * Answers F1 through one event filter on the application, which sees key presses before the
 * widgets do. The filter picks the widget at which a press counts and passes its window to
 * AnswerHelpKey. That tries a Help button, then a context the window names, then the contents
 * page. A true result consumes the key, and false lets it travel on to the widget.
 */
#include "platform/help_key.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPushButton>

#include "platform/help_service.h"
#include "platform/help_window.h"

namespace platform {
namespace {

// isVisible is also false when a parent is hidden, so a button on a covered tab page does not
// count.
bool usable(const QAbstractButton* button) {
    return button->isVisible() && button->isEnabled();
}

QAbstractButton* help_button(QWidget* window) {
    for (QDialogButtonBox* box : window->findChildren<QDialogButtonBox*>())
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == QDialogButtonBox::HelpRole && usable(button))
                return button;
    // Finds buttons outside a button box, such as the one MakePreviewButtonColumn adds: "&Help" is
    // compared as "Help".
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->text().remove(u'&') == QObject::tr("Help") && usable(button)) return button;
    return nullptr;
}

// HelpContextWindow is no QObject, so only dynamic_cast can find it. The window itself comes
// before its children, and deeper widgets are not searched.
const HelpContextWindow* context_window(QWidget* window) {
    if (auto* named = dynamic_cast<const HelpContextWindow*>(window)) return named;
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (auto* named = dynamic_cast<const HelpContextWindow*>(child)) return named;
    return nullptr;
}

class HelpKeyFilter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // F1 with Shift, Ctrl or another modifier is left to the widgets.
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // A key press reaches the filter once for each widget it passes; the focus widget's
        // window answers.
        const QWidget* focus = QApplication::focusWidget();
        // With no focus widget, the press counts only at a window, not at the widgets inside it.
        if (!widget || (focus ? widget != focus : !widget->isWindow())) return false;
        return AnswerHelpKey(widget->window());
    }
};

} // namespace

bool AnswerHelpKey(QWidget* window) {
    if (!window || qobject_cast<QMainWindow*>(window)) return false;
    // The button goes first because its own handler decides which page opens; a hidden or disabled
    // one falls through to the context.
    if (QAbstractButton* button = help_button(window)) {
        button->click();
        return true;
    }
    if (const HelpContextWindow* named = context_window(window)) {
        HelpService::instance().WinHelp(named->HelpContext());
        return true;
    }
    HelpService::instance().WinHelp(0, HELP_FINDER);
    return true;
}

void InstallHelpKey(QApplication& application) {
    // The application owns the filter, which therefore lives as long as key presses can arrive.
    application.installEventFilter(new HelpKeyFilter(&application));
}

} // namespace platform
