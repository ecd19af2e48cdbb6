#include "toolkit/v_generic.h"
#include "toolkit/v_generic_metafile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>

#include "core/io/file_primitives.h"
#include "core/io/outside_file.h"
#include "core/model/image.h"
#include "core/model/image_file.h"
#include "core/model/image_ptr.h"
#include "formats/bmp/bmp_image_file.h"
#include "formats/gif/gif_image_file.h"
#include "formats/png/png_image_file.h"
#include "formats/png/png_image_info.h"
#include "platform/files/cfile.h"
#include "toolkit/alias/ulm_interface.h"
#include "toolkit/alias/v_alias.h"
#include "toolkit/display/kro_dib.h"
#include "toolkit/gif_page_reader.h"
#include "toolkit/memory/picture_memory.h"
#include "toolkit/mimg/memory_file.h"
#include "toolkit/mimg/mimg_container.h"
#include "toolkit/properties/png_prop.h"
#include "toolkit/vimage.h"
#include "toolkit/xbitmap/w_xbitmap.h"

namespace {

struct FormatReaders {
    vPathReader path = nullptr;
    vMemoryReader memory = nullptr;
};

FormatReaders& readers(int format) {
    // Metafiles are read by the toolkit's own player; the other formats bind themselves.
    static FormatReaders table[vLoaderFormatCount] = {
        {}, {}, {}, {}, {&vReadMetafileFile, &vReadMetafileMemory}};
    return table[format];
}

/// Hands the alias library's progress (per frame) to the loader's monitor as one range.
class MyMonitor : public eIMonitor {
  public:
    explicit MyMonitor(const dMonitorArg* monitor) : monitor_(monitor) {}
    int progress(int current, int total, int frame, int frames) override {
        if (!monitor_ || !monitor_->callback) return 1;
        dMonitorCallData data{0, total * frames, current + total * frame};
        return monitor_->callback(&data, monitor_->user) ? 1 : 0;
    }

  private:
    const dMonitorArg* monitor_;
};

/// Whether a path names a regular file (following links).
/// A descriptor of dOpenForReading's, closed when it goes.
class CheckedFile {
  public:
    explicit CheckedFile(const char* path) : fd_(dOpenForReading(path)) {
        if (fd_ < 0) error_ = errno;
    }
    ~CheckedFile() { dCloseDescriptor(fd_); }
    CheckedFile(const CheckedFile&) = delete;
    CheckedFile& operator=(const CheckedFile&) = delete;
    int fd() const { return fd_; }
    int error() const { return error_; }

  private:
    int fd_;
    int error_ = 0;
};

/// The bytes of a descriptor as a stream, read from where the descriptor is.
class DescriptorBuffer : public std::streambuf {
  public:
    explicit DescriptorBuffer(int fd) : fd_(fd) {}

  protected:
    int_type underflow() override {
        ssize_t n;
        do {
            n = ::read(fd_, buffer_, sizeof buffer_);
        } while (n < 0 && errno == EINTR);
        if (n <= 0) return traits_type::eof();
        setg(buffer_, buffer_, buffer_ + n);
        return traits_type::to_int_type(buffer_[0]);
    }

