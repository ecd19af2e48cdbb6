/*
 * Converts between UTF-8 strings and Qt's application-wide name, the only place the title is held
 * here.
 */
#include "platform/settings/application_title.h"

#include <QCoreApplication>

namespace platform {

void SetApplicationTitle(const std::string& title) {
    QCoreApplication::setApplicationName(QString::fromStdString(title));
}

std::string ApplicationTitle() {
    return QCoreApplication::applicationName().toStdString();
}

} // namespace platform
