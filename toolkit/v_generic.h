#pragma once
// The loader behind an image handle: recognises a file by its first bytes, reads it with
// the matching reader and holds exactly one decoded image with the property object of the
// file. A GIF read by path is held by the alias library, so that an animated GIF keeps all
// its frames; every other image is a toolkit image.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "core/model/image_ptr.h"
#include "core/model/monitor.h"
#include "core/status/status.h"
#include "toolkit/file_kind.h"
#include "toolkit/properties/image_prop.h"

class dImage;
class dPseudoImage;
class dImageFile;
class vAlias;
class vMemoryFile;
class vGifProp;
class vJpegProp;
class vPngProp;
class vImage;
class vGeneric;
struct PictureOpenNeeds;
struct vPoint;
struct vRect;
namespace platform {
class CFile;
class DeviceContext;
class Palette;
} // namespace platform

/// The handle's image kind (vImageKind) of an alias kind: none for 0, palette for 6, any
/// other true colour.
int UlmKindToImageKind(int alias_kind);

/// Readers of formats that bind themselves to the loader from their own source file (the
/// formats whose file classes are built apart from the loader). A reader fills the loader
/// through vGeneric::take and answers true on success.
enum vLoaderFormat : int {
    vLoaderTIFF = 0,
    vLoaderJPEG = 1,
    vLoaderFlashPix = 2,
    vLoaderPhotoCD = 3,
    vLoaderMetafile = 4,
    vLoaderFormatCount = 5,
};
using vPathReader = bool (*)(vGeneric& loader, const char* path);
using vMemoryReader = bool (*)(vGeneric& loader, const unsigned char* data, int size);

/// Binds a format's readers (either may be null), replacing earlier ones; false for an
/// unknown format.
bool vRegisterLoaderReader(int format, vPathReader path, vMemoryReader memory);

/// Whether a reader of files is bound for the format now.
bool vLoaderReads(int format);
/// The readers bound for the format now (both null for none or an unknown format), so that
/// a caller that binds others for a while can put them back.
std::pair<vPathReader, vMemoryReader> vBoundLoaderReaders(int format);

/// A new toolkit image of a file's image for a registered reader: a true-colour image is taken
/// over (the file gives up its ownership), a palette image copied with the transparency hint and,
/// when use_flags is set, the colormap's flags as transparency. Null on failure.
vImage* vImageFromFile(dImageFile& file, int hint, bool use_flags);
/// A new true-colour toolkit image of a file's pseudo image whose pixels carry their own
/// alpha in their high byte (grey + alpha files), which a palette image, one alpha per
/// entry, cannot keep. The file keeps its image. Null on failure or for another image.
vImage* vImageWithPixelAlpha(const dImageFile& file);

/// Binds readers when a static object of this type is constructed.
struct vLoaderReaderRegistration {
    vLoaderReaderRegistration(int format, vPathReader path, vMemoryReader memory) {
        vRegisterLoaderReader(format, path, memory);
    }
};

class vGeneric {
  public:
    vGeneric() = default;
    virtual ~vGeneric() { release(); }
    vGeneric(const vGeneric&) = delete;
    vGeneric& operator=(const vGeneric&) = delete;

    virtual int tag() const { return 1; }
    /// Reads an image from memory by its first bytes; false, and the loader empty, on
    /// failure.
    virtual bool read_memory(const char* data, int size);
    /// Reads an image file by its first bytes, trying the fallback readers for files the
    /// library does not recognise; false, and the loader empty, on failure.
    virtual bool read_file(const char* path);
    /// The kind recorded by the last successful read.
    virtual int file_kind() const { return kind_; }
    /// The image library's code (dErr*) of the step that made the last read or save fail;
    /// dOk after a success, and after a failure whose step had no code.
    int last_error() const { return error_; }
    /// Records why a read failed, for the readers bound from other files: the code the
    /// library's file class reported (dErr*; dOk when it reported none). Answers false.
    bool refuse(int code) { return fail(code); }
    /// Whether the memory left holds a picture of these needs; when not, the shortfall is
    /// recorded for the caller (and for the readers bound from other files, which learn a
    /// picture's size only once they have read it).
    bool room_for(const PictureOpenNeeds& needs);
    /// Records a reader's own cause of a picture it cannot open, beyond a size that reader
    /// draws: failing with dErrNoMemory, the cause is the shortfall. Answers false.
    bool refuse_too_large(std::string cause) {
        shortfall_ = std::move(cause);
        return fail(dErrNoMemory);
    }
    /// Why the last read refused its picture before decoding it, failing with dErrNoMemory:
    /// its size and the memory it needs beside the memory left (PictureMemoryCause); empty
    /// when the last read refused nothing.
    const std::string& memory_shortfall() const { return shortfall_; }
    /// The errno value with which the last read_file could not open its file; 0 when it
    /// could (EWOULDBLOCK: another program holds the file).
    int open_error() const { return open_error_; }

