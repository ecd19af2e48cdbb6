/*
 * Shows manual pages in a text browser beside a search list. ShowPage, the Contents and Index
 * actions and the search results all load pages through the browser's setSource, so its one
 * history serves Back and Forward for them and for followed links. ShowPage also records the
 * page's folder, which Contents, Index and Search depend on, so it has to run before them. The
 * window title follows the browser's sourceChanged signal, not the code that asked for the page.
 */
#include "platform/help/help_window.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/help/help_search.h"

namespace platform {
namespace {

// fromLocalFile takes the whole string as a path, so a "#" in a folder name does not start a
// fragment.
QUrl url_of(const std::filesystem::path& page) {
    return QUrl::fromLocalFile(QString::fromStdString(page.string()));
}

} // namespace

HelpWindow::HelpWindow(QWidget* parent)
    : QMainWindow(parent), browser_(new QTextBrowser), search_(new QLineEdit),
      results_(new QListWidget) {
    setWindowTitle(tr("Help"));
    setObjectName(QStringLiteral("HelpWindow"));
    // Web links go to the desktop's browser, while links to local pages still open here.
    browser_->setOpenExternalLinks(true);

    QToolBar* bar = addToolBar(tr("Help"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QStyle* look = style();
    back_ = bar->addAction(look->standardIcon(QStyle::SP_ArrowBack), tr("&Back"));
    forward_ = bar->addAction(look->standardIcon(QStyle::SP_ArrowForward), tr("&Forward"));
    bar->addSeparator();
    contents_ =
        bar->addAction(look->standardIcon(QStyle::SP_FileDialogDetailedView), tr("&Contents"));
    index_ = bar->addAction(look->standardIcon(QStyle::SP_FileDialogListView), tr("&Index"));
    // Escape closes the window, as it closes the dialogs the page was asked from.
    auto* close_window = new QAction(this);
    close_window->setShortcut(Qt::Key_Escape);
    addAction(close_window);
    connect(close_window, &QAction::triggered, this, &QWidget::close);
    back_->setShortcut(QKeySequence::Back);
    forward_->setShortcut(QKeySequence::Forward);
    // The history starts empty; from here on the browser's signals below switch both actions.
    back_->setEnabled(false);
    forward_->setEnabled(false);
    connect(back_, &QAction::triggered, browser_, &QTextBrowser::backward);
    connect(forward_, &QAction::triggered, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QAction::setEnabled);
    connect(contents_, &QAction::triggered, this, [this] { open_in_book("contents.md"); });
    connect(index_, &QAction::triggered, this, [this] { open_in_book("index.md"); });
    // Also runs for links followed inside a page, which pass through no method of this class.
    connect(browser_, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) {
        setWindowTitle(tr("Help - %1").arg(HelpPageTitle(url.toLocalFile().toStdString())));
    });

    auto* side = new QWidget;
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(tr("&Search the help:"));
    label->setBuddy(search_);
    search_->setPlaceholderText(tr("Words to find"));
    search_->setClearButtonEnabled(true);
    column->addWidget(label);
    column->addWidget(search_);
    column->addWidget(results_, 1);
    connect(search_, &QLineEdit::returnPressed, this, [this] { Search(search_->text()); });
    // Moving through the list with the arrow keys already shows each page.
    connect(results_, &QListWidget::currentRowChanged, this, &HelpWindow::show_result);
    // Activating the current row does not change it, so this second connection is what brings a
    // result back after the reader has followed links away from it.
    connect(results_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem*) { show_result(results_->currentRow()); });

    auto* split = new QSplitter;
    split->addWidget(side);
    split->addWidget(browser_);
    // Only the page takes up extra width when the window grows; the search column keeps its own.
    split->setStretchFactor(1, 1);
    split->setSizes({200, 600});
    setCentralWidget(split);
    // Qt orders only widgets of the same window, so this comes after setCentralWidget has brought
    // them into this one.
    setTabOrder(search_, results_);
    setTabOrder(results_, browser_);

    QSize size(1000, 700);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Nine tenths of the free area at most, centred by the program: the twentieth left
        // above holds the window manager's title bar, which would otherwise push the
        // window's bottom off a small screen.
        const QRect area = screen->availableGeometry();
        // On a free area of 1024 x 600 the limit is 922 x 540, which leaves 51 pixels at the left
        // and 30 above. On 1920 x 1080 the size stays 1000 x 700.
        size = size.boundedTo(area.size() * 9 / 10);
        move(area.left() + (area.width() - size.width()) / 2,
             area.top() + (area.height() - size.height()) / 2);
    }
    resize(size);
}

HelpWindow& HelpWindow::Shared() {
    // The QPointer turns null when the window is deleted, so a later call makes a new window
    // instead of using a dead one. Closing merely hides the window, which keeps its history and
    // search for the next request.
    static QPointer<HelpWindow> shared;
    if (!shared) {
        shared = new HelpWindow;
        // A help window left open does not keep the program running.
        shared->setAttribute(Qt::WA_QuitOnClose, false);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, shared.data(),
                         &QObject::deleteLater);
    }
    return *shared;
}

void HelpWindow::ShowPage(const std::filesystem::path& page) {
    // The book changes only here; following a link into another folder leaves Contents, Index and
    // Search in this one.
    book_ = page.parent_path();
    const QWidget* modal = QApplication::activeModalWidget();
    // An application-modal dialog blocks input to other windows, so a non-modal help window could
    // not be scrolled or closed while the dialog waits. A later request made without a dialog
    // makes the window non-modal again.
    const Qt::WindowModality wanted = modal && modal != this ? Qt::ApplicationModal : Qt::NonModal;
    if (windowModality() != wanted) {
        hide(); // modality changes only while hidden
        setWindowModality(wanted);
    }
    // The type is given explicitly, so Qt need not guess it from the file name.
    browser_->setSource(url_of(page), QTextDocument::MarkdownResource);
    show();
    // A window already open behind others is not brought forward by show alone.
    raise();
    activateWindow();
}

void HelpWindow::Search(const QString& query) {
    // Clearing and filling must not reach show_result, which could open a page from a half-built
    // list.
    results_->blockSignals(true);
    results_->clear();
    for (const HelpHit& hit : SearchHelpPages(book_, query)) {
        // Passing the list as parent appends the item and gives the list its ownership.
        auto* item = new QListWidgetItem(hit.title, results_);
        item->setData(Qt::UserRole, QString::fromStdString(hit.page.string()));
    }
    if (results_->count() == 0) {
        auto* none = new QListWidgetItem(tr("No page holds these words."), results_);
        // This row can't be selected by the user and carries no page path, so show_result leaves
        // the browser as it is.
        none->setFlags(Qt::NoItemFlags);
    }
    results_->blockSignals(false);
    // Signals are on again, so this selection reaches show_result and opens the first hit.
    results_->setCurrentRow(0); // the best page at once
}

void HelpWindow::open_in_book(const char* name) {
    // Before the first ShowPage there is no book, and the request is ignored.
    if (!book_.empty()) browser_->setSource(url_of(book_ / name), QTextDocument::MarkdownResource);
}

void HelpWindow::show_result(int row) {
    const QListWidgetItem* item = results_->item(row);
    // An emptied list reports row -1, for which there is no item.
    if (!item) return;
    const QString page = item->data(Qt::UserRole).toString();
    if (!page.isEmpty())
        browser_->setSource(QUrl::fromLocalFile(page), QTextDocument::MarkdownResource);
}

} // namespace platform
