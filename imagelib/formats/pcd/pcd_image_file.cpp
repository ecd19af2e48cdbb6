#include "formats/pcd/pcd_image_file.h"

#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "core/io/outside_file.h"
#include "core/io/stream_overloads.h"
#include "core/model/image_ptr.h"
#include "core/model/progress.h"
#include "formats/pcd/pcd_library.h"

namespace {

/// What the library's callbacks share during one read.
struct ReadContext {
    const dMonitorArg* monitor = nullptr;
    std::optional<dProgress> progress;
    bool started = false;
    int go_on = 1;
};

int16_t on_progress(int16_t current, int16_t total, void* user) {
    auto* c = static_cast<ReadContext*>(user);
    if (!c->started) {
        c->started = true;
        if (c->monitor->callback) {
            c->progress.emplace(dPCDReadProgressId, total, c->monitor);
            c->go_on = c->progress->set_position(0) != 0;
        }
    }
    if (c->go_on && c->progress) c->go_on = c->progress->set_position(current) != 0;
    return int16_t(c->go_on);
}

int32_t on_abort(void* user) {
    return static_cast<ReadContext*>(user)->go_on ? 0 : 1;
}

/// The library reports orientations in pairs; the member of the pair asks it to deliver
/// the picture upright.
int32_t upright(int32_t code) {
    return code >= 0 && code < 8 ? code ^ 1 : code;
}

int choose_resolution(int request, int32_t mask) {
    if (request < 0) {
        for (int i = 6; i >= 0; --i)
            if (mask & (1 << i)) return i;
        return 3;
    }
    return request <= 6 && (mask & (1 << request)) ? request : 3;
}

/// An open library handle, closed on every path. The library opens the file by its path,
/// while it is held open here (see dHeldFile).
class OpenPac {
  public:
    OpenPac(const dPcdCalls& calls, const char* path) : calls_(calls), held_(path) {
        std::string copy(path); // the library takes a writable path
        opened_ = held_.held() && calls_.open(copy.data(), &handle_) == 0;
    }
    ~OpenPac() {
        if (opened_) calls_.close(handle_);
    }
    OpenPac(const OpenPac&) = delete;
    OpenPac& operator=(const OpenPac&) = delete;

    bool opened() const { return opened_; }
    int32_t handle() const { return handle_; }

    /// The size of the selected resolution.
    void size(int& width, int& height) const {
        int16_t rect[4] = {};
        calls_.rect(handle_, rect);
        width = int16_t(rect[3] - rect[1]);
        height = int16_t(rect[2] - rect[0]);
    }

  private:
    const dPcdCalls& calls_;
    dHeldFile held_;
    int32_t handle_ = 0;
    bool opened_ = false;
};

} // namespace

int dPCDImageFile::read(const char* path, int resolution) {
    const dPcdCalls* calls = dPcdLibrary();
    if (!path || !calls) return set_error(dErrOpen);
    // Only a file is handed to the library, which reads a device or a pipe as one.
    if (int code = dRegularFileCheck(path)) return set_error(code);
    OpenPac pac(*calls, path);
    if (!pac.opened()) return set_error(dErrOpen);
    const int32_t h = pac.handle();
    int32_t model = 0, channels = 0, orientation = 0, mask = 0, stored = 0;
    calls->get_format(h, &model, &channels);
    calls->set_format(h, model, channels + 1);
    calls->get_orientation(h, &orientation);
    calls->set_orientation(h, upright(orientation));
    calls->resolutions(h, &mask, &stored);
    const int chosen = choose_resolution(resolution, mask);

    release_image();
    dDirectImagePtr decoded(new (std::nothrow) dDirectImage);
    if (!decoded) return set_error(dErrNoMemory);
    calls->select(h, chosen);
    int width = 0, height = 0;
    pac.size(width, height);
    if (int rc = decoded->set_dimension(width, height, nullptr); rc != 0) return set_error(rc);
    std::memset(decoded->buffer(), 0xFF, size_t(decoded->size()));
    // The library writes `row` bytes a row: anything but the image's own row size would
    // write beside the rows.
    int32_t row = 0;
    calls->row_size(h, width, &row);
    if (row != decoded->line_size()) return set_error(dErrRead);

    auto* context = new (std::nothrow) ReadContext;
    if (!context) return set_error(dErrNoMemory);
    context->monitor = monitor_arg();
    calls->set_progress(h, on_progress, context);
    calls->set_abort(h, on_abort, context);
    const int16_t result = calls->read(h, 0, decoded->buffer(), row);
    const bool done = result == 0 && context->go_on;
    delete context;
    if (!done) return set_error(dErrRead);
    reset_error();
    const int bytes = decoded->line_size() * decoded->height();
    adopt_image(decoded.release());
    return bytes;
}

int dPCDImageFile::read_imageinfo(dImageInfo& info, const char* path) {
    const dPcdCalls* calls = dPcdLibrary();
    if (!path || !calls || dRegularFileCheck(path) != dOk) return dErrOpen;
    OpenPac pac(*calls, path);
    if (!pac.opened()) return dErrOpen;
    int width = 0, height = 0;
    pac.size(width, height);
    info.file_type = dFilePCD;
    info.screen_width = info.width = width;
    info.screen_height = info.height = height;
    info.x_offset = info.y_offset = 0;
    info.bit_count = 24;
    info.compression = 0;
    return dOk;
}
