/*
 * Holds at most one loader and sends the loading, changing and saving of an image through it.
 * Loads from a file, memory or container start with a fresh loader and report through loaded; GIF,
 * PNG, BMP and container saves report through saved. Both leave a code, a status and a
 * load-or-save mark, from which failure_cause later picks its text. Questions go through loader(),
 * which answers with a shared empty loader when there is none, while changes test loader_ first.
 * The monitor belongs to the caller and is handed on again before each save.
 */
#include "toolkit/v_image_handle.h"

#include <new>
#include <sys/stat.h>

#include "core/model/colormap.h"
#include "core/model/image.h"
#include "platform/files/cfile.h"
#include "toolkit/display/kro_dib.h"
#include "toolkit/status_code.h"
#include "toolkit/v_generic.h"

// The old image goes before the new loader is made, so a load that fails does not bring it back.
// Null means out of memory, and callers pass that on as a failed load.
vGeneric* vImageHandle::new_loader(const dMonitorArg* monitor) {
    release();
    loader_ = new (std::nothrow) vGeneric;
    if (loader_) loader_->set_monitor(monitor);
    return loader_;
}

// Call it right after new_loader: a missing loader is then taken as a failed allocation. The
// failed loader is kept, because failure_cause still asks it for details.
bool vImageHandle::loaded(bool ok) {
    int code = dOk;
    if (!ok) code = loader_ ? loader_->last_error() : dErrNoMemory;
    // A failure whose step kept no code still reads as a failure.
    error_ = ok || code != dOk ? code : dErrFailure;
    status_ = vStatusToCode(error_);
    loading_ = true;
    return ok;
}

// A negative result is itself the library's code, while 0 sends the question to the loader.
// Without a loader, saved(0) records dErrNoImage and returns 0.
int vImageHandle::saved(int result) {
    int code = dOk;
    if (result <= 0) code = result < 0 ? result : loader_ ? loader_->last_error() : dErrNoImage;
    error_ = result > 0 || code != dOk ? code : dErrFailure;
    status_ = vStatusToCode(error_);
    loading_ = false;
    return result;
}

// The most specific cause comes first. The texts for an unknown format and a refused open apply
// only after a load; the same codes from a save get the library's general text.
std::string vImageHandle::failure_cause() const {
    if (error_ == dErrNoMemory && !memory_shortfall().empty()) return memory_shortfall();
    // The loader fails as unsupported only when none of its readers recognised the bytes.
    if (loading_ && error_ == dErrUnsupported) return vNotAPicture;
    // An open refused by the file itself says why (another program holding it).
    if (loading_ && error_ == dErrOpen && loader_ && loader_->open_error() != 0)
        return platform::OpenFailureText(loader_->open_error());
    return vErrorText(error_);
}

// Resetting the pointer makes a second release harmless. Pointers got earlier from properties() or
// loader_to_change() are dead after this.
void vImageHandle::release() {
    delete loader_;
    loader_ = nullptr;
}

bool vImageHandle::load_file(const char* path) {
    vGeneric* loader = new_loader(monitor_);
    if (!loaded(loader && loader->read_file(path))) return false;
    struct stat info {};
    // The length is recorded only after a successful read, and is 0 when stat fails.
    loader->set_file_size(::stat(path, &info) == 0 ? int(info.st_size) : 0);
    return true;
}

bool vImageHandle::load_true_colour_file(const char* path) {
    vGeneric* loader = new_loader(monitor_);
    // The wish has to be set before read_file, as it affects how the pixels are decoded.
    if (loader) loader->set_true_colour(true);
    if (!loaded(loader && loader->read_file(path))) return false;
    struct stat info {};
    loader->set_file_size(::stat(path, &info) == 0 ? int(info.st_size) : 0);
    return true;
}

// The text belongs to the current loader, so copy it before the next load or release.
const std::string& vImageHandle::memory_shortfall() const {
    return loader().memory_shortfall();
}

bool vImageHandle::load_memory(const char* data, int size) {
    vGeneric* loader = new_loader(monitor_);
    return loaded(loader && loader->read_memory(data, size));
}

bool vImageHandle::load_from_mimg(platform::CFile* file, int index) {
    vGeneric* loader = new_loader(monitor_);
    return loaded(loader && loader->read_mimg(file, index));
}

// The previous image is released first and is gone even when the new one is refused. The loader
// starts without a monitor until a later call hands on the handle's.
bool vImageHandle::set_image(dImage* image, int transparency, int x, int y, int screen_width,
                             int screen_height) {
    vGeneric* loader = new_loader(nullptr);
    return loader && loader->set_image(image, transparency, x, y, screen_width, screen_height);
}

// The result of assign is not needed: copying an empty handle gives an empty one. monitor_ stays
// null here, so the next save replaces the monitor that assign gave the loader.
vImageHandle::vImageHandle(const vImageHandle& other) {
    assign(other);
    spare_ = other.spare_;
}

bool vImageHandle::assign(const vImageHandle& other) {
    // Must come before release, which would otherwise free the very image to be copied.
    if (&other == this) return loader().is_loaded();
    release();
    // An empty loader is not loaded, so past this test other.loader_ is not null and may be
    // dereferenced below.
    if (!other.loader().is_loaded()) return false;
    vGeneric* loader = new_loader(other.monitor_);
    if (!loader || !loader->assign(*other.loader_)) {
        release();
        return false;
    }
    return true;
}

