/*
 * Wires a bar's two buttons to lambdas, with the bar as context object, so the connections end
 * with it.
 */
#include "composer/widgets/com_bar_buttons.h"

#include <QDockWidget>

#include "platform/help/help_service.h"

void ComConnectBarButtons(QWidget* bar, QAbstractButton* close, QAbstractButton* help,
                          uint32_t help_context) {
    QObject::connect(close, &QAbstractButton::clicked, bar, [bar] {
        // The parent is looked up at each click, so docking the bar later still works.
        if (auto* dock = qobject_cast<QDockWidget*>(bar->parentWidget()))
            dock->hide();
        else
            bar->hide();
    });
    QObject::connect(help, &QAbstractButton::clicked, bar,
                     [help_context] { platform::HelpService::instance().WinHelp(help_context); });
}
