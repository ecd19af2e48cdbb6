/*
 * Moves the private tag sub-directory of a layered TIFF page between a file and up to six owned
 * records. On reading, read_page_info gives the TIFF reader kTable and store_entry, which collects
 * the entries in a PageRecord on the stack; only the record that fits the page kind is then copied
 * into the object. On writing, check_page establishes that this record exists, and write_page
 * relies on that when it stores the tags ahead of the raster. The static read_imageinfo overloads
 * run the reading path on a temporary object to describe a page.
 */
#include "formats/wox/wox_image_file.h"

#include <cstring>
#include <memory>
#include <new>

#include "core/io/stream_overloads.h"
#include "core/model/image_info_readers.h"
#include "formats/codec/codec_bridges.h"
#include "formats/codec/codec_procs.h"
#include "formats/exif/tiff_entry_values.h"
#include "formats/tiff/tiff_reader.h"
#include "formats/tiff/tiff_writer.h"

namespace {

// fill_private_table writes kSignature and kKind for every page. The others belong to one page
// kind: kVersion and the 0x01xx tags to the information page, 0x02xx to a layer, 0x03xx to the
// three blocks, 0x0400 to a mask.
enum WoxTag : uint16_t {
    kSignature = 0x0000,
    kKind = 0x0001,
    kVersion = 0x0002,
    kTotalSize = 0x0100,
    kXResolution = 0x0102,
    kYResolution = 0x0103,
    kLayerCount = 0x0104,
    kCurrentIndex = 0x0105,
    kImageName = 0x0106,
    kColorMode = 0x0108,
    kLayerName = 0x0200,
    kPoint = 0x0201,
    kIndent = 0x0202,
    kVisible = 0x0203,
    kProtect = 0x0204,
    kLayerType = 0x0205,
    kOpacity = 0x0206,
    kComposite = 0x0207,
    kLength = 0x0208,
    kImageStruct = 0x0300,
    kTextStruct = 0x0301,
    kPseudoStruct = 0x0302,
    kMaskPosition = 0x0400,
};

const uint8_t kWoxSignature[4] = {'W', 'O', 'X', 0};

// matches_row holds each entry to its row: a count of -1 accepts any length, while another count
// must match exactly. A new tag needs a row here as well as a case in store_entry, because an
// entry without a row is skipped.
const OTiffFieldInfo kTable[] = {
    {kSignature, 4, 4, OTiffByte, 0, "Wox Signature"},
    {kKind, 1, 1, OTiffShort, 0, "Wox Image Type"},
    {kVersion, 2, 2, OTiffShort, 0, "Wox Version"},
    {kTotalSize, 2, 2, OTiffLong, 0, "Total Size"},
    {kXResolution, 1, 1, OTiffRational, 0, "X Resolution"},
    {kYResolution, 1, 1, OTiffRational, 0, "Y Resolution"},
    {kLayerCount, 1, 1, OTiffLong, 0, "Counter (# of Layers)"},
    {kCurrentIndex, 1, 1, OTiffShort, 0, "Current Index"},
    {kImageName, -1, -1, OTiffAscii, 0, "Image name"},
    {kColorMode, 1, 1, OTiffLong, 0, "Color Mode"},
    {kLayerName, -1, -1, OTiffAscii, 0, "Layer name"},
    {kPoint, 2, 2, OTiffLong, 0, "Point"},
    {kIndent, 1, 1, OTiffShort, 0, "Indent flag"},
    {kVisible, 1, 1, OTiffShort, 0, "Visible flag"},
    {kProtect, 1, 1, OTiffShort, 0, "TransProtect flag"},
    {kLayerType, 1, 1, OTiffLong, 0, "Layer Type"},
    {kOpacity, 1, 1, OTiffLong, 0, "Opacity"},
    {kComposite, 1, 1, OTiffLong, 0, "Composite"},
    {kLength, 1, 1, OTiffLong, 0, "Length"},
    {kMaskPosition, 2, 2, OTiffLong, 0, "Mask Position"},
    {kImageStruct, -1, -1, OTiffUndefined, 0, "Image Struct"},
    {kTextStruct, -1, -1, OTiffUndefined, 0, "Text Struct"},
    {kPseudoStruct, -1, -1, OTiffUndefined, 0, "Pseudo Struct"},
    {0, 0, 0, 0, 0, nullptr},
};

// What the private sub-directory of one page says.
struct PageRecord {
    // Stays dWoxNoPage when the page has no usable kKind entry, which read_page_info rejects.
    int kind = dWoxNoPage;
    bool signed_page = false;
    dWoxInfo info;
    dWoxLayer layer;
    dWoxMask mask;
    dWoxStruct image;
    dWoxStruct text;
    dWoxStruct pseudo;
    // Lets store_entry report a failed copy through the reader's own status, so it has to be set
    // before the first entry arrives.
    OCodecStatus* status = nullptr;
};

// Takes the first two bytes of value as they lie in memory, which on a little-endian host are its
// low half: 0x00000007 gives 7.
uint16_t u16(const _STiffDirEntryExt* e) {
    uint16_t v;
    std::memcpy(&v, &e->value, 2);
    return v;
}

// Two 32-bit values from the entry's block (host order).
bool pair32(const _STiffDirEntryExt* e, int32_t out[2]) {
    const uint8_t* bytes = tiff_entry_bytes(e);
    // Two values of four bytes each: the count test keeps the copy of eight bytes inside the
    // entry's block.
    if (!bytes || e->count < 2) return false;
    std::memcpy(out, bytes, 8);
    return true;
}

// The eight bytes are a numerator and a denominator: 722 and 10 give 72.2. A zero denominator
// gives 0 instead of a division by zero. The count is not looked at here, so the entry must have
// passed matches_row first.
bool rational(const _STiffDirEntryExt* e, float* out) {
    if (!e->data) return false;
    uint32_t words[2];
    std::memcpy(words, e->data, 8);
    *out = words[1] ? float(double(words[0]) / words[1]) : 0.0f;
    return true;
}

// The count is unsigned but a block's length is an int32_t, so a count above INT32_MAX is refused
// before the cast could make it negative. An entry of count 0 may come without bytes; a longer one
// may not. Only a failed copy sets the status.
bool block(const _STiffDirEntryExt* e, dWoxStruct& target, OCodecStatus* status) {
    const uint8_t* bytes = tiff_entry_bytes(e);
    if ((!bytes && e->count > 0) || e->count > uint32_t(INT32_MAX)) return false;
    if (!target.Save_info(bytes, int32_t(e->count))) {
        status->set(OCodecNoMemory, int32_t(e->count));
        return false;
    }
    return true;
}

// Whether an entry has the type and count its row gives. The directory reader checks rows
// in table order, so an entry of a tag listed out of order (0x0300 after 0x0400) can reach
// the handler unchecked: the handler checks every entry itself.
bool matches_row(const _STiffDirEntryExt* e) {
    // The end of the table is recognised by its null name, not by its tag, because tag 0 is a real
    // one here (kSignature).
    for (const OTiffFieldInfo* row = kTable; row->name; ++row)
        if (row->tag == e->tag)
            return e->type == row->type &&
                   (row->read_count < 0 || e->count == uint32_t(row->read_count));
    return false;
}

// Fills whichever field a tag names without looking at page.kind, since read_page_info picks the
// fitting record only after the whole directory is in. The position of kKind among the entries
// therefore does not matter. The row check has to stay first: several cases copy a fixed number of
// bytes and rely on it for type and count.
bool store_entry(void* user, _STiffDirEntryExt* e) {
    auto& page = *static_cast<PageRecord*>(user);
    // Entries that do not fit their row are skipped, as the directory reader skips them.
    if (!matches_row(e)) return true;
    switch (e->tag) {
    case kSignature: {
        const uint8_t* bytes = tiff_entry_bytes(e);
        page.signed_page = bytes && std::memcmp(bytes, kWoxSignature, 4) == 0;
        // A wrong signature answers false and also leaves signed_page false, the flag
        // read_page_info tests.
        return page.signed_page;
    }
    case kKind:
        page.kind = u16(e);
        return true;
    case kVersion: {
        const uint8_t* bytes = tiff_entry_bytes(e);
        // Two shorts make four bytes, which fill both elements of version.
        if (bytes) std::memcpy(page.info.version, bytes, 4);
        return bytes != nullptr;
    }
    case kTotalSize: {
        int32_t v[2];
        if (!pair32(e, v)) return false;
        page.info.total_size[0] = uint32_t(v[0]);
        page.info.total_size[1] = uint32_t(v[1]);
        return true;
    }
    case kXResolution:
        return rational(e, &page.info.x_resolution);
    case kYResolution:
        return rational(e, &page.info.y_resolution);
    case kLayerCount:
        page.info.layer_count = e->value;
        return true;
    case kColorMode:
        page.info.color_mode = e->value;
        return true;
    case kLayerType:
        page.layer.layer_type = int32_t(e->value);
        return true;
    case kComposite:
        page.layer.composite = int32_t(e->value);
        return true;
    case kLength:
        page.layer.length = int32_t(e->value);
        return true;
    case kCurrentIndex:
        page.info.current_index = u16(e);
        return true;
    case kOpacity:
        // Only the low 16 bits count: a stored 0x000100FF becomes 255.
        page.layer.opacity = int32_t(e->value & 0xFFFF);
        return true;
    case kIndent:
        // The three flags are reduced to 0 or 1, so a stored 5 is kept, and later written back, as
        // 1.
        page.layer.indent = u16(e) != 0;
        return true;
    case kVisible:
        page.layer.visible = u16(e) != 0;
        return true;
    case kProtect:
        page.layer.protect = u16(e) != 0;
        return true;
    case kImageName: {
        const uint8_t* bytes = tiff_entry_bytes(e);
        // The bytes need no NUL of their own, since Save_ImageName adds a terminator. An entry of
        // count 0 leaves the name empty.
        if ((!bytes && e->count > 0) || e->count > uint32_t(INT32_MAX)) return false;
        if (page.info.Save_ImageName(reinterpret_cast<const char*>(bytes), int(e->count)))
            return true;
        page.status->set(OCodecNoMemory, int32_t(e->count));
        return false;
    }
    case kLayerName: {
        const uint8_t* bytes = tiff_entry_bytes(e);
        // An empty entry without bytes is accepted and leaves the name as it was. Otherwise the
        // name is cleared first, so a short one leaves nothing behind it: a count of 5 copies 5
        // bytes, a count of 40 copies 31.
        if (!bytes) return e->count == 0;
        std::memset(page.layer.name, 0, sizeof page.layer.name);
        // The last byte stays a terminator whatever the file holds.
        std::memcpy(page.layer.name, bytes, e->count < 31 ? e->count : 31);
        return true;
    }
    case kPoint:
        return pair32(e, page.layer.point);
    case kMaskPosition:
        return pair32(e, page.mask.position);
    case kImageStruct:
        return block(e, page.image, page.status);
    case kTextStruct:
        return block(e, page.text, page.status);
    case kPseudoStruct:
        return block(e, page.pseudo, page.status);
    default:
        return true;
    }
}

// Setting the pointer to null makes a second release harmless, which the destructor and repeated
// Reset calls depend on.
template <class T> void release(T*& record) {
    delete record;
    record = nullptr;
}

// Replaces record with a copy made by save; false when memory runs out or the copy fails.
template <class T, class Save> bool replace(T*& record, Save&& save) {
    // The old record goes first, so after a failure the pointer is null: neither the earlier
    // record nor a half-filled copy remains.
    release(record);
    record = new (std::nothrow) T;
    if (record && save(*record)) return true;
    release(record);
    return false;
}

int read_wox_info(dImageInfo& info, InputData* stream) {
    return dWOXImageFile::read_imageinfo(info, stream, 0);
}

// Pairs the format id with the reader at namespace scope, so no function here has to hand it over.
const dImageInfoReaderRegistration wox_info_reader(dFileWOX, &read_wox_info);

// Turns any result but Stored into OCodecNoMemory on the writer, so callers can chain stores with
// && and stop at the first failure.
bool store_result(OTiffWtr& writer, OTiffStoreResult result) {
    if (result == OTiffStoreResult::Stored) return true;
    writer.status.set(OCodecNoMemory, 0);
    return false;
}

} // namespace

