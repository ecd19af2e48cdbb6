#pragma once
// The four template pages of the gallery tab: a "Group:" combo over a gallery view of the
// page's templates. The logo page adds the text box whose text a dropped logo takes; the
// background page shows plain colours ("Plain Color", with "Other Colors...") in place of
// the grid.

#include <functional>
#include <string>
#include <vector>

#include <QWidget>

#include "composer/gallery/gallery_categories.h"
#include "composer/gallery/gallery_item.h"
#include "platform/dialogs/plain_text_edit.h"

class QComboBox;
class QLabel;
class QPushButton;
class CComGalleryView;

/// The plain colours of the background page, made by the program (the colour grid of the
/// bars): a widget that drags its colours and keeps the user's own.
class ComGalleryColorView {
  public:
    virtual ~ComGalleryColorView() = default;
    virtual QWidget* Widget() = 0;
    /// The selected colour (0x00BBGGRR); false when none is selected.
    virtual bool GetSelectedColor(uint32_t& colorref) const = 0;
    virtual void AddUserColor(uint32_t colorref) = 0;
};

class CComTemplatePage : public QWidget {
  public:
    static constexpr int kGroupComboId = 6017;

    CComGalleryView* GetView() const { return view_; }
    QComboBox* GetGroupCombo() const { return combo_; }
    int GetCategory() const { return category_; }
    std::vector<CComGalleryItem>& Items() { return items_; }
    const QString& GetHint() const { return hint_; }
    /// A group picked in the combo: shows that category (nothing for the current one).
    void OnGroupChange();
    /// Passes a settings change to the gallery view.
    void SyncGallery(const QWidget* source);

  protected:
    explicit CComTemplatePage(QString hint, QWidget* parent);
    /// Makes the label, the combo (filled by `load`), and the view that starts at
    /// `initial_group`; `category` is the combo's entry 0.
    void build(const std::function<void(QComboBox*)>& load, int category, int initial_group);
    /// Shows the category; the background page switches between colours and grid.
    virtual void show_category(int id);
    /// Places the controls below the group row, starting at `top`.
    virtual void layout_body(int top);
    void resizeEvent(QResizeEvent* event) override;
    /// Gives the page and every child the hint as status tip.
    void set_hints();
    void place_view(int top);

    std::vector<CComGalleryItem> items_;
    std::vector<CComGalleryCategory> categories_;
    QLabel* label_ = nullptr;
    QComboBox* combo_ = nullptr;
    CComGalleryView* view_ = nullptr;
    int category_ = -1;
    QString hint_;
};

/// The text box of the logo page: its text replaces the text of a dropped logo template.
/// Tab and Esc are dropped; the tip "Input text for logo." shows while it has no focus.
class CComLogoTextEdit : public platform::PlainTextEdit {
  public:
    static constexpr int kId = 6026;
    explicit CComLogoTextEdit(QWidget* parent = nullptr);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

class CComLogoPage : public CComTemplatePage {
  public:
    explicit CComLogoPage(QWidget* parent = nullptr);
    CComLogoTextEdit* GetTextEdit() const { return text_; }
    /// The text box's text as a window text: lines joined by CR LF.
    std::string GetLogoText() const;

  protected:
    void layout_body(int top) override;

  private:
    QLabel* text_label_ = nullptr;
    CComLogoTextEdit* text_ = nullptr;
    int text_height_ = 0;
};

class CComButtonPage : public CComTemplatePage {
  public:
    explicit CComButtonPage(QWidget* parent = nullptr);
};

class CComFramePage : public CComTemplatePage {
  public:
    explicit CComFramePage(QWidget* parent = nullptr);
};

class CComBackgroundPage : public CComTemplatePage {
  public:
    static constexpr int kPlainColor = 1;
    static constexpr int kOtherColorsId = 6025;

    /// `colors` makes the plain colour view (none: the page has no colours).
    using ColorViewFactory = std::function<ComGalleryColorView*(QWidget* parent)>;
    explicit CComBackgroundPage(const ColorViewFactory& colors, QWidget* parent = nullptr);

    QPushButton* GetOtherColorsButton() const { return other_colors_; }
    ComGalleryColorView* GetColorView() const { return colors_; }
    /// "Other Colors...": the colour dialog starts at the selected colour (black without
    /// one); its OK adds the colour to the user colours.
    void OnOtherColors();

  protected:
    void show_category(int id) override;
    void layout_body(int top) override;

  private:
    QPushButton* other_colors_ = nullptr;
    ComGalleryColorView* colors_ = nullptr;
};