    /// Reads image `index` of an MIMG container as a PNG (kind 3).
    bool read_mimg(platform::CFile* file, int index);
    bool read_mimg_file(const char* path, int index);

    /// Destroys the alias, the toolkit image and the property object; the kind stays.
    void release();
    /// Adopts a true-colour image (release first).
    bool set_image(dImage* image, int transparency, int x, int y, int screen_width,
                   int screen_height);
    /// Takes what a reader decoded: the toolkit image and the property object (either
    /// may be null) become the loader's, and the kind and whether the file's picture data
    /// ended early are recorded. False, with both destroyed, for a missing or unloaded
    /// image.
    bool take(vImage* image, vImageProp* properties, int kind, bool data_ended_early = false);
    /// Whether the held image was read from a file whose picture data ended before the
    /// picture did: the reader filled the missing part in (plain grey for JPEG).
    bool data_ended_early() const { return data_ended_early_; }

    void set_monitor(const dMonitorArg* monitor) { monitor_ = monitor; }
    const dMonitorArg* monitor() const { return monitor_; }
    /// Whether the next reads decode PNG grey, grey-and-alpha and palette pixels straight
    /// into true-colour ones, for a caller that wants those: no index copy on the way.
    void set_true_colour(bool on) { true_colour_ = on; }
    vImageProp* properties() const { return properties_; }
    bool set_file_size(int bytes);

    bool is_valid() const;
    /// The same as is_valid: a loaded image is held.
    bool is_loaded() const { return is_valid(); }
    bool is_alias_held() const { return alias_held_; }
    vImage* image() const { return image_; }
    /// Turns an alias-held image into a toolkit image; true at once when not alias-held.
    bool to_toolkit_image();

    /// Size: the alias's, or the toolkit image's logical screen; (0, 0) when not valid.
    void size(int& width, int& height) const;
    void offset(int& x, int& y) const;
    int transparency_kind() const;
    int transparent_index() const;
    int pixel_index(int x, int y) const;
    bool is_animated() const;
    /// Makes `index` the one transparent palette entry.
    bool set_transparent_index(int index);
    /// Makes `index` transparent as well, the other entries as they were (callers that want
    /// a single transparent entry clear first); false outside the palette or for a
    /// true-colour image.
    bool add_transparent_index(int index);
    /// Every palette entry opaque.
    void clear_transparent_index();
    bool set_transparent_color(int colour);
    bool reduce_colors(int colours, bool keep_transparency, int dither, int palette, int count,
                       const unsigned char* entries);
    bool resize(int width, int height);
    /// The vImageKind held: none when nothing is loaded.
    int image_kind() const;

    /// Becomes a copy of the other loader's image (an alias copied in the alias library, a
    /// toolkit image copied), its property object and its file kind. False, and empty,
    /// when the other holds nothing or the copy fails.
    bool assign(const vGeneric& other);
    /// Replaces the contents by an alias built from the palette image, at (left, top) of a
    /// logical screen of the given size (kept only when both are positive). Modes other
    /// than vTransparencyOpaque ready a transparent entry and write its index into every cell of
    /// mask 0 of the image, which otherwise stays the caller's. The new alias is made before the
    /// old contents go: false, and the loader unchanged, on failure.
    bool set_palette_image(dPseudoImage* image, int mode, int left, int top, int screen_width,
                           int screen_height);
    /// The palette's entry count; 0 for none.
    int palette_size() const;
    /// The palette as four-byte entries blue, green, red and flag or alpha (valid while the
    /// image is unchanged); null for none.
    const uint8_t* palette_entries() const;
    /// Moves the image inside its logical screen; nothing when nothing is loaded.
    void set_offset(int left, int top);
    /// Sets the logical screen as given; nothing when nothing is loaded.
    void set_screen_size(int width, int height);
    /// Pixel changes inside the logical screen (see vImage); an alias-held image becomes a
    /// toolkit image first. False, and the image unchanged, on failure.
    bool rotate(int angle);
    bool mirror_horizontal();
    bool mirror_vertical();
    bool crop(int left, int top, int right, int bottom);
    /// A new palette image of the image (entry flags as colormap flags and pixel alpha),
    /// the caller's (destroyed through the library); null for a true-colour image or
    /// nothing loaded.
    dPseudoImage* copy_palette_image() const;
    /// copy_palette_image, after which an alias-held image is released and a toolkit image
    /// cleared; nothing changes when no image was produced.
    dPseudoImage* detach_palette_image();
    /// Hands the image over as a new true-colour image and empties the loader (image and
    /// property object); null, nothing changed, when there is none.
    dImage* detach_image();

