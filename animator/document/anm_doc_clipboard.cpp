// Frames leaving and entering the document through the clipboard and drag and drop.

#include <QClipboard>
#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

#include <climits>
#include <memory>

#include "animator/document/anm_doc.h"
#include "animator/document/anm_frame_data_source.h"
#include "animator/document/anm_frame_views.h"
#include "animator/document/anm_undo_frame_lists.h"
#include "animator/document/attribute_frame.h"
#include "animator/document/bitmap_bytes.h"
#include "animator/document/comment_frame.h"
#include "animator/document/frame_format_block.h"
#include "animator/document/image_frame.h"
#include "animator/res/anm_strings.h"
#include "animator/settings/anm_app_preferences.h"
#include "platform/clipboard/clipboard_format.h"
#include "platform/clipboard/clipboard_picture.h"
#include "toolkit/picture_bytes.h"

namespace {

/// The MIME type of device-independent bitmaps, which travel as BMP files.
const QString kBitmapMime = QStringLiteral("image/bmp");

QString frame_mime() {
    return platform::ClipboardFormatMimeType(CAnmDoc::FrameClipboardFormat());
}

QString dimage_mime() {
    return platform::ClipboardFormatMimeType(CAnmDoc::DImageClipboardFormat());
}

bool offers(const QMimeData* data, const QString& mime) {
    // An empty MIME name counts as not offered, so a format without a name is not looked up in the
    // data.
    return !mime.isEmpty() && data->hasFormat(mime);
}

// Gives a view that owns nothing: the byte array must outlive it. A temporary passed within one
// call expression lives until that call has returned.
std::span<const uint8_t> bytes_of(const QByteArray& bytes) {
    return {reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())};
}

// A library image in the native stream, as the composer puts it on the clipboard.
dDirectImage* read_dimage(std::span<const uint8_t> bytes) {
    // The reader takes its length as an int, so a larger block is refused before the cast could
    // change its size.
    if (bytes.empty() || bytes.size() > size_t(INT_MAX)) return nullptr;
    // The smart pointer frees the image when reading fails; on success the release hands it to the
    // caller.
    dDirectImagePtr image(dCreateDirectImage());
    if (!image || image->read(bytes.data(), int(bytes.size())) <= 0) return nullptr;
    return image.release();
}

} // namespace

bool CAnmDoc::CanPaste(const QMimeData* data) const {
    if (!data) return false;
    return offers(data, frame_mime()) || data->hasUrls() || offers(data, dimage_mime()) ||
           platform::OfferedPictureMime(*data);
}

// The frame keeps a palette of its own when the record asks for it or the palette preference is 1.
// Otherwise it is to use the global palette.
std::unique_ptr<ImageFrame> CAnmDoc::FrameFromClipRecord(std::span<const uint8_t> record) {
    auto frame = std::make_unique<ImageFrame>(m_attribute);
    bool localPalette = false;
    if (!frame->FromClipRecord(record, localPalette)) return nullptr;
    if (!localPalette && AnmAppPreferences().palette != 1) {
        // A document without a global palette takes this frame's palette first; only then is the
        // frame's local flag cleared, so that there is a global palette for it to rely on.
        if (!m_attribute->HasGlobalPalette()) AdoptFramePalette(*frame);
        frame->SetLocalPalette(false);
    } else {
        frame->SetLocalPalette(true);
    }
    return frame;
}

// The record is read into a temporary and only its text goes on, so pasted comments pass the same
// length limit as other new ones.
std::unique_ptr<CommentFrame> CAnmDoc::CommentFromClipRecord(std::span<const uint8_t> record) {
    CommentFrame read;
    if (!read.FromClipRecord(record)) return nullptr;
    return NewCommentFrame(read.GetText());
}

