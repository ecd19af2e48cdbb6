/*
 * Extends Qt's own file dialog with a panel that previews the current file. A selection change
 * goes to the dialog, which judges the file by its extension and has the preview widget load or
 * clear; the size line is then refreshed from what that widget shows. Loading turns metafiles and
 * library images into one Qt image, which painting shrinks to fit. Two flags in the widget, one
 * for the switch and one for a successful load, must both be set before anything is drawn or
 * measured.
 */
#include "composer/dialogs/preview_file_dialog.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QTreeView>
#include <QVBoxLayout>

#include <cstring>

#include <memory>

#include "composer/document/open_file_filter.h"
#include "core/model/image_exports.h"
#include "toolkit/file_kind.h"
#include "toolkit/metafile/v_wmf.h"
#include "toolkit/v_image_handle.h"

namespace {

/// The default filter entries: a name and its patterns.
struct FilterEntry {
    const char* name;
    const char* patterns;
};
/// The entries after the first, "All Image Files", which lists what the loader reads.
constexpr FilterEntry kFilters[] = {
    {"Glyphon Files", "*.mif"},
    {"GIF Files", "*.gif"},
    {"JPEG Files", "*.jpg *.jpeg *.jpe"},
    {"PNG Files", "*.png"},
    {"Bitmap Files", "*.bmp"},
    {"Windows Metafile", "*.wmf *.emf"},
    {"TIFF Files", "*.tif *.tiff"},
    {"FlashPix Files", "*.fpx"},
    {"Photo CD Files", "*.pcd"},
    {"WXL Files", "*.wxl"},
    {"All Files", "*"},
};

// Lets a unique_ptr free library images through the library's own function.
struct ImageDeleter {
    void operator()(dImage* image) const { dDestroyImage(image); }
};

/// A copy of the library image as a Qt image (palette images through true colour).
QImage to_qimage(dImage* image) {
    // Holds only an image made here by promotion; a direct input leaves it null, so the caller's
    // image is not freed.
    std::unique_ptr<dDirectImage, void (*)(dDirectImage*)> promoted(nullptr, &dDestroyDirectImage);
    auto* direct = dynamic_cast<dDirectImage*>(image);
    if (!direct) {
        auto* pseudo = dynamic_cast<dPseudoImage*>(image);
        // An image of neither kind gives a null result, which the caller counts as not loaded.
        if (!pseudo) return QImage();
        promoted.reset(dPromoteImage(pseudo));
        direct = promoted.get();
    }
    if (!direct || !direct->buffer()) return QImage();
    // The Qt image has its own pixels, so the source may be destroyed as soon as this returns.
    // Rows are copied one at a time, at four bytes a pixel.
    QImage out(direct->width(), direct->height(), QImage::Format_ARGB32);
    if (out.isNull()) return out;
    for (int32_t y = 0; y < direct->height(); ++y)
        std::memcpy(out.scanLine(y), direct->pixels(y), size_t(direct->width()) * 4);
    return out;
}

} // namespace

CQarPreviewStatic::CQarPreviewStatic(QWidget* parent) : QWidget(parent) {
    setMinimumSize(112, 184);
    setAutoFillBackground(true);
}

bool CQarPreviewStatic::LoadPreview(const QString& path) {
    const QByteArray local = path.toLocal8Bit();
    // The old image goes first, so that a failed load cannot leave it on show.
    image_ = QImage();
    if (FileTypeFromExtension(local.constData()) == vFileMetafile) {
        vWmf metafile;
        if (metafile.load(local.constData())) {
            if (dDirectImage* rendered = metafile.render()) {
                image_ = to_qimage(rendered);
                dDestroyDirectImage(rendered);
            }
        }
    } else {
        vImageHandle handle;
        if (handle.load_file(local.constData())) {
            // The image is taken out of the handle, so it has to be freed here once it is
            // converted.
            std::unique_ptr<dImage, ImageDeleter> image(handle.loader_to_change()->detach_image());
            if (image) image_ = to_qimage(image.get());
        }
    }
    loaded_ = !image_.isNull();
    update();
    return loaded_;
}

void CQarPreviewStatic::ClearPreview() {
    // Clearing this flag is enough to stop painting and size reports; GetImage still returns the
    // old image.
    loaded_ = false;
    update();
}

void CQarPreviewStatic::SetShow(bool show) {
    show_ = show;
    update();
}

