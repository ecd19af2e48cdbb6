#pragma once
// Clipboard and drag data of the composer's canvas objects. A data source keeps clones of
// the objects that were selected when it was made and renders its formats from them only
// when a consumer asks: the object list as an archive (which carries everything, metafiles
// included), a packed 24-bit DIB on white, the image library's native image stream and a
// PNG file, which other programs read as "image/png" too.
//
// Formats travel as MIME types: the registered private formats under their names (see
// platform/clipboard/clipboard_format.h), the standard Windows formats under the same scheme with
// their names ("CF_DIB", "CF_METAFILEPICT"), and dropped files as a "text/uri-list". Pictures
// that other programs copy arrive as picture files under their own types ("image/png",
// "image/bmp", "image/jpeg" and the like), which paste takes as it takes a DIB.

#include <QByteArray>
#include <QMimeData>
#include <QString>
#include <QStringList>

#include <memory>

class CComObList;

/// The names of the formats the composer exchanges.
inline constexpr const char* kObjectListFormat = "Vesk IMAGE Format";
inline constexpr const char* kNativeImageFormat = "WOX JAF DIMAGE FORMAT";
inline constexpr const char* kPngFileFormat = "Vesk KRO Format";
inline constexpr const char* kGalleryDropFormat = "Vesk GDROP Format";
inline constexpr const char* kColorFormat = "Vesk COLOR Format";
inline constexpr const char* kDibFormat = "CF_DIB";
inline constexpr const char* kMetafilePictFormat = "CF_METAFILEPICT";
/// The file list of a drop, as desktops exchange it.
inline constexpr const char* kFileListMime = "text/uri-list";

/// The MIME type that carries the named format (registering the name on first use).
QString ComFormatMime(const char* name);

/// The largest clipboard or drag data a paste reader takes, in bytes.
inline constexpr qsizetype kMaxPasteBytes = qsizetype(256) << 20;

class CComObjectDataSource : public QMimeData {
  public:
    /// Takes the clones (and their list), which it deletes at the end.
    explicit CComObjectDataSource(std::unique_ptr<CComObList> objects);
    ~CComObjectDataSource() override;

    /// The object list, CF_DIB, the native image, the PNG file, then "image/png".
    QStringList formats() const override;
    bool hasFormat(const QString& mime) const override;

    const CComObList& GetObjects() const { return *objects_; }

    /// The renderings, each empty when its image cannot be made.
    QByteArray RenderImageList() const;
    QByteArray RenderDib() const;
    QByteArray RenderNativeImage() const;
    QByteArray RenderPng() const;

  protected:
    QVariant retrieveData(const QString& mime, QMetaType type) const override;

  private:
    std::unique_ptr<CComObList> objects_;
};