// Takes the first format present, from richest to plainest: frames, files, a library image, a BMP,
// any other picture. Later formats are not tried when the chosen one gives no frames.
bool CAnmDoc::PasteFrames(const QMimeData* data, AnmFrame* position) {
    if (!data) return false;
    if (CAnmMainView* view = GetMainView()) view->StopPlay();
    NewFrames frames;
    bool placed = true; // frames of the frame format keep their own positions
    if (offers(data, frame_mime())) {
        // The bytes stay in a named local for the whole loop, since `bytes_of` gives only a view
        // of them. Records of another kind, or ones that cannot be read, are skipped and the rest
        // still go in.
        const QByteArray block = data->data(frame_mime());
        for (const AnmFrameRecord& record : ReadFrameFormatBlock(bytes_of(block))) {
            if (record.kind == kAnmFrameImage) {
                if (auto frame = FrameFromClipRecord(record.bytes))
                    frames.push_back(std::move(frame));
            } else if (record.kind == kAnmFrameComment) {
                if (auto frame = CommentFromClipRecord(record.bytes))
                    frames.push_back(std::move(frame));
            }
        }
    } else if (data->hasUrls()) {
        placed = false;
        for (const QUrl& url : data->urls()) {
            if (!url.isLocalFile()) continue;
            const std::string path = url.toLocalFile().toStdString();
            std::string cause;
            // A file that fails does not stop the others, and frames already loaded from it stay
            // in `frames`; the user gets one message for each failed file.
            if (!LoadFileFrames(path, frames, &cause) && m_prompts.messageText) {
                std::string text = LoadAnmString(IDS_ANM_MSG_LOAD_FILE_FAILED);
                if (const size_t at = text.find("%1"); at != std::string::npos)
                    text.replace(at, 2, path);
                if (!cause.empty()) text += "\n" + cause;
                m_prompts.messageText(text);
            }
        }
    } else {
        placed = false;
        dDirectImage* image = nullptr;
        if (offers(data, dimage_mime()))
            image = read_dimage(bytes_of(data->data(dimage_mime())));
        else if (data->hasFormat(kBitmapMime))
            image = ReadBitmapBytes(bytes_of(data->data(kBitmapMime)));
        else if (const char* mime = platform::OfferedPictureMime(*data))
            image = ReadPictureBytes(bytes_of(data->data(QLatin1String(mime))));
        else
            return false;
        // ImageToFrame takes the image over and destroys it on every path, so it must not be used
        // or freed after this.
        if (auto frame = ImageToFrame(image)) frames.push_back(std::move(frame));
    }
    // A format was taken although it gave nothing to insert, so the answer is true and no undo
    // step is made.
    if (frames.empty()) return true;

    // Files and pictures are placed by preference, but not during a drag started in this document.
    InsertNewFrames(frames, position, !m_drag && !placed);
    // During a drag started here the drag commits, so that a move is one step.
    if (!m_drag) CommitUndoStep();
    return true;
}

bool CAnmDoc::CanCopy() const {
    std::vector<AnmFrame*> frames;
    return GetSelectedFrames(frames, false) > 0;
}

void CAnmDoc::OnEditCopy() {
    std::vector<AnmFrame*> frames;
    if (GetSelectedFrames(frames, false) == 0) return;
    auto* source = new CAnmFrameDataSource;
    source->SetFrames(frames, false);
    QGuiApplication::clipboard()->setMimeData(source); // the clipboard owns it
}

void CAnmDoc::OnEditCut() {
    std::vector<AnmFrame*> frames;
    if (GetSelectedFrames(frames, false) == 0) return;
    // Copying comes first, while the frames are still selected and in the list. The deletion and
    // any screen change it causes are then committed as one step.
    OnEditCopy();
    DeleteFrames(frames);
    CommitUndoStep();
}

void CAnmDoc::OnEditPaste() {
    PasteFrames(QGuiApplication::clipboard()->mimeData(), GetInsertPosition());
}

int CAnmDoc::DragFrames(QObject* source) {
    std::vector<AnmFrame*> frames;
    if (!source || GetSelectedFrames(frames, false) == 0) return 0;
    auto* data = new CAnmFrameDataSource;
    data->SetFrames(frames, true);
    constexpr Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    // While this is set, PasteFrames leaves the commit to this method and CanDropOn may refuse a
    // target.
    m_drag = 1;
    Qt::DropAction result = Qt::IgnoreAction;
    if (m_dragLoop) {
        // No QDrag takes the data on this path, so it is freed here when the loop returns.
        const std::unique_ptr<QMimeData> owned(data);
        result = m_dragLoop(*data, actions);
    } else {
        // Qt may delete the data during the drag; the guarded pointer then turns null and the late
        // rendering is skipped.
        const QPointer<CAnmFrameDataSource> alive(data);
        auto* drag = new QDrag(source); // Qt deletes it, and the data, when the drag is over
        drag->setMimeData(data);
        result = drag->exec(actions, Qt::MoveAction);
        // A target in another program may fetch the data after the loop has returned: make
        // it now, while a moved frame is still in the list.
        if (alive && result != Qt::IgnoreAction) alive->OnRenderGlobalData();
    }
    m_drag = 0;
    // `frames` was collected before the drag. A drop into this same document selects the newly
    // inserted copies, so asking for the selection here would delete those instead of the
    // originals.
    if (result == Qt::MoveAction) DeleteFrames(frames);
    // For a move within this document the pending step now holds both the insertion and the
    // deletion, so a single undo takes back the move.
    CommitUndoStep();
    return int(result);
}

bool CAnmDoc::CanDropOn(const AnmFrame* frame) const {
    if (!m_drag) return true;
    std::vector<AnmFrame*> frames;
    // With one frame dragged, that frame refuses the drop and its neighbours accept it; with two
    // or more, every frame accepts. The count is tested first, so `front` is not called on an
    // empty list.
    return !(GetSelectedFrames(frames, false) == 1 && frames.front() == frame);
}