const OTiffFieldInfo* dWoxTagTable() {
    return kTable;
}

dWOXImageFile::dWOXImageFile()
    : dTiffPageFile({dWoxReadProgress, dWoxWriteProgress, false, true}) {}

dWOXImageFile::dWOXImageFile(const dWOXImageFile& other) : dTiffPageFile(other) {
    copy_from(other);
}

dWOXImageFile& dWOXImageFile::operator=(const dWOXImageFile& other) {
    // Without this test copy_from would release the very records it is about to copy.
    if (this == &other) return *this;
    dTiffPageFile::operator=(other);
    copy_from(other);
    return *this;
}

void dWOXImageFile::copy_from(const dWOXImageFile& other) {
    Reset();
    kind_ = other.kind_;
    // Each setter stands before "&& ok", so it runs even after an earlier one has failed; one
    // failed copy does not keep the remaining records from being copied.
    bool ok = true;
    if (other.info_) ok = set_wox_info(other.info_) && ok;
    if (other.layer_) ok = set_layer_info(other.layer_) && ok;
    if (other.mask_) ok = set_mask_info(other.mask_) && ok;
    if (other.image_struct_)
        ok = set_image_info(other.image_struct_->data(), other.image_struct_->length()) && ok;
    if (other.text_struct_)
        ok = set_text_info(other.text_struct_->data(), other.text_struct_->length()) && ok;
    if (other.pseudo_struct_)
        ok = set_pseudo_info(other.pseudo_struct_->data(), other.pseudo_struct_->length()) && ok;
    if (!ok) set_error(dErrNoMemory);
}

