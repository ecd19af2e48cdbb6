#pragma once
// A stand-in main window that records every WM_COM_PROGRESS it receives, installed as the
// application's main window for the life of a test.

#include <vector>

#include "composer/res/com_messages.h"
#include "platform/messages/main_window.h"

class ProgressWindow : public platform::MessageTarget {
  public:
    struct Message {
        platform::WPARAM kind;
        int percent;  ///< high word of lParam
        int low_word; ///< 1 when Escape may cancel
        bool operator==(const Message&) const = default;
    };

    ProgressWindow() {
        on_message(WM_COM_PROGRESS, [this](platform::WPARAM w, platform::LPARAM l) {
            messages.push_back(
                {w, platform::HighWord(uintptr_t(l)), platform::LowWord(uintptr_t(l))});
            return platform::LRESULT(0);
        });
        platform::SetMainWindow(this);
    }
    ~ProgressWindow() override { platform::SetMainWindow(nullptr); }

    /// The percents of the step messages, in order.
    std::vector<int> percents() const {
        std::vector<int> out;
        for (const Message& m : messages)
            if (m.kind == kProgressStep) out.push_back(m.percent);
        return out;
    }

    std::vector<Message> messages;
};