  private:
    int fd_;
    char buffer_[8192];
};

/// The first bytes of a file an X bitmap's first definition lies in ("#define name_width
/// 16", after a comment at most).
constexpr size_t kXbitmapHead = 4096;

/// Whether the bytes may be an X bitmap: a definition among their first kXbitmapHead.
bool may_be_xbitmap(const char* bytes, size_t size) {
    return std::string_view(bytes, std::min(size, kXbitmapHead)).find("#define") !=
           std::string_view::npos;
}

/// FlashPix files are read only under these exact endings.
bool flashpix_name(const char* path) {
    const size_t n = std::strlen(path);
    if (n < 5) return false;
    const char* end = path + n - 4;
    return !std::strcmp(end, ".FPX") || !std::strcmp(end, ".FPx") || !std::strcmp(end, ".Fpx") ||
           !std::strcmp(end, ".fpx");
}

/// A new toolkit image holding what a file object read: a true-colour image taken over
/// from the file (transparency hint `hint`), or a palette copy of its pseudo image.
vImage* take_from_file(dImageFile& file, int hint, bool use_flags) {
    dImage* image = file.image();
    if (!image) return nullptr;
    auto* held = new (std::nothrow) vImage;
    if (!held) return nullptr;
    const int w = image->width(), h = image->height();
    bool ok = false;
    if (image->type() == dPseudoImageType) {
        ok = held->set_image(static_cast<const dPseudoImage*>(image), hint, use_flags, 0, 0, w, h);
    } else if (image->type() == dDirectImageType && file.remove_image_ownership(false)) {
        dDirectImagePtr taken(static_cast<dDirectImage*>(image));
        ok = held->set_image(taken.get(), hint, 0, 0, w, h);
        if (ok) taken.release();
    }
    if (!ok) {
        delete held;
        return nullptr;
    }
    return held;
}

// The colour types of PNG files whose pixels are grey levels, alone or with an alpha each.
constexpr int png_grey = 0;
constexpr int png_grey_alpha = 4;

/// Whether the file's pseudo image carries an alpha in each pixel: grey + alpha files, and
/// 16-bit grey files with a transparent key, which the library can only compare while it
/// still sees whole samples and so hands over as grey + alpha.
bool png_pixels_carry_alpha(const dPNGImageFile& file) {
    const dImage* image = file.image();
    if (!image || image->type() != dPseudoImageType) return false;
    return file.color_type() == png_grey_alpha ||
           (file.color_type() == png_grey && file.bit_depth() == 16 && file.valid_tRNS());
}

} // namespace

vImage* vImageWithPixelAlpha(const dImageFile& file) {
    const dImage* image = file.image();
    if (!image || image->type() != dPseudoImageType || !image->colormap()) return nullptr;
    const auto& pseudo = *static_cast<const dPseudoImage*>(image);
    const dColormap& map = *pseudo.colormap();
    if (map.size() < 1) return nullptr;
    const int w = pseudo.width(), h = pseudo.height();
    auto direct = std::make_unique<dDirectImage>();
    if (direct->set_dimension(w, h, nullptr) != 0) return nullptr;
    for (int y = 0; y < h; ++y) {
        const uint16_t* from = pseudo.pixels(y);
        uint32_t* to = direct->pixels(y);
        for (int x = 0; x < w; ++x) {
            const int index = std::min(from[x] & 0xFF, map.size() - 1);
            const dColorPacket& c = map[index];
            to[x] = uint32_t(from[x] >> 8) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
        }
    }
    auto held = std::make_unique<vImage>();
    if (!held->set_image(direct.get(), 0, 0, 0, w, h)) return nullptr;
    direct.release();
    return held.release();
}

bool vRegisterLoaderReader(int format, vPathReader path, vMemoryReader memory) {
    if (format < 0 || format >= vLoaderFormatCount) return false;
    readers(format) = {path, memory};
    return true;
}

bool vLoaderReads(int format) {
    return format >= 0 && format < vLoaderFormatCount && readers(format).path != nullptr;
}

std::pair<vPathReader, vMemoryReader> vBoundLoaderReaders(int format) {
    if (format < 0 || format >= vLoaderFormatCount) return {nullptr, nullptr};
    return {readers(format).path, readers(format).memory};
}

void vGeneric::release() {
    if (alias_) {
        alias_->destroy();
        delete alias_;
        alias_ = nullptr;
    }
    alias_held_ = false;
    delete image_;
    image_ = nullptr;
    delete properties_;
    properties_ = nullptr;
    data_ended_early_ = false;
}

vImage* vImageFromFile(dImageFile& file, int hint, bool use_flags) {
    return take_from_file(file, hint, use_flags);
}

bool vGeneric::take(vImage* image, vImageProp* properties, int kind, bool data_ended_early) {
    release();
    if (!image || !image->loaded()) {
        delete image;
        delete properties;
        return false;
    }
    image_ = image;
    properties_ = properties;
    kind_ = kind;
    data_ended_early_ = data_ended_early;
    return true;
}

