/*
 * Holds the shared preview and save steps of the three format pages, with their GIF, JPEG and PNG
 * variants. An export image is copied into source_, Build turns it into the pixels of converted_,
 * and Refresh encodes those and decodes the result for the preview. Options that alter the pixels
 * go through Rebuild, which does both steps; options that concern just the encoding call Refresh.
 * Changes typed or dragged are delayed by a timer, which Finish flushes so that the saved bytes
 * match the controls. SetExportImage has to succeed before there is something to build from.
 */
#include "composer/dialogs/com_save_wizard_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "core/model/image.h"
#include "core/model/image_exports.h"
#include "core/model/image_ptr.h"
#include "platform/save/replace_file.h"
#include "platform/save/shown_text.h"
#include "platform/settings/settings_store.h"
#include "toolkit/display/transparency_kind.h"
#include "toolkit/properties/image_prop.h"
#include "toolkit/properties/jpeg_prop.h"
#include "toolkit/properties/png_prop.h"

namespace {

/// The wait after a typed or dragged change before the preview follows.
constexpr int kPauseMs = 1000;

QString byte_text(qint64 bytes) {
    return QStringLiteral("%1 bytes").arg(bytes);
}

// The fill for opaque sources, whose pixels need no change; it lets MakeWorking use one loop for
// both cases.
uint32_t keep(uint32_t pixel) {
    return pixel;
}

/// The colour over opaque white, alpha kept.
uint32_t on_white_keep_alpha(uint32_t pixel) {
    const uint32_t a = pixel >> 24;
    uint32_t out = pixel & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t c = (pixel >> shift) & 0xFF;
        // Blends each channel with white by its alpha, and the 127 rounds to the nearest value.
        // Black at alpha 128 gives (0 + 255 * 127 + 127) / 255 = 127. Alpha 255 returns the
        // channel unchanged and alpha 0 gives 255.
        out |= ((c * a + 255 * (255 - a) + 127) / 255) << shift;
    }
    return out;
}

// For JPEG, which stores no alpha: the blend has already accounted for it, so it is set to full.
uint32_t on_white_opaque(uint32_t pixel) {
    return on_white_keep_alpha(pixel) | 0xFF000000u;
}

/// Fully transparent pixels become transparent white; the rest stay.
uint32_t clear_to_white(uint32_t pixel) {
    // Colour values left under invisible pixels are replaced by a single one. Partly transparent
    // pixels keep both colour and alpha.
    return (pixel >> 24) == 0 ? 0x00FFFFFFu : pixel;
}

// The order matters: the GIF page reads item 1 as no dithering.
QComboBox* dither_list() {
    auto* list = new QComboBox;
    list->addItems({QStringLiteral("Yes"), QStringLiteral("No")});
    return list;
}

} // namespace

