// Pictures from outside the animation as new frames: image files and GIF pages, library
// images from the clipboard or a scanner, reduced to a palette by the preferences.

#include <algorithm>
#include <new>

#include "animator/document/anm_doc.h"
#include "animator/document/anm_undo_frame_lists.h"
#include "animator/document/attribute_frame.h"
#include "animator/document/bitmap_bytes.h"
#include "animator/document/comment_frame.h"
#include "animator/document/image_frame.h"
#include "animator/res/anm_strings.h"
#include "animator/settings/anm_app_preferences.h"
#include "animator/utils/load_image_file.h"
#include "animator/utils/path_names.h"
#include "compose/blend_bg_image.h"
#include "compose/dither_arg.h"
#include "core/model/image_exports.h"
#include "core/model/image_ptr.h"
#include "core/status/status.h"
#include "formats/gif/gif_functions.h"
#include "formats/gif/gif_image.h"
#include "toolkit/file_kind.h"
#include "toolkit/gif_page_reader.h"
#include "toolkit/memory/picture_memory.h"
#include "toolkit/palette_reduction.h"
#include "toolkit/status_code.h"

namespace {

/// The longest comment an inserted GIF page keeps; a longer one leaves its frame empty.
constexpr size_t kMaxInsertedComment = 255;
// These two values are the second argument of SetImage. GIF pages and pictures bound for the
// shared palette pass this one; pictures that keep their own palette pass kTransparencyFromAlpha.
constexpr int kTransparencyBinary = 1;
constexpr int kTransparencyFromAlpha = 2;
/// Why a file whose name has no picture ending is not read.
constexpr const char* kUnknownEnding =
    "its name does not end in the extension of a picture format the animator reads";

// The preference is read afresh at each call. The value 1 gives every new frame a local palette;
// any other value sends it to the document's global palette.
bool keeps_own_palette() {
    return AnmAppPreferences().palette == 1;
}

} // namespace

// Appends to `frames` what the file at `path` holds. The ending of `named_as` picks the reader and
// gives the frame its name, while the bytes still come from `path`; with an empty `named_as` the
// path serves for both. A GIF can add several frames, any other picture adds one.
bool CAnmDoc::LoadFileFrames(const std::string& path, NewFrames& frames, std::string* cause,
                             const std::string& named_as, bool* data_ended_early) {
    if (cause) cause->clear();
    if (data_ended_early) *data_ended_early = false;
    const std::string& name = named_as.empty() ? path : named_as;
    const vFileKind kind = FileTypeFromExtension(name.c_str());
    if (kind == vFileGIF) return LoadGifFrames(path, frames, cause, named_as);
    if (kind == vFileNone) {
        if (cause) *cause = kUnknownEnding;
        return false;
    }
    // ImageToFrame takes ownership of the loaded picture and answers null for null, so the one
    // check below covers both a failed load and a failed conversion.
    std::unique_ptr<ImageFrame> frame =
        ImageToFrame(LoadImageFile(path.c_str(), cause, data_ended_early));
    if (!frame) return false;
    frame->SetName(GetPathFileTitle(name));
    frames.push_back(std::move(frame));
    return true;
}

// Appends one frame per image or comment page, in file order. When a page cannot be converted the
// result is false, yet the frames of the pages before it stay in `frames`, so a caller that wants
// all or nothing has to drop them itself.
bool CAnmDoc::LoadGifFrames(const std::string& path, NewFrames& frames, std::string* cause,
                            const std::string& named_as) {
    // Every page is decoded at once and each becomes a frame: an animation the memory left
    // cannot hold is refused before.
    const std::string shortfall = PictureShortfall(GifFramesCost(path.c_str()));
    if (!shortfall.empty()) {
        if (cause) *cause = shortfall;
        return false;
    }
    dGifImage gif;
    const int read = gif.read(path.c_str());
    // Lack of memory leaves as an exception, while a damaged file is an ordinary false with its
    // cause.
    if (read == dErrNoMemory) throw std::bad_alloc();
    // A file cut short still gives the pages read before the cut, as when it is opened.
    if (read <= 0 && !(read == dErrRead && GifReadAnImage(gif))) {
        if (cause) *cause = vErrorText(GifReadError(read));
        return false;
    }
    const std::string name = GetPathFileTitle(named_as.empty() ? path : named_as);
    for (dGifPage* page = gif.get_page(0); page; page = page->get_next()) {
        if (page->page_type() == dGifImagePage) {
            auto& data = *static_cast<dGifImageData*>(page);
            // A negative `read` that got this far means a cut file with at least one image. The
            // page without a buffer is where the data ran out, so the loop stops there and the
            // earlier frames count as a success.
            if (read < 0 && !data.buffer()) break;
            std::unique_ptr<ImageFrame> frame = GifPageToFrame(data, gif);
            if (!frame) return false;
            frame->SetName(name);
            frames.push_back(std::move(frame));
        } else if (page->page_type() == dGifCommentPage) {
            const xString& text = static_cast<dGifCommentExtension*>(page)->text;
            frames.push_back(NewCommentFrame(std::string(text, text.length())));
        }
    }
    return true;
}

