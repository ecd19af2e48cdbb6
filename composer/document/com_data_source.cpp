/*
 * Renders canvas objects into clipboard and drag formats on demand. retrieveData picks a renderer
 * by MIME type: one archives the object list itself, while the picture renderers each flatten the
 * list into a temporary image of their own and encode that. An empty byte array means failure
 * throughout, and retrieveData turns it into an invalid QVariant.
 */
#include "composer/document/com_data_source.h"

#include <cstring>

#include "compose/blend_bg_image.h"
#include "composer/document/com_image.h"
#include "composer/document/com_object_list.h"
#include "core/model/color_values.h"
#include "core/model/image_exports.h"
#include "platform/clipboard/clipboard_format.h"
#include "platform/documents/archive.h"
#include "platform/files/cfile.h"
#include "toolkit/v_image_handle.h"

namespace {

using Flattened = std::unique_ptr<CComImage>;

// Appends the low byte first whatever the host's byte order: 40 becomes 28 00 00 00 in hex.
void put32(QByteArray& out, uint32_t v) {
    for (int k = 0; k < 4; ++k)
        out.append(char(v >> (8 * k)));
}

/// A packed bitmap of the opaque image: BITMAPINFOHEADER and 24-bit rows, bottom row first,
/// each padded to 4 bytes.
QByteArray packed_dib(const dDirectImage& image) {
    const int32_t w = image.width(), h = image.height();
    // Rounds up to a multiple of 4: a width of 5 gives 15 bytes, plus 3 is 18, masked to 16. The
    // 64-bit arithmetic keeps a wide image from overflowing.
    const int64_t stride = (int64_t(w) * 3 + 3) & ~int64_t(3);
    QByteArray out;
    out.reserve(qsizetype(40 + stride * h));
    for (uint32_t v : {40u, uint32_t(w), uint32_t(h)})
        put32(out, v);
    // The two 16-bit header fields, low byte first: 1 plane and 24 bits per pixel.
    out.append(char(1)).append(char(0)).append(char(24)).append(char(0));
    for (uint32_t v : {0u, uint32_t(stride * h), 0u, 0u, 0u, 0u})
        put32(out, v);
    // The positive height in the header declares bottom-up rows, so the last row has to go out
    // first.
    for (int32_t y = h - 1; y >= 0; --y) {
        const uint32_t* row = image.pixels(y);
        for (int32_t x = 0; x < w; ++x) {
            // Pixels are 0xAARRGGBB, so the shifts give blue, green, red, the order a DIB expects;
            // alpha is dropped.
            out.append(char(row[x])).append(char(row[x] >> 8)).append(char(row[x] >> 16));
        }
        for (int64_t pad = int64_t(w) * 3; pad < stride; ++pad)
            out.append(char(0));
    }
    return out;
}

} // namespace

QString ComFormatMime(const char* name) {
    return platform::ClipboardFormatMimeType(platform::RegisterClipboardFormat(name));
}

CComObjectDataSource::CComObjectDataSource(std::unique_ptr<CComObList> objects)
    : objects_(std::move(objects)) {}

CComObjectDataSource::~CComObjectDataSource() {
    if (objects_) objects_->DeleteAll();
}

QStringList CComObjectDataSource::formats() const {
    // A format added here also needs a branch in retrieveData, or asking for it yields an invalid
    // QVariant.
    return {ComFormatMime(kObjectListFormat), ComFormatMime(kDibFormat),
            ComFormatMime(kNativeImageFormat), ComFormatMime(kPngFileFormat),
            QStringLiteral("image/png")};
}

bool CComObjectDataSource::hasFormat(const QString& mime) const {
    return formats().contains(mime);
}

QVariant CComObjectDataSource::retrieveData(const QString& mime, QMetaType) const {
    QByteArray data;
    if (mime == ComFormatMime(kObjectListFormat))
        data = RenderImageList();
    else if (mime == ComFormatMime(kDibFormat))
        data = RenderDib();
    else if (mime == ComFormatMime(kNativeImageFormat))
        data = RenderNativeImage();
    else if (mime == ComFormatMime(kPngFileFormat) || mime == QLatin1String("image/png"))
        data = RenderPng();
    if (data.isEmpty()) return QVariant();
    return data;
}

QByteArray CComObjectDataSource::RenderImageList() const {
    platform::CArchive archive;
    archive.WriteObject(objects_.get());
    const std::vector<uint8_t>& bytes = archive.GetBuffer();
    // QByteArray copies the bytes, which it must, as the archive and its buffer end with this
    // call.
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

QByteArray CComObjectDataSource::RenderDib() const {
    Flattened flat(objects_->Flatten(false));
    if (!flat) return {};
    // packed_dib ignores alpha, so the white has to be in the colours before packing.
    flat->FillBackground(0xFFFFFFFFu, false);
    const dDirectImage* image = flat->GetImage(kShownImage);
    return image ? packed_dib(*image) : QByteArray();
}

QByteArray CComObjectDataSource::RenderNativeImage() const {
    Flattened flat(objects_->Flatten(false));
    if (!flat) return {};
    flat->FillBackground(0xFFFFFFFFu, true);
    const dDirectImage* image = flat->GetImage(kShownImage);
    if (!image) return {};
    // Leaves 128 bytes beyond the image's own size for the stream; the count that write returns
    // then sets the final length.
    QByteArray out(qsizetype(image->size()) + 128, '\0');
    const int written = image->write(reinterpret_cast<unsigned char*>(out.data()), int(out.size()));
    if (written <= 0) return {};
    out.truncate(written);
    return out;
}

QByteArray CComObjectDataSource::RenderPng() const {
    Flattened flat(objects_->Flatten(false));
    if (!flat) return {};
    dDirectImage* image = flat->DetachImage();
    if (!image) return {};
    // Colours over white, transparency kept: the image is blended onto white and its own
    // alpha put back.
    if (dDirectImage* copy = dCreateDirectImage(image)) {
        dBlendBGImage(image, 0, 0, image->width(), image->height(), ARGB(255, 255, 255, 255), 255);
        // The alpha comes from the copy made before the blend. Without a copy both steps are
        // skipped and the colours stay unblended.
        dCopyImage(image, copy, 1);
        dDestroyDirectImage(copy);
    }
    vImageHandle handle;
    if (!handle.set_image(image, 0, 0, 0, image->width(), image->height())) return {};
    platform::CFile file;
    if (!file.OpenMemory() || handle.save_png(&file, nullptr) <= 0) return {};
    const int64_t length = file.GetLength();
    // Saving leaves the position past the data, so reading needs the rewind. The size limit also
    // keeps the int casts below in range.
    if (length <= 0 || length > kMaxPasteBytes || file.Seek(0, platform::CFile::begin) != 0)
        return {};
    QByteArray out(qsizetype(length), '\0');
    // A short read gives no data rather than a truncated PNG.
    if (file.Read(out.data(), int(length)) != int(length)) return {};
    return out;
}
