#include "composer/dialogs/com_color_tone_dlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

#include "composer/dialogs/com_preview_button.h"
#include "composer/res/command_ids.h"
#include "zub/zub_filters.h"

namespace {

constexpr uint32_t kColorToneHelpContext = kHelpContextBase + 135;
/// The variation whose size the thumbnails are made for.
constexpr int kThumbnailControl = 4200;
const QSize kToneVariationSize(76, 82);

/// The relative luminance of a colour: how light it looks, 0 for black to 1 for white.
double luminance(QColor colour) {
    auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

/// A label of the colour balance group: its text on its colour, black on light colours and
/// white on dark ones (blue), whichever stands out more.
QLabel* colour_label(const QString& text, QColor colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, colour);
    // Black and white contrast equally with a luminance of about 0.18.
    palette.setColor(QPalette::WindowText, luminance(colour) < 0.18 ? Qt::white : Qt::black);
    label->setPalette(palette);
    label->setAlignment(Qt::AlignCenter);
    label->setMargin(2);
    return label;
}

} // namespace

CComColorToneDlg::CComColorToneDlg(platform::MessageTarget* view, QWidget* parent)
    : CComCorrectDlg(view, kColorToneHelpContext, parent) {
    setWindowTitle(tr("Adjust the Color Tone"));
    // Rendered in this order, as the groups are drawn from the top.
    static constexpr Variation kSaturation[] = {{4200, 1406}, {4201, 0}, {4202, 1407}};
    static constexpr Variation kBrightness[] = {{4216, 1416}, {4217, 0}, {4218, 1418}};

    // One row of three variations with the labels of the outer two below them.
    auto row_group = [this](const QString& title, const Variation(&row)[3], const QString& first,
                            const QString& last) {
        auto* group = new QGroupBox(title, this);
        auto* grid = new QGridLayout(group);
        for (int i = 0; i < 3; ++i)
            grid->addWidget(AddVariation(row[i], kToneVariationSize, group), 0, i);
        grid->addWidget(new QLabel(first, group), 1, 0, Qt::AlignHCenter);
        grid->addWidget(new QLabel(last, group), 1, 2, Qt::AlignHCenter);
        group->setFocusProxy(GetVariation(row[0].control));
        return group;
    };
    QGroupBox* saturation = row_group(tr("&Saturation"), kSaturation, tr("Light"), tr("Deep"));

    // The hexagon: two variations above, three in the middle row, two below, each outer one
    // with a label of its colour.
    auto* balance = new QGroupBox(tr("&Color Balance"), this);
    auto* hexagon = new QGridLayout(balance);
    hexagon->setHorizontalSpacing(2);
    // Each variation spans two half-width columns, so the outer rows sit between the
    // middle row's buttons. Labels go above the upper row and below the others.
    struct Cell {
        Variation variation;
        int row, column, label_row;
        const char* label;
        QColor colour;
    };
    const Cell cells[] = {
        {{4214, 1415}, 4, 3, 5, "Magenta", QColor(255, 0, 255)},
        {{4205, 1414}, 1, 3, 0, "Yellow", QColor(255, 255, 0)},
        {{4204, 1412}, 1, 1, 0, "Green", QColor(0, 255, 0)},
        {{4210, 1410}, 2, 4, 3, "Red", QColor(255, 0, 0)},
        {{4208, 1411}, 2, 0, 3, "Cyan", QColor(0, 255, 255)},
        {{4213, 1413}, 4, 1, 5, "Blue", QColor(0, 0, 255)},
        {{4209, 0}, 2, 2, 0, nullptr, {}},
    };
    for (const Cell& cell : cells) {
        hexagon->addWidget(AddVariation(cell.variation, kToneVariationSize, balance), cell.row,
                           cell.column, 1, 2, Qt::AlignCenter);
        if (cell.label)
            hexagon->addWidget(colour_label(tr(cell.label), cell.colour, balance), cell.label_row,
                               cell.column, 1, 2, Qt::AlignHCenter);
    }
    balance->setFocusProxy(GetVariation(4204));
    QGroupBox* brightness = row_group(tr("&Brightness"), kBrightness, tr("Bright"), tr("Dark"));

    similar_ = new QCheckBox(tr("S&imilar Color"), this);
    connect(similar_, &QCheckBox::toggled, this, [this] { similar_changed(); });

    auto* left = new QVBoxLayout;
    left->addWidget(saturation);
    left->addWidget(brightness);
    left->addStretch();
    auto* groups = new QHBoxLayout;
    groups->addLayout(left);
    groups->addWidget(balance);
    auto* checks = new QVBoxLayout;
    checks->addWidget(similar_);
    checks->addWidget(GetPreviewCheck());
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(MakeLevelGroup(), 1);
    bottom->addLayout(checks);
    auto* main = new QVBoxLayout;
    main->addLayout(groups);
    main->addLayout(bottom);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(main);
    layout->addWidget(MakeButtonColumn());
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Prepare(kThumbnailControl, similar_);
}

bool CComColorToneDlg::Monochrome() const {
    return similar_->isChecked();
}

void CComColorToneDlg::similar_changed() {
    if (!thumbnail_) return;
    if (Monochrome()) {
        if (dDirectImage* mono = dZUBMonochromeImage(thumbnail_.get())) thumbnail_.reset(mono);
    } else {
        RebuildThumbnail(kThumbnailControl);
    }
    RenderThumbnails(GetLevel());
    if (PreviewOn()) ApplyForPreview();
}

void CComColorToneDlg::OnReset() {
    {
        const QSignalBlocker quiet(similar_);
        similar_->setChecked(false);
    }
    // The base empties the list, shows the variations and puts the picture back.
    if (thumbnail_) RebuildThumbnail(kThumbnailControl);
    CComCorrectDlg::OnReset();
}
