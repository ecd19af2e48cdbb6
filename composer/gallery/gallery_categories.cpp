#include "composer/gallery/gallery_categories.h"

#include <QComboBox>

#include "composer/gallery/gallery_folders.h"

namespace {

/// A category's folder word and display name, as the string table holds them.
struct CategoryText {
    const char* folder;
    const char* name;
};

/// Kinds of picture a shape or texture folder offers.
constexpr uint32_t kPictureMask = kGalleryGIF | kGalleryJPEG | kGalleryPNG | kGalleryBMP;

void load(QComboBox* combo, std::vector<CComGalleryCategory>& categories,
          std::vector<CComGalleryItem>& items, const std::string& root,
          const std::vector<CategoryText>& texts, int first_id, uint32_t mask) {
    int id = first_id;
    for (const CategoryText& text : texts) {
        CComGalleryCategory category{id++, text.folder[0] ? root + "/" + text.folder : "",
                                     text.name};
        if (!category.folder.empty()) ScanGalleryFolder(items, category.folder, category.id, mask);
        if (combo) combo->addItem(QString::fromStdString(category.name));
        categories.push_back(std::move(category));
    }
}

} // namespace

void LoadButtonCategories(QComboBox* combo, std::vector<CComGalleryCategory>& categories,
                          std::vector<CComGalleryItem>& items) {
    load(combo, categories, items, GetUserGalleryFolder() + "/Button",
         {{"", "All"},
          {"Circle", "Circle"},
          {"Quadra", "Quadrangle"},
          {"Goods", "Goods"},
          {"Nature", "Nature"},
          {"Shape", "Shape"}},
         0, kPictureMask);
}

void LoadFrameCategories(QComboBox* combo, std::vector<CComGalleryCategory>& categories,
                         std::vector<CComGalleryItem>& items) {
    load(combo, categories, items, GetUserGalleryFolder() + "/Frame",
         {{"", "All"}, {"Flat", "Flat"}, {"Solid", "Solid"}}, 0, kPictureMask);
}

void LoadTextureCategories(QComboBox* combo, std::vector<CComGalleryCategory>& categories,
                           std::vector<CComGalleryItem>& items) {
    const std::string gallery = GetGalleryFolder();
    load(combo, categories, items, gallery, {{"", "Plain Color"}}, 1, 0);
    load(combo, categories, items, gallery, {{"Grade", "Gradation"}}, 2, kGalleryDocument);
    load(combo, categories, items, gallery, {{"Texture", "Texture"}}, 3, kPictureMask);
}

void SelectGalleryCategory(QComboBox* combo, const std::vector<CComGalleryCategory>& categories,
                           int id) {
    if (!combo) return;
    for (const CComGalleryCategory& category : categories) {
        if (category.id != id) continue;
        const int index =
            combo->findText(QString::fromStdString(category.name), Qt::MatchFixedString);
        if (index >= 0) combo->setCurrentIndex(index);
        return;
    }
}

int GetSelectedCategory(const QComboBox* combo,
                        const std::vector<CComGalleryCategory>& categories) {
    if (!combo || combo->currentIndex() < 0) return -1;
    const QString shown = combo->currentText();
    for (const CComGalleryCategory& category : categories)
        if (shown.compare(QString::fromStdString(category.name), Qt::CaseInsensitive) == 0)
            return category.id;
    return -1;
}
