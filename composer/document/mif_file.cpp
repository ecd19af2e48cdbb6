/*
 * Stores a composer document as an image container whose pages go in pairs, and reads it back.
 * Pair 0 is the canvas image with the program's properties, then the background texture; pair i
 * from 1 on is an object at page 2i and its texture, or a metafile's data block, at page 2i+1.
 * `WriteMif` must write the header first and both pages of each object in turn, because the reader
 * finds a page by its index alone. Every page load goes through `load_page`, which shares one
 * lasting cancel state among all reads.
 */
#include "composer/document/mif_file.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "composer/document/com_button.h"
#include "composer/document/com_dib.h"
#include "composer/document/com_dib_tex.h"
#include "composer/document/com_image.h"
#include "composer/document/com_logo.h"
#include "composer/document/com_metafile.h"
#include "composer/document/com_object_list.h"
#include "composer/document/com_tex_color.h"
#include "composer/document/com_texture.h"
#include "composer/document/property_values.h"
#include "composer/progress/report_progress.h"
#include "core/model/image_exports.h"
#include "core/model/image_ptr.h"
#include "toolkit/file_kind.h"
#include "toolkit/mimg/mimg_container.h"
#include "toolkit/properties/image_prop.h"
#include "toolkit/properties/png_prop.h"
#include "toolkit/v_image_handle.h"

namespace {

// These strings are part of the file format: they are written into the pages and matched literally
// on reading. Changing one makes existing documents lose the value, or the object when it is a
// type.
constexpr const char* kApplicationNameKey = "application name";
constexpr const char* kApplicationVersionKey = "application version";
constexpr const char* kBackgroundPageIndexKey = "background page index";
constexpr const char* kObjectTypeKey = "object type";
constexpr const char* kObjectSubtypeKey = "object subtype";
constexpr const char* kDataBlockSizeKey = "data block size";
constexpr const char* kDataBlockType = "data block";
constexpr const char* kTextureType = "texture";
constexpr const char* kMetafileSubtype = "windows metafile";

/// Object types by exact run-time class name.
struct ObjectTypeEntry {
    const char* class_name;
    const char* type;
    const char* subtype;
};
// `CComImage` and `CComDib` share one type without a subtype, so a stored `CComDib` comes back as
// a `CComImage`. A new class needs an entry here and, unless it is a second-page carrier such as
// `CComDibTex`, a branch in `ReadObject`.
constexpr ObjectTypeEntry kObjectTypes[] = {
    {"CComDibTex", kTextureType, nullptr}, {"CComButton", "button", nullptr},
    {"CComFrame", "frame", nullptr},       {"CComImage", "image", nullptr},
    {"CComDib", "image", nullptr},         {"CComMetafile", "image", kMetafileSubtype},
    {"CComLogo", "logo", nullptr},
};

/// The reading monitor of every page load: the percent callback that Escape may cancel,
/// over the program-wide cancel flag, cleared before the page starts.
dMonitorArg reading_monitor() {
    ProgressCancelFlag = 0;
    return dMonitorArg{&ReportProgressEsc, &ProgressCancelFlag};
}

} // namespace

// Compares the names by content and takes no account of base classes. Without a match it returns
// null and leaves `*subtype` untouched, so callers set that beforehand.
const char* MifObjectType(const CComDib& object, const char** subtype) {
    const std::string_view name = object.GetRuntimeClass()->m_lpszClassName;
    for (const ObjectTypeEntry& entry : kObjectTypes) {
        if (name != entry.class_name) continue;
        if (subtype) *subtype = entry.subtype;
        return entry.type;
    }
    return nullptr;
}

CComMifFileBase::~CComMifFileBase() = default;