float dWOXImageFile::x_fresolution() const {
    // The fallback applies only without a record: a record whose resolution is 0 answers 0, not
    // 72.
    return info_ ? info_->x_resolution : 72.0f;
}

float dWOXImageFile::y_fresolution() const {
    return info_ ? info_->y_resolution : 72.0f;
}

void dWOXImageFile::Reset() {
    // kind_ is left alone. With the records gone, check_page then refuses every kind except
    // dWoxPlainPage until the fitting record is set again.
    Reset_wox();
    Reset_layer();
    Reset_mask();
    Reset_istruct();
    Reset_tstruct();
    Reset_pstruct();
}

void dWOXImageFile::Reset_wox() {
    release(info_);
}

void dWOXImageFile::Reset_layer() {
    release(layer_);
}

void dWOXImageFile::Reset_mask() {
    release(mask_);
}

void dWOXImageFile::Reset_istruct() {
    release(image_struct_);
}

void dWOXImageFile::Reset_tstruct() {
    release(text_struct_);
}

void dWOXImageFile::Reset_pstruct() {
    release(pseudo_struct_);
}

// The comma expression runs only when replace fails: it stores the error and yields false. A null
// source counts as a failure too, so passing null drops the present record and reports
// dErrNoMemory. The layer and mask setters behave alike.
bool dWOXImageFile::set_wox_info(const _SWoxInfo* info) {
    return replace(info_, [&](dWoxInfo& r) { return r.Save(info); }) ||
           (set_error(dErrNoMemory), false);
}

