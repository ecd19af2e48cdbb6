#include "platform/dialogs/floating_bars.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QTimer>

namespace platform {

void BringFloatingBarsToFront(QMainWindow& window) {
    for (QDockWidget* bar : window.findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!bar->isFloating() || !bar->isVisible()) continue;
        const QRect place = bar->geometry();
        bar->hide();
        // Shown again once the main window's own show has reached the window system (the
        // bar, as the timer's context, is still there then).
        QTimer::singleShot(0, bar, [bar, place] {
            if (!bar->isFloating()) return;
            bar->setGeometry(place);
            bar->show();
            bar->raise();
        });
    }
}

} // namespace platform