    void draw(platform::DeviceContext* dc, int left, int top, int right, int bottom, int x, int y,
              bool centre, int fit, bool opaque, platform::Palette* palette);
    void draw_scaled(platform::DeviceContext* dc, int left, int top, int right, int bottom, int x,
                     int y, bool opaque, float scale_x, float scale_y, platform::Palette* palette);

    /// Saving: each answers the file class's write result (a positive byte count on
    /// success, 0 or a negative code on failure), or 0 when the preparation fails. The
    /// options are the format's defaults, then the loader's property object's, then the
    /// caller's. An alias-held image becomes a toolkit image first; after a PNG or BMP save
    /// the merged property object replaces the loader's.
    /// A true-colour image is first reduced in place to 256 colours (octree palette,
    /// transparency kept), so the loader then holds the palette image.
    int save_gif(const char* path, const vGifProp* prop);
    int save_gif(platform::CFile* file, const vGifProp* prop);
    int save_jpeg(const char* path, const vJpegProp* prop);
    int save_jpeg(platform::CFile* file, const vJpegProp* prop);
    int save_png(const char* path, const vPngProp* prop);
    int save_png(platform::CFile* file, const vPngProp* prop);
    int save_bmp(const char* path, const vImageProp* prop);
    /// The PNG stream into a caller's memory buffer.
    int encode_png(vMemoryFile* buffer, const vPngProp* prop);
    /// Appends the image as one PNG chunk to an MIMG container (made first when the file is
    /// empty); the new image count, or 0 (nothing written) on failure or for a kind other
    /// than 3.
    int append_to_mimg(platform::CFile* file, const vPngProp* prop, int kind);

  private:
    enum class Target { Path, File, Memory };
    /// Records the library's code of a failed read or save step; answers false.
    bool fail(int code) {
        error_ = code;
        return false;
    }
    /// The code of a failed read whose result was `result`: the result itself when it is
    /// negative, else malformed data.
    bool fail_read(int result) { return fail(result < 0 ? result : dErrMalformed); }
    /// Records the library's code of a failed save step; answers 0, the failed save's result.
    int fail_save(int code) {
        error_ = code;
        return 0;
    }
    /// Tries the readers of a file its first bytes did not name, in turn: true for the first
    /// that reads it; false, with its cause kept, for the first that recognised its kind and
    /// failed; false with dErrUnsupported when none recognised it.
    bool read_unrecognised(std::initializer_list<std::function<bool()>> attempts);
    /// Reads the first image of an MIMG container; false, with no cause, for another file,
    /// and as damaged for a file that begins as a container and is not one.
    bool read_mimg_container(const char* path);
    int save_png_to(Target target, const void* where, const vPngProp* prop);
    int save_gif_to(Target target, const void* where, const vGifProp* prop);
    int save_jpeg_to(Target target, const void* where, const vJpegProp* prop);
    /// Readies the image for a save (a toolkit image, loaded) and clears the recorded code;
    /// false, with the cause recorded, when there is nothing to save.
    bool ready_to_save();
    /// The image to write: the held true-colour image, or a new pseudo image of a palette
    /// image, which `made` then owns; null on failure.
    const dImage* save_source(dImagePtr& made);
    void replace_properties(vImageProp* merged);
    /// read_file's choice of reader, while read_file holds the file open.
    bool read_held_file(const char* path, int descriptor);
    bool read_gif_file(const char* path);
    bool read_gif_memory(const unsigned char* data, int size);
    bool read_bmp(const char* path, const unsigned char* data, int size);
    bool read_png(const char* path, const unsigned char* data, int size);
    bool read_xbitmap(const char* path, const unsigned char* data, int size);
    bool read_registered(int format, const char* path, const unsigned char* data, int size);
    bool alias_held_ = false;
    vAlias* alias_ = nullptr;
    vImage* image_ = nullptr;
    const dMonitorArg* monitor_ = nullptr;
    bool true_colour_ = false;
    int kind_ = vFileNone;
    bool data_ended_early_ = false;
    vImageProp* properties_ = nullptr;
    int error_ = 0;
    int open_error_ = 0;
    std::string shortfall_;
};