bool vGeneric::set_image(dImage* image, int transparency, int x, int y, int screen_width,
                         int screen_height) {
    release();
    if (!image || image->type() != dDirectImageType) return false;
    auto* held = new (std::nothrow) vImage;
    if (!held) return false;
    if (!held->set_image(static_cast<dDirectImage*>(image), transparency, x, y, screen_width,
                         screen_height)) {
        delete held;
        return false;
    }
    image_ = held;
    return true;
}

bool vGeneric::set_file_size(int bytes) {
    return properties_ && properties_->set_file_size(bytes);
}

bool vGeneric::is_valid() const {
    if (alias_held_) return alias_ && Ulm().alias_valid(alias_->alias());
    return image_ && image_->loaded();
}

bool vGeneric::room_for(const PictureOpenNeeds& needs) {
    shortfall_ = PictureShortfall(needs);
    return shortfall_.empty();
}

bool vGeneric::read_file(const char* path) {
    release();
    error_ = dOk;
    open_error_ = 0;
    shortfall_.clear();
    if (!path) return fail(dErrInvalidArg);
    // Only a regular file has an end that reading comes to: a folder, a device or a pipe is
    // refused before a byte of it is read, on the descriptor that reads it (never by a check
    // of the name that another user can swap for a pipe before the next open). The file
    // stays open while it is read, so that no other user can put a write lease on it
    // meanwhile: each later open by its path (the libraries' own among them, none of which
    // waits or reads anything but a regular file) would wait for the lease to be broken. A
    // lease held already fails this open at once.
    const CheckedFile held(path);
    if (held.fd() < 0) {
        open_error_ = held.error();
        return fail(dErrOpen);
    }
    return read_held_file(path, held.fd());
}

bool vGeneric::read_held_file(const char* path, int descriptor) {
    const int type = ReadPictureTypeOf(descriptor);
    // A picture the memory left cannot hold is refused before any of it is decoded.
    if (!room_for(PictureOpenCost(path, type, true_colour_))) return fail(dErrNoMemory);
    switch (type) {
    case dErrOpen:
        return fail(dErrOpen);
    case dFileWOX:
    case dFileTIFF:
        return read_registered(vLoaderTIFF, path, nullptr, 0);
    case dFileBMP:
        return read_bmp(path, nullptr, 0);
    case dFileGIF:
        return read_gif_file(path);
    case dFileJPEG:
        return read_registered(vLoaderJPEG, path, nullptr, 0);
    case dFilePNG:
        return read_png(path, nullptr, 0);
    default:
        return read_unrecognised({
            [&] { return read_mimg_container(path); },
            [&] {
                return flashpix_name(path) && read_registered(vLoaderFlashPix, path, nullptr, 0);
            },
            [&] { return read_registered(vLoaderMetafile, path, nullptr, 0); },
            [&] { return read_registered(vLoaderPhotoCD, path, nullptr, 0); },
            [&] { return read_xbitmap(path, nullptr, 0); },
        });
    }
}

bool vGeneric::read_unrecognised(std::initializer_list<std::function<bool()>> attempts) {
    for (const auto& attempt : attempts) {
        if (attempt()) return true;
        // A reader that recognised its kind and then failed has recorded why: that cause is
        // the file's, and no reader after it can read the file.
        if (error_ != dOk) return false;
    }
    return fail(dErrUnsupported);
}

bool vGeneric::read_memory(const char* data, int size) {
    release();
    error_ = dOk;
    shortfall_.clear();
    if (!data || size < 0) return fail(dErrInvalidArg);
    // No bytes are no picture of any kind, as an empty file is not.
    if (size == 0) return fail(dErrUnsupported);
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    if (!room_for(PictureOpenCost(bytes, size, true_colour_))) return fail(dErrNoMemory);
    switch (ReadPictureType(bytes, size)) {
    case dFileWOX:
    case dFileTIFF:
        return read_registered(vLoaderTIFF, nullptr, bytes, size);
    case dFileBMP:
        return read_bmp(nullptr, bytes, size);
    case dFileGIF:
        return read_gif_memory(bytes, size);
    case dFileJPEG:
        return read_registered(vLoaderJPEG, nullptr, bytes, size);
    case dFilePNG:
        return read_png(nullptr, bytes, size);
    default:
        return read_unrecognised({
            [&] { return read_xbitmap(nullptr, bytes, size); },
            [&] { return read_registered(vLoaderMetafile, nullptr, bytes, size); },
        });
    }
}

