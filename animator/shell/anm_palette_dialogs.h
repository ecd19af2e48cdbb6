#pragma once
// The palette dialogs: "Color Palette" picks one index of a palette, "Edit Color Palette"
// changes, adds and deletes colours, saves and loads palette files and replaces the palette
// by a preset, and "Select Preset Color Palette" previews and picks one of the presets.

#include <QDialog>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

class CAnmColorButton;
class CAnmPaletteGrid;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

/// Number, index, red, green, blue and hex texts of one entry; all empty for -1.
struct PaletteEntryTexts {
    QString index, red, green, blue, hex;
};
PaletteEntryTexts EntryTexts(const CAnmPaletteGrid& grid, int index);

/// The five read-only entry fields the two palette dialogs share.
class PaletteEntryFields : public QWidget {
  public:
    explicit PaletteEntryFields(QWidget* parent);
    void Show(const CAnmPaletteGrid& grid, int index);
    void SetCount(int count);
    QString Hex() const;

  private:
    QLabel* m_count;
    QLabel* m_fields[5];
};

class CAnmColorIndexDlg : public QDialog {
  public:
    /// The dialog's template number; its help context is the help base plus it.
    static constexpr int kTemplateId = 140;

    explicit CAnmColorIndexDlg(QWidget* parent = nullptr);
    CAnmPaletteGrid* GetGrid() const { return m_grid; }
    PaletteEntryFields* GetFields() const { return m_fields; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    CAnmPaletteGrid* m_grid;
    PaletteEntryFields* m_fields;
};

/// What "Edit Color Palette" asks of the user; dialogs by default, tests replace them.
struct PaletteFilePrompts {
    std::function<std::optional<std::filesystem::path>()> save_path;
    std::function<std::optional<std::filesystem::path>()> open_path;
    /// Whether to replace the existing file.
    std::function<bool(const std::filesystem::path& path)> ask_overwrite;
    std::function<void(const QString& text)> message;
    /// The preset chosen (1..9), nothing when cancelled.
    std::function<std::optional<int>()> choose_preset;
};

class CAnmEditPaletteDlg : public QDialog {
  public:
    /// The dialog's template number; its help context is the help base plus it.
    static constexpr int kTemplateId = 173;

    explicit CAnmEditPaletteDlg(QWidget* parent = nullptr);

    CAnmPaletteGrid* GetGrid() const { return m_grid; }
    void SetPrompts(PaletteFilePrompts prompts) { m_prompts = std::move(prompts); }
    /// "Re-allocate color map.": re-map the pixels to the new palette.
    bool GetRemap() const;
    void SetRemap(bool remap);
    /// Remembers the starting count, selects entry 0 and updates the controls.
    void Start();
    void UpdateControls();

    void OnAdd();
    void OnDelete();
    /// Saves to a chosen file, asking before replacing one; a failed write is reported.
    void OnSave();
    void OnLoad();
    void OnSelectPreset();
    void EditColor();

    QPushButton* Button(int id) const;
    QCheckBox* RemapBox() const { return m_remap; }

  private:
    CAnmPaletteGrid* m_grid;
    PaletteEntryFields* m_fields;
    CAnmColorButton* m_colour;
    QCheckBox* m_remap;
    PaletteFilePrompts m_prompts;
    int m_startCount = 0;
    bool m_savedRemap = false;
    bool m_remapFree = true;
};

class CAnmPresetPaletteDlg : public QDialog {
  public:
    /// The dialog's template number; its help context is the help base plus it.
    static constexpr int kTemplateId = 174;

    explicit CAnmPresetPaletteDlg(QWidget* parent = nullptr);
    /// The chosen row of the preset table.
    int GetChoice() const;

  private:
    void show_preset();

    QComboBox* m_list;
    CAnmPaletteGrid* m_grid;
};

/// The edit dialog's button ids.
enum AnmPaletteButton : int {
    kPaletteAdd = 1222,
    kPaletteDelete = 1223,
    kPaletteSave = 1224,
    kPaletteLoad = 1225,
    kPaletteSelect = 1228,
    kPaletteOk = 1,
};
