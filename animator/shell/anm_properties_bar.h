#pragma once
// The properties bar: one page for the current frame of the active animation (the
// animation's attributes, an image frame's properties or a comment's text). Every control
// applies its value to the frame as one undo step when the user leaves or confirms it; a
// refused value is shown back as the frame keeps it. The bar reloads its page at idle
// when the current frame changed or another command asked for a reload.

#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class AnmFrame;
class CAnmDoc;
class CAnmColorButton;
class CAnmView;
class ImageFrame;
class dColormap;
struct dColorPacket;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;

/// The bar's controls; the attribute page's and the image page's ids overlap as on their
/// own pages.
enum AnmPropertyControl : int {
    kPropAutoSize = 1003,
    kPropScreenWidth = 1005,
    kPropScreenHeight = 1007,
    kPropInfinite = 1021,
    kPropFinite = 1022,
    kPropLoopCount = 1023,
    kPropWidth = 1040,
    kPropHeight = 1041,
    kPropLeft = 1044,
    kPropTop = 1046,
    kPropDelay = 1050,
    kPropTransparent = 1052,
    kPropTransparentIndex = 1061,
    kPropInterlace = 1057,
    kPropDisposal = 1058,
    kPropComment = 1100,
    kPropGlobalPalette = 1008,
    kPropGlobalEdit = 1009,
    kPropBackgroundIndex = 1018,
    kPropBackgroundButton = 1019,
    kPropTransparentButton = 1054,
    kPropPickTransparent = 1055,
    kPropLocalPalette = 1056,
    kPropLocalEdit = 1062,
};

/// The palette dialogs and questions of the bar; dialogs by default, tests replace them.
struct AnmPropertiesPrompts {
    /// The index chosen in a palette, starting at `selected`; nothing when cancelled.
    std::function<std::optional<int>(const dColormap& palette, int selected)> pick_index;
    /// The edited palette and its re-map choice; nothing when cancelled.
    std::function<std::optional<std::pair<dColormap, bool>>(const dColormap& palette)> edit_palette;
    std::function<bool(uint32_t id)> ask_yes_no;
    /// Makes the frame's palette the animation's global one (without undo) when the
    /// animation has none.
    std::function<void(CAnmDoc& doc, ImageFrame& frame)> adopt_frame_palette;
};

class CAnmPropertiesBar : public QWidget {
  public:
    enum Page : int { pageNone = -1, pageAttribute = 0, pageImage = 1, pageComment = 2 };
    /// The pages' template numbers; F1 opens the page of the help base plus the shown one's.
    static constexpr int kAttributePageTemplate = 132;
    static constexpr int kImagePageTemplate = 133;
    static constexpr int kCommentPageTemplate = 142;

    explicit CAnmPropertiesBar(QWidget* parent = nullptr);

    /// The active animation, asked for at every update; null: none.
    void SetDocumentSource(std::function<CAnmDoc*()> source) { m_source = std::move(source); }
    /// The active animation's main view, for picking the transparent colour in it.
    void SetViewSource(std::function<CAnmView*()> source) { m_view = std::move(source); }
    void SetPrompts(AnmPropertiesPrompts prompts);

    /// Shows the page of the current frame, loading it when the frame changed or a reload
    /// was asked for.
    void OnUpdateCmdUI();
    void RequestReload() { m_reload = true; }
    int GetShownPage() const { return m_page; }
    AnmFrame* GetFrame() const { return m_frame; }
    QString GetCaption() const;
    /// The shown page's help context; the main window's without a page.
    uint32_t HelpContext() const;

    /// Applies one control's value to the frame as one undo step.
    void ApplyControl(int id);
    /// A button of the page: a palette dialog whose choice applies as one undo step, or
    /// the picking of the transparent colour in the animation's view.
    void OnButton(int id);

    QSpinBox* spin(int id) const;
    QCheckBox* check(int id) const;
    QComboBox* disposal() const { return m_disposal; }
    QRadioButton* radio(int id) const;
    QPushButton* button(int id) const;
    QPlainTextEdit* comment() const { return m_comment; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    /// The active animation while it still holds the shown frame; null otherwise.
    CAnmDoc* live_document() const;
    /// Runs the colour index dialog on `palette` and applies the chosen index through the
    /// number box `box` as the control `button`.
    void choose_index(int button, int box, const dColormap& palette, int current);
    QWidget* build_attribute_page();
    QWidget* build_image_page();
    QWidget* build_comment_page();
    QSpinBox* add_spin(int id, int low, int high);
    QCheckBox* add_check(int id, const QString& text);
    void show_page(int page);
    void load();
    /// Whether a number box or the disposal list still holds the value loaded into it.
    bool unchanged(int id) const;
    void enable_controls();
    /// Paints a colour button in a palette entry's colour.
    void show_entry(int id, const dColorPacket& entry);
    bool apply_attribute(CAnmDoc& doc, int id);
    bool apply_image(CAnmDoc& doc, int id);
    bool apply_comment(CAnmDoc& doc);
    /// Turns the local palette off, asking when the picture's colours would change.
    bool drop_local_palette(CAnmDoc& doc, ImageFrame& frame);
    void edit_global_palette(CAnmDoc& doc);
    void edit_local_palette(CAnmDoc& doc);
    QPushButton* add_button(int id, const QString& text);
    CAnmColorButton* add_colour_button(int id);

    std::function<CAnmDoc*()> m_source;
    std::function<CAnmView*()> m_view;
    AnmPropertiesPrompts m_prompts;
    QStackedWidget* m_stack = nullptr;
    QComboBox* m_disposal = nullptr;
    QPlainTextEdit* m_comment = nullptr;
    QLabel* m_colours = nullptr;
    AnmFrame* m_frame = nullptr;
    int m_page = pageNone;
    bool m_reload = false;
    bool m_loading = false;
};
