#include "formats/codec/codec_procs.h"

#include <algorithm>
#include <cstring>

#include "core/io/input_data.h"
#include "formats/codec/codec_bridges.h"

namespace {

// The target of a seek from the start, the position or the given end; false on overflow.
bool seek_target(const OMemoryBlock& m, long end, long offset, int whence, long* target) {
    long base = whence == 1 ? m.position : whence == 2 ? end : 0;
    return !__builtin_add_overflow(base, offset, target);
}

// Makes the block hold at least end bytes, growing it to a multiple of the step.
bool reserve(OMemoryBlock& m, long end) {
    if (end <= m.capacity) return true;
    if (!m.grow) return false;
    long step = m.step > 0 ? m.step : 1;
    long rounded;
    if (__builtin_add_overflow(end, step - 1, &rounded)) return false;
    rounded = rounded / step * step;
    auto* grown = static_cast<unsigned char*>(m.grow(m.grow_user, m.data, rounded));
    if (!grown) return false;
    m.data = grown;
    m.capacity = rounded;
    return true;
}

} // namespace

int memory_read(void* block, void* buffer, int length) {
    auto& m = *static_cast<OMemoryBlock*>(block);
    long end;
    if (length <= 0 || __builtin_add_overflow(m.position, static_cast<long>(length), &end) ||
        end > m.length)
        return 0;
    std::memcpy(buffer, m.data + m.position, length);
    m.position = end;
    return length;
}

int memory_write(void* block, const void* buffer, int length) {
    auto& m = *static_cast<OMemoryBlock*>(block);
    long end;
    if (length <= 0 || __builtin_add_overflow(m.position, static_cast<long>(length), &end) ||
        end <= 0 || !reserve(m, end))
        return 0;
    std::memcpy(m.data + m.position, buffer, length);
    m.position = end;
    if (end > m.length) m.length = end;
    return length;
}

long memory_input_seek(void* block, long offset, int whence) {
    auto& m = *static_cast<OMemoryBlock*>(block);
    long target;
    if (!seek_target(m, m.length, offset, whence, &target) || target < 0 || target >= m.length)
        return -1;
    m.position = target;
    return target;
}

long memory_output_seek(void* block, long offset, int whence) {
    auto& m = *static_cast<OMemoryBlock*>(block);
    long target;
    // A block that can grow follows a writer that places its data beyond the end first.
    if (!seek_target(m, m.length, offset, whence, &target) || target < 0 || !reserve(m, target))
        return -1;
    m.position = target;
    if (target > m.length) {
        // The gap reads as zeros, never as stale memory.
        std::memset(m.data + m.length, 0, size_t(target - m.length));
        m.length = target;
    }
    return target;
}

bool OInputProcs::set(void* new_user, OReadProc read, OSeekProc seek) {
    user = new_user;
    read_proc = read;
    seek_proc = seek;
    return read && seek;
}

void OInputProcs::set_memory(const unsigned char* data, long size) {
    // Reading never writes through the pointer; the block type is shared with writing.
    memory = OMemoryBlock{const_cast<unsigned char*>(data), size, size, 0, nullptr, nullptr, 1};
    set(&memory, memory_read, memory_input_seek);
}

int OInputProcs::read(void* buffer, int length) const {
    return read_proc ? read_proc(user, buffer, length) : -1;
}

long OInputProcs::seek(long offset, int whence) const {
    return seek_proc ? seek_proc(user, offset, whence) : -1;
}

bool OInOutProcs::set(void* new_user, OReadProc read, OWriteProc write, OSeekProc seek) {
    user = new_user;
    read_proc = read;
    write_proc = write;
    seek_proc = seek;
    return read && write && seek;
}

void OInOutProcs::set_memory(unsigned char* data, long capacity, long length, void* grow_user,
                             dGrowCallback grow, long step) {
    memory = OMemoryBlock{data, capacity, length, 0, grow_user, grow, step};
    set(&memory, memory_read, memory_write, memory_output_seek);
}

int OInOutProcs::read(void* buffer, int length) const {
    return read_proc ? read_proc(user, buffer, length) : -1;
}

int OInOutProcs::write(const void* buffer, int length) const {
    return write_proc ? write_proc(user, buffer, length) : 0;
}

long OInOutProcs::seek(long offset, int whence) const {
    return seek_proc ? seek_proc(user, offset, whence) : -1;
}

int input_data_read(void* stream, void* buffer, int length) {
    return std::min(static_cast<InputData*>(stream)->read(buffer, length), length);
}

long input_data_seek(void* stream, long offset, int whence) {
    auto* in = static_cast<InputData*>(stream);
    in->seek(offset, whence == 1 || whence == 2 ? whence : 0);
    return in->tell();
}

long input_data_seek_strict(void* stream, long offset, int whence) {
    auto* in = static_cast<InputData*>(stream);
    if (in->seek(offset, whence == 1 || whence == 2 ? whence : 0) < 0) return -1;
    return in->tell();
}

int in_out_data_read(void* stream, void* buffer, int length) {
    return std::min(static_cast<InOutData*>(stream)->read(buffer, length), length);
}

int in_out_data_write(void* stream, const void* buffer, int length) {
    return static_cast<InOutData*>(stream)->write(buffer, length);
}

long in_out_data_seek(void* stream, long offset, int whence) {
    // A refused move must not read as the old position: the writer would then patch or
    // append its bytes at the wrong place and report success.
    auto* io = static_cast<InOutData*>(stream);
    if (io->seek(offset, whence) < 0) return -1;
    return io->tell();
}
