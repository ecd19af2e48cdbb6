#pragma once
// The "Color" page of every object sheet and wizard: the fill of a logo, button or photo
// frame as a plain colour (the colour grid with the user colours of the object's kind), a
// gradation file of the gallery or a texture picture of the gallery. The page owns one
// texture; choosing a colour, a gradation or a picture replaces it and asks the sheet to
// apply the page, which gives the object a copy.

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "composer/dialogs/com_prop_page.h"
#include "composer/gallery/gallery_categories.h"

class CComColorView;
class CComTexture;
class QComboBox;
class QLabel;
class QPushButton;

/// The choice line of a colour: "  R:%3d  G:%3d  B:%3d".
QString ColourChoiceText(uint32_t colour);

class CComPropColorPage : public CComStripPage {
  public:
    static constexpr int kTemplate = 214;
    enum Mode { kPlainColour = 1, kGradation = 2, kTexture = 3 };

    /// `section` keeps the colour grid's user colours ("Logo", "Button" or "Frame").
    CComPropColorPage(const QString& caption, const std::string& section,
                      QWidget* parent = nullptr);
    ~CComPropColorPage() override;

    /// Shows the mode of the texture's class with a copy of it (plain colour for null).
    void LoadTexture(const CComTexture* texture);
    /// Shows `mode`; `texture` (when given) replaces the page's by a copy; with `select`
    /// the views and the combo show the texture.
    void SetMode(int mode, bool select, const CComTexture* texture);
    int GetMode() const { return mode_; }
    /// The page's fill, never null.
    const CComTexture* GetTexture() const { return texture_.get(); }

    void OnSetActive() override;

    /// How a failure is told (a message box unless replaced, as the tests do).
    void SetMessage(std::function<void(const QString&)> show) { message_ = std::move(show); }
    /// The picture file that "Other Textures..." opens; a file dialog unless replaced.
    using FileChooser = std::function<std::optional<std::string>()>;
    void SetFileChooser(FileChooser choose) { choose_file_ = std::move(choose); }
    /// What "Other Gradations..." runs to make a new gradient (null when the user cancels);
    /// the button stays disabled while there is none.
    using GradationChooser = std::function<std::unique_ptr<CComTexture>(QWidget* parent)>;
    static void SetGradationChooser(GradationChooser choose);

    std::vector<CComGalleryItem>& Items() { return items_; }
    CComColorView* ColourView() const { return colour_view_; }
    CComItemView* Strip() const { return strip(); }
    QComboBox* GroupCombo() const { return combo_; }
    QLabel* ChoiceLine() const { return choice_; }
    QPushButton* OtherButton() const { return other_; }

  protected:
    QWidget* key_target() const override;
    void strip_focused(bool focused) override;

  private:
    void group_changed();
    void colour_chosen(uint32_t colour);
    platform::LRESULT item_chosen(platform::WPARAM index);
    /// A gradation file of the gallery: its background when it is a gradient.
    void load_gradation(const std::string& path);
    /// A picture as texture; false (told to the user) when it cannot be read.
    bool load_picture(const std::string& path);
    void other_clicked();
    void replace_texture(std::unique_ptr<CComTexture> texture);
    void changed();
    void tell(const QString& text);

    int mode_ = kPlainColour;
    std::string section_;
    std::vector<CComGalleryItem> items_;
    std::vector<CComGalleryCategory> categories_;
    std::unique_ptr<CComTexture> texture_;
    CComColorView* colour_view_;
    QComboBox* combo_;
    QLabel* choice_;
    QPushButton* other_;
    std::function<void(const QString&)> message_;
    FileChooser choose_file_;
};
