#include "toolkit/v_generic_metafile.h"

#include <cstdint>
#include <new>
#include <string>

#include "core/model/image_exports.h"
#include "toolkit/file_kind.h"
#include "toolkit/memory/picture_memory.h"
#include "toolkit/metafile/v_wmf.h"
#include "toolkit/v_generic.h"
#include "toolkit/vimage.h"

namespace {

/// A rendering is opaque where drawn and fully transparent elsewhere.
constexpr int kTransparencyTwoLevels = 2;

/// Why a metafile larger than the player draws cannot be opened, in the words the loader
/// uses for a picture larger than a picture may be.
std::string beyond_render_limit_cause(int64_t width, int64_t height) {
    return "the picture is too large: it is " + std::to_string(width) + " x " +
           std::to_string(height) + " pixels, and a metafile is drawn at most " +
           std::to_string(kMaxMetafileSide) + " pixels a side and " +
           std::to_string(kMaxMetafilePixels / 1000000) + " million pixels in all";
}

/// A metafile's picture is known only once its header is read: a frame without extent is
/// damaged, and one that the memory left does not hold is refused before it is drawn.
bool room_for_rendering(vGeneric& loader, const vWmf& metafile) {
    const int64_t width = metafile.width(), height = metafile.height();
    if (width <= 0 || height <= 0) return loader.refuse(dErrMalformed);
    PictureOpenNeeds needs;
    needs.width = width;
    needs.height = height;
    if (!needs.beyond_limit()) {
        if (MetafileBeyondRenderLimit(width, height))
            return loader.refuse_too_large(beyond_render_limit_cause(width, height));
        needs.bytes = MetafileRenderBytes(int32_t(width), int32_t(height));
    }
    return loader.room_for(needs) || loader.refuse(dErrNoMemory);
}

bool take_rendering(vGeneric& loader, const vWmf& metafile) {
    if (!room_for_rendering(loader, metafile)) return false;
    // With the size checked, only a lack of memory leaves it undrawn.
    dDirectImage* image = metafile.render();
    if (!image) return loader.refuse(dErrNoMemory);
    auto* held = new (std::nothrow) vImage;
    if (!held ||
        !held->set_image(image, kTransparencyTwoLevels, 0, 0, image->width(), image->height())) {
        delete held;
        dDestroyDirectImage(image);
        return false;
    }
    return loader.take(held, nullptr, vFileMetafile);
}

/// A metafile that did not load: damaged when its bytes began as one, else another kind
/// of file, which the loader's later readers try.
bool refuse_unloaded(vGeneric& loader, const vWmf& metafile) {
    return metafile.recognised() && loader.refuse(dErrMalformed);
}

} // namespace

bool vReadMetafileFile(vGeneric& loader, const char* path) {
    vWmf metafile;
    if (!metafile.load(path)) return refuse_unloaded(loader, metafile);
    return take_rendering(loader, metafile);
}

bool vReadMetafileMemory(vGeneric& loader, const unsigned char* data, int size) {
    vWmf metafile;
    if (size <= 0) return false;
    if (!metafile.set_bits(data, size_t(size))) return refuse_unloaded(loader, metafile);
    return take_rendering(loader, metafile);
}