// Builds a frame from one decoded page by way of a temporary indexed picture. Null means that the
// page has no colours to draw with or that a conversion step failed. As a side effect it may give
// the document its global palette.
std::unique_ptr<ImageFrame> CAnmDoc::GifPageToFrame(dGifImageData& page, const dGifImage& source) {
    const dGifImageDescriptor& d = page.image_descriptor;
    // The page's own colour table wins; without one the page's indices refer to the table of the
    // whole source file.
    const dColormap* colormap = d.local_color_table_flag ? page.colormap() : source.colormap();
    if (!colormap || colormap->size() < 1) return nullptr;
    dPseudoImagePtr picture(dCreatePseudoImage());
    if (!picture) throw std::bad_alloc();
    if (picture->set_dimension(d.width, d.height, nullptr) != 0 ||
        picture->set_colormap(*colormap) != 0 || dGifTransformImage(picture.get(), &page) != 0)
        return nullptr;

    auto frame = std::make_unique<ImageFrame>(m_attribute);
    if (!frame->SetImage(picture.get(), kTransparencyBinary)) return nullptr;
    picture.reset();
    const CAnmPreferences& p = AnmAppPreferences();
    // Disposal, delay and transparency come from the page when it carries a graphic control
    // extension; otherwise the preferences fill in and the frame is opaque. Delays are in
    // hundredths of a second, so 10 is 100 ms.
    if (page.has_graphic_control) {
        const dGifGraphicControlExtension& gc = page.graphic_control;
        frame->SetDisposal(gc.disposal_method);
        frame->SetDelay(gc.delay_time);
        frame->SetTransparentIndex(gc.transparent_color_index);
        frame->SetTransparent(gc.transparent_color_flag != 0);
    } else {
        frame->SetDisposal(p.disposal_method);
        frame->SetDelay(p.delay);
        frame->SetTransparent(false);
        frame->SetTransparentIndex(0);
    }
    // Interlacing follows the preferences, whatever the page itself used.
    frame->SetInterlace(p.interlace);
    frame->SetLeft(d.left, true);
    frame->SetTop(d.top, true);
    frame->SetWidth(d.width, true);
    frame->SetHeight(d.height, true);
    frame->Sanitize();
    frame->SetSourcePlacement(source.logical_screen.logical_screen_width,
                              source.logical_screen.logical_screen_height, d.left, d.top);
    if (keeps_own_palette()) {
        frame->SetLocalPalette(true);
    } else {
        // Only a document without a global palette takes the frame's. Of three pages inserted into
        // such a document, the first supplies the colours and the other two find the palette
        // already there.
        if (!m_attribute->HasGlobalPalette()) AdoptFramePalette(*frame);
        frame->SetLocalPalette(false);
    }
    return frame;
}

// Takes ownership of `image`, also when it fails. Full-colour pictures are always reduced; indexed
// ones are reduced only for the shared palette and otherwise keep their colours. A picture of
// another type gives null.
std::unique_ptr<ImageFrame> CAnmDoc::ImageToFrame(dImage* image) {
    dImagePtr owned(image);
    if (!owned) return nullptr;
    const bool own = keeps_own_palette();
    dPseudoImagePtr picture;
    if (owned->type() == dDirectImageType) {
        auto* direct = static_cast<dDirectImage*>(owned.get());
        // Colours flattened over white, transparency kept: the alpha goes back afterwards.
        dDirectImagePtr alpha(dCreateDirectImage(direct));
        if (!alpha) return nullptr;
        // The reduction should see the colours as they look on white. A black pixel of alpha 128
        // becomes a grey of about 127 here and then gets its 128 back from the copy.
        dBlendBGImage(direct, 0, 0, direct->width(), direct->height(), ARGB(255, 255, 255, 255),
                      255);
        dCopyImage(direct, alpha.get(), dChannelAlpha);
        picture.reset(QuantizeImage(direct));
    } else if (owned->type() == dPseudoImageType && !own) {
        // QuantizeImage accepts only full colour, so an indexed picture is expanded first to be
        // matched to the shared palette.
        dDirectImagePtr promoted(dPromoteImage(static_cast<dPseudoImage*>(owned.get())));
        if (!promoted) return nullptr;
        picture.reset(QuantizeImage(promoted.get()));
    } else if (owned->type() == dPseudoImageType) {
        picture.reset(static_cast<dPseudoImage*>(owned.release()));
    }
    if (!picture) return nullptr;

    auto frame = std::make_unique<ImageFrame>(m_attribute);
    frame->SetWidth(picture->width(), true);
    frame->SetHeight(picture->height(), true);
    if (!frame->SetImage(picture.get(), own ? kTransparencyFromAlpha : kTransparencyBinary))
        return nullptr;
    picture.reset();
    const CAnmPreferences& p = AnmAppPreferences();
    frame->SetLocalPalette(own);
    frame->SetInterlace(p.interlace);
    frame->SetDisposal(p.disposal_method);
    frame->SetDelay(p.delay);
    frame->Sanitize();
    return frame;
}

