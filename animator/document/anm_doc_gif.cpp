// The animation document's file: a GIF read into the frame list and the list written back
// as a GIF.

#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "animator/document/anm_doc.h"
#include "animator/document/attribute_frame.h"
#include "animator/document/comment_frame.h"
#include "animator/document/image_frame.h"
#include "animator/document/memory_stream.h"
#include "core/model/image_file.h"
#include "core/model/image_info.h"
#include "core/status/status.h"
#include "formats/gif/gif_image.h"
#include "toolkit/gif_page_reader.h"
#include "toolkit/memory/picture_memory.h"

using platform::CArchiveException;

namespace {

constexpr const char* kEndsBeforeFrames = "it is a GIF file that ends before its first frame";
/// The logical screen's width and height follow the 6-byte signature, little-endian.
constexpr int kScreenSizeEnd = 10;

/// Why a file that holds no GIF cannot be opened, in words for the user.
std::string not_a_gif_text(int type) {
    switch (type) {
    case dFileBMP:
        return "it is a BMP picture, not a GIF animation; add it to an animation with "
               "Edit > Insert Image...";
    case dFileJPEG:
        return "it is a JPEG picture, not a GIF animation; add it to an animation with "
               "Edit > Insert Image...";
    case dFileTIFF:
        return "it is a TIFF picture, not a GIF animation; add it to an animation with "
               "Edit > Insert Image...";
    case dFilePNG:
        return "it is a PNG picture, not a GIF animation; add it to an animation with "
               "Edit > Insert Image...";
    default:
        return "it is not a GIF file";
    }
}

} // namespace

void CAnmDoc::Serialize(platform::CArchive& ar) {
    if (ar.IsLoading())
        load_gif(ar);
    else
        store_gif(ar);
}

void CAnmDoc::load_gif(platform::CArchive& ar) {
    std::vector<uint8_t> bytes(ar.GetRemaining());
    ar.Read(bytes.data(), bytes.size());
    const int length = int(bytes.size());
    m_cutShort = false;
    if (length == 0) throw std::runtime_error("the file is empty");
    const bool gifHeader = length >= 3 && std::memcmp(bytes.data(), "GIF", 3) == 0;
    if (const int type = dImageFile::read_filetype(bytes.data(), length); type != dFileGIF)
        throw std::runtime_error(gifHeader ? kEndsBeforeFrames : not_a_gif_text(type));
    // Every view of the animation draws whole screens: one beyond the budget would leave
    // them blank. The screen is refused before the frames are decoded, which the image
    // library refuses for such sizes as more than it reads.
    if (length >= kScreenSizeEnd) {
        const int width = bytes[6] | bytes[7] << 8;
        const int height = bytes[8] | bytes[9] << 8;
        if (int64_t(width) * height > kMaxScreenPixels)
            throw std::runtime_error("its logical screen of " + std::to_string(width) + " x " +
                                     std::to_string(height) +
                                     " pixels is larger than the animator can show (" +
                                     std::to_string(kMaxScreenPixels) + " pixels at most)");
    }
    // Every page is decoded at once and each becomes a frame: an animation the memory left
    // cannot hold is refused before, with its size and its need.
    if (const std::string shortfall = PictureShortfall(GifFramesCost(bytes.data(), length));
        !shortfall.empty())
        throw std::runtime_error(shortfall);
    dGifImage gif;
    const int read = gif.read(bytes.data(), length);
    if (read == dErrNoMemory) throw std::bad_alloc();
    // A file cut short still opens with the frames read before the cut.
    if (read <= 0 && !(read == dErrRead && GifReadAnImage(gif)))
        throw std::runtime_error(read == dErrRead ? kEndsBeforeFrames
                                                  : "it is a damaged GIF file that cannot be read");
    m_cutShort = read < 0;

    AttributeFrame& a = *m_attribute;
    a.ReadScreenDescriptor(gif.logical_screen);
    a.ReadLoopValue(gif.loop_count);
    if (a.HasGlobalPalette() && gif.colormap()) {
        a.SetColormap(*gif.colormap());
        if (a.GetBackgroundIndex() >= a.GetColormap().size()) a.SetBackgroundIndex(0);
    }

    for (dGifPage* page = gif.get_page(0); page; page = page->get_next()) {
        if (page->page_type() == dGifImagePage) {
            auto& data = *static_cast<dGifImageData*>(page);
            // The page the cut fell into before its pixels began was never read.
            if (read < 0 && !data.buffer()) break;
            auto frame = std::make_unique<ImageFrame>(m_attribute);
            if (!frame->FromGifPage(data, m_attribute))
                throw CArchiveException(CArchiveException::badIndex);
            m_frames.push_back(frame.release());
        } else if (page->page_type() == dGifCommentPage) {
            const xString& text = static_cast<dGifCommentExtension*>(page)->text;
            auto frame = std::make_unique<CommentFrame>();
            if (frame->SetText(std::string(text, text.length())))
                m_frames.push_back(frame.release());
        }
    }
}

void CAnmDoc::store_gif(platform::CArchive& ar) {
    dGifImage gif;
    m_attribute->WriteScreenDescriptor(gif.logical_screen);
    if (m_attribute->HasGlobalPalette() && gif.set_colormap(m_attribute->GetColormap()) != 0)
        throw CArchiveException(CArchiveException::genericException);
    gif.add_page(m_attribute->MakeLoopExtension());

    for (AnmFrame* frame : m_frames) {
        dGifPage* page = nullptr;
        if (frame->IsImage()) {
            page = static_cast<ImageFrame*>(frame)->ToGifPage();
        } else if (frame->IsComment()) {
            auto* comment = static_cast<CommentFrame*>(frame);
            if (comment->GetText().empty()) continue;
            page = comment->ToCommentExtension();
        } else {
            continue;
        }
        if (!page) throw CArchiveException(CArchiveException::genericException);
        gif.add_page(page);
    }

    std::vector<uint8_t> bytes;
    const int written = WriteGifToMemory(gif, bytes);
    if (written <= 0) throw CArchiveException(CArchiveException::genericException);
    ar.Write(bytes.data(), bytes.size());
    m_savedBytes = written;
}
