// The writing side of the loader: GIF, PNG and BMP files to a path, an open file or memory,
// and the MIMG append.

#include <cstdlib>
#include <new>
#include <vector>

#include "core/model/image.h"
#include "core/model/image_ptr.h"
#include "formats/bmp/bmp_image_file.h"
#include "formats/gif/gif_image_file.h"
#include "formats/png/png_image_file.h"
#include "platform/files/cfile.h"
#include "toolkit/display/kro_dib.h"
#include "toolkit/mimg/memory_file.h"
#include "toolkit/mimg/mimg_container.h"
#include "toolkit/properties/png_prop.h"
#include "toolkit/v_generic.h"
#include "toolkit/v_generic_cfile.h"
#include "toolkit/vimage.h"

namespace {

// This and the next two functions are the callbacks through which dVFile reaches an open CFile,
// passed along as the untyped handle. whence is cast unchanged, so its numbers have to agree with
// SeekPosition.
int cfile_seek(void* handle, int offset, int whence) {
    return int(static_cast<platform::CFile*>(handle)->Seek(
        offset, static_cast<platform::CFile::SeekPosition>(whence)));
}

int cfile_read(void* handle, void* buffer, int length) {
    return static_cast<platform::CFile*>(handle)->Read(buffer, length);
}

// CFile::Write serves as a yes or no here: any non-zero answer is reported as the full length, and
// zero as nothing written.
int cfile_write(void* handle, const void* buffer, int length) {
    return static_cast<platform::CFile*>(handle)->Write(buffer, length) ? length : 0;
}

/// 1, 4 or 8 bits for a colormap of that many entries.
int palette_bits(int entries) {
    // 2 entries give 1 bit, 3 and 16 give 4, 17 gives 8. An empty colormap counts as 1 bit.
    return entries <= 2 ? 1 : entries <= 16 ? 4 : 8;
}

} // namespace

// The stream works on the caller's CFile through the bare pointer, so the file must stay open and
// alive for as long as the stream is used.
dVFile vCFileStream(platform::CFile* file) {
    return dVFile(file, &cfile_seek, &cfile_read, &cfile_write);
}

// Clears the code of an earlier call first, so that last_error speaks of this save. The conversion
// has to come before the test of image_, because an alias-held image has its pixels elsewhere and
// the save methods read image_ directly.
bool vGeneric::ready_to_save() {
    error_ = dOk;
    if (!is_valid()) return fail(dErrNoImage);
    return (to_toolkit_image() && image_ && image_->loaded()) || fail(dErrFailure);
}

// Gives the pixels to write. A true-colour image is lent straight from image_ and made stays
// empty; a palette image is built as a pseudo image that made owns. Callers therefore read a
// filled made as "palette image", and must not use the returned pointer once made is reset. Null
// means that there is nothing to write.
const dImage* vGeneric::save_source(dImagePtr& made) {
    if (!image_->is_palette()) return image_->direct();
    made.reset(image_->to_pseudo());
    return made.get();
}

// Takes ownership of merged. Call it only after everything needed from the old properties has been
// copied, as they are deleted here.
void vGeneric::replace_properties(vImageProp* merged) {
    delete properties_;
    properties_ = merged;
}

int vGeneric::save_gif(const char* path, const vGifProp* prop) {
    return path ? save_gif_to(Target::Path, path, prop) : fail_save(dErrInvalidArg);
}

int vGeneric::save_gif(platform::CFile* file, const vGifProp* prop) {
    return file ? save_gif_to(Target::File, file, prop) : fail_save(dErrInvalidArg);
}

// where is a path for Target::Path and is taken as a CFile for any other target. Returns the
// writer's result, or 0 when a step before the write fails.
int vGeneric::save_gif_to(Target target, const void* where, const vGifProp* prop) {
    if (!ready_to_save()) return 0;
    // A GIF colormap holds at most 256 colours, so a true-colour image is reduced first. This
    // changes the held image itself, which stays a palette image after the save.
    if (!image_->is_palette() && !image_->reduce_colors(256, true, 0, 1, 0, nullptr, nullptr))
        return 0;
    // The stored properties go in first and the caller's second, so the caller's are applied over
    // them. The merged object is local: a GIF save leaves properties_ as it was.
    vGifProp merged;
    if ((properties_ && !merged.copy_from(properties_)) || (prop && !merged.copy_from(prop)))
        return 0;
    const dPseudoImagePtr pseudo(image_->to_pseudo());
    if (!pseudo) return fail_save(dErrNoMemory);

    dGifImageFile file;
    file.set_monitor_arg(monitor_);
    int written = 0;
    if (file.set_image(pseudo.get(), false) == 0) {
        // The logical screen and the position come from image_, since the pseudo image carries
        // only the pixels of the frame inside that screen.
        int screen_width, screen_height, x, y;
        image_->size(screen_width, screen_height);
        image_->offset(x, y);
        file.set_logical_screen_width(screen_width);
        file.set_logical_screen_height(screen_height);
        file.set_x(x);
        file.set_y(y);
        file.set_interlace(merged.interlace ? 1 : 0);
        const dColormap* map = pseudo->colormap();
        // A GIF frame has one transparent index, so the search stops at the first entry of flag 0:
        // flags 1, 1, 0, 0 give index 2. Without the transparent property or a colormap the loop
        // does not run, and no index is set.
        for (int i = 0; merged.transparent && map && i < map->size(); ++i) {
            if ((*map)[i].flag != 0) continue;
            file.set_transparent(1);
            file.set_transparent_color_index(uint8_t(i));
            break;
        }
        if (target == Target::Path) {
            written = file.write(static_cast<const char*>(where));
        } else {
            dVFile out(const_cast<void*>(where), &cfile_seek, &cfile_read, &cfile_write);
            written = file.write(&out);
        }
    }
    return written;
}

