#pragma once
// The scrolling view of the Effect Palette: one button per effect, the buttons of the shown
// page in rows as wide as the view allows. It renders every button's thumbnail from the
// palette's sample picture or from the selected picture, keeps which effect is picked, and
// applies an effect or opens its options for the buttons and the bar.

#include <QAbstractScrollArea>

#include <cstdint>
#include <functional>
#include <vector>

#include "core/model/image_ptr.h"

class CComEffectButton;
class QMenu;

/// One effect as the palette lists it.
struct EffectEntry {
    /// The string id of the name; also the button's control id.
    int32_t name_id;
    QString name;
    int32_t effect_id;
    int page;
};

/// The 41 effects of the effect table with the pages the name table gives them.
std::vector<EffectEntry> EffectPaletteEntries();

class CComEffectView : public QAbstractScrollArea {
  public:
    /// Command ids of the button menu's items.
    static constexpr uint32_t kMenuApply = 34001;
    static constexpr uint32_t kMenuOptions = 34003;

    /// Makes a hidden button for every entry; no page is shown until one is selected.
    CComEffectView(int thumbnail_size, std::vector<EffectEntry> entries, QWidget* parent = nullptr);
    ~CComEffectView() override;

    /// Shows a page, scrolled to the top, when it is not the page shown.
    void SelectPage(int page);
    int GetCurrentPage() const { return page_; }
    /// Takes a new thumbnail size: the buttons grow or shrink and, once a page has been
    /// shown, the thumbnails are rendered again from the last source.
    void SetThumbnailSize(int size);
    int GetThumbnailSize() const { return thumbnail_size_; }
    /// Renders every thumbnail from the sample picture or, unless `from_sample`, from the
    /// selected picture (the sample when there is none). Nothing changes when neither
    /// exists.
    void RenderThumbnails(bool from_sample);
    /// Whether the last render asked for the sample picture.
    bool IsSampleSource() const { return sample_source_; }
    /// The reduced picture the thumbnails were made from; null before the first render.
    const dDirectImage* GetSampleImage() const { return sample_.get(); }
    /// Scrolls to the top and lays out the current page.
    void Relayout();
    /// Clears the picked flag of every button of the current page.
    void DeselectAll();

    /// The picked effect; 0 for none.
    int32_t GetSelectedEffect() const { return selected_effect_; }
    const std::vector<CComEffectButton*>& GetButtons() const { return buttons_; }
    CComEffectButton* FindButton(int32_t effect_id) const;
    QSize GetButtonSize() const { return button_size_; }

    /// A click on a button: it becomes the picked effect.
    void OnButtonClicked(CComEffectButton& button);
    /// Applies an effect at its defaults to the selected picture as one undo step; nothing
    /// without a selected picture.
    void ApplyEffect(int32_t effect_id);
    /// Opens the options dialog of an effect (what the dialog answers).
    int RunOptions(int32_t effect_id);

    /// The Apply and Options menu of a button, enabled as the selection allows.
    void FillButtonMenu(QMenu& menu, int32_t effect_id);
    /// Builds the button menu and shows it at a screen point.
    void ShowButtonMenu(CComEffectButton& button, const QPoint& at);
    /// How a button menu is shown (tests look at it instead).
    using MenuRunner = std::function<void(QMenu& menu, const QPoint& at)>;
    void SetMenuRunner(MenuRunner runner) { menu_runner_ = std::move(runner); }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    void measure_names();
    /// Places the buttons of the current page at the scroll position; with
    /// `pick_selection` the picked effect becomes that of a picked button shown (0 none).
    void place_buttons(bool pick_selection);
    void scroll_to_top();

    int thumbnail_size_;
    std::vector<EffectEntry> entries_;
    std::vector<CComEffectButton*> buttons_;
    QSize button_size_;
    int widest_name_ = 0;
    int tallest_name_ = 0;
    dDirectImagePtr sample_;
    int32_t selected_effect_ = 0;
    bool sample_source_ = true;
    int page_ = -1;
    bool placing_ = false;
    MenuRunner menu_runner_;
};