bool dWOXImageFile::set_layer_info(const _SWoxLayer* layer) {
    return replace(layer_, [&](dWoxLayer& r) { return r.Save(layer); }) ||
           (set_error(dErrNoMemory), false);
}

bool dWOXImageFile::set_mask_info(const _SWoxMask* mask) {
    return replace(mask_, [&](dWoxMask& r) { return r.Save(mask); }) ||
           (set_error(dErrNoMemory), false);
}

// Null data with length 0 is a valid empty block, unlike a null record above; null data with a
// positive length, or a negative length, fails and leaves no record. The text and pseudo setters
// follow the same rule.
bool dWOXImageFile::set_image_info(const void* data, int32_t length) {
    return replace(image_struct_, [&](dWoxStruct& r) { return r.Save_info(data, length); }) ||
           (set_error(dErrNoMemory), false);
}

bool dWOXImageFile::set_text_info(const void* data, int32_t length) {
    return replace(text_struct_, [&](dWoxStruct& r) { return r.Save_info(data, length); }) ||
           (set_error(dErrNoMemory), false);
}

bool dWOXImageFile::set_pseudo_info(const void* data, int32_t length) {
    return replace(pseudo_struct_, [&](dWoxStruct& r) { return r.Save_info(data, length); }) ||
           (set_error(dErrNoMemory), false);
}

int dWOXImageFile::Set_error(int code, int detail, const char*) {
    set_error(code, detail);
    return code;
}

