#pragma once
// Answers the modal dialogs a program opens, in order, as a user would: each step waits
// until a dialog of its kind is on top (nested dialogs included) and then acts on it.

#include <QApplication>
#include <QDialog>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <utility>

namespace anm_shell_test {

class DialogScript {
  public:
    DialogScript() {
        QTimer::singleShot(0, &m_guard, [this] { poll(); });
    }
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    /// Adds a step for the next dialog of type `Dialog`.
    template <class Dialog> DialogScript& Then(std::function<void(Dialog*)> act) {
        m_steps.push_back(
            {[](QWidget* top) { return dynamic_cast<Dialog*>(top) != nullptr; },
             [act = std::move(act)](QWidget* top) { act(dynamic_cast<Dialog*>(top)); }});
        return *this;
    }
    /// Every step ran.
    bool Done() const { return m_steps.empty(); }

  private:
    struct Step {
        std::function<bool(QWidget*)> matches;
        std::function<void(QWidget*)> act;
    };

    void poll() {
        if (m_steps.empty()) return;
        // A step that never finds its dialog gives up and closes what is open, so that a
        // failing test ends instead of waiting.
        if (++m_polls > 2000) {
            while (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
            return;
        }
        // The next look is planned first: a step may open a nested dialog of its own.
        QTimer::singleShot(5, &m_guard, [this] { poll(); });
        QWidget* top = QApplication::activeModalWidget();
        if (!top || !m_steps.front().matches(top)) return;
        const Step step = std::move(m_steps.front());
        m_steps.pop_front();
        step.act(top);
    }

    /// Ends the planned looks with the script.
    QObject m_guard;
    std::deque<Step> m_steps;
    int m_polls = 0;
};

} // namespace anm_shell_test
