/*
 * Copies and frees the data behind the page records. Only the image name and the opaque blocks own
 * memory, so the layer and mask records are copied by plain assignment, while dWoxInfo pairs each
 * name it allocates with a free in Reset or in the next Save_ImageName.
 */
#include "formats/wox/wox_records.h"

#include <cstdlib>
#include <cstring>

dWoxInfo::dWoxInfo() : _SWoxInfo() {}

// The base is zeroed first because Save frees the present name, which has to be null by then.
dWoxInfo::dWoxInfo(const dWoxInfo& other) : _SWoxInfo() {
    Save(&other);
}

dWoxInfo& dWoxInfo::operator=(const dWoxInfo& other) {
    if (this != &other) Save(&other);
    return *this;
}

bool dWoxInfo::Save(const _SWoxInfo* source) {
    if (!source) return false;
    if (source == this) return true;
    Reset();
    _SWoxInfo fields = *source;
    // Without this the object would hold the source's pointer, and Save_ImageName would free the
    // source's text.
    fields.image_name = {0, nullptr};
    static_cast<_SWoxInfo&>(*this) = fields;
    const _SWoxText& name = source->image_name;
    return !name.text || name.length == 0 || Save_ImageName(name.text, int(name.length));
}

bool dWoxInfo::Save_ImageName(const char* text, int length) {
    std::free(image_name.text);
    image_name = {0, nullptr};
    // Length 0 clears the name and succeeds; null text with another length, or a negative length,
    // fails.
    if (!text || length <= 0) return length == 0;
    // One byte more than asked keeps a name without a NUL of its own terminated.
    auto* copy = static_cast<char*>(std::calloc(size_t(length) + 1, 1));
    if (!copy) return false;
    std::memcpy(copy, text, size_t(length));
    image_name = {uint32_t(length), copy};
    return true;
}

bool dWoxInfo::Save_ImageName(const char* text) {
    return text && Save_ImageName(text, int(std::strlen(text) + 1));
}

void dWoxInfo::Reset() {
    std::free(image_name.text);
    static_cast<_SWoxInfo&>(*this) = _SWoxInfo();
}

bool dWoxLayer::Save(const _SWoxLayer* source) {
    if (!source) return false;
    static_cast<_SWoxLayer&>(*this) = *source;
    return true;
}

void dWoxLayer::Reset() {
    static_cast<_SWoxLayer&>(*this) = _SWoxLayer();
}

bool dWoxMask::Save(const _SWoxMask* source) {
    if (!source) return false;
    static_cast<_SWoxMask&>(*this) = *source;
    return true;
}

void dWoxMask::Reset() {
    static_cast<_SWoxMask&>(*this) = _SWoxMask();
}

bool dWoxStruct::Save(const _SWoxStruct* source) {
    return source && Save_info(source->data, source->length);
}

bool dWoxStruct::Save_info(const void* data, int32_t length) {
    if (length < 0 || (!data && length > 0)) return false;
    return block_.assign(data, length);
}
