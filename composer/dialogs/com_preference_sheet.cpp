/*
 * Shows the stored preferences on three tabs and writes them back on Apply or OK. The make_
 * methods build each tab from preferences_, and Apply later reads the same controls, so both sides
 * must agree on ranges and on which index means which choice. Apply compares old and new values to
 * decide what to tell the main window and the view, storing the new ones before each message. The
 * grid colour has no control of its own to hold it and lives in grid_color_ until Apply. The tab
 * last shown is restored on opening and remembered only after OK.
 */
#include "composer/dialogs/com_preference_sheet.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "composer/res/com_messages.h"
#include "composer/res/command_ids.h"
#include "platform/help/help_key.h"
#include "platform/settings/settings_store.h"

namespace {

constexpr int kPageCount = 3;
const char* const kPageKey = "Preference Page";

// The range has to be set before the value: a new QSpinBox spans 0..99 and would cut a canvas
// width of 640 down to 99. A stored value outside the range shows as the nearest limit, and Apply
// then stores that limit.
QSpinBox* spin(int low, int high, int value) {
    auto* box = new QSpinBox;
    box->setRange(low, high);
    box->setValue(std::clamp(value, low, high));
    return box;
}

QCheckBox* check(const QString& text, bool on) {
    auto* box = new QCheckBox(text);
    box->setChecked(on);
    return box;
}

} // namespace