CComSaveWizardImagePage::CComSaveWizardImagePage(const QString& title, QWidget* parent)
    : QWidget(parent), export_pane_(new CComLinkedImagePane(kPaneFit | kPaneFitArea)),
      converted_pane_(new CComLinkedImagePane(kPaneFit | kPaneFitArea)),
      export_size_(new QLabel(QStringLiteral("bytes"))),
      converted_size_(new QLabel(QStringLiteral("bytes"))), export_gauge_(new QProgressBar),
      converted_gauge_(new QProgressBar), options_(new QVBoxLayout), pause_(new QTimer(this)) {
    setWindowTitle(title);
    export_pane_->SetPeer(converted_pane_);
    converted_pane_->SetPeer(export_pane_);
    for (CComLinkedImagePane* pane : {export_pane_, converted_pane_})
        pane->setFixedSize(240, 180);
    for (QProgressBar* gauge : {export_gauge_, converted_gauge_}) {
        gauge->setRange(0, 100);
        gauge->setTextVisible(false);
        gauge->setFixedHeight(12);
    }
    // The original's bar stays full and serves as the scale for the converted one, which shows its
    // share of the raw size.
    export_gauge_->setValue(100);
    converted_gauge_->setValue(0);
    // Single shot, so one pause leads to one refresh.
    pause_->setSingleShot(true);
    pause_->setInterval(kPauseMs);
    connect(pause_, &QTimer::timeout, this, [this] { Refresh(); });

    auto* toggle = new QPushButton(QStringLiteral("Fit / Actual Size"));
    toggle->setCheckable(true);
    // A check box drawn as a button: with the focus it takes Space, and Enter stays Finish's.
    toggle->setAutoDefault(false);
    toggle->setToolTip(QStringLiteral("Show Entire Image or Show by Actual Size"));
    // Both panes are switched through the base class version, once each, so they show the same
    // mode.
    connect(toggle, &QPushButton::clicked, this, [this] {
        export_pane_->CComImagePane::ToggleFit();
        converted_pane_->CComImagePane::ToggleFit();
    });

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("<Original Image>")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("<Converted Image>")), 0, 2);
    grid->addWidget(export_pane_, 1, 0);
    grid->addWidget(toggle, 1, 1, Qt::AlignCenter);
    grid->addWidget(converted_pane_, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Original Size:")), 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("Converted Size:")), 2, 2);
    grid->addWidget(export_size_, 3, 0);
    grid->addWidget(converted_size_, 3, 2);
    grid->addWidget(export_gauge_, 4, 0);
    grid->addWidget(converted_gauge_, 4, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    // Still empty at this point; each format page adds its own controls below the previews.
    layout->addLayout(options_);
}

bool CComSaveWizardImagePage::SetExportImage(const dDirectImage* export_image) {
    if (!export_image) return false;
    // Compares addresses, not pixels. Returning to this page with the same image keeps the
    // existing result, while the other picture from the wizard is a different pointer and is
    // loaded anew.
    if (export_image == cached_) return true;
    dDirectImagePtr copy(dCreateDirectImage(export_image));
    if (!copy || !copy->buffer()) return false;
    const int w = copy->width(), h = copy->height();
    if (!source_.set_image(copy.get(), 0, 0, 0, w, h)) return false;
    // set_image has taken the copy over, so the smart pointer must let go of it or it would be
    // freed twice. On the failure path above, the smart pointer still frees it.
    copy.release();
    // Recorded only after the image was accepted, so a failed attempt is tried again at the next
    // call.
    cached_ = export_image;
    // Has to be known before Rebuild, because each Build picks its pixel fill by it.
    source_opaque_ = source_.loader().transparency_kind() == vTransparencyOpaque;
    export_pane_->handle.assign(source_);
    export_pane_->ImageChanged();
    // The raw size at four bytes per pixel: 640 x 480 gives 1228800 bytes. The widening to 64 bits
    // comes before the multiplication, so large images do not overflow.
    export_size_->setText(byte_text(qint64(w) * h * 4));
    // A failed build or encoding does not make this method fail; Finish tries the encoding again
    // if there are no bytes yet.
    Rebuild();
    return true;
}

// Starts from source_ at each call, so repeated builds do not pile up their changes. The fill is
// applied to a detached image, which then becomes the content of converted_. False means that no
// usable direct image was obtained or that converted_ refused it.
bool CComSaveWizardImagePage::MakeWorking(uint32_t (*fill)(uint32_t)) {
    vImageHandle copy(source_);
    vGeneric* loader = copy.loader_to_change();
    dImagePtr image(loader ? loader->detach_image() : nullptr);
    // The type test is what makes the static cast below valid.
    if (!image || image->type() != dDirectImageType || !image->buffer()) return false;
    auto* direct = static_cast<dDirectImage*>(image.get());
    for (int y = 0; y < direct->height(); ++y) {
        uint32_t* row = direct->pixels(y);
        for (int x = 0; x < direct->width(); ++x)
            row[x] = fill(row[x]);
    }
    if (!converted_.set_image(direct, 0, 0, 0, direct->width(), direct->height())) return false;
    // converted_ now owns the image; on the failure path above it is freed by the smart pointer.
    image.release();
    return true;
}

void CComSaveWizardImagePage::Rebuild() {
    // If the build fails nothing is encoded, and the preview and the last encoded bytes stay as
    // they were.
    if (Build()) Refresh();
}

bool CComSaveWizardImagePage::RefreshPending() const {
    return pause_->isActive();
}

// Carries out a waiting refresh at once, and does nothing when none is waiting.
void CComSaveWizardImagePage::FlushRefresh() {
    if (pause_->isActive()) {
        pause_->stop();
        Refresh();
    }
}

void CComSaveWizardImagePage::RefreshAfterPause() {
    // Starting a running timer begins its wait again, so a burst of changes leads to one refresh,
    // after the last of them.
    pause_->start();
}

bool CComSaveWizardImagePage::Refresh() {
    // This refresh takes in the current settings, so one still waiting would merely repeat it.
    pause_->stop();
    const std::unique_ptr<vImageProp> prop = MakeProp();
    // Gives the page a last chance to adjust converted_; the GIF page sets its transparent palette
    // entry here.
    BeforeEncode();
    const int size = prop ? encoder_.Encode(converted_, *prop) : 0;
    // A size of 0 means failure, including a page that supplied no properties. Preview, size text
    // and gauge then keep their last state.
    if (size == 0) return false;
    if (encoder_.Decode(converted_pane_->handle)) converted_pane_->ImageChanged();
    const qint64 raw = qint64(source_.width()) * source_.height() * 4;
    converted_size_->setText(byte_text(size));
    // The share of the raw size in percent: 122880 bytes out of 1228800 show as 10. A file larger
    // than the raw pixels is held at 100, and a raw size of 0 avoids the division.
    converted_gauge_->setValue(raw > 0 ? int(std::min<qint64>(100, qint64(size) * 100 / raw)) : 0);
    return true;
}

bool CComSaveWizardImagePage::Finish() {
    // A change made within the last second may still be waiting, and without this the file would
    // hold the older settings.
    FlushRefresh();
    if (encoder_.Bytes().empty() && !Refresh()) {
        if (report_) report_(QStringLiteral("Fail to save the file."));
        return false;
    }
    const QString path = chooser_ ? chooser_(Filter(), Suffix()) : QString();
    // An empty path means the user cancelled, which is no failure and brings no message.
    if (path.isEmpty()) return false;
    // The folder is stored before the write, so it is remembered even when the write fails.
    WriteRegistryString(GetAppRegistryKey() + "\\File", "Save Directory",
                        QFileInfo(path).absolutePath().toStdString() + "/");
    // Writes the very bytes that the preview was decoded from, with no second encoding.
    if (int error = 0;
        !platform::ReplaceFileContents(path.toStdString(), encoder_.Bytes(), &error)) {
        // The message says why, and names the file.
        if (report_)
            report_(QStringLiteral("Fail to save the file.\n%1: %2.")
                        .arg(platform::ShownText(path),
                             QString::fromStdString(platform::SaveFailureText(error))));
        return false;
    }
    return true;
}

CComSaveWizardGifPage::CComSaveWizardGifPage(QWidget* parent)
    : CComSaveWizardImagePage(QStringLiteral("Save Wizard (GIF Format)"), parent),
      other_(new QSpinBox), dither_(dither_list()),
      interlace_(new QCheckBox(QStringLiteral("&Interlace"))),
      transparent_(new QCheckBox(QStringLiteral("&Transparent"))), index_text_(new QLabel) {
    auto* colors = new QGroupBox(QStringLiteral("Colors"));
    auto* color_grid = new QGridLayout(colors);
    const char* labels[7] = {"&8 colors",   "&16 colors",  "&32 colors",   "&64 colors",
                             "1&28 colors", "2&56 colors", "&Other Colors"};
    for (int i = 0; i < 7; ++i) {
        colors_[i] = new QRadioButton(QString::fromLatin1(labels[i]));
        // Four buttons to a row: indices 0 to 3 fill the first and 4 to 6 the second, which leaves
        // column 3 of the second row for the number box.
        color_grid->addWidget(colors_[i], i / 4, i % 4);
        // A change of choice emits toggled twice, once for the button going off and once for the
        // one going on. Just the latter is acted upon.
        connect(colors_[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on) color_chosen();
        });
    }
    other_->setRange(8, 256);
    other_->setValue(256);
    other_->setEnabled(false);
    auto* other_row = new QHBoxLayout;
    other_row->addWidget(other_);
    other_row->addWidget(new QLabel(QStringLiteral("colors")));
    color_grid->addLayout(other_row, 1, 3);
    colors_[5]->setChecked(true);
    // The new number is not stored in count_ here. BeforeEncode notices the difference after the
    // pause and rebuilds then, so typing does not reduce the colours at each digit.
    connect(other_, &QSpinBox::valueChanged, this, [this] {
        if (colors_[6]->isChecked()) RefreshAfterPause();
    });

    auto* properties = new QGroupBox(QStringLiteral("Properties"));
    auto* row = new QHBoxLayout(properties);
    auto* dither_label = new QLabel(QStringLiteral("&Dither"));
    dither_label->setBuddy(dither_);
    row->addWidget(dither_label);
    row->addWidget(dither_);
    row->addWidget(interlace_);
    row->addWidget(transparent_);
    auto* pick = new QPushButton(QStringLiteral("Pick..."));
    pick->setToolTip(QStringLiteral("Select a Color for Transparency"));
    row->addWidget(pick);
    row->addWidget(index_text_);
    row->addStretch();
    Options()->addWidget(colors);
    Options()->addWidget(properties);

    // Dithering is part of the colour reduction, so the pixels have to be built again. Item 0,
    // Yes, selects type 3, and item 1, No, selects type 0.
    connect(dither_, &QComboBox::currentIndexChanged, this, [this](int item) {
        dither_type_ = item == 1 ? 0 : 3;
        Rebuild();
    });
    // Interlacing affects the encoding alone, so the reduced image can be used again.
    connect(interlace_, &QCheckBox::toggled, this, [this] { Refresh(); });
    connect(transparent_, &QCheckBox::toggled, this, [this] { Refresh(); });
    connect(pick, &QPushButton::clicked, this, [this] {
        // The pane reports back later through this callback; a pick that was given up arrives with
        // picked false and changes nothing.
        ConvertedPane()->PickPoint([this](bool picked, QPoint pixel) {
            if (picked) PickedAt(pixel);
        });
    });
}