bool CComMifFileBase::load_page(int index, vImageHandle& handle, vPngProp& properties) {
    // The next page's monitor clears the cancel flag: a cancel must outlast it, also when
    // it stopped a page whose failure the reading would otherwise pass over.
    if (cancelled_) return false;
    const dMonitorArg monitor = reading_monitor();
    handle.set_monitor(&monitor);
    const bool loaded = handle.load_from_mimg(file_, index);
    // The monitor is a local variable, so the handle must drop its pointer before this function
    // returns and the caller goes on using the handle.
    handle.set_monitor(nullptr);
    // A page that loaded in spite of a set flag does not count as cancelled; only a failed load
    // makes the cancel permanent for this file object.
    if (!loaded && ProgressCancelFlag != 0) cancelled_ = true;
    EndProgress();
    if (!loaded) return false;
    if (const vImageProp* read = handle.properties()) properties.copy_from(read);
    return true;
}

int CComMifFileBase::ReadHeader() {
    if (!MimgVerify(*file_)) return -5;
    const int count = MimgCount(*file_);
    // The header's count must not claim images that the file does not hold; a file that
    // starts as a container and breaks off is a damaged document, not another kind of file.
    const int chunks = MimgSkipToEnd(*file_);
    // With a count of 8 and only 6 chunks found the file is damaged; extra chunks are accepted.
    if (chunks < 0 || chunks < count) return kMifDamaged;
    if (count < 2) return -5;
    // An odd last page is dropped: 7 pages give 3 pairs, the header and objects 1 and 2.
    page_pairs_ = count / 2;

    vImageHandle handle;
    vPngProp properties;
    canvas_image_.reset();
    // A first page that cannot be loaded still passes as a header, without a canvas image and with
    // the other fields unchanged. A cancel here also answers 1, so the caller has to ask
    // `WasCancelled`.
    if (!load_page(0, handle, properties)) return 1;
    const char* name = properties.get_text(kApplicationNameKey);
    application_name_ = name ? name : "";
    application_version_ = ReadPropertyInt32(properties, kApplicationVersionKey).value_or(0);
    // A missing key reads as 0, not as the -1 that means no background, so `ReadMif` then still
    // tries to read one.
    background_page_index_ = ReadPropertyInt32(properties, kBackgroundPageIndexKey).value_or(0);
    dImagePtr image(handle.loader_to_change()->detach_image());
    if (auto* direct = dynamic_cast<dDirectImage*>(image.get())) {
        // Ownership moves from one smart pointer to the other, so that just one of them destroys
        // the image. An image of another kind stays in `image`, is destroyed with it, and leaves
        // no canvas.
        image.release();
        canvas_image_.reset(direct);
    }
    return 1;
}

CComMifFile::CComMifFile(platform::CFile& file) : CComMifFileBase(file) {
    progress_.Reset(100);
}

CComMifFile::~CComMifFile() {
    EndProgress();
}

int CComMifFile::write_page(vImageHandle& handle, const vPngProp& properties, int32_t weight) {
    progress_.step_weight = weight;
    const dMonitorArg monitor{&ProgressMonitorCallback, &progress_};
    handle.set_monitor(&monitor);
    const int count = handle.append_to_mimg(&file(), &properties, vFilePNG);
    handle.set_monitor(nullptr);
    // The step is closed after a failed append too, which keeps the tracker's steps balanced. The
    // result is reduced to 1 or -1, whatever count the append returned.
    progress_.EndStep();
    return count > 0 ? 1 : -1;
}

int CComMifFile::WriteHeader(dDirectImage* canvas_image, const CComTexture& background,
                             int32_t background_page_index, int32_t total_units) {
    if (!canvas_image) return -1;
    // Splits the units 19 to 1 between canvas and background: 100 gives steps of 5, so 95 and 5;
    // 50 gives steps of 2, so 38 and 2. The lower bound keeps small totals from giving weight 0.
    const int32_t step = std::max(total_units / 20, 1);
    vImageHandle handle;
    if (!handle.set_image(canvas_image, 0, 0, 0, canvas_image->width(), canvas_image->height()))
        return -1;
    vPngProp properties;
    if (!properties.set_text(kApplicationNameKey, kMifApplicationName) ||
        !WritePropertyInt32(properties, kApplicationVersionKey, kMifApplicationVersion) ||
        !WritePropertyInt32(properties, kBackgroundPageIndexKey, background_page_index))
        return -3;
    if (write_page(handle, properties, 19 * step) != 1) return -1;
    // The texture travels inside a `CComDibTex`, so `WriteObject` can store it as it stores any
    // object. This page completes pair 0 even when the index says there is no background, which
    // keeps the objects starting at page 2.
    CComDibTex carrier;
    carrier.SetTexture(&background);
    return WriteObject(carrier, step);
}

