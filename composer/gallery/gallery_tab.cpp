/*
 * Builds the gallery's tabs and passes requests between the program and the pages. InsertTabs()
 * creates the pages with the factories set before it and gives the template views a handler that
 * forwards to place_. The lookups find a page by its tab position and check its type, so before
 * InsertTabs() they yield null. A change of the current tab renames the surrounding windows
 * through SetCaption().
 */
#include "composer/gallery/gallery_tab.h"

#include <QDockWidget>
#include <QTabBar>

#include "composer/gallery/gallery_view.h"

namespace {

CComGalleryTab::OtherPageFactory& other_page_factory() {
    // One factory shared by all tab controls and created on first use; while it is empty, the
    // "Other" page is a plain QWidget.
    static CComGalleryTab::OtherPageFactory factory;
    return factory;
}

} // namespace

CComGalleryTab::CComGalleryTab(QWidget* parent) : QTabWidget(parent) {
    setTabPosition(QTabWidget::South);
    // Each tab keeps its whole title in the desktop's font. The bar starts wide enough for
    // all five; narrowed below that, arrows beside the tabs reach those out of view.
    tabBar()->setUsesScrollButtons(true);
    tabBar()->setElideMode(Qt::ElideNone);
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        // The index is -1 when no tab is left.
        if (index >= 0 && index < count()) SetCaption(tabText(index));
    });
}

void CComGalleryTab::SetOtherPageFactory(OtherPageFactory factory) {
    other_page_factory() = std::move(factory);
}

void CComGalleryTab::InsertTabs() {
    // The rows must keep the order of the Page enum, because pages are later looked up by
    // position.
    const struct {
        QWidget* page;
        const char* title;
        const char* tip;
    } pages[] = {
        {new CComLogoPage, "Logo", "Logo"},
        {new CComButtonPage, "Button", "Button"},
        {new CComFramePage, "Frame", "Photo Frame"},
        {new CComBackgroundPage(color_factory_), "Background", "Background"},
        {other_page_factory() ? other_page_factory()(this) : new QWidget, "Other", "Other"},
    };
    for (const auto& page : pages) {
        const int index = addTab(page.page, tr(page.title));
        setTabToolTip(index, tr(page.tip));
    }
    for (int page = kLogo; page <= kBackground; ++page)
        GetView(page)->SetPlaceHandler([this](const std::string& path) {
            // Reads place_ at the time of the call, so SetPlaceHandler() may come before or after
            // InsertTabs().
            if (place_) place_(path);
        });
    SetCaption(tabText(currentIndex()));
}

void CComGalleryTab::RelayoutPages(const QWidget* sender) {
    for (int i = 0; i < count(); ++i) {
        if (CComTemplatePage* page = GetPage(i)) page->SyncGallery(sender);
        // ComGalleryOtherPage is not a QObject, so qobject_cast cannot find it; the dynamic_cast
        // gives null for a page that does not implement it.
        if (auto* other = dynamic_cast<ComGalleryOtherPage*>(widget(i)))
            other->OnGalleryRelayout(sender);
    }
}

void CComGalleryTab::SetCaption(const QString& name) {
    const QString caption = tr("Template Gallery") + QStringLiteral(" (%1)").arg(name);
    setWindowTitle(caption);
    QWidget* bar = parentWidget();
    if (!bar) return;
    bar->setWindowTitle(caption);
    if (auto* dock = qobject_cast<QDockWidget*>(bar->parentWidget())) dock->setWindowTitle(caption);
}

CComTemplatePage* CComGalleryTab::GetPage(int page) const {
    return dynamic_cast<CComTemplatePage*>(widget(page));
}

CComGalleryView* CComGalleryTab::GetView(int page) const {
    CComTemplatePage* template_page = GetPage(page);
    return template_page ? template_page->GetView() : nullptr;
}

CComLogoPage* CComGalleryTab::GetLogoPage() const {
    return dynamic_cast<CComLogoPage*>(widget(kLogo));
}

CComBackgroundPage* CComGalleryTab::GetBackgroundPage() const {
    return dynamic_cast<CComBackgroundPage*>(widget(kBackground));
}

std::string CComGalleryTab::GetLogoText() const {
    const CComLogoPage* logo = GetLogoPage();
    return logo ? logo->GetLogoText() : std::string();
}

void CComGalleryTab::SetPlaceHandler(std::function<void(const std::string& path)> handler) {
    place_ = std::move(handler);
}
