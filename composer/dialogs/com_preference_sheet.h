#pragma once
// The Preferences sheet: General, Display and Object pages over the program's in-memory
// preferences. OK and Apply store the values and tell the windows that must follow at once;
// the sheet reopens on the page that was active when it was last closed with OK.

#include <QDialog>

#include <cstdint>

#include "composer/settings/com_preferences.h"
#include "platform/messages/message_bus.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

class CComPreferenceSheet : public QDialog {
  public:
    /// `main_window` hears of gallery layout changes, `view` (may be null) of canvas size and
    /// grid changes.
    CComPreferenceSheet(CComposerPreferences& preferences, platform::MessageTarget* main_window,
                        platform::MessageTarget* view, QWidget* parent = nullptr);
    ~CComPreferenceSheet() override;

    /// Stores every page's values and sends the change messages.
    void Apply();
    void accept() override;
    void reject() override;

    QTabWidget* Pages() const { return tabs_; }
    QSpinBox* UndoCount() const { return undo_; }
    QCheckBox* ShowTitle() const { return show_title_; }
    QComboBox* GallerySize() const { return gallery_size_; }
    QSpinBox* CanvasWidth() const { return width_; }
    QSpinBox* CanvasHeight() const { return height_; }
    QCheckBox* KeepSize() const { return keep_size_; }
    QSpinBox* GridDistance() const { return distance_; }
    QRadioButton* GridType(int type) const { return grid_types_[type]; }
    QCheckBox* ShowGrid() const { return show_grid_; }
    QCheckBox* SnapGrid() const { return snap_grid_; }
    /// The grid colour (0x00BBGGRR) the swatch shows and Apply stores.
    void SetGridColor(uint32_t colour);
    QRadioButton* Interpolation(int level) const { return interpolation_[level]; }
    QCheckBox* ShowTrack() const { return show_track_; }
    QCheckBox* AutoFit() const { return auto_fit_; }

  private:
    QWidget* make_general();
    QWidget* make_display();
    QWidget* make_object();
    void choose_grid_color();
    void show_grid_color();

    CComposerPreferences& preferences_;
    platform::MessageTarget* main_window_;
    platform::MessageTarget* view_;
    QTabWidget* tabs_;
    int remembered_ = -1;
    QSpinBox* undo_ = nullptr;
    QCheckBox* show_title_ = nullptr;
    QComboBox* gallery_size_ = nullptr;
    QSpinBox* width_ = nullptr;
    QSpinBox* height_ = nullptr;
    QCheckBox* keep_size_ = nullptr;
    QSpinBox* distance_ = nullptr;
    QRadioButton* grid_types_[3] = {};
    QCheckBox* show_grid_ = nullptr;
    QCheckBox* snap_grid_ = nullptr;
    uint32_t grid_color_ = 0;
    QPushButton* color_button_ = nullptr;
    QRadioButton* interpolation_[3] = {};
    QCheckBox* show_track_ = nullptr;
    QCheckBox* auto_fit_ = nullptr;
};
