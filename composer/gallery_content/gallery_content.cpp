#include "composer/gallery_content/gallery_content.h"

#include <system_error>

#include "composer/gallery_content/gallery_shapes.h"
#include "composer/gallery_content/gallery_templates.h"
#include "composer/gallery_content/gallery_textures.h"
#include "composer/gallery_content/kind_pictures.h"
#include "composer/gallery_content/picture_files.h"
#include "core/model/crt_random.h"

namespace fs = std::filesystem;

std::string WriteGallery(const fs::path& gallery) {
    std::error_code error;
    fs::remove_all(gallery, error);
    fs::create_directories(gallery, error);
    if (error) return "cannot make " + gallery.string() + ": " + error.message();
    fs::current_path(gallery, error);
    if (error) return "cannot enter " + gallery.string() + ": " + error.message();
    // The flame and other scattering effects seed their noise from the clock; a fixed
    // seed draws the same files on every run.
    dFixTimeSeed(1);

    // Shapes and textures first: the templates are made from them.
    if (WriteShapes(ButtonShapes(), "Data/Button").empty()) return "button shapes";
    if (WriteShapes(FrameShapes(), "Data/Frame").empty()) return "frame shapes";
    if (WriteTextures("Texture").empty()) return "textures";
    const dDirectImagePtr sample = EffectSample();
    if (!sample || !WriteBmp("effect.bmp", *sample)) return "effect sample";
    if (WriteKindPictures("Data").empty()) return "outline and effect pictures";
    if (WriteGradations(".").empty()) return "gradations";
    if (WriteButtonTemplates(".").empty()) return "button templates";
    if (WriteFrameTemplates(".").empty()) return "frame templates";
    if (WriteLogoTemplates(".").empty()) return "logo templates";
    return {};
}
