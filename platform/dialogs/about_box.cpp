#include "platform/dialogs/about_box.h"

#include <QApplication>
#include <QGridLayout>
#include <QIcon>
#include <QSpacerItem>

#include <algorithm>

#include "platform/settings/application_title.h"

namespace {

/// Room a title bar keeps for its icon and buttons, in title characters.
constexpr int kTitleBarButtonRoom = 16;

} // namespace

std::unique_ptr<QMessageBox> MakeAboutBox(QWidget* parent, const QString& description) {
    const QString name = QString::fromStdString(platform::ApplicationTitle());
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(QObject::tr("About %1").arg(name));
    // Without an installed icon the box keeps no empty room for one.
    if (const QIcon icon = QApplication::windowIcon(); !icon.isNull())
        box->setIconPixmap(icon.pixmap(64, 64));
    // The name in bold: the one box that shows markup, its own, with the name escaped.
    box->setTextFormat(Qt::RichText);
    box->setText(QStringLiteral("<b>%1 4.0</b>").arg(name.toHtmlEscaped()));
    box->setInformativeText(description + QObject::tr("\n\nPart of Tramlight 4."));
    box->setStandardButtons(QMessageBox::Ok);
    // A message box sizes itself to its text; a spacer in its grid keeps it at least as wide
    // as its title with the title bar's buttons.
    const QFontMetrics metrics(box->font());
    const int width = metrics.horizontalAdvance(box->windowTitle()) +
                      kTitleBarButtonRoom * metrics.averageCharWidth();
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(
            new QSpacerItem(std::max(width, 360), 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
            grid->rowCount(), 0, 1, grid->columnCount());
    return box;
}

void ShowAboutBox(QWidget* parent, const QString& description) {
    MakeAboutBox(parent, description)->exec();
}