int CComMifFile::WriteObject(const CComDib& object, int32_t weight) {
    const char* subtype = nullptr;
    const char* type = MifObjectType(object, &subtype);
    // Refused before anything is appended, so an unlisted class adds no page that would shift the
    // later pairs.
    if (!type) return -6;
    vImageHandle handle;
    vPngProp properties;
    if (!properties.set_text(kObjectTypeKey, type)) return -3;
    if (subtype && !WritePropertyString(properties, kObjectSubtypeKey, subtype)) return -3;
    if (const int written = object.WriteProperties(handle, properties); written != 1)
        return written;
    return write_page(handle, properties, weight);
}

int CComMifFile::WriteDataBlock(const uint8_t* bytes, int32_t length, int32_t weight) {
    if (!bytes || length <= 0) return -1;
    vPngProp properties;
    if (!properties.set_text(kObjectTypeKey, kDataBlockType) ||
        !WritePropertyInt32(properties, kDataBlockSizeKey, length))
        return -3;
    // Rounds up to whole 4-byte pixels in 64 bits, so a length near the int32 limit does not
    // overflow. Ten bytes need 3 pixels, which hold 12; the last 2 are zeroed below, and the size
    // property tells the reader where the data ends.
    const int32_t width = int32_t((int64_t(length) + 3) / 4);
    dDirectImagePtr image(dCreateDirectImage());
    if (!image || image->set_dimension(width, 1, nullptr) != 0 || !image->buffer()) return -3;
    uint8_t* pixels = reinterpret_cast<uint8_t*>(image->pixels(0));
    std::memset(pixels, 0, size_t(width) * 4);
    std::memcpy(pixels, bytes, size_t(length));
    vImageHandle handle;
    if (!handle.set_image(image.get(), 0, 0, 0, width, 1)) return -3;
    // Released only once `set_image` has succeeded; on the failure path above `image` still
    // destroys the pixels.
    image.release();
    return write_page(handle, properties, weight);
}

// Loads page 2i and picks the class from its type text. `unknown_type` and `unreadable` both
// return null but mean different things to `ReadMif`: the first ends the stack quietly, the second
// fails the whole reading.
std::unique_ptr<CComDib> CComMifFile::ReadObject(int i, ReadStatus& status, std::string& type) {
    vImageHandle handle;
    vPngProp properties;
    type.clear();
    if (!load_page(2 * i, handle, properties)) {
        status = ReadStatus::unreadable;
        return nullptr;
    }
    const char* stored = properties.get_text(kObjectTypeKey);
    type = stored ? stored : "";
    const std::string subtype = ReadPropertyString(properties, kObjectSubtypeKey).value_or("");
    std::unique_ptr<CComDib> object;
    if (type == "button") {
        object = std::make_unique<CComButton>();
    } else if (type == "frame") {
        object = std::make_unique<CComFrame>();
    } else if (type == "image" && subtype == kMetafileSubtype) {
        // The subtype has to be tested before the plain image branch, which would otherwise take
        // metafiles as well. An image with another subtype is read as a plain image.
        object = std::make_unique<CComMetafile>();
    } else if (type == "image") {
        object = std::make_unique<CComImage>();
    } else if (type == "logo") {
        object = std::make_unique<CComLogo>();
    } else {
        status = ReadStatus::unknown_type;
        return nullptr;
    }
    // Missing keys leave their defaults; a page without an image is no object.
    if (object->ReadProperties(handle, properties) == -1 && !object->GetImage(kSourceImage)) {
        status = ReadStatus::unreadable;
        return nullptr;
    }
    status = ReadStatus::ok;
    return object;
}