QString CComSaveWizardGifPage::Filter() const {
    return QStringLiteral("GIF Files (*.gif)");
}

void CComSaveWizardGifPage::color_chosen() {
    int index = 0;
    while (index < 6 && !colors_[index]->isChecked())
        ++index;
    other_->setEnabled(index == 6);
    // The fixed choices double from 8: index 0 gives 8, index 4 gives 128 and index 5 gives 256.
    // Index 6 takes the number box instead.
    const int count = index == 6 ? other_->value() : 8 << index;
    if (count == count_) return;
    count_ = count;
    Rebuild();
}

bool CComSaveWizardGifPage::Build() {
    if (!MakeWorking(SourceOpaque() ? keep : on_white_keep_alpha)) return false;
    // A transparent image needs one palette entry for its transparent pixels, which counts
    // among the colours the button names.
    const int colours = std::clamp(SourceOpaque() ? count_ : count_ - 1, 2, 256);
    if (!converted_.reduce_colors(colours, !SourceOpaque(), dither_type_, 1, 0, nullptr))
        return false;
    // Remembered as the transparent entry to use until the user picks a pixel; a negative value
    // means there is none.
    reduced_index_ = converted_.loader().transparent_index();
    if (reduced_index_ >= 0) converted_.set_transparent_color(0xFFFFFF);
    if (!SourceOpaque()) {
        // Without the blocker, checking the box would start a Refresh in the middle of the build.
        // Rebuild refreshes afterwards anyway.
        const QSignalBlocker quiet(transparent_);
        transparent_->setChecked(true);
    }
    return true;
}

