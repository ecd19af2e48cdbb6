#include "platform/idle_updates.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <utility>
#include <vector>

namespace platform {

namespace {

/// How often the pass runs while the application is active and nothing asks for it: often
/// enough that a state changed by a timer or by other work shows within a moment.
constexpr int kActiveIntervalMs = 250;

bool is_user_input(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

/// The one scheduler of the application's idle passes.
class IdleHub : public QObject {
  public:
    IdleHub() : QObject(QCoreApplication::instance()) {
        soon_.setSingleShot(true);
        soon_.setInterval(0);
        connect(&soon_, &QTimer::timeout, this, [this] { run(); });
        active_.setInterval(kActiveIntervalMs);
        connect(&active_, &QTimer::timeout, this, [this] { run(); });
        QCoreApplication::instance()->installEventFilter(this);
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            connect(qApp, &QGuiApplication::applicationStateChanged, this,
                    [this](Qt::ApplicationState state) { follow_state(state); });
            follow_state(QGuiApplication::applicationState());
        }
    }

    static IdleHub& instance() {
        static QPointer<IdleHub> hub;
        if (!hub) hub = new IdleHub;
        return *hub;
    }

    void add(QObject* owner, std::function<void()> pass) {
        passes_.push_back({owner, std::move(pass)});
    }

    void request() {
        if (!soon_.isActive()) soon_.start();
    }

    void run() {
        soon_.stop();
        std::erase_if(passes_, [](const Pass& pass) { return pass.owner.isNull(); });
        // A pass may add passes or destroy owners: walk a copy, skipping owners gone since.
        const auto passes = passes_;
        for (const Pass& pass : passes)
            if (!pass.owner.isNull()) pass.run();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (is_user_input(event->type())) request();
        return QObject::eventFilter(watched, event);
    }

  private:
    struct Pass {
        QPointer<QObject> owner;
        std::function<void()> run;
    };

    void follow_state(Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) {
            active_.start();
            request();
        } else {
            active_.stop();
        }
    }

    std::vector<Pass> passes_;
    QTimer soon_;
    QTimer active_;
};

} // namespace

void OnIdleUpdate(QObject* owner, std::function<void()> pass) {
    IdleHub::instance().add(owner, std::move(pass));
}

void RequestIdleUpdate() {
    IdleHub::instance().request();
}

void RunIdleUpdate() {
    IdleHub::instance().run();
}

} // namespace platform