// Null covers a page that cannot be loaded, one of another type and failed properties alike;
// `ReadMif` then leaves the object's texture as it is.
std::unique_ptr<CComTexture> CComMifFile::ReadTexture(int i) {
    vImageHandle handle;
    vPngProp properties;
    if (!load_page(2 * i + 1, handle, properties)) return nullptr;
    const char* type = properties.get_text(kObjectTypeKey);
    if (!type || std::strcmp(type, kTextureType) != 0) return nullptr;
    CComDibTex carrier;
    if (carrier.ReadProperties(handle, properties) != 1) return nullptr;
    return carrier.DetachTexture();
}

std::vector<uint8_t> CComMifFile::ReadDataBlock(int i) {
    vImageHandle handle;
    vPngProp properties;
    if (!load_page(2 * i + 1, handle, properties)) return {};
    const char* type = properties.get_text(kObjectTypeKey);
    const std::optional<int32_t> length = ReadPropertyInt32(properties, kDataBlockSizeKey);
    if (!type || std::strcmp(type, kDataBlockType) != 0 || !length || *length <= 0) return {};
    // The image is taken out of the handle and destroyed on return, which is why the bytes are
    // copied into a vector.
    const dImagePtr image(handle.loader_to_change()->detach_image());
    const auto* direct = dynamic_cast<const dDirectImage*>(image.get());
    if (!direct) return {};
    // The block is the first bytes of the pixels; its size must fit in them.
    if (!direct->buffer() || int64_t(direct->size()) < int64_t(*length)) return {};
    const uint8_t* pixels = direct->buffer();
    return std::vector<uint8_t>(pixels, pixels + *length);
}

namespace {

constexpr const char* kReadingCancelled = "the reading was cancelled";

std::string read_error(int i) {
    return "object " + std::to_string(i) + " of the file cannot be read";
}

} // namespace