int CComSaveWizardGifPage::transparent_index() const {
    // A negative x marks that no pixel was picked. A pick is kept as a position rather than a
    // palette number, so it is looked up again after a rebuild has changed the palette.
    if (picked_.x() < 0) return reduced_index_;
    return converted_.loader().pixel_index(picked_.x(), picked_.y());
}

void CComSaveWizardGifPage::BeforeEncode() {
    if (colors_[6]->isChecked() && other_->value() != count_) {
        count_ = other_->value();
        // Build is called rather than Rebuild because a Refresh is already under way and goes on
        // to encode the result.
        Build();
    }
    const int index = transparent_index();
    // With no transparent entry known, the loader and the index text are left alone.
    if (index < 0) return;
    if (transparent_->isChecked()) {
        index_text_->setText(QString::number(index));
        if (vGeneric* loader = converted_.loader_to_change()) loader->set_transparent_index(index);
    } else {
        index_text_->clear();
        if (vGeneric* loader = converted_.loader_to_change()) loader->clear_transparent_index();
    }
}

void CComSaveWizardGifPage::PickedAt(QPoint pixel) {
    picked_ = pixel;
    const int index = transparent_index();
    if (index < 0) {
        index_text_->clear();
    } else {
        // Picking a colour implies transparency, so the box is checked. The signal is held back
        // because the Refresh below covers it.
        const QSignalBlocker quiet(transparent_);
        transparent_->setChecked(true);
    }
    Refresh();
}

