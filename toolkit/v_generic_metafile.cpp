#include "toolkit/v_generic_metafile.h"

#include <new>

#include "core/model/image_exports.h"
#include "toolkit/file_kind.h"
#include "toolkit/metafile/v_wmf.h"
#include "toolkit/v_generic.h"
#include "toolkit/vimage.h"

namespace {

/// A rendering is opaque where drawn and fully transparent elsewhere.
constexpr int kTransparencyTwoLevels = 2;

/// Why a metafile that was read gives no rendering: a size beyond the render limit, which
/// bounds the memory a rendering takes, or records that do not play.
int rendering_failure(const vWmf& metafile) {
    const int64_t width = metafile.width(), height = metafile.height();
    const bool beyond = width > kMaxMetafileSide || height > kMaxMetafileSide ||
                        width * height > kMaxMetafilePixels;
    return beyond ? dErrNoMemory : dErrMalformed;
}

bool take_rendering(vGeneric& loader, const vWmf& metafile) {
    dDirectImage* image = metafile.render();
    if (!image) return loader.refuse(rendering_failure(metafile));
    auto* held = new (std::nothrow) vImage;
    if (!held ||
        !held->set_image(image, kTransparencyTwoLevels, 0, 0, image->width(), image->height())) {
        delete held;
        dDestroyDirectImage(image);
        return false;
    }
    return loader.take(held, nullptr, vFileMetafile);
}

} // namespace

bool vReadMetafileFile(vGeneric& loader, const char* path) {
    vWmf metafile;
    return metafile.load(path) && take_rendering(loader, metafile);
}

bool vReadMetafileMemory(vGeneric& loader, const unsigned char* data, int size) {
    vWmf metafile;
    return size > 0 && metafile.set_bits(data, size_t(size)) && take_rendering(loader, metafile);
}
