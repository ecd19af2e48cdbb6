#pragma once
// The composer's document file (*.mif): an MIMG container of PNG pages. Page 0 is the
// rendered canvas with the application entries, page 1 the background texture; then every
// object from the bottom of the stack up owns two pages: its own image with its properties,
// and its texture (or, for a metafile, a data block). Properties travel as PNG text entries
// ("object type", "application name") and private "glDA" chunks. A gradation file is a
// document file without object pages.
//
// Everything read from a file is checked before it is used: the page count against the
// chunks present, every data-block length against the page's pixels, and the size of every
// object placement and of all placements together; a page that cannot be read ends the reading with
// a message instead of giving a truncated document.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "composer/document/com_progress.h"
#include "core/model/image.h"
#include "core/model/image_ptr.h"
#include "platform/files/cfile.h"

class CComDib;
class CComTexture;
class vImageHandle;
class vPngProp;

/// Entry keys and values of the document file.
inline constexpr const char* kMifApplicationName = "Glyphon Designer";
inline constexpr int32_t kMifApplicationVersion = 400;

/// What `CComMifFileBase::ReadHeader` answers for a document file that is damaged.
inline constexpr int kMifDamaged = -9;

/// One file's header state, for reading.
class CComMifFileBase {
  public:
    /// Over the caller's open file, which stays the caller's.
    explicit CComMifFileBase(platform::CFile& file) : file_(&file) {}
    CComMifFileBase(const CComMifFileBase&) = delete;
    CComMifFileBase& operator=(const CComMifFileBase&) = delete;
    virtual ~CComMifFileBase();

    /// Reads page 0: 1, or -5 when the file is no container or holds fewer than two
    /// images, or kMifDamaged when it is a container that claims more images than it holds
    /// or whose chunks run past its end (a file cut short or torn). A canvas page that does
    /// not decode still gives 1 (no canvas image, empty name, numbers 0).
    int ReadHeader();

    /// Whole page pairs of the file; 0 until `ReadHeader`.
    int GetPagePairCount() const { return page_pairs_; }
    const std::string& GetName() const { return application_name_; }
    int32_t GetApplicationVersion() const { return application_version_; }
    int32_t GetBackgroundPageIndex() const { return background_page_index_; }
    /// The decoded canvas page (not transferred); null until read or when it did not decode.
    const dDirectImage* GetCanvasImage() const { return canvas_image_.get(); }
    /// Whether the user cancelled a page load; no page loads after that.
    bool WasCancelled() const { return cancelled_; }

  protected:
    /// Loads image `index` into the handle with the reading monitor and copies its
    /// properties; false when the page does not decode or the reading was cancelled.
    bool load_page(int index, vImageHandle& handle, vPngProp& properties);
    platform::CFile& file() const { return *file_; }

  private:
    int page_pairs_ = 0;
    std::string application_name_;
    int32_t application_version_ = 0;
    int32_t background_page_index_ = 0;
    dDirectImagePtr canvas_image_;
    platform::CFile* file_;
    bool cancelled_ = false;
};

/// Reads and writes the pages of one document file; lives for one read or one write.
class CComMifFile : public CComMifFileBase {
  public:
    /// With a progress tracker of 100 units.
    explicit CComMifFile(platform::CFile& file);
    /// Tells the main window that progress has ended.
    ~CComMifFile() override;

    /// Pages 0 and 1: the canvas image (adopted) with the application entries, and a texture
    /// page of `background`. 1; -1 without canvas image or when a page cannot be written;
    /// -3 when an entry cannot be added.
    int WriteHeader(dDirectImage* canvas_image, const CComTexture& background,
                    int32_t background_page_index, int32_t total_units);
    /// An object page: 1; -1 without memory or when the page cannot be written; -6 for a
    /// class the file has no type for; -3 when an entry cannot be added; or the object's
    /// own failure.
    int WriteObject(const CComDib& object, int32_t weight);
    /// A data-block page of `length` bytes: 1; -1 without bytes, for a length <= 0 or when
    /// the page cannot be written; -3 when the page cannot be made.
    int WriteDataBlock(const uint8_t* bytes, int32_t length, int32_t weight);

    /// Outcome of reading an object page.
    enum class ReadStatus { ok, unknown_type, unreadable };
    /// Reads page 2i as a new object. `unknown_type` for a page of a type the file does
    /// not hold objects of (which ends the object list), `unreadable` for a page that does
    /// not decode or has no image.
    std::unique_ptr<CComDib> ReadObject(int i, ReadStatus& status, std::string& type);
    /// Reads page 2i + 1 as a texture page; null when it is none or does not read.
    std::unique_ptr<CComTexture> ReadTexture(int i);
    std::unique_ptr<CComTexture> ReadBackground() { return ReadTexture(0); }
    /// Reads page 2i + 1 as a data block; empty when it is none, its size is missing or not
    /// positive, or its pixels hold fewer bytes than the size says.
    std::vector<uint8_t> ReadDataBlock(int i);

  private:
    int write_page(vImageHandle& handle, const vPngProp& properties, int32_t weight);

    CComProgress progress_;
};

/// The "object type" the document file stores a canvas object under, with the "object
/// subtype" when there is one; null for a class the file cannot store.
const char* MifObjectType(const CComDib& object, const char** subtype = nullptr);
