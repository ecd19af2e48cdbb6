#include "platform/idle/idle_updates.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace platform {

namespace {

/// The events after which the user may see another state: input, and a window that becomes
/// the active one (which changes the focus and the route of the commands).
bool changes_what_is_shown(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::Drop:
    case QEvent::WindowActivate:
        return true;
    default:
        return false;
    }
}

/// The one scheduler of the application's idle passes.
class IdleHub : public QObject {
  public:
    IdleHub() : QObject(QCoreApplication::instance()) {
        trace_ = std::getenv("TRAMLIGHT_TRACE_IDLE_PASSES") != nullptr;
        soon_.setSingleShot(true);
        soon_.setInterval(0);
        connect(&soon_, &QTimer::timeout, this, [this] { run(); });
        QCoreApplication::instance()->installEventFilter(this);
        // A program without widgets (the gallery's and samples' generators) has a
        // QGuiApplication: qApp would name a QApplication it is not.
        if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            connect(gui, &QGuiApplication::applicationStateChanged, this,
                    [this](Qt::ApplicationState state) {
                        if (state == Qt::ApplicationActive) request();
                    });
    }

    static IdleHub& instance() {
        static QPointer<IdleHub> hub;
        if (!hub) hub = new IdleHub;
        return *hub;
    }

    void add(QObject* owner, std::function<void()> pass) {
        passes_.push_back({owner, std::move(pass)});
        request(); // the new pass shows its states at once
    }

    void request() {
        if (!soon_.isActive()) soon_.start();
    }

    void run() {
        soon_.stop();
        ++count_;
        if (trace_) std::fputs("idle pass\n", stderr);
        std::erase_if(passes_, [](const Pass& pass) { return pass.owner.isNull(); });
        // A pass may add passes or destroy owners: walk a copy, skipping owners gone since.
        const auto passes = passes_;
        for (const Pass& pass : passes)
            if (!pass.owner.isNull()) pass.run();
    }

    uint64_t count() const { return count_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (changes_what_is_shown(event->type())) request();
        return QObject::eventFilter(watched, event);
    }

  private:
    struct Pass {
        QPointer<QObject> owner;
        std::function<void()> run;
    };

    std::vector<Pass> passes_;
    QTimer soon_;
    uint64_t count_ = 0;
    bool trace_ = false;
};

} // namespace

void OnIdleUpdate(QObject* owner, std::function<void()> pass) {
    IdleHub::instance().add(owner, std::move(pass));
}

void RequestIdleUpdate() {
    // Work without an application, or on another thread, has no passes to ask for.
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) IdleHub::instance().request();
}

void RunIdleUpdate() {
    IdleHub::instance().run();
}

uint64_t IdlePassCount() {
    return IdleHub::instance().count();
}

} // namespace platform
