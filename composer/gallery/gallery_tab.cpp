#include "composer/gallery/gallery_tab.h"

#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QTabBar>

#include "composer/gallery/gallery_categories.h"
#include "composer/gallery/gallery_folders.h"
#include "composer/gallery/gallery_thumbnail.h"

namespace {

QIcon thumbnail(const std::string& path, const QSize& box) {
    const QImage picture = LoadGalleryThumbnail(path, box);
    return picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture));
}

struct PageInfo {
    const char* title;
    const char* tool_tip;
    std::vector<std::pair<std::string, int>> folders;
};

/// The template folders of one kind: each category's folder below `root`, tagged with the
/// category's id.
std::vector<std::pair<std::string, int>>
category_folders(const std::string& root, const std::vector<GalleryCategoryText>& texts) {
    std::vector<std::pair<std::string, int>> folders;
    for (size_t id = 1; id < texts.size(); ++id)
        folders.emplace_back(root + "/" + texts[id].folder, int(id));
    return folders;
}

std::vector<PageInfo> pages() {
    const std::string gallery = GetGalleryFolder();
    return {
        {"Logo", "Logo", category_folders(gallery + "/Logo", LogoCategoryTexts())},
        {"Button", "Button", category_folders(gallery + "/Button", ButtonCategoryTexts())},
        {"Frame", "Photo Frame", category_folders(gallery + "/Frame", FrameCategoryTexts())},
        {"Background", "Background", {{gallery + "/Grade", 2}, {gallery + "/Texture", 3}}},
        {"Other", "Other", {{gallery + "/Other", 0}}},
    };
}

CComGalleryTab::OtherPageFactory& other_page_factory() {
    static CComGalleryTab::OtherPageFactory factory;
    return factory;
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
        auto* cell = new QListWidgetItem(thumbnail(item.GetPath(), QSize(edge, edge)),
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

void CComGalleryTab::SetOtherPageFactory(OtherPageFactory factory) {
    other_page_factory() = std::move(factory);
}

void CComGalleryTab::InsertTabs() {
    for (PageInfo& page : pages()) {
        const bool built_apart = count() == kOther && other_page_factory();
        QWidget* widget =
            built_apart ? other_page_factory()(this) : new CComGalleryView(std::move(page.folders));
        const int index = addTab(widget, page.title);
        setTabToolTip(index, page.tool_tip);
    }
}

void CComGalleryTab::RelayoutPages(const QWidget* sender) {
    for (int i = 0; i < count(); ++i) {
        if (CComGalleryView* view = GetView(i); view && view != sender) view->Relayout();
        if (auto* other = dynamic_cast<ComGalleryOtherPage*>(widget(i)))
            other->OnGalleryRelayout(sender);
    }
}

CComGalleryView* CComGalleryTab::GetView(int page) const {
    return dynamic_cast<CComGalleryView*>(widget(page));
}
