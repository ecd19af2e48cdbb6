#include "fpx_storage.h"

#include <cstdio>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>
#include <unistd.h>

namespace fpx {

namespace {

std::string temporary_name(const char* path) {
    return std::string(path) + ".fpx-" + std::to_string(getpid()) + ".tmp";
}

bool read_child(GsfInfile* root, const std::string& name, size_t limit, Bytes& out) {
    GsfInput* child = gsf_infile_child_by_name(root, name.c_str());
    if (!child) return false;
    const gsf_off_t size = gsf_input_size(child);
    bool ok = size >= 0 && size_t(size) <= limit;
    if (ok) {
        out.resize(size_t(size));
        ok = size == 0 || gsf_input_read(child, size_t(size), out.data()) != nullptr;
    }
    g_object_unref(child);
    return ok;
}

} // namespace

bool read_streams(const char* path, const std::vector<std::string>& names, size_t limit,
                  std::vector<Bytes>& out) {
    GError* error = nullptr;
    GsfInput* input = gsf_input_stdio_new(path, &error);
    if (!input) {
        g_clear_error(&error);
        return false;
    }
    // No stream can be larger than the file that holds it, whatever its entry claims.
    const gsf_off_t file_size = gsf_input_size(input);
    if (file_size >= 0 && size_t(file_size) < limit) limit = size_t(file_size);
    GsfInfile* root = gsf_infile_msole_new(input, &error);
    g_object_unref(input);
    if (!root) {
        g_clear_error(&error);
        return false;
    }
    out.assign(names.size(), Bytes());
    bool ok = true;
    for (size_t i = 0; ok && i < names.size(); ++i)
        ok = read_child(root, names[i], limit, out[i]);
    g_object_unref(root);
    return ok;
}

bool write_streams(const char* path, const std::vector<Stream>& streams) {
    const std::string temporary = temporary_name(path);
    GError* error = nullptr;
    GsfOutput* output = gsf_output_stdio_new(temporary.c_str(), &error);
    if (!output) {
        g_clear_error(&error);
        return false;
    }
    GsfOutfile* root = gsf_outfile_msole_new(output);
    bool ok = root != nullptr;
    for (size_t i = 0; ok && i < streams.size(); ++i) {
        GsfOutput* child = gsf_outfile_new_child(root, streams[i].first.c_str(), FALSE);
        ok = child && gsf_output_write(child, streams[i].second.size(), streams[i].second.data());
        if (child) {
            ok = gsf_output_close(child) && ok;
            g_object_unref(child);
        }
    }
    if (root) {
        ok = gsf_output_close(GSF_OUTPUT(root)) && ok;
        g_object_unref(root);
    }
    // Closing the compound file closes the file under it too.
    if (!gsf_output_is_closed(output)) ok = gsf_output_close(output) && ok;
    g_object_unref(output);
    if (ok) ok = std::rename(temporary.c_str(), path) == 0;
    if (!ok) std::remove(temporary.c_str());
    return ok;
}

bool can_create(const char* path) {
    const std::string temporary = temporary_name(path);
    std::FILE* probe = std::fopen(temporary.c_str(), "wb");
    if (!probe) return false;
    std::fclose(probe);
    std::remove(temporary.c_str());
    return true;
}

} // namespace fpx
