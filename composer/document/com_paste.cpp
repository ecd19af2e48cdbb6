// The composer document's side of the clipboard and of drops: the data source of the
// selected objects, and one reader per accepted format. Everything a reader takes comes
// from another program or process, so every size is checked before it is used and data
// that does not read leaves the document unchanged.
#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <cstring>
#include <span>

#include "composer/document/com_data_source.h"
#include "composer/document/com_image.h"
#include "composer/document/com_metafile.h"
#include "composer/document/com_quad.h"
#include "composer/document/com_tex_color.h"
#include "composer/document/com_tex_image.h"
#include "composer/document/composer_doc.h"
#include "composer/document/document_classes.h"
#include "composer/document/mif_file.h"
#include "core/model/image_exports.h"
#include "core/model/image_ptr.h"
#include "formats/bmp/packed_bitmap.h"
#include "platform/clipboard/clipboard_picture.h"
#include "platform/documents/archive.h"
#include "platform/files/cfile.h"
#include "toolkit/picture_bytes.h"
#include "toolkit/v_image_handle.h"

namespace {

// Puts four bytes together, lowest first, whatever the machine's byte order: 01 02 00 00 gives
// 0x201, or 513. The cast to uint8_t keeps a byte of 0x80 or more from being sign-extended over
// the higher bits. Callers must check first that four bytes exist at `at`.
uint32_t get32(const QByteArray& data, qsizetype at) {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k)
        v |= uint32_t(uint8_t(data[at + k])) << (8 * k);
    return v;
}

/// The data of the named format, or an empty array when it is not offered or too large.
QByteArray format_data(const QMimeData& data, const char* name) {
    const QString mime = ComFormatMime(name);
    if (!data.hasFormat(mime)) return {};
    QByteArray bytes = data.data(mime);
    // Data that is too large looks the same to the readers as data that is not offered: they get
    // an empty array and refuse it. A block of exactly kMaxPasteBytes still passes.
    if (bytes.size() > kMaxPasteBytes) return {};
    return bytes;
}

/// The local files of a drop's file list, in order.
std::vector<std::filesystem::path> local_files(const QMimeData& data) {
    std::vector<std::filesystem::path> files;
    if (!data.hasUrls()) return files;
    // Links that are not local files are passed over, so a drop of web links alone counts as a
    // drop without files.
    for (const QUrl& url : data.urls())
        if (url.isLocalFile()) files.emplace_back(url.toLocalFile().toStdString());
    return files;
}

/// A picture file from another program as a true-colour image, which the bitmap paste takes
/// as it takes a DIB; null when it is too large or does not read.
dDirectImage* read_picture(const QByteArray& bytes) {
    // These bytes come straight from the mime data and not through `format_data`, so the size
    // limit has to be applied here.
    if (bytes.size() > kMaxPasteBytes) return nullptr;
    return ReadPictureBytes(
        std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())));
}

bool rect_empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

} // namespace

// Works on copies put into a list of their own, which the data source takes over. Null when
// nothing is selected. With `put_on_clipboard` the clipboard owns the returned source, and the
// caller must not delete it; otherwise the caller has to see to its lifetime.
QMimeData* CComposerDoc::CreateDataSource(bool put_on_clipboard) {
    auto clones = std::make_unique<CComObList>();
    CopySelection(*clones, true);
    if (clones->IsEmpty()) return nullptr;
    auto* source = new CComObjectDataSource(std::move(clones));
    if (put_on_clipboard) QGuiApplication::clipboard()->setMimeData(source);
    return source;
}

// Asks only what is offered and decodes nothing, so `Paste` can still answer false after a true
// from here. A format added to `Paste` has to be added here too.
bool CComposerDoc::CanPaste(const QMimeData* data) {
    if (!data) return false;
    for (const char* name : {kObjectListFormat, kMetafilePictFormat, kNativeImageFormat, kDibFormat,
                             kGalleryDropFormat, kColorFormat})
        if (data->hasFormat(ComFormatMime(name))) return true;
    return platform::OfferedPictureMime(*data) || !local_files(*data).empty();
}