bool CComObList::ReadMif(platform::CFile& file, std::unique_ptr<CComTexture>* background,
                         const char* logo_text, MifReadInfo* info) {
    MifReadInfo local;
    MifReadInfo& out = info ? *info : local;
    out = MifReadInfo{};
    CComMifFile mif(file);
    if (const int header = mif.ReadHeader(); header != 1) {
        out.error = header == kMifDamaged
                        ? "the document is damaged: it breaks off before its last page"
                        : "the file is not a composer document";
        return false;
    }
    if (const dDirectImage* canvas = mif.GetCanvasImage())
        out.canvas_size = dSize(canvas->width(), canvas->height());
    std::unique_ptr<CComTexture> texture;
    if (background && mif.GetBackgroundPageIndex() != -1) texture = mif.ReadBackground();
    if (mif.WasCancelled()) {
        out.error = kReadingCancelled;
        return false;
    }

    // All object pages are read and their placements checked before anything is built at
    // a placement's size (a button builds its display image as soon as it takes its
    // texture), so a file that asks for too much is refused before it costs memory.
    std::vector<std::unique_ptr<CComDib>> objects;
    // The allowance for all placements together is derived from the file's length.
    const int64_t budget = DocumentPlacementBudget(file.GetLength());
    int64_t placed_pixels = 0;
    int64_t largest_placement = 0;
    for (int i = 1; i < mif.GetPagePairCount(); ++i) {
        CComMifFile::ReadStatus status;
        std::string type;
        std::unique_ptr<CComDib> object = mif.ReadObject(i, status, type);
        if (mif.WasCancelled()) {
            out.error = kReadingCancelled;
            return false;
        }
        // A page of a type that holds no object ends the stack there.
        if (status == CComMifFile::ReadStatus::unknown_type) break;
        if (!object) {
            out.error = read_error(i);
            return false;
        }
        const int64_t pixels = PlacementPixels(*object);
        placed_pixels += pixels * object->PlacementImages();
        largest_placement = std::max(largest_placement, pixels);
        // The largest placement is counted once more on top of the sum: single-image objects of 3
        // and 5 million pixels need a budget of at least 13 million.
        if (pixels > kMaxPlacementPixels || placed_pixels + largest_placement > budget) {
            out.error = "object " + std::to_string(i) + " of the file is too large";
            return false;
        }
        objects.push_back(std::move(object));
    }
    // Object k came from pair k + 1, because the loop above adds one object for each pair and
    // stops at the first that gives none. Skipping a pair there would attach textures to the wrong
    // objects.
    for (size_t k = 0; k < objects.size(); ++k) {
        CComDib& object = *objects[k];
        // A metafile's second page is its data block; a missing one leaves it a bitmap.
        if (auto* metafile = dynamic_cast<CComMetafile*>(&object)) {
            const std::vector<uint8_t> bits = mif.ReadDataBlock(int(k) + 1);
            if (!bits.empty()) metafile->SetMetafileBits(bits.data(), bits.size());
        } else if (std::unique_ptr<CComTexture> fill = mif.ReadTexture(int(k) + 1)) {
            object.SetTexture(fill.get());
        }
        if (mif.WasCancelled()) {
            out.error = kReadingCancelled;
            return false;
        }
        // A non-empty `logo_text` replaces the text of every logo in the document; null or an
        // empty string keeps the stored texts.
        if (auto* logo = dynamic_cast<CComLogo*>(&object); logo && logo_text && *logo_text)
            logo->SetText(logo_text);
        CComQuad quad;
        object.GetQuad(quad);
        object.SetQuadEx(quad, 1);
    }
    // The old list is given up only here, after the last possible failure, so a false return
    // leaves both the list and `*background` as they were.
    RemoveAll();
    // Adding at the head puts the first object read at the tail, which matches `WriteMif` writing
    // from the tail; both directions must change together. `release` gives each object over to the
    // list.
    for (auto& object : objects)
        AddHead(object.release());
    // Null after a successful reading means that the document has no background or that its
    // texture could not be read.
    if (background) *background = std::move(texture);
    return true;
}

bool CComObList::WriteMif(platform::CFile& file, const CComTexture* background,
                          dDirectImage* canvas_image) const {
    // White fills in for a missing background and for objects without a texture, so that each pair
    // still gets its second page.
    CComTexColor white;
    white.SetColor1(0x00FFFFFFu);
    CComMifFile mif(file);
    const int n = GetCount();
    if (mif.WriteHeader(canvas_image, background ? *background : white, background ? 0 : -1,
                        n > 0 ? 50 : 100) != 1)
        return false;
    if (n == 0) return true;
    // Each object has two pages, hence the halving: 5 objects get 10 units each, 5 a page. The
    // minimum of 2 leaves at least 1 a page for long lists. An empty list has returned above,
    // before the division.
    const int32_t weight = std::max(50 / n, 2) / 2;
    CComDibTex carrier;
    for (auto it = rbegin(); it != rend(); ++it) {
        if (mif.WriteObject(**it, weight) != 1) return false;
        if (const auto* metafile = dynamic_cast<const CComMetafile*>(*it)) {
            // A metafile object without its metafile cannot be stored as one.
            const std::vector<uint8_t>& bits = metafile->GetMetafileBits();
            if (bits.empty() || mif.WriteDataBlock(bits.data(), int32_t(bits.size()), weight) != 1)
                return false;
            // The data block has taken the place of the texture page, so writing a texture as well
            // would shift all later pairs by one page.
            continue;
        }
        const CComTexture* fill = (*it)->GetTexture();
        carrier.SetTexture(fill ? fill : &white);
        if (mif.WriteObject(carrier, weight) != 1) return false;
    }
    return true;
}
