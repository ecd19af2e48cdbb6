/*
 * Keeps an owned, growing array of pointers to chunk records, each with its own copy of the data.
 * The add overloads and the copying operations all end in the first add_pchunk, which links a
 * record only once it is complete. The valid flag is separate from the count: adding sets it,
 * reset clears it and delete_all leaves it alone.
 */
#include "formats/png/png_private_chunk.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/status/status.h"

dPNGPrivateChunk::dPNGPrivateChunk(const dPNGPrivateChunk& other) : dPNGAncillaryChunk() {
    if (other.valid_) set_pchunks(&other);
}

dPNGPrivateChunk& dPNGPrivateChunk::operator=(const dPNGPrivateChunk& other) {
    if (this == &other) return *this;
    if (other.valid_)
        set_pchunks(&other);
    else
        reset();
    return *this;
}

dPNGPrivateChunk::~dPNGPrivateChunk() {
    delete_all();
}

int dPNGPrivateChunk::reset() {
    delete_all();
    valid_ = 0;
    return 0;
}

void dPNGPrivateChunk::delete_all() {
    for (int i = count_ - 1; i >= 0; --i) {
        std::free(entries_[i]->data);
        delete entries_[i];
    }
    std::free(entries_);
    entries_ = nullptr;
    count_ = capacity_ = 0;
}

bool dPNGPrivateChunk::add_pchunk(const char name[4], const void* data, int length) {
    if (length < 0 || (length > 0 && !data)) return false;
    if (count_ == capacity_) {
        int capacity = capacity_ < 4 ? 4 : capacity_ * 2;
        if (capacity_ > INT_MAX / 2) return false;
        // The result goes to a separate pointer because a failed realloc leaves the old array
        // allocated and still owned by the list.
        auto* grown = static_cast<dPNGpChunk**>(
            std::realloc(entries_, sizeof(dPNGpChunk*) * size_t(capacity)));
        if (!grown) return false;
        entries_ = grown;
        capacity_ = capacity;
    }
    auto* entry = new (std::nothrow) dPNGpChunk;
    if (!entry) return false;
    std::memcpy(entry->name, name, 4);
    if (length > 0) {
        entry->data = static_cast<unsigned char*>(std::malloc(size_t(length)));
        if (!entry->data) {
            delete entry;
            return false;
        }
        std::memcpy(entry->data, data, size_t(length));
        entry->length = length;
    }
    // The list takes ownership only here, so the failures above leave its entries and count as
    // they were.
    entries_[count_++] = entry;
    valid_ = 1;
    return true;
}

bool dPNGPrivateChunk::add_pchunk(const dPNGpChunk* chunk) {
    if (!chunk) return false;
    return add_pchunk(reinterpret_cast<const char*>(chunk->name), chunk->data, chunk->length);
}

bool dPNGPrivateChunk::add_pchunk(const xpng_pchunk_struct* chunk) {
    if (!chunk || chunk->size > uint32_t(INT_MAX)) return false;
    return add_pchunk(reinterpret_cast<const char*>(chunk->name), chunk->data, int(chunk->size));
}

int dPNGPrivateChunk::set_pchunks(const dPNGPrivateChunk* other) {
    // Must come before reset, which would delete the very entries to be copied.
    if (other == this) {
        valid_ = 1;
        return 0;
    }
    reset();
    if (!other) return 0;
    for (int i = 0; i < other->count_; ++i) {
        // A partial copy is discarded, so the list ends up either complete or empty and invalid.
        if (!add_pchunk(other->entries_[i])) {
            reset();
            return dErrNoMemory;
        }
    }
    // Matters when other has no entries: add_pchunk never ran, yet the result is a valid empty
    // list.
    valid_ = 1;
    return 0;
}

const dPNGpChunk* dPNGPrivateChunk::pchunk(int i) const {
    return i >= 0 && i < count_ ? entries_[i] : nullptr;
}

const dPNGpChunk* dPNGPrivateChunk::pchunk(const unsigned char name[4]) const {
    if (!name) return nullptr;
    for (int i = 0; i < count_; ++i)
        if (std::memcmp(entries_[i]->name, name, 4) == 0) return entries_[i];
    return nullptr;
}