bool dWOXImageFile::read_page_info(OTiffRdr& reader, InputData* stream, int page) {
    PageRecord record;
    // The status and the handler must be in place before the page is selected, because the record
    // is judged right after that. The reader is given a pointer to this local record, so whatever
    // is needed from it has to be copied out before returning.
    record.status = &reader.status;
    reader.bind(stream, input_data_read, input_data_seek_strict);
    reader.set_private_directory(kTable, store_entry, &record);
    if (!reader.open()) {
        set_error(codec_status_to_error(reader.status.code), reader.status.subcode);
        return false;
    }
    // Set before the page is selected, so the count is known even when the requested page cannot
    // be read.
    page_count_ = reader.page_count();
    if (!reader.select_page(page)) {
        set_error(codec_status_to_error(reader.status.code), reader.status.subcode);
        return false;
    }
    // A page counts as layered only with a private directory, a matching signature and a kind; an
    // ordinary TIFF page fails the first test.
    if (reader.private_offset() == 0 || !record.signed_page || record.kind == dWoxNoPage) {
        set_error(dErrBadPage);
        return false;
    }
    kind_ = record.kind;
    bool ok = true;
    // A plain page, or a number not listed, such as 9, loads no record and still succeeds here;
    // check_page later refuses the unlisted one.
    switch (kind_) {
    case dWoxInfoPage:
        ok = set_wox_info(&record.info);
        break;
    case dWoxLayerPage:
        ok = set_layer_info(&record.layer);
        break;
    case dWoxImageStructPage:
        ok = set_image_info(record.image.data(), record.image.length());
        break;
    case dWoxTextStructPage:
        ok = set_text_info(record.text.data(), record.text.length());
        break;
    case dWoxPseudoStructPage:
        ok = set_pseudo_info(record.pseudo.data(), record.pseudo.length());
        break;
    case dWoxMaskPage:
        ok = set_mask_info(&record.mask);
        break;
    default:
        break;
    }
    return ok;
}

int dWOXImageFile::read_imageinfo(dImageInfo& info, InputData* stream, int page) {
    dWOXImageFile file;
    OTiffRdr reader;
    // info is untouched until both the page check and the raster check have passed, so a failure
    // leaves the caller's values as they were.
    if (!file.read_page_info(reader, stream, page)) return file.error();
    // A page whose raster its file cannot hold is damaged whatever its size, as the read
    // finds; a page of records alone states no raster.
    const bool raster = reader.image_width() > 0 && reader.image_length() > 0;
    if (raster && !reader.check_holds()) return codec_status_to_error(reader.status.code);
    dTIFImageFile::describe_page(reader, info, dFileWOX);
    return 0;
}

// Guards writing: fill_private_table dereferences the record of kind_ without a test, so this must
// have answered 0 first. A new object has kind 0 and is refused until a kind is set or read.
// Palette data also needs a pseudo-class image and a mask a direct-class one; the other kinds
// accept either.
int dWOXImageFile::check_page(const dImage& image) const {
    const bool pseudo = image.color_class() == dPseudoImageClass;
    switch (kind_) {
    case dWoxInfoPage:
        return info_ ? 0 : dErrNoImage;
    case dWoxLayerPage:
        return layer_ ? 0 : dErrNoImage;
    case dWoxImageStructPage:
        return image_struct_ ? 0 : dErrNoImage;
    case dWoxTextStructPage:
        return text_struct_ ? 0 : dErrNoImage;
    case dWoxPseudoStructPage:
        return pseudo_struct_ && pseudo ? 0 : dErrNoImage;
    case dWoxPlainPage:
        return 0;
    case dWoxMaskPage:
        return mask_ && image.color_class() == dDirectImageClass ? 0 : dErrNoImage;
    default:
        return dErrNoImage;
    }
}