// Reduces to the global palette if the preferences ask for it and the document has one. If it has
// none yet, the picture gets a palette of its own, which then becomes the global one, so this call
// can change the document. The caller owns the result, which may be null.
dPseudoImage* CAnmDoc::QuantizeImage(const dDirectImage* image) {
    bool useGlobal = !keeps_own_palette();
    bool adopt = false;
    if (useGlobal && !m_attribute->HasGlobalPalette()) {
        adopt = true;
        useGlobal = false;
    }
    // `arg` only points at this copy, so it has to outlive the reduction below.
    dColormap global(m_attribute->GetColormap());
    dDitherArg arg;
    arg.reserved = 8;
    arg.no_cache = 0;
    arg.palette_kind = dOctreePalette;
    arg.wsc = 0;
    arg.levels = 6;
    // One less than the 256 entries a GIF colour table can hold.
    arg.max_colors = 255;
    arg.octree_depth = 6;
    arg.pattern = dOrderedColorPattern;
    const int dither = AnmAppPreferences().dither;
    arg.method = dither == 0 ? dFloydSteinbergMethod : dNearestColorMethod;
    if ((dither == 0 || dither == 1) && useGlobal) arg.colormap = &global;
    dPseudoImage* result = vReduceToPalette(image, arg);
    if (result && adopt && result->colormap()) AdoptGlobalPalette(*result->colormap());
    return result;
}

// A text of 255 bytes is kept; one of 256 gives a frame with no text, which store_gif leaves out
// of the file.
std::unique_ptr<CommentFrame> CAnmDoc::NewCommentFrame(const std::string& text) {
    auto frame = std::make_unique<CommentFrame>();
    if (text.size() <= kMaxInsertedComment) frame->SetText(text);
    return frame;
}

// Hands the frames over to the document and leaves `frames` empty. The undo step stays open, so
// the caller has to commit it, as InsertAcquiredImage does. An empty list records nothing.
void CAnmDoc::InsertNewFrames(NewFrames& frames, AnmFrame* position, bool place) {
    if (frames.empty()) return;
    std::vector<AnmFrame*> list;
    for (const auto& frame : frames)
        list.push_back(frame.get());
    AddUndoAction(std::make_unique<CAnmUndoInsertFrames>(list, this));
    for (auto& frame : frames)
        frame.release(); // the document owns them from here
    frames.clear();
    InsertFrames(list, position, true);
    if (place) PlaceFrames(list, -1);
    // Comes after the placing, since the fitted screen depends on where the frames lie.
    AutoSizeScreen();
}

// The first palette wins: with a global palette present, or a colormap that is refused, nothing
// changes and no view is told.
void CAnmDoc::AdoptGlobalPalette(const dColormap& colormap) {
    if (m_attribute->HasGlobalPalette() || !m_attribute->SetColormap(colormap)) return;
    m_attribute->SetGlobalPalette(true);
    // The old index referred to other colours, so the background moves to the entry nearest to
    // white.
    m_attribute->SetBackgroundIndex(m_attribute->GetColormap().closest_color(255, 255, 255));
    UpdateAllViews(nullptr, kAnmHintFrameChanged, m_attribute);
    message(IDS_ANM_MSG_ADOPT_GLOBAL_PALETTE, true);
}

void CAnmDoc::AdoptFramePalette(const ImageFrame& frame) {
    dColormap colormap;
    if (frame.GetPalette(colormap) > 0) AdoptGlobalPalette(colormap);
}

// Inserts a picture given as bitmap bytes as one frame and closes the undo step itself, so one
// undo takes it back.
bool CAnmDoc::InsertAcquiredImage(std::span<const uint8_t> dib) {
    std::unique_ptr<ImageFrame> frame = ImageToFrame(ReadBitmapBytes(dib));
    if (!frame) return false;
    NewFrames frames;
    frames.push_back(std::move(frame));
    InsertNewFrames(frames, GetInsertPosition(), true);
    CommitUndoStep();
    return true;
}