// The order of the tests is the order of preference, and the first format offered decides the
// result: when its data does not read, the later formats are not tried. Data with both a picture
// and a file list, for instance, is pasted as the picture.
bool CComposerDoc::Paste(const QMimeData* data, const ComDropContext* context) {
    if (!data) return false;
    if (data->hasFormat(ComFormatMime(kObjectListFormat)))
        return paste_image_list(format_data(*data, kObjectListFormat), context);
    if (data->hasFormat(ComFormatMime(kMetafilePictFormat)))
        return paste_metafile_pict(format_data(*data, kMetafilePictFormat), context);
    if (data->hasFormat(ComFormatMime(kNativeImageFormat))) {
        const QByteArray bytes = format_data(*data, kNativeImageFormat);
        if (bytes.isEmpty()) return false;
        dDirectImage* image = dCreateDirectImage();
        if (!image || image->read(reinterpret_cast<const unsigned char*>(bytes.data()),
                                  int(bytes.size())) <= 0) {
            dDestroyDirectImage(image);
            return false;
        }
        return paste_image(image, context);
    }
    if (data->hasFormat(ComFormatMime(kDibFormat))) {
        const QByteArray bytes = format_data(*data, kDibFormat);
        if (bytes.isEmpty()) return false;
        HGLOBAL block = dWin::GlobalAlloc(GMEM_MOVEABLE, size_t(bytes.size()));
        if (!block) return false;
        std::memcpy(dWin::GlobalLock(block), bytes.data(), size_t(bytes.size()));
        dWin::GlobalUnlock(block);
        dDirectImage* image = dCreateDirectImage(block);
        // The block is needed only while the image is made from it, so it is freed here whether or
        // not that worked.
        dWin::GlobalFree(block);
        return image && paste_image(image, context);
    }
    if (const char* mime = platform::OfferedPictureMime(*data)) {
        dDirectImage* image = read_picture(data->data(QLatin1String(mime)));
        return image && paste_image(image, context);
    }
    if (const std::vector<std::filesystem::path> files = local_files(*data); !files.empty())
        return paste_files(files, context);
    if (data->hasFormat(ComFormatMime(kGalleryDropFormat)))
        return paste_gallery_item(format_data(*data, kGalleryDropFormat), context);
    if (data->hasFormat(ComFormatMime(kColorFormat)))
        return paste_color(format_data(*data, kColorFormat));
    return false;
}

// Adds a whole group of objects and keeps their places relative to each other. Nothing in the
// document is touched until the list has been read completely and found not empty, so a failed
// read leaves the selection alone as well.
bool CComposerDoc::paste_image_list(const QByteArray& data, const ComDropContext* context) {
    if (data.isEmpty()) return false;
    std::unique_ptr<CComObList> list;
    try {
        platform::CArchive archive(
            std::span(reinterpret_cast<const uint8_t*>(data.data()), size_t(data.size())),
            DocumentClasses());
        list = archive.ReadObjectOf<CComObList>();
    } catch (const platform::CArchiveException&) {
        return false;
    }
    if (!list || list->IsEmpty()) return false;
    const RECT all = list->GetBoundRect();
    const dPoint centre((all.left + all.right) / 2, (all.top + all.bottom) / 2);
    // The selection has to be empty before the loop, because the loop toggles each pasted object
    // into it.
    SelectObject(nullptr, nullptr, true);
    // Goes from the bottom-most object up, so that the objects reach the document in their
    // stacking order.
    for (auto it = list->rbegin(); it != list->rend(); ++it) {
        CComDib* object = *it;
        if (context) {
            // On a drop the group's centre lands on the drop point. With the centre at x = 200, an
            // object at 150 and a drop at 500, the object goes to 500 + 150 - 200 = 450.
            const dPoint own = object->GetPosition(true);
            object->MoveTo(context->point.x + own.x - centre.x, context->point.y + own.y - centre.y,
                           true);
        } else {
            // Without a drop point the group's top-left goes to (0, 0): when the union starts at x
            // = 100, an object at 150 moves to 50.
            const dPoint own = object->GetPosition();
            object->MoveTo(own.x - all.left, own.y - all.top);
        }
        AddObject(object, true);
        ToggleSelection(object, nullptr, true);
    }
    list->RemoveAll();
    // Called once after the loop and not for each object, so the pasted group is committed
    // together.
    CommitUndo();
    return true;
}