bool vGeneric::read_registered(int format, const char* path, const unsigned char* data, int size) {
    const FormatReaders& r = readers(format);
    bool ok = path ? r.path && r.path(*this, path) : r.memory && r.memory(*this, data, size);
    if (!ok) release();
    return ok;
}

bool vGeneric::read_mimg(platform::CFile* file, int index) {
    release();
    error_ = dOk;
    shortfall_.clear();
    if (!file) return fail(dErrInvalidArg);
    vMemoryFile buffer;
    // A short or missing image shows as a PNG that does not decode.
    MimgReadImage(&buffer, *file, index);
    if (buffer.size() <= 0) return fail(dErrMalformed);
    if (!room_for(PictureOpenCost(buffer.data(), buffer.size(), true_colour_)))
        return fail(dErrNoMemory);
    return read_png(nullptr, buffer.data(), buffer.size());
}

bool vGeneric::read_mimg_file(const char* path, int index) {
    release();
    platform::CFile file;
    if (!file.Open(path, platform::CFile::modeRead)) return fail(dErrOpen);
    return read_mimg(&file, index);
}

bool vGeneric::read_mimg_container(const char* path) {
    platform::CFile file;
    if (!file.Open(path, platform::CFile::modeRead)) return false;
    // A file that begins as a container and is not one is a damaged container.
    if (!MimgVerify(file)) return MimgSigned(file) && fail(dErrMalformed);
    return read_mimg(&file, 0);
}

bool vGeneric::read_gif_file(const char* path) {
    auto* props = new (std::nothrow) vGifProp;
    if (!props) return fail(dErrNoMemory);
    alias_ = vAlias::create();
    if (!alias_) {
        delete props;
        return fail(dErrNoMemory);
    }
    MyMonitor adaptor(monitor_);
    // The alias library decodes the file once, through the image library's GIF reader,
    // whose code tells why a file it refuses does not open, as the page reader words it.
    if (const int loaded = Ulm().alias_load(alias_->alias(), path, monitor_ ? &adaptor : nullptr);
        loaded != 0) {
        delete props;
        return fail(loaded < 0 ? GifReadError(loaded) : dErrFailure);
    }
    props->interlace = false;
    props->transparent = Ulm().alias_transparent_index(alias_->alias()) >= 0;
    props->animated = Ulm().alias_animated(alias_->alias());
    alias_held_ = true;
    properties_ = props;
    kind_ = vFileGIF;
    return true;
}

bool vGeneric::read_gif_memory(const unsigned char* data, int size) {
    vGifImageFile file;
    file.set_monitor_arg(monitor_);
    if (const int read = file.read(reinterpret_cast<const char*>(data), size); read <= 0)
        return fail_read(read);
    const dImage* image = file.image();
    dGifImageInfo info;
    auto* props = new (std::nothrow) vGifProp;
    if (!image || image->type() != dPseudoImageType || !props || !file.get_info(info) ||
        !props->init_from_info(&info)) {
        delete props;
        return false;
    }
    props->animated = file.page_count > 1;
    const int key = file.transparent() ? file.transparent_color_index() : -1;
    kroIndex8bDib* dib = CreateIndexDibTransparent(static_cast<const dPseudoImage*>(image), key);
    auto* held = dib ? new (std::nothrow) vImage : nullptr;
    if (!held || !held->set_image(dib, file.x(), file.y(), file.logical_screen_width(),
                                  file.logical_screen_height())) {
        delete held;
        delete dib;
        delete props;
        return false;
    }
    return take(held, props, vFileGIF);
}

bool vGeneric::read_bmp(const char* path, const unsigned char* data, int size) {
    dBMPImageFile file;
    file.set_monitor_arg(monitor_);
    if (const int read = path ? file.read(path) : file.read(data, size); read <= 0)
        return fail_read(read);
    dBMPImageInfo info;
    auto* props = new (std::nothrow) vBmpProp;
    if (!props || file.get_imageinfo(info) != 0 || !props->init_from_info(&info)) {
        delete props;
        return false;
    }
    return take(take_from_file(file, 1, false), props, vFileBMP);
}

