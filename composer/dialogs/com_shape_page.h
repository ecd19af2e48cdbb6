#pragma once
// The "Shape" pages of the button and photo-frame sheets and wizards: a group combo of the
// user gallery's shape categories over a strip of their pictures. The page keeps the chosen
// file's path (and, for frames, whether it is a flat one); the sheet loads that file into
// the object when the page is applied. A wizard's Next stays disabled until a shape is
// chosen.

#include <string>
#include <vector>

#include "composer/dialogs/com_prop_page.h"
#include "composer/gallery/gallery_categories.h"

class QComboBox;

class CComShapePropPage : public CComStripPage {
  public:
    /// Selects the item whose file title is the path's (ignoring case), showing its
    /// category; a path that matches none clears the strip's selection. The page's path
    /// stays until an item is chosen.
    void SelectPath(const std::string& path);

    const std::string& GetPath() const { return path_; }
    int GetSelectedIndex() const { return selected_; }
    int GetGroup() const { return group_; }

    void OnSetActive() override;

    std::vector<CComGalleryItem>& Items() { return items_; }
    const std::vector<CComGalleryCategory>& Categories() const { return categories_; }
    QComboBox* GroupCombo() const { return combo_; }
    CComItemView* Strip() const { return strip(); }

  protected:
    /// `frame` selects the frame categories and the fit flag.
    CComShapePropPage(int template_id, const QString& caption, bool frame, QWidget* parent);

    bool is_frame() const { return frame_; }
    bool fit_ = false;

  private:
    void group_changed();
    platform::LRESULT item_chosen(platform::WPARAM index);

    bool frame_;
    int group_ = -1;
    std::vector<CComGalleryItem> items_;
    std::vector<CComGalleryCategory> categories_;
    int selected_ = -1;
    std::string path_;
    QComboBox* combo_;
};

class CComButtonPropStylePage : public CComShapePropPage {
  public:
    static constexpr int kTemplate = 218;
    explicit CComButtonPropStylePage(const QString& caption, QWidget* parent = nullptr)
        : CComShapePropPage(kTemplate, caption, false, parent) {}
};

class CComFramePropStylePage : public CComShapePropPage {
  public:
    static constexpr int kTemplate = 221;
    explicit CComFramePropStylePage(const QString& caption, QWidget* parent = nullptr)
        : CComShapePropPage(kTemplate, caption, true, parent) {}
    /// A flat frame (category 1) lays its colour in replace mode.
    bool GetFit() const { return fit_; }
};