// The common end of the metafile and image pastes. The object is moved before it is added, so it
// enters the document at its final place: on the drop point, or at (0, 0) without one. The caller
// gives up the pointer and must not delete it afterwards.
void CComposerDoc::place_new_object(CComDib* object, const ComDropContext* context) {
    if (context)
        object->MoveTo(context->point.x, context->point.y, true);
    else
        object->MoveTo(0, 0);
    AddObject(object, true);
    SelectObject(object, nullptr, true);
    CommitUndo();
}

// Needs at least one byte after the 12-byte header: 112 bytes of data leave 100 for the metafile.
// `picture.bits` points into `data` and not to a copy. When loading fails, the unique_ptr deletes
// the new object and the document is not touched.
bool CComposerDoc::paste_metafile_pict(const QByteArray& data, const ComDropContext* context) {
    // The mapping mode and the two extents (int32 each), then the Windows metafile.
    if (data.size() <= 12) return false;
    vMetafilePict picture;
    picture.mapping_mode = int32_t(get32(data, 0));
    picture.x_extent = int32_t(get32(data, 4));
    picture.y_extent = int32_t(get32(data, 8));
    picture.bits = reinterpret_cast<const uint8_t*>(data.data()) + 12;
    picture.size = size_t(data.size() - 12);
    auto object = std::make_unique<CComMetafile>();
    if (!object->LoadMetafilePict(picture)) return false;
    place_new_object(object.release(), context);
    return true;
}

// Takes an image that is not null, which the callers check, and hands it to a new picture object;
// the callers do not destroy it afterwards.
bool CComposerDoc::paste_image(dDirectImage* image, const ComDropContext* context) {
    auto object = std::make_unique<CComImage>();
    object->SetImage(image);
    place_new_object(object.release(), context);
    return true;
}

// Loads the file completely before it replaces the background, so a file that cannot be read
// leaves the old one in place. The user is then told the cause, and callers need no message of
// their own.
bool CComposerDoc::paste_into_background(const std::filesystem::path& file) {
    auto image = std::make_unique<CComImage>();
    int status = 0;
    std::string cause;
    if (!image->LoadImageFile(file.c_str(), status, nullptr, &cause)) {
        show_message(kFailReadFileMessage, FileFailureText(kFailReadFileText, file, cause));
        return false;
    }
    image->FillBackground(0xFFFFFFFFu, false);
    auto texture = std::make_unique<CComTexImage>();
    texture->SetImageObject(image.release(), false);
    SetBackground(texture.release(), true);
    UpdateAllViews(nullptr, kHintCanvasChanged, nullptr);
    return true;
}

// The target must be found first: the next steps clear the selection, and the inserted object
// could itself be the one under the point.
void CComposerDoc::fit_and_paste(const std::filesystem::path& file, dPoint point, bool centred,
                                 const char* logo_text) {
    // The picture is fitted onto the selection under the point, else onto the top-most
    // object there.
    RECT target = selection_.IsEmpty() ? RECT{0, 0, 0, 0} : selection_.GetBoundRect();
    // Right and bottom are exclusive: for a selection from 10 to 50, x = 49 is inside and x = 50
    // is not. The all-zero rectangle of an empty selection holds no point, so that case goes on to
    // the hit test.
    const bool inside = point.x >= target.left && point.x < target.right && point.y >= target.top &&
                        point.y < target.bottom;
    if (!inside) {
        target = RECT{0, 0, 0, 0};
        if (CComDib* under = stack_.HitTest(point)) under->GetBoundRect(target);
    }
    SelectObject(nullptr, nullptr, true);
    CComDib* object = InsertFile(file, point.x, point.y, centred, logo_text);
    if (!object) return;
    // With nothing under the point there is no target, and the object keeps the size and place
    // `InsertFile` gave it.
    if (!rect_empty(target)) {
        // The views are told before and after the quad changes, since the object may leave one
        // area and cover another.
        UpdateAllViews(nullptr, kHintObjectMoving, object);
        object->SetQuadEx(CComQuad(target), 1);
        UpdateAllViews(nullptr, kHintObjectChanged, object);
    }
    ToggleSelection(object, nullptr, true);
}

