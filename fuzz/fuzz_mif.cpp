// The composer's document file on arbitrary bytes: read the objects and the background,
// place every object, then write what was read and read it back, which must give the same
// number of objects. Logos measure and draw their text, which needs the offscreen
// application.

#include <cstdint>
#include <memory>

#include "composer/document/com_object_list.h"
#include "composer/document/com_texture.h"
#include "core/model/image_exports.h"
#include "offscreen_app.h"
#include "platform/files/cfile.h"

namespace {

struct OwnedList : CComObList {
    ~OwnedList() override { DeleteAll(); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    EnsureOffscreenApplication();
    platform::CFile file;
    if (!file.OpenMemory() || (size > 0 && !file.Write(data, int(size)))) return 0;

    OwnedList objects;
    std::unique_ptr<CComTexture> background;
    MifReadInfo info;
    if (!objects.ReadMif(file, &background, "fuzz", &info)) return 0;
    if (info.canvas_size.w < 0 || info.canvas_size.h < 0) __builtin_trap();

    platform::CFile copy;
    dDirectImage* canvas = dCreateDirectImage();
    if (!copy.OpenMemory() || !canvas || canvas->set_dimension(1, 1, nullptr) != 0) {
        dDestroyDirectImage(canvas);
        return 0;
    }
    canvas->pixels(0)[0] = 0;
    if (!objects.WriteMif(copy, background.get(), canvas)) return 0;
    OwnedList again;
    if (!again.ReadMif(copy, nullptr, nullptr) || again.GetCount() != objects.GetCount())
        __builtin_trap();
    return 0;
}
