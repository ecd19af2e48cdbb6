#pragma once
// The preferences sheet: General (grid, undo depth, start-up dialog), New Animation (global
// palette, image size, repetition) and Image (defaults of inserted frames, colour
// conversion, flip and rotate axis). It reopens on the page last closed with OK; OK and
// Apply write the values back, save them and tell every animation to refresh.

#include <QDialog>

#include <functional>

class CAnmColorButton;
class CAnmDirectories;
class CAnmPreferences;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

class CAnmPreferenceSheet : public QDialog {
  public:
    /// The pages' template numbers, in tab order; F1 opens the page of the help base plus
    /// the active one's.
    static constexpr int kGeneralTemplate = 155;
    static constexpr int kAttributeTemplate = 107;
    static constexpr int kImageTemplate = 141;

    /// Edits `preferences`; the palette folder and the last page live in `directories`.
    /// `refresh` tells every open animation that the display preferences changed.
    CAnmPreferenceSheet(CAnmPreferences& preferences, CAnmDirectories& directories,
                        std::function<void()> refresh, QWidget* parent = nullptr);

    /// Copies the preferences into the pages, or the pages into the preferences.
    void LoadPages();
    void StorePages();
    /// Stores, saves and refreshes; the Cancel button reads Close from then on.
    void Apply();
    void accept() override;
    uint32_t HelpContext() const;

    QTabWidget* Tabs() const { return m_tabs; }
    QSpinBox* Spin(int id) const;
    QCheckBox* Check(int id) const;
    QComboBox* Combo(int id) const;
    QButtonGroup* PaletteType() const { return m_paletteType; }
    QButtonGroup* Repeat() const { return m_repeat; }
    QButtonGroup* Axis() const { return m_axis; }
    QLineEdit* PaletteFile() const { return m_paletteFile; }
    QPushButton* CancelButton() const { return m_cancel; }
    /// The palette file chooser; tests replace it.
    std::function<QString(const QString& folder)> choosePaletteFile;

  private:
    QWidget* general_page();
    QWidget* attribute_page();
    QWidget* image_page();
    QSpinBox* spin(QWidget* page, int id, int low, int high);
    QCheckBox* check(QWidget* page, int id, const QString& text);
    QComboBox* combo(QWidget* page, int id, const QStringList& items);
    void update_enabled();
    void choose_palette_file();

    CAnmPreferences& m_preferences;
    CAnmDirectories& m_directories;
    std::function<void()> m_refresh;
    QTabWidget* m_tabs;
    CAnmColorButton* m_gridColour = nullptr;
    QButtonGroup* m_paletteType = nullptr;
    QButtonGroup* m_repeat = nullptr;
    QButtonGroup* m_axis = nullptr;
    QLineEdit* m_paletteFile = nullptr;
    QPushButton* m_cancel = nullptr;
};

/// The sheet's controls.
enum AnmPreferenceControl : int {
    kPrefGridWidth = 1139,
    kPrefShowGrid = 1142,
    kPrefSnapGrid = 1143,
    kPrefStartup = 1144,
    kPrefHistory = 1206,
    kPrefPreset = 1121,
    kPrefAutosize = 1126,
    kPrefWidth = 1129,
    kPrefHeight = 1132,
    kPrefLoopCount = 1135,
    kPrefInterlace = 1081,
    kPrefDelay = 1082,
    kPrefDisposal = 1084,
    kPrefPlacement = 1080,
    kPrefPalette = 1079,
    kPrefDither = 1085,
};
