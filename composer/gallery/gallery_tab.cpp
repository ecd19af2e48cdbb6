#include "composer/gallery/gallery_tab.h"

#include <QFont>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QTabBar>

#include "composer/gallery/gallery_folders.h"

namespace {

// Templates are the project's own small pictures: a thumbnail never decodes more than this.
constexpr int kMaxThumbnailSource = 4096;

QIcon thumbnail(const std::string& path, int edge) {
    QImageReader reader(QString::fromStdString(path));
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxThumbnailSource ||
        size.height() > kMaxThumbnailSource)
        return {};
    reader.setScaledSize(size.scaled(edge, edge, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

struct PageInfo {
    const char* title;
    const char* tool_tip;
    std::vector<std::pair<std::string, int>> folders;
};

std::vector<PageInfo> pages() {
    const std::string gallery = GetGalleryFolder();
    const std::string user = GetUserGalleryFolder();
    return {
        {"Logo", "Logo", {{gallery + "/Logo", 0}}},
        {"Button", "Button", {{user + "/Button", 0}}},
        {"Frame", "Photo Frame", {{user + "/Frame", 0}}},
        {"Background", "Background", {{gallery + "/Grade", 2}, {gallery + "/Texture", 3}}},
        {"Other", "Other", {{gallery + "/Other", 0}}},
    };
}

} // namespace

CComGalleryView::CComGalleryView(std::vector<std::pair<std::string, int>> folders, QWidget* parent)
    : QListWidget(parent), folders_(std::move(folders)) {
    setViewMode(QListView::IconMode);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setWordWrap(true);
    Relayout();
}

void CComGalleryView::Relayout() {
    const int edge = CComGalleryTab::kThumbnailSize;
    setIconSize(QSize(edge, edge));
    setGridSize(QSize(edge + 24, edge + fontMetrics().height() * 2 + 8));
    clear();
    items_.clear();
    for (const auto& [folder, group] : folders_)
        ScanGalleryFolder(items_, folder, group, 0);
    for (const CComGalleryItem& item : items_) {
        auto* cell = new QListWidgetItem(thumbnail(item.GetPath(), edge),
                                         QString::fromStdString(item.GetTitle()), this);
        cell->setToolTip(QString::fromStdString(item.GetPath()));
    }
}

CComGalleryTab::CComGalleryTab(QWidget* parent) : QTabWidget(parent) {
    setTabPosition(QTabWidget::South);
    // All five tabs stay in view in the bar's width: narrow tabs take their titles
    // shortened (the tool tips tell them whole) rather than hiding tabs behind arrows.
    tabBar()->setUsesScrollButtons(false);
    tabBar()->setElideMode(Qt::ElideRight);
    tabBar()->setStyleSheet("QTabBar::tab { padding: 2px 3px; }");
    QFont small = tabBar()->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    tabBar()->setFont(small);
}

void CComGalleryTab::InsertTabs() {
    for (PageInfo& page : pages()) {
        const int index = addTab(new CComGalleryView(std::move(page.folders)), page.title);
        setTabToolTip(index, page.tool_tip);
    }
}

void CComGalleryTab::RelayoutPages(const QWidget* sender) {
    for (int i = 0; i < count(); ++i)
        if (CComGalleryView* view = GetView(i); view && view != sender) view->Relayout();
}

CComGalleryView* CComGalleryTab::GetView(int page) const {
    return dynamic_cast<CComGalleryView*>(widget(page));
}
