#include "fpx/fpx_storage.h"

#include <cstdio>
#include <fcntl.h>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/safe_save/safe_save.h"
#include "fpx/fpx_directory.h"

namespace fpx {

namespace {

/// The entry at path below root with its own reference (the root itself for an empty
/// path), or null.
GsfInput* entry(GsfInfile* root, const Path& path) {
    GsfInput* at = GSF_INPUT(g_object_ref(root));
    for (const std::string& name : path) {
        GsfInput* next =
            GSF_IS_INFILE(at) ? gsf_infile_child_by_name(GSF_INFILE(at), name.c_str()) : nullptr;
        g_object_unref(at);
        if (!next) return nullptr;
        at = next;
    }
    return at;
}

bool write_children(GsfOutfile* parent, const Node& node) {
    bool ok = true;
    for (size_t i = 0; ok && i < node.children.size(); ++i) {
        const Node& child = node.children[i];
        GsfOutput* out = gsf_outfile_new_child(parent, child.name.c_str(), child.storage);
        if (!out) return false;
        if (child.storage) {
            ok = gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(out), child.class_id.data()) &&
                 write_children(GSF_OUTFILE(out), child);
        } else {
            ok = child.data.empty() || gsf_output_write(out, child.data.size(), child.data.data());
        }
        ok = gsf_output_close(out) && ok;
        g_object_unref(out);
    }
    return ok;
}

} // namespace

StorageReader::~StorageReader() {
    if (root_) g_object_unref(root_);
}

StorageReader::Opened StorageReader::open(const char* path) {
    if (!path || root_) return Opened::No;
    // O_NONBLOCK keeps the open from waiting for a FIFO's writer or a lease's break; the
    // descriptor then reads as an ordinary one, and only a regular file is read at all.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return Opened::No;
    struct stat about {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &about) != 0 || !S_ISREG(about.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return Opened::No;
    }
    // libgsf reads the directory by one recursive call per entry: the bounds are checked
    // first, on the file's own sectors.
    if (check_directory(fd, uint64_t(about.st_size)) == DirectoryCheck::Damaged) {
        ::close(fd);
        return Opened::Damaged;
    }
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        ::close(fd);
        return Opened::No;
    }
    // The input closes the stream when it goes.
    GsfInput* input = gsf_input_stdio_new_FILE(path, file, FALSE);
    if (!input) {
        std::fclose(file);
        return Opened::No;
    }
    const gsf_off_t size = gsf_input_size(input);
    file_size_ = size > 0 ? size_t(size) : 0;
    GError* error = nullptr;
    GsfInfile* root = gsf_infile_msole_new(input, &error);
    g_object_unref(input);
    if (!root) {
        g_clear_error(&error);
        return Opened::No;
    }
    root_ = root;
    return Opened::Yes;
}

bool StorageReader::class_id(const Path& storage, ClassId& out) const {
    if (!root_) return false;
    GsfInput* at = entry(static_cast<GsfInfile*>(root_), storage);
    const bool ok = at && GSF_IS_INFILE_MSOLE(at) &&
                    gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(at), out.data());
    if (at) g_object_unref(at);
    return ok;
}

bool StorageReader::read(const Path& stream, size_t limit, Bytes& out) const {
    if (!root_ || stream.empty()) return false;
    GsfInput* at = entry(static_cast<GsfInfile*>(root_), stream);
    if (!at) return false;
    const gsf_off_t size = gsf_input_size(at);
    bool ok = !GSF_IS_INFILE(at) || gsf_infile_num_children(GSF_INFILE(at)) < 0;
    ok = ok && size >= 0 && size_t(size) <= limit && size_t(size) <= file_size_;
    if (ok) {
        out.resize(size_t(size));
        ok = size == 0 || gsf_input_read(at, size_t(size), out.data()) != nullptr;
    }
    g_object_unref(at);
    return ok;
}

namespace {

/// A stdio stream of its own over the save's temporary file, which closing it closes.
std::FILE* stream_over(const dSafeSave& save) {
    const int fd = save.descriptor() >= 0 ? ::dup(save.descriptor()) : -1;
    std::FILE* file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!file && fd >= 0) ::close(fd);
    return file;
}

} // namespace

bool write_tree(const char* path, const Node& root) {
    dSafeSave save(path);
    std::FILE* file = stream_over(save);
    if (!file) return false;
    // The output closes the stream when it is closed itself.
    GsfOutput* output = gsf_output_stdio_new_FILE(path, file, FALSE);
    GsfOutfile* top = gsf_outfile_msole_new(output);
    bool ok = top != nullptr;
    if (ok)
        ok = gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(top), root.class_id.data()) &&
             write_children(top, root);
    if (top) {
        ok = gsf_output_close(GSF_OUTPUT(top)) && ok;
        g_object_unref(top);
    }
    // Closing the compound file closes the file under it too.
    if (!gsf_output_is_closed(output)) ok = gsf_output_close(output) && ok;
    g_object_unref(output);
    return ok && save.commit() == 0;
}

bool can_create(const char* path) {
    return dSafeSave(path).descriptor() >= 0;
}

} // namespace fpx
