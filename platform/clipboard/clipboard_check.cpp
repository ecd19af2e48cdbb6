#include "platform/clipboard/clipboard_check.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QObject>
#include <utility>

#include "platform/idle/idle_updates.h"

namespace platform {

ClipboardCheck::ClipboardCheck(std::function<bool(const QMimeData*)> accepts)
    : accepts_(std::move(accepts)) {
    // A new owner of the clipboard (this program or another) makes the answer stale; the
    // commands that depend on it are updated at once.
    changed_ = QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, [this] {
        answer_.reset();
        RequestIdleUpdate();
    });
}

ClipboardCheck::~ClipboardCheck() {
    QObject::disconnect(changed_);
}

bool ClipboardCheck::Offers() const {
    if (!answer_) answer_ = accepts_(QGuiApplication::clipboard()->mimeData());
    return *answer_;
}

} // namespace platform