bool dWOXImageFile::fill_private_table(OTiffWtr& writer) const {
    OTiffEntryTable& t = writer.private_table();
    const auto stored = [&](OTiffStoreResult r) { return store_result(writer, r); };
    // The signature and kind go in for every page kind, since read_page_info refuses a page that
    // lacks one of them.
    if (!writer.set_value(OTiffWtr::kPrivateTag, OTiffLong, 0) ||
        !stored(t.set_array(kSignature, OTiffByte, 4, kWoxSignature)) ||
        !stored(t.set_value(kKind, OTiffShort, uint32_t(kind_))))
        return false;
    // The cast to unsigned cannot wrap, because Save_info refuses negative lengths.
    const auto put_block = [&](uint16_t tag, const dWoxStruct& s) {
        return stored(t.set_array(tag, OTiffUndefined, uint32_t(s.length()), s.data()));
    };
    switch (kind_) {
    case dWoxInfoPage: {
        const dWoxInfo& i = *info_;
        const uint32_t size[2] = {i.total_size[0], i.total_size[1]};
        return stored(t.set_array(kVersion, OTiffShort, 2, i.version)) &&
               stored(t.set_array(kTotalSize, OTiffLong, 2, size)) &&
               stored(t.set_float(kXResolution, OTiffRational, i.x_resolution)) &&
               stored(t.set_float(kYResolution, OTiffRational, i.y_resolution)) &&
               stored(t.set_value(kLayerCount, OTiffLong, i.layer_count)) &&
               stored(t.set_value(kCurrentIndex, OTiffShort, i.current_index)) &&
               stored(t.set_value(kColorMode, OTiffLong, i.color_mode)) &&
               (i.image_name.length == 0 ||
                stored(
                    t.set_array(kImageName, OTiffAscii, i.image_name.length, i.image_name.text)));
    }
    case dWoxLayerPage: {
        const dWoxLayer& l = *layer_;
        // The length is capped at 31 and the local buffer is zeroed, so the count with its NUL is
        // at most 32 and the last byte is a NUL: "Sky" is stored with count 4.
        const uint32_t name_length = uint32_t(strnlen(l.name, 31));
        char name[32] = {};
        std::memcpy(name, l.name, name_length);
        const int32_t point[2] = {l.point[0], l.point[1]};
        return stored(t.set_array(kLayerName, OTiffAscii, name_length + 1, name)) &&
               stored(t.set_array(kPoint, OTiffLong, 2, point)) &&
               stored(t.set_value(kIndent, OTiffShort, l.indent)) &&
               stored(t.set_value(kVisible, OTiffShort, l.visible)) &&
               stored(t.set_value(kProtect, OTiffShort, l.protect)) &&
               stored(t.set_value(kLayerType, OTiffLong, uint32_t(l.layer_type))) &&
               stored(t.set_value(kOpacity, OTiffLong, uint32_t(l.opacity))) &&
               stored(t.set_value(kComposite, OTiffLong, uint32_t(l.composite))) &&
               stored(t.set_value(kLength, OTiffLong, uint32_t(l.length)));
    }
    case dWoxImageStructPage:
        return put_block(kImageStruct, *image_struct_);
    case dWoxTextStructPage:
        return put_block(kTextStruct, *text_struct_);
    case dWoxPseudoStructPage:
        return put_block(kPseudoStruct, *pseudo_struct_);
    case dWoxMaskPage: {
        const int32_t position[2] = {mask_->position[0], mask_->position[1]};
        return stored(t.set_array(kMaskPosition, OTiffLong, 2, position));
    }
    default:
        return true;
    }
}

bool dWOXImageFile::write_page(OTiffWtr& writer, const dImage& image) {
    // The tags come first, and a failure there stops before any raster is written.
    return fill_private_table(writer) && dTIFImageFile::write_image(writer, image, compression_);
}

// This overload and the four below only turn their source into an InputData; the page checks
// belong in the stream overload alone. The inner call passes an InputData*, an exact match for
// that overload, so it does not come back here.
int dWOXImageFile::read_imageinfo(dImageInfo& info, const unsigned char* data, int length,
                                  int page) {
    return dReadFrom(data, length, [&](InputData* in) { return read_imageinfo(info, in, page); });
}

int dWOXImageFile::read_imageinfo(dImageInfo& info, HANDLE handle, int page) {
    return dReadFrom(handle, [&](InputData* in) { return read_imageinfo(info, in, page); });
}

int dWOXImageFile::read_imageinfo(dImageInfo& info, int descriptor, int page) {
    return dReadFrom(descriptor, [&](InputData* in) { return read_imageinfo(info, in, page); });
}

int dWOXImageFile::read_imageinfo(dImageInfo& info, FILE* file, int page) {
    return dReadFrom(file, [&](InputData* in) { return read_imageinfo(info, in, page); });
}

int dWOXImageFile::read_imageinfo(dImageInfo& info, const char* path, int page) {
    return dReadFrom(path, [&](InputData* in) { return read_imageinfo(info, in, page); });
}
