/*
 * Builds the fills that templates are painted with and saves a single object as a document of its
 * own. Each fill is returned to the caller as its owner, and SaveTemplate takes over the object it
 * is given.
 */
#include "composer/gallery_content/template_documents.h"

#include "composer/document/com_tex_color.h"
#include "composer/document/com_tex_grad.h"
#include "composer/document/com_tex_image.h"
#include "composer/document/composer_doc.h"

namespace fs = std::filesystem;

std::unique_ptr<CComTexture> ColourFill(uint32_t colour) {
    auto fill = std::make_unique<CComTexColor>();
    fill->SetColor1(colour);
    return fill;
}

std::unique_ptr<CComTexture> LinearFill(uint32_t colour1, uint32_t colour2, int angle) {
    auto fill = std::make_unique<CComTexGradLinear>();
    fill->SetColor1(colour1);
    fill->SetColor2(colour2);
    fill->SetAngle(angle);
    return fill;
}

std::unique_ptr<CComTexture> PictureFill(const std::string& path) {
    auto picture = std::make_unique<CComDib>();
    // Loading comes first, so an unreadable picture never yields a texture without an image.
    if (!picture->LoadImageFile(path.c_str())) return nullptr;
    auto fill = std::make_unique<CComTexImage>();
    fill->SetPathName(path);
    fill->SetImageObject(picture.release(), false);
    return fill;
}

bool SaveTemplate(const fs::path& path, std::unique_ptr<CComDib> object, int margin) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (error) return false;
    // Only the size of the bound is used, so the object may start anywhere. An object of 100 by 40
    // with margin 8 gets a canvas of 116 by 56.
    RECT bound;
    object->GetBoundRect(bound);
    object->MoveTo(margin, margin);
    CComposerDoc doc(1);
    doc.SetCanvasSize(bound.right - bound.left + 2 * margin, bound.bottom - bound.top + 2 * margin);
    doc.SetBackground(ColourFill(ColorRef(255, 255, 255)).release(), false);
    doc.InsertObject(object.release());
    return doc.FileSaveAs(path);
}