std::unique_ptr<vImageProp> CComSaveWizardGifPage::MakeProp() const {
    auto prop = std::make_unique<vGifProp>();
    prop->interlace = interlace_->isChecked();
    prop->transparent = transparent_->isChecked();
    return prop;
}

CComSaveWizardJpegPage::CComSaveWizardJpegPage(QWidget* parent)
    : CComSaveWizardImagePage(QStringLiteral("Save Wizard (JPEG Format)"), parent),
      quality_(new QSlider(Qt::Horizontal)), quality_text_(new QLabel(QStringLiteral("75"))),
      progressive_(new QCheckBox(QStringLiteral("&Progressive"))) {
    quality_->setRange(0, 100);
    // Set before the connections are made, so it starts no refresh; the label is created with the
    // same number.
    quality_->setValue(75);
    auto* group = new QGroupBox(QStringLiteral("&Quality"));
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("Low")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("High")), 0, 2, Qt::AlignRight);
    grid->addWidget(quality_, 1, 0, 1, 3);
    grid->addWidget(quality_text_, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Small Size")), 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("Large Size")), 2, 2, Qt::AlignRight);
    auto* property = new QGroupBox(QStringLiteral("Property"));
    auto* row = new QHBoxLayout(property);
    row->addWidget(progressive_);
    auto* options = new QHBoxLayout;
    options->addWidget(group, 2);
    options->addWidget(property, 1);
    Options()->addLayout(options);
    connect(quality_, &QSlider::valueChanged, this, [this](int value) {
        quality_text_->setText(QString::number(value));
        // While the slider is dragged the preview waits for a pause. A change by key or by a click
        // on the groove is encoded at once.
        if (quality_->isSliderDown())
            RefreshAfterPause();
        else
            Refresh();
    });
    // Letting go ends the wait early; Refresh also stops the timer, so the same change is not
    // encoded twice.
    connect(quality_, &QSlider::sliderReleased, this, [this] { Refresh(); });
    connect(progressive_, &QCheckBox::toggled, this, [this] { Refresh(); });
}

QString CComSaveWizardJpegPage::Filter() const {
    return QStringLiteral("JPEG Files (*.jpg *.jpeg *.jpe)");
}

bool CComSaveWizardJpegPage::Build() {
    // Transparent areas come out white, since the alpha channel cannot be stored in the file.
    return MakeWorking(SourceOpaque() ? keep : on_white_opaque);
}

std::unique_ptr<vImageProp> CComSaveWizardJpegPage::MakeProp() const {
    auto prop = std::make_unique<vJpegProp>();
    prop->progressive = progressive_->isChecked();
    prop->set_quality(quality_->value());
    return prop;
}

CComSaveWizardPngPage::CComSaveWizardPngPage(QWidget* parent)
    : CComSaveWizardImagePage(QStringLiteral("Save Wizard (PNG Format)"), parent),
      interlace_(new QCheckBox(QStringLiteral("&Interlace"))) {
    auto* property = new QGroupBox(QStringLiteral("Property"));
    auto* row = new QHBoxLayout(property);
    row->addWidget(interlace_);
    row->addStretch();
    Options()->addWidget(property);
    // The pixels do not depend on interlacing, so encoding again is enough.
    connect(interlace_, &QCheckBox::toggled, this, [this] { Refresh(); });
}

QString CComSaveWizardPngPage::Filter() const {
    return QStringLiteral("PNG Files (*.png)");
}

bool CComSaveWizardPngPage::Build() {
    // Alpha is kept for PNG, so partly transparent pixels are not blended with white as they are
    // for the other two formats.
    return MakeWorking(SourceOpaque() ? keep : clear_to_white);
}

std::unique_ptr<vImageProp> CComSaveWizardPngPage::MakeProp() const {
    auto prop = std::make_unique<vPngProp>();
    prop->interlace = interlace_->isChecked();
    return prop;
}