int vGeneric::save_png(const char* path, const vPngProp* prop) {
    return save_png_to(Target::Path, path, prop);
}

int vGeneric::save_png(platform::CFile* file, const vPngProp* prop) {
    return file ? save_png_to(Target::File, file, prop) : fail_save(dErrInvalidArg);
}

int vGeneric::encode_png(vMemoryFile* buffer, const vPngProp* prop) {
    return buffer ? save_png_to(Target::Memory, buffer, prop) : fail_save(dErrInvalidArg);
}

// Sets up the whole PNG before touching the loader's properties: each failure up to
// replace_properties deletes merged and leaves the old ones in place. merged is on the heap
// because the loader keeps it afterwards.
int vGeneric::save_png_to(Target target, const void* where, const vPngProp* prop) {
    if (!ready_to_save()) return 0;
    auto* merged = new (std::nothrow) vPngProp;
    if (!merged) return 0;
    if ((properties_ && !merged->copy_from(properties_)) || (prop && !merged->copy_from(prop))) {
        delete merged;
        return 0;
    }
    dImagePtr made;
    const dImage* source = save_source(made);
    if (!source) {
        delete merged;
        return 0;
    }

    dPNGImageFile file;
    file.set_monitor_arg(monitor_);
    // The flag is true just when the pixels sit in made, which is freed before the write; a lent
    // true-colour image stays alive in image_.
    int result = file.set_image(source, made != nullptr) == 0 ? 1 : 0;
    if (result && made) {
        const dColormap* map = source->colormap();
        const int entries = map ? map->size() : 0;
        file.set_bit_depth(palette_bits(entries));
        if (image_->transparency_kind() != vTransparencyOpaque && entries > 0) {
            // Each entry's flag becomes its alpha in the PNG transparency table, where 0 is fully
            // transparent and 255 opaque.
            std::vector<unsigned char> alpha(static_cast<size_t>(entries));
            for (int i = 0; i < entries; ++i)
                alpha[static_cast<size_t>(i)] = (*map)[i].flag;
            file.set_trans(alpha.data(), entries, nullptr);
        }
    }
    // For a palette image source dangles from here on, so nothing below may read it.
    made.reset();
    if (result) {
        file.set_interlace_type(merged->interlace ? 1 : 0);
        file.set_x_fresolution(merged->x_resolution);
        file.set_y_fresolution(merged->y_resolution);
        const dPNGtextChunk* text = merged->text();
        // A refused text turns result to 0, which also skips the private chunks and ends in the
        // cleanup below.
        if (text && text->num_text() > 0 && file.set_text(text->text(), text->num_text()) != 0)
            result = 0;
        if (result && file.set_pchunks(merged->private_chunks()) != 0) result = 0;
    }
    if (!result) {
        delete merged;
        return 0;
    }
    // The merged properties now belong to the loader, and stay there even when the write fails.
    replace_properties(merged);
    switch (target) {
    case Target::Path:
        return file.write(static_cast<const char*>(where));
    case Target::File: {
        dVFile out(const_cast<void*>(where), &cfile_seek, &cfile_read, &cfile_write);
        return file.write(&out);
    }
    case Target::Memory: {
        dVFile out = static_cast<vMemoryFile*>(const_cast<void*>(where))->vfile();
        return file.write(&out);
    }
    }
    return 0;
}

int vGeneric::save_bmp(const char* path, const vImageProp* prop) {
    if (!path) return fail_save(dErrInvalidArg);
    if (!ready_to_save()) return 0;
    auto* merged = new (std::nothrow) vBmpProp;
    if (!merged) return 0;
    // Unlike in the GIF and PNG saves, the answers of copy_from are not tested, so properties that
    // cannot be copied do not stop the save.
    if (properties_) merged->copy_from(properties_);
    if (prop) merged->copy_from(prop);
    dImagePtr made;
    const dImage* source = save_source(made);
    if (!source) {
        delete merged;
        return 0;
    }
    dBMPImageFile file;
    file.set_monitor_arg(monitor_);
    file.set_image(source, false);
    dBMPImageInfo info;
    const dColormap* map = made ? source->colormap() : nullptr;
    // True colour is written with 24 bits. A palette image without a colormap counts as 256
    // entries and gets 8 bits; one of 16 entries gets 4.
    info.bit_count = short(made ? palette_bits(map ? map->size() : 256) : 24);
    info.x_resolution = merged->x_resolution;
    info.y_resolution = merged->y_resolution;
    info.os2 = merged->os2 ? 1 : 0;
    file.set_imageinfo(info);
    replace_properties(merged);
    return file.write(path);
}

// Encodes into memory first, so a failed encoding leaves the container untouched. As encode_png
// replaces the loader's properties, these stay merged even when the append fails.
int vGeneric::append_to_mimg(platform::CFile* file, const vPngProp* prop, int kind) {
    if (!file || kind != vFilePNG) return fail_save(dErrInvalidArg);
    vMemoryFile buffer;
    if (encode_png(&buffer, prop) <= 0) return 0;
    // The container function makes an empty file a container and puts a failed append
    // back as it was.
    return MimgAppendChunk(*file, buffer.data(), buffer.size());
}