CComPreferenceSheet::CComPreferenceSheet(CComposerPreferences& preferences,
                                         platform::MessageTarget* main_window,
                                         platform::MessageTarget* view, QWidget* parent)
    : QDialog(parent), preferences_(preferences), main_window_(main_window), view_(view),
      tabs_(new QTabWidget) {
    setWindowTitle(QStringLiteral("Preferences"));
    tabs_->addTab(make_general(), QStringLiteral("General"));
    tabs_->addTab(make_display(), QStringLiteral("Display"));
    tabs_->addTab(make_object(), QStringLiteral("Object"));
    // The tabs must exist before one can be selected. A stored number beyond the last tab, or one
    // so large that it turns negative as an int, falls back to the first.
    const int page = int(ReadAppRegistryDword(kPreferenceSection, kPageKey, 0, false));
    tabs_->setCurrentIndex(page >= 0 && page < kPageCount ? page : 0);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                         QDialogButtonBox::Apply);
    // F1 opens the manual's page of the page shown: General, Display or Object.
    platform::SetHelpContext(this, [this] {
        const uint32_t pages[kPageCount] = {kHelpContextBase + 224, kHelpContextBase + 225,
                                            kHelpContextBase + 226};
        // The index is taken when help is asked for, so it follows the tab shown at that moment.
        // QTabWidget reports -1 when it has no current tab, and the clamp keeps the lookup inside
        // the array.
        return pages[std::clamp(tabs_->currentIndex(), 0, kPageCount - 1)];
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
            [this] { Apply(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);
}

CComPreferenceSheet::~CComPreferenceSheet() {
    // accept leaves the tab index in remembered_ and reject leaves -1, so a cancelled sheet does
    // not touch the stored page.
    if (remembered_ >= 0)
        WriteAppRegistryDword(kPreferenceSection, kPageKey, uint32_t(remembered_));
}

QWidget* CComPreferenceSheet::make_general() {
    undo_ = spin(1, 20, preferences_.max_undo_count);
    show_title_ = check(QStringLiteral("&Show title/filename."), preferences_.gallery_show_name);
    gallery_size_ = new QComboBox;
    // The preference holds the position in this list and not a pixel size: 2 stands for 64 x 64.
    // Reordering the entries would change the meaning of stored values, and adding one also needs
    // the upper limit 5 raised, here and in Apply.
    for (const char* size : {"32 x 32", "48 x 48", "64 x 64", "80 x 80", "96 x 96", "128 x 128"})
        gallery_size_->addItem(QString::fromLatin1(size));
    gallery_size_->setCurrentIndex(std::clamp(preferences_.gallery_size, 0, 5));

    auto* history = new QGroupBox(QStringLiteral("History"));
    auto* history_row = new QHBoxLayout(history);
    auto* actions = new QLabel(QStringLiteral("&Number of Actions:"));
    actions->setBuddy(undo_);
    history_row->addWidget(actions);
    history_row->addWidget(undo_);
    history_row->addWidget(new QLabel(QStringLiteral("times")));
    history_row->addStretch();

    auto* gallery = new QGroupBox(QStringLiteral("Template Gallery"));
    auto* gallery_layout = new QVBoxLayout(gallery);
    gallery_layout->addWidget(show_title_);
    auto* size_row = new QHBoxLayout;
    auto* size_label = new QLabel(QStringLiteral("&Display size of image:"));
    size_label->setBuddy(gallery_size_);
    size_row->addWidget(size_label);
    size_row->addWidget(gallery_size_);
    size_row->addWidget(new QLabel(QStringLiteral("pixels")));
    size_row->addStretch();
    gallery_layout->addLayout(size_row);
    auto* restart = new QLabel(
        QStringLiteral("The change will not take effect until you restart Glyphon Designer."));
    restart->setWordWrap(true);
    gallery_layout->addWidget(restart);

    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(history);
    layout->addWidget(gallery);
    layout->addStretch();
    return page;
}

QWidget* CComPreferenceSheet::make_display() {
    // The upper limit also matters to Apply, which packs both sides into 16 bits each.
    width_ = spin(1, 2048, preferences_.canvas_width);
    height_ = spin(1, 2048, preferences_.canvas_height);
    keep_size_ = check(QStringLiteral("&Keep the size in creating a new canvas with size."),
                       preferences_.snap_to_new_size);
    const CComGridSettings grid = GetGridSettings(preferences_);
    // The colour must be in grid_color_ before show_grid_color paints the button further down, and
    // that button must have been created by then.
    grid_color_ = grid.color;
    distance_ = spin(4, 100, grid.size);
    show_grid_ = check(QStringLiteral("Show &Grid"), grid.state & kGridShow);
    snap_grid_ = check(QStringLiteral("S&nap to Grid"), grid.state & kGridSnap);

    auto* canvas = new QGroupBox(QStringLiteral("Canvas"));
    auto* canvas_layout = new QFormLayout(canvas);
    canvas_layout->addRow(QStringLiteral("&Width:"), width_);
    canvas_layout->addRow(QStringLiteral("&Height:"), height_);
    canvas_layout->addRow(keep_size_);

    color_button_ = new QPushButton(QStringLiteral("Co&lor..."));
    show_grid_color();
    connect(color_button_, &QPushButton::clicked, this, [this] { choose_grid_color(); });
    auto* types = new QGroupBox(QStringLiteral("Type"));
    auto* types_row = new QHBoxLayout(types);
    const char* names[3] = {"Sol&id", "&Dash", "D&ot"};
    // The array index is the stored style number: 0 solid, 1 dash, 2 dot. The buttons become
    // children of one group box, which makes them exclude each other.
    for (int i = 0; i < 3; ++i) {
        grid_types_[i] = new QRadioButton(QString::fromLatin1(names[i]));
        types_row->addWidget(grid_types_[i]);
    }
    // A style other than 1 or 2 selects the solid button, so one of the three is checked whatever
    // was stored.
    grid_types_[grid.style == 1 || grid.style == 2 ? grid.style : 0]->setChecked(true);

    auto* grid_box = new QGroupBox(QStringLiteral("Grid"));
    auto* grid_layout = new QVBoxLayout(grid_box);
    auto* distance_row = new QHBoxLayout;
    auto* distance_label = new QLabel(QStringLiteral("Di&stance:"));
    distance_label->setBuddy(distance_);
    distance_row->addWidget(distance_label);
    distance_row->addWidget(distance_);
    distance_row->addWidget(new QLabel(QStringLiteral("pixels")));
    distance_row->addWidget(color_button_);
    distance_row->addStretch();
    grid_layout->addLayout(distance_row);
    grid_layout->addWidget(types);
    grid_layout->addWidget(show_grid_);
    grid_layout->addWidget(snap_grid_);

    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(canvas);
    layout->addWidget(grid_box);
    layout->addStretch();
    return page;
}

QWidget* CComPreferenceSheet::make_object() {
    auto* group = new QGroupBox(QStringLiteral("Interpolation in Transforming"));
    auto* group_layout = new QVBoxLayout(group);
    const char* names[3] = {"High &Speed", "&Medium", "High &Quality"};
    for (int i = 0; i < 3; ++i) {
        interpolation_[i] = new QRadioButton(QString::fromLatin1(names[i]));
        group_layout->addWidget(interpolation_[i]);
    }
    // The position in the array is the stored number, 0 for speed up to 2 for quality; a stored
    // value outside that is drawn to the nearer end.
    interpolation_[std::clamp(preferences_.object_interpolation, 0, 2)]->setChecked(true);
    show_track_ = check(QStringLiteral("Show object while moving and &transforming."),
                        preferences_.object_show_track);
    auto_fit_ = check(QStringLiteral("&Fit size while converting to image object."),
                      preferences_.object_auto_fit);
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addWidget(show_track_);
    layout->addWidget(auto_fit_);
    layout->addStretch();
    return page;
}

void CComPreferenceSheet::choose_grid_color() {
    // Red sits in the lowest byte, then green, then blue: 0xFF8000 is red 0, green 128, blue 255.
    // The value is put together again in the same order below.
    const QColor start(int(grid_color_ & 0xFF), int((grid_color_ >> 8) & 0xFF),
                       int((grid_color_ >> 16) & 0xFF));
    const QColor chosen = QColorDialog::getColor(start, this);
    // Cancelling the colour dialog returns an invalid colour, and the old one stays.
    if (!chosen.isValid()) return;
    SetGridColor(uint32_t(chosen.red()) | uint32_t(chosen.green()) << 8 |
                 uint32_t(chosen.blue()) << 16);
}

// Changes only the sheet's own copy and its swatch; the preferences get the colour at the next
// Apply.
void CComPreferenceSheet::SetGridColor(uint32_t colour) {
    grid_color_ = colour;
    show_grid_color();
}

void CComPreferenceSheet::show_grid_color() {
    QPixmap swatch(16, 16);
    swatch.fill(QColor(int(grid_color_ & 0xFF), int((grid_color_ >> 8) & 0xFF),
                       int((grid_color_ >> 16) & 0xFF)));
    color_button_->setIcon(QIcon(swatch));
}

// Leaves the sheet open and can run many times. Since each run stores its values, a later Cancel
// does not bring back what was there before.
void CComPreferenceSheet::Apply() {
    preferences_.max_undo_count = undo_->value();
    const int size = std::clamp(gallery_size_->currentIndex(), 0, 5);
    const int show_title = show_title_->isChecked() ? 1 : 0;
    // Compared before storing, so an Apply that leaves the gallery alone sends no message; a
    // change of both title and size sends one.
    if (show_title != preferences_.gallery_show_name || size != preferences_.gallery_size) {
        preferences_.gallery_show_name = show_title;
        preferences_.gallery_size = size;
        if (main_window_) platform::SendMessage(main_window_, WM_COM_GALLERYLAYOUT, 0, 0);
    }

    preferences_.snap_to_new_size = keep_size_->isChecked() ? 1 : 0;
    const int width = width_->value(), height = height_->value();
    if (width != preferences_.canvas_width || height != preferences_.canvas_height) {
        preferences_.canvas_width = width;
        preferences_.canvas_height = height;
        // The width goes in the low 16 bits and the height in the high ones: 640 by 480 is sent as
        // 0x01E00280.
        if (view_)
            platform::SendMessage(view_, WM_COM_CANVASSIZE,
                                  platform::WPARAM(uint32_t(width) | uint32_t(height) << 16), 0);
    }
    CComGridSettings grid;
    grid.color = grid_color_;
    grid.size = distance_->value();
    // Solid is the fallback when neither dash nor dot is checked.
    grid.style = grid_types_[1]->isChecked() ? 1 : grid_types_[2]->isChecked() ? 2 : 0;
    grid.state =
        (show_grid_->isChecked() ? kGridShow : 0) | (snap_grid_->isChecked() ? kGridSnap : 0);
    // Has to be read before SetGridSettings below; afterwards old and new would be the same and no
    // change would be seen.
    const CComGridSettings old = GetGridSettings(preferences_);
    const bool looks_changed =
        grid.color != old.color || grid.size != old.size || grid.style != old.style;
    SetGridSettings(preferences_, grid);
    // Unlike the two messages above, this one goes out at every Apply. The last argument is 1 when
    // colour, distance or style differ, and 0 when at most the show and snap switches do.
    if (view_) platform::SendMessage(view_, WM_COM_GRIDCHANGED, 0, looks_changed ? 1 : 0);

    // The object settings are only stored, with no message to either window.
    preferences_.object_interpolation = interpolation_[2]->isChecked()   ? 2
                                        : interpolation_[1]->isChecked() ? 1
                                                                         : 0;
    preferences_.object_show_track = show_track_->isChecked() ? 1 : 0;
    preferences_.object_auto_fit = auto_fit_->isChecked() ? 1 : 0;
}

void CComPreferenceSheet::accept() {
    // Taken at OK, so a tab visited and left again is not remembered; the destructor does the
    // writing.
    remembered_ = tabs_->currentIndex();
    Apply();
    QDialog::accept();
}

void CComPreferenceSheet::reject() {
    // Also reached by Escape and the window's close button, which QDialog turns into a reject.
    remembered_ = -1;
    QDialog::reject();
}