bool vGeneric::read_png(const char* path, const unsigned char* data, int size) {
    dPNGImageFile file;
    file.set_monitor_arg(monitor_);
    if (true_colour_) file.set_read_ops(file.read_ops() | dPNGReadDirect);
    if (const int read = path ? file.read(path) : file.read(data, size); read <= 0)
        return fail_read(read);
    dPNGImageInfo info;
    auto* props = new (std::nothrow) vPngProp;
    if (!props || file.get_imageinfo(info) != 0 || !props->init_from_info(&info)) {
        delete props;
        return false;
    }
    vImage* held =
        png_pixels_carry_alpha(file) ? vImageWithPixelAlpha(file) : take_from_file(file, 0, true);
    return take(held, props, vFilePNG);
}

bool vGeneric::read_xbitmap(const char* path, const unsigned char* data, int size) {
    wXbitmap bitmap;
    if (path) {
        // Opened without waiting, and read only when it is a regular file.
        const CheckedFile file(path);
        if (file.fd() < 0) return false;
        // Any file of no other kind comes here: only its first bytes decide whether it is
        // read to its end.
        char head[kXbitmapHead];
        const int got = dReadFile(file.fd(), head, int(sizeof head));
        if (got < 0 || !may_be_xbitmap(head, size_t(got))) return false;
        if (::lseek(file.fd(), 0, SEEK_SET) != 0) return false;
        DescriptorBuffer buffer(file.fd());
        std::istream in(&buffer);
        // A declaration of bits that does not parse is an X bitmap's, damaged.
        if (!bitmap.parse(in)) return fail(dErrMalformed);
    } else {
        if (!may_be_xbitmap(reinterpret_cast<const char*>(data), size_t(size))) return false;
        std::istringstream in(std::string(reinterpret_cast<const char*>(data), size_t(size)));
        if (!bitmap.parse(in)) return fail(dErrMalformed);
    }
    // Text of definitions without any bits is no X bitmap.
    if (!bitmap.bits()) return false;
    kroIndex1bDib* dib = NewXbitmapDib(bitmap);
    // Sizes defined again after the bits no longer describe them.
    if (!dib) return fail(dErrMalformed);
    auto* held = new (std::nothrow) vImage;
    if (!held || !held->set_image(dib, 0, 0, bitmap.width(), bitmap.height())) {
        delete held;
        delete dib;
        return false;
    }
    return take(held, nullptr, vFileXBitmap);
}

bool vGeneric::to_toolkit_image() {
    if (!alias_held_) return true;
    eImageAlias* a = alias_->alias();
    int size[2], at[2], screen[2];
    const int kind = Ulm().alias_kind(a);
    Ulm().alias_size(a, size);
    Ulm().alias_position(a, at);
    // The logical screen set on the alias, else one as large as the image.
    Ulm().alias_screen(a, screen);
    if (screen[0] <= 0 || screen[1] <= 0) screen[0] = size[0], screen[1] = size[1];
    auto* held = new (std::nothrow) vImage;
    if (!held) return false;
    bool ok = false;
    if (kind == kAliasKindTrueColour) {
        dDirectImagePtr direct(alias_->to_direct());
        ok = direct && held->set_image(direct.get(), 0, at[0], at[1], screen[0], screen[1]);
        if (ok) direct.release();
    } else if (kind == kAliasKindPalette) {
        // The palette DIB a toolkit image builds of the alias's palette image, made of the
        // alias's own rows in place: a big picture is never held twice on its way to editing.
        // Every index kept for an opaque image, room for the transparent entry otherwise,
        // as a toolkit image installs a palette image.
        const int mode = Ulm().alias_transparency(a) == vTransparencyOpaque ? vTransparencyOpaque
                                                                            : vTransparencyUnknown;
        kroIndex8bDib* dib = alias_->take_index_dib(mode);
        ok = dib && held->set_image(dib, at[0], at[1], screen[0], screen[1]);
    }
    if (!ok) {
        delete held;
        return false;
    }
    alias_->destroy();
    delete alias_;
    alias_ = nullptr;
    alias_held_ = false;
    image_ = held;
    return true;
}

