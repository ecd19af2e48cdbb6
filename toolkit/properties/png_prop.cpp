/*
 * Keeps the interlace flag, text entries and private chunks of a PNG file, and looks entries up by
 * key. The two lists start out null and are created by ensure_text and ensure_pchunks when
 * something is first stored, so the lookups treat a null list as having no match.
 * add_private_chunk and find_private_chunk share one layout, key, NUL, value, and must be changed
 * together.
 */
#include "toolkit/properties/png_prop.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "formats/png/png_image_info.h"

vPngProp::~vPngProp() {
    delete text_;
    delete pchunks_;
}

bool vPngProp::ensure_text() {
    if (!text_) text_ = new (std::nothrow) dPNGtextChunk;
    return text_ != nullptr;
}

bool vPngProp::ensure_pchunks() {
    if (!pchunks_) pchunks_ = new (std::nothrow) dPNGPrivateChunk;
    return pchunks_ != nullptr;
}

bool vPngProp::init_from_info(const dImageInfo* info) {
    if (!vImageProp::init_from_info(info)) return false;
    if (info->type() != dFilePNG) return true;
    const auto* png = static_cast<const dPNGImageInfo*>(info);
    interlace = png->interlace_type == 1;
    // A list that cannot be allocated is passed over, and the call still succeeds.
    if (ensure_text()) text_->set_value(png->text.text(), png->text.num_text());
    if (ensure_pchunks()) pchunks_->set_pchunks(&png->pchunks);
    return true;
}

bool vPngProp::copy_from(const vImageProp* other) {
    if (!vImageProp::copy_from(other)) return false;
    if (other->kind() != vPropPng) return true;
    const auto* png = static_cast<const vPngProp*>(other);
    interlace = png->interlace;
    if (png->text_ && ensure_text()) text_->set_value(png->text_->text(), png->text_->num_text());
    if (png->pchunks_) {
        if (ensure_pchunks()) pchunks_->set_pchunks(png->pchunks_);
    } else if (pchunks_) {
        // Emptied rather than deleted, so a pointer obtained from private_chunks() stays valid.
        pchunks_->delete_all();
    }
    return true;
}

const char* vPngProp::get_text(const char* key) const {
    if (!text_ || !key) return nullptr;
    for (int i = 0; i < text_->num_text(); ++i) {
        const dPNGText& entry = text_->text()[i];
        const char* entry_key = entry.key;
        // The search ends at the first match, so a later entry with the same key is not reached.
        if (entry_key && std::strcmp(entry_key, key) == 0) return entry.text;
    }
    return nullptr;
}

bool vPngProp::set_text(const char* key, const char* text) {
    if (!key || !text || !ensure_text()) return false;
    dPNGText entry;
    entry.key = key;
    entry.text = text;
    // add_value reports success as 0.
    return text_->add_value(&entry) == 0;
}

bool vPngProp::add_private_chunk(const char type[4], const char* key, const void* value,
                                 int length) {
    if (!type || !key || length < 0 || (length > 0 && !value)) return false;
    size_t key_length = std::strlen(key);
    // Key "Zoom" with a 4-byte value makes 4 + 1 + 4 = 9 bytes.
    size_t total = key_length + 1 + size_t(length);
    // The total is passed on as an int and must fit one.
    if (total > size_t(INT32_MAX)) return false;
    auto* payload = static_cast<uint8_t*>(std::malloc(total));
    if (!payload) return false;
    // The extra byte is the key's terminator, which serves as the separator.
    std::memcpy(payload, key, key_length + 1);
    if (length > 0) std::memcpy(payload + key_length + 1, value, size_t(length));
    bool added = ensure_pchunks() && pchunks_->add_pchunk(type, payload, int(total));
    std::free(payload);
    return added;
}

bool vPngProp::find_private_chunk(const char type[4], const char* key, vBlob* value) const {
    if (!pchunks_ || !type || !key) return false;
    size_t key_length = std::strlen(key);
    for (int i = 0; i < pchunks_->num_pchunk(); ++i) {
        const dPNGpChunk* chunk = pchunks_->pchunk(i);
        // The sign is tested before the cast, because a negative length would turn into a huge
        // size_t. The minimum of key_length + 1 keeps the key comparison and the NUL test below
        // inside the data.
        if (!chunk || std::memcmp(chunk->name, type, 4) != 0 || chunk->length < 0 ||
            size_t(chunk->length) < key_length + 1 || !chunk->data)
            continue;
        // The NUL test keeps key "Zoo" from matching a chunk written for "Zoom".
        if (std::memcmp(chunk->data, key, key_length) != 0 || chunk->data[key_length] != 0)
            continue;
        // For a 9-byte chunk with key "Zoom", the value is the 9 - 4 - 1 = 4 bytes from offset 5.
        if (value) value->assign(chunk->data + key_length + 1, chunk->length - int(key_length) - 1);
        return true;
    }
    return false;
}