// Works on the caller's image. With 16 entries and none of flag 0, the colormap grows to 17 and
// index 16 becomes the transparent one; without a colormap it gets one of a single entry.
bool vImageHandle::ready_transparent_entry(dPseudoImage* image) const {
    const dColormap* map = image->colormap();
    const int count = map ? map->size() : 0;
    for (int i = 0; i < count; ++i)
        if ((*map)[i].flag == 0) return true;
    // A full colormap has no room for another entry; it passes unchanged and counts as success.
    if (count >= 256) return true;
    dColormap grown(count + 1);
    // A size other than the one asked for means that the larger colormap could not be made.
    if (grown.size() != count + 1) return false;
    for (int i = 0; i < count; ++i)
        grown[i] = (*map)[i];
    // The colour is split from the top byte down: 0x0000FF gives 0, 0, 255. The 0 after them is
    // the flag that marks the entry as transparent.
    const uint32_t c = uint32_t(added_entry_colour_);
    grown[count] = {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 0, int16_t(count)};
    return image->set_colormap(grown) == 0;
}

bool vImageHandle::set_palette_image(dPseudoImage* image, int mode, int left, int top,
                                     int screen_width, int screen_height) {
    // This step may already have enlarged the caller's colormap when a later one fails; only the
    // handle's own image is sure to be unchanged then.
    if (!image || (mode != vTransparencyOpaque && !ready_transparent_entry(image))) return false;
    // The new loader is complete before the old one goes, so a failure keeps the old image.
    auto* loader = new (std::nothrow) vGeneric;
    if (!loader) return false;
    loader->set_monitor(monitor_);
    if (!loader->set_palette_image(image, mode, left, top, screen_width, screen_height)) {
        delete loader;
        return false;
    }
    release();
    loader_ = loader;
    return true;
}

// The empty loader is made on first use and shared by all handles; being const, it cannot be given
// an image through this reference.
const vGeneric& vImageHandle::loader() const {
    static const vGeneric empty;
    return loader_ ? *loader_ : empty;
}

int vImageHandle::width() const {
    int w, h;
    loader().size(w, h);
    return w;
}

int vImageHandle::height() const {
    int w, h;
    loader().size(w, h);
    return h;
}

vImageProp* vImageHandle::properties() const {
    // Only a real loader can be valid, so loader_ is not null where it is used here.
    return loader().is_valid() ? loader_->properties() : nullptr;
}

int vImageHandle::file_kind() const {
    return loader().is_valid() ? loader_->file_kind() : 0;
}

// Stored even without a loader, so that the next load gets it. The handle does not own the
// monitor, which must outlive its use.
void vImageHandle::set_monitor(const dMonitorArg* monitor) {
    monitor_ = monitor;
    if (loader_) loader_->set_monitor(monitor);
}

bool vImageHandle::set_transparent_color(int colour) {
    // The colour is kept before the loader is tested, so it counts for a later set_palette_image
    // even when this call answers false.
    set_added_entry_color(colour);
    return loader_ && loader_->set_transparent_color(colour);
}

bool vImageHandle::reduce_colors(int colours, bool keep_transparency, int dither, int palette,
                                 int count, const unsigned char* entries) {
    if (!loader_) return false;
    loader_->set_monitor(monitor_);
    // The handle refuses counts such as 1 or 257 itself, before the loader sees them.
    if (colours < 2 || colours > 256) return false;
    return loader_->reduce_colors(colours, keep_transparency, dither, palette, count, entries);
}

int vImageHandle::save_gif(const char* path, const vGifProp* prop) {
    if (!loader_) return saved(0);
    // Set again for each save, because the loader may have come from set_image or assign with a
    // different monitor.
    loader_->set_monitor(monitor_);
    return saved(loader_->save_gif(path, prop));
}

int vImageHandle::save_gif(platform::CFile* file, const vGifProp* prop) {
    if (!loader_) return saved(0);
    loader_->set_monitor(monitor_);
    return saved(loader_->save_gif(file, prop));
}

int vImageHandle::save_jpeg(const char* path, const vJpegProp* prop) {
    if (!loader_) return 0;
    loader_->set_monitor(monitor_);
    return loader_->save_jpeg(path, prop);
}

int vImageHandle::save_jpeg(platform::CFile* file, const vJpegProp* prop) {
    if (!loader_) return 0;
    loader_->set_monitor(monitor_);
    return loader_->save_jpeg(file, prop);
}

int vImageHandle::save_png(const char* path, const vPngProp* prop) {
    if (!loader_) return saved(0);
    loader_->set_monitor(monitor_);
    return saved(loader_->save_png(path, prop));
}

int vImageHandle::save_png(platform::CFile* file, const vPngProp* prop) {
    if (!loader_) return saved(0);
    loader_->set_monitor(monitor_);
    return saved(loader_->save_png(file, prop));
}

int vImageHandle::save_bmp(const char* path, const vImageProp* prop) {
    if (!loader_) return saved(0);
    loader_->set_monitor(monitor_);
    return saved(loader_->save_bmp(path, prop));
}

int vImageHandle::append_to_mimg(platform::CFile* file, const vPngProp* prop, int kind) {
    if (!loader_) return saved(0);
    loader_->set_monitor(monitor_);
    // The loader accepts only vFilePNG as kind and fails any other with dErrInvalidArg, which
    // saved then records.
    return saved(loader_->append_to_mimg(file, prop, kind));
}