// `files` must not be empty, which `Paste` makes sure of. Mode 3 uses the first file as the
// background, mode 2 fits the first file onto a target, and other modes insert each file; without
// a drop the mode is -1. The answer is true even when no file could be inserted.
bool CComposerDoc::paste_files(const std::vector<std::filesystem::path>& files,
                               const ComDropContext* context) {
    const int mode = context ? context->mode : -1;
    dPoint point = context ? context->point : dPoint(0, 0);
    const bool centred = context != nullptr;
    if (mode == 3) {
        paste_into_background(files.front());
        return true;
    }
    if (mode == 2) {
        fit_and_paste(files.front(), point, centred, nullptr);
    } else {
        SelectObject(nullptr, nullptr, true);
        for (const std::filesystem::path& file : files) {
            CComDib* object = InsertFile(file, point.x, point.y, centred, nullptr);
            if (!object) continue;
            ToggleSelection(object, nullptr, true);
            // Steps the next file down and right so that the objects do not hide each other: three
            // files dropped at (100, 100) go to 100, 120 and 140 on both axes. A file that fails
            // takes no step.
            point.x += 20;
            point.y += 20;
        }
    }
    CommitUndo();
    return true;
}

// The data is a file path that ends at the first zero byte, or at the end of the data when there
// is none. The modes are those of `paste_files`, but the object is centred on the point even
// without a drop.
bool CComposerDoc::paste_gallery_item(const QByteArray& data, const ComDropContext* context) {
    if (data.isEmpty()) return false;
    const qsizetype end = data.indexOf('\0');
    const std::filesystem::path path(data.left(end < 0 ? data.size() : end).toStdString());
    const int mode = context ? context->mode : -1;
    const dPoint point = context ? context->point : dPoint(0, 0);
    if (mode == 3) {
        std::unique_ptr<CComTexture> texture;
        platform::CFile file;
        if (file.Open(path, platform::CFile::modeRead)) {
            CComMifFile reader(file);
            // A document file gives its own stored background. When the file does not open, has
            // another header or yields no background, `texture` stays null and the file is loaded
            // as a plain picture below.
            if (reader.ReadHeader() == 1) texture = reader.ReadBackground();
        }
        if (texture) {
            SetBackground(texture.release(), true);
            UpdateAllViews(nullptr, kHintCanvasChanged, nullptr);
        } else {
            paste_into_background(path);
        }
    } else if (mode == 2) {
        fit_and_paste(path, point, true, nullptr);
    } else {
        SelectObject(nullptr, nullptr, true);
        // An empty text is passed as null, the same as a paste without a drop.
        const char* text = context && !context->text.empty() ? context->text.c_str() : nullptr;
        if (CComDib* object = InsertFile(path, point.x, point.y, true, text))
            ToggleSelection(object, nullptr, true);
    }
    CommitUndo();
    return true;
}

// Reads the colour from the first four bytes and ignores further ones; shorter data changes
// nothing.
bool CComposerDoc::paste_color(const QByteArray& data) {
    if (data.size() < 4) return false;
    auto texture = std::make_unique<CComTexColor>();
    texture->SetColor1(get32(data, 0));
    SetBackground(texture.release(), true);
    UpdateAllViews(nullptr, kHintCanvasChanged, nullptr);
    return true;
}
