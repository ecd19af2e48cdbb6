#pragma once
// Whether the clipboard holds data a program can take, asked of the clipboard only after
// its contents changed. On X11 each look at data another program owns is a round trip to
// that program; command updates ask for the answer many times a second.

#include <QMetaObject>
#include <functional>
#include <optional>

class QMimeData;

namespace platform {

class ClipboardCheck {
  public:
    /// `accepts` is asked about the clipboard's data (null when it has none).
    explicit ClipboardCheck(std::function<bool(const QMimeData*)> accepts);
    ~ClipboardCheck();
    ClipboardCheck(const ClipboardCheck&) = delete;
    ClipboardCheck& operator=(const ClipboardCheck&) = delete;

    /// The answer for the clipboard's current contents.
    bool Offers() const;

  private:
    std::function<bool(const QMimeData*)> accepts_;
    mutable std::optional<bool> answer_;
    QMetaObject::Connection changed_;
};

} // namespace platform
