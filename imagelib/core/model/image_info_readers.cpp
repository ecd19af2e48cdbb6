#include "core/model/image_info_readers.h"

namespace {

// Constant-initialised, so it is empty before any format's registration object runs,
// whatever order the library's static objects are built in.
constexpr int table_size = dFilePNG + 1;
dImageInfoReader readers[table_size] = {};
dImageInfoReader header_readers[table_size] = {};

} // namespace

bool dRegisterImageInfoReader(int file_type, dImageInfoReader reader, dImageInfoReader header) {
    if (file_type < 0 || file_type >= table_size) return false;
    readers[file_type] = reader;
    header_readers[file_type] = header;
    return true;
}

dImageInfoReader dFindImageInfoReader(int file_type) {
    if (file_type < 0 || file_type >= table_size) return nullptr;
    return readers[file_type];
}

dImageInfoReader dFindImageHeaderReader(int file_type) {
    if (file_type < 0 || file_type >= table_size) return nullptr;
    return header_readers[file_type] ? header_readers[file_type] : readers[file_type];
}