void vGeneric::size(int& width, int& height) const {
    width = height = 0;
    if (!is_valid()) return;
    if (alias_held_) {
        int s[2];
        Ulm().alias_size(alias_->alias(), s);
        width = s[0], height = s[1];
    } else {
        image_->size(width, height);
    }
}

void vGeneric::offset(int& x, int& y) const {
    x = y = 0;
    if (!is_valid()) return;
    if (alias_held_) {
        int at[2];
        Ulm().alias_position(alias_->alias(), at);
        x = at[0], y = at[1];
    } else {
        image_->offset(x, y);
    }
}

int vGeneric::transparency_kind() const {
    if (!is_valid()) return 0;
    if (!alias_held_) return image_->transparency_kind();
    int t = Ulm().alias_transparency(alias_->alias());
    return t >= 1 && t <= 3 ? t : 0;
}

int vGeneric::transparent_index() const {
    if (!is_valid()) return -1;
    return alias_held_ ? Ulm().alias_transparent_index(alias_->alias())
                       : image_->transparent_index();
}

int vGeneric::pixel_index(int x, int y) const {
    if (!is_valid()) return -1;
    return alias_held_ ? Ulm().alias_index_at(alias_->alias(), x, y) : image_->pixel_index(x, y);
}

bool vGeneric::is_animated() const {
    return is_valid() && alias_held_ && Ulm().alias_animated(alias_->alias());
}

bool vGeneric::set_transparent_index(int index) {
    if (!is_valid()) return false;
    return alias_held_ ? Ulm().alias_set_transparent(alias_->alias(), index)
                       : image_->set_transparent_index(index);
}

bool vGeneric::set_transparent_color(int colour) {
    if (!is_valid()) return false;
    if (!alias_held_) return image_->set_transparent_color(colour);
    const int index = Ulm().alias_transparent_index(alias_->alias());
    return index >= 0 && Ulm().alias_set_color(alias_->alias(), index, uint32_t(colour));
}

bool vGeneric::reduce_colors(int colours, bool keep_transparency, int dither, int palette,
                             int count, const unsigned char* entries) {
    // An animated alias keeps its frames, so it is not reduced; a single image held as an
    // alias (an installed palette image) turns into a toolkit image first.
    if (!is_valid() || (alias_held_ && is_animated()) || !to_toolkit_image()) return false;
    return image_->reduce_colors(colours, keep_transparency, dither, palette, count, entries,
                                 nullptr);
}

bool vGeneric::resize(int width, int height) {
    if (!is_valid() || !to_toolkit_image()) return false;
    return image_->resize(width, height, true);
}

dImage* vGeneric::detach_image() {
    if (!is_valid()) return nullptr;
    dImage* out = alias_held_ ? alias_->to_direct() : image_->detach();
    if (!out) return nullptr;
    // The kind stays; the loader keeps nothing else.
    const int kind = kind_;
    release();
    kind_ = kind;
    return out;
}

void vGeneric::draw(platform::DeviceContext* dc, int left, int top, int right, int bottom, int x,
                    int y, bool centre, int fit, bool opaque, platform::Palette* palette) {
    if (!is_valid()) return;
    if (alias_held_)
        alias_->draw_fit(dc, vRect(left, top, right - left, bottom - top), fit, vPoint(-x, -y),
                         opaque, centre);
    else
        image_->draw_fit(dc, left, top, right, bottom, x, y, centre, fit, opaque, palette);
}

void vGeneric::draw_scaled(platform::DeviceContext* dc, int left, int top, int right, int bottom,
                           int x, int y, bool opaque, float scale_x, float scale_y,
                           platform::Palette* palette) {
    if (!is_valid()) return;
    if (alias_held_)
        alias_->draw_scaled(dc, vRect(left, top, right - left, bottom - top), vPoint(x, y), scale_x,
                            scale_y, opaque);
    else
        image_->draw(dc, left, top, right, bottom, x, y, opaque, scale_x, scale_y, palette);
}