bool CQarPreviewStatic::GetImageSize(int* width, int* height) const {
    // On false the two outputs are left untouched.
    if (!show_ || !loaded_) return false;
    *width = image_.width();
    *height = image_.height();
    return true;
}

void CQarPreviewStatic::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (!show_ || !loaded_) return;
    QSize size = image_.size();
    // Only an image too large in some direction is scaled: 1120 x 400 in a 112 x 184 widget
    // becomes 112 x 40, drawn from (0, 72). A smaller one keeps its size.
    if (size.width() > width() || size.height() > height())
        size.scale(this->size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image_);
}

QString CQarPreviewFileDialog::DefaultFilter() {
    // The documents and every picture the loader reads, as Open lists them.
    QStringList entries{QStringLiteral("All Image Files (*.mif %1)")
                            .arg(QString::fromStdString(ReadablePicturePatterns()))};
    for (const FilterEntry& entry : kFilters)
        entries << QStringLiteral("%1 (%2)").arg(entry.name, entry.patterns);
    // Two semicolons are Qt's separator between name filters.
    return entries.join(QStringLiteral(";;"));
}

CQarPreviewFileDialog::CQarPreviewFileDialog(bool open, const QString& default_extension,
                                             const QString& file_name, const QString& filter,
                                             QWidget* parent)
    : QFileDialog(parent) {
    // The panel and the column widths below need Qt's own layout and child widgets, which a native
    // dialog does not offer, so this comes before layout() is used.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!default_extension.isEmpty()) setDefaultSuffix(default_extension);
    if (!file_name.isEmpty()) selectFile(file_name);
    setNameFilter(filter.isEmpty() ? DefaultFilter() : filter);

    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    preview_ = new CQarPreviewStatic(panel);
    size_line_ = new QLabel(panel);
    size_line_->setAlignment(Qt::AlignCenter);
    size_line_->hide();
    preview_box_ = new QCheckBox(tr("&Preview"), panel);
    column->addWidget(preview_, 1);
    column->addWidget(size_line_);
    column->addWidget(preview_box_);
    // The first free column takes the panel, spanning all existing rows, so it stands to the right
    // of the file list.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(panel, 0, grid->columnCount(), grid->rowCount(), 1);

    // Runs before the toggled signal is connected, so the starting state is set once, here.
    SetShowPreview(true);
    // Room for the list's size, type and date columns beside the preview.
    resize(sizeHint().expandedTo(QSize(840, 480)));
    // The view is found by the object name Qt gives it; if there is none, the columns keep their
    // default widths.
    if (auto* details = findChild<QTreeView*>(QStringLiteral("treeView"))) {
        const QFontMetrics metrics = details->fontMetrics();
        const char* widest[] = {"999.9 KiB", "JPEG image", "31 Dec 2026 23:59:59"};
        for (int column = 1; column <= 3; ++column)
            details->header()->resizeSection(
                column, metrics.horizontalAdvance(QString::fromLatin1(widest[column - 1])) + 24);
    }
    connect(this, &QFileDialog::currentChanged, this,
            [this](const QString& path) { OnFileNameChange(path); });
    // A click on the box arrives here; the box already has its new state, so only the flag, the
    // preview and the size line follow.
    connect(preview_box_, &QCheckBox::toggled, this, [this](bool on) {
        show_preview_ = on;
        preview_->SetShow(on);
        UpdateSizeText();
    });
}

void CQarPreviewFileDialog::SetShowPreview(bool show) {
    show_preview_ = show;
    // Once connected, setChecked emits toggled only when the state changes, so the lines below do
    // the same work directly; doing it twice gives the same result.
    preview_box_->setChecked(show);
    preview_->SetShow(show);
    UpdateSizeText();
}

void CQarPreviewFileDialog::OnFileNameChange(const QString& path) {
    if (path.isEmpty() || QFileInfo(path).isDir()) return;
    // The extension alone decides, so a file of unknown kind is not opened at all.
    if (FileTypeFromExtension(path.toLocal8Bit().constData()) != vFileNone)
        preview_->LoadPreview(path);
    else
        preview_->ClearPreview();
    UpdateSizeText();
}

void CQarPreviewFileDialog::UpdateSizeText() {
    int width = 0, height = 0;
    // This fails when the switch is off as well as when nothing is loaded, so the line hides in
    // both cases.
    if (preview_->GetImageSize(&width, &height)) {
        size_line_->setText(QStringLiteral("%1 x %2").arg(width).arg(height));
        size_line_->show();
    } else {
        size_line_->hide();
    }
}
