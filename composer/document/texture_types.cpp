/*
 * Links stored type names to runtime classes through one table. Creation goes from name to class
 * and naming goes from class to name, so an entry serves both directions. Copying skips the table
 * and starts from the source's own runtime class.
 */
#include "composer/document/texture_types.h"

#include <cstring>

#include "composer/document/com_tex_color.h"
#include "composer/document/com_tex_grad.h"
#include "composer/document/com_tex_image.h"

namespace {

struct TextureType {
    const char* name;
    const platform::CRuntimeClass* cls;
};

constexpr TextureType kTypes[] = {
    {"color", &CComTexColor::runtimeClass},
    {"gradation circle", &CComTexGradCircle::runtimeClass},
    {"gradation square", &CComTexGradSquare::runtimeClass},
    {"gradation radiate", &CComTexGradRadiate::runtimeClass},
    {"gradation wave", &CComTexGradWave::runtimeClass},
    {"gradation linear", &CComTexGradLinear::runtimeClass},
    {"spectrum linear", &CComTexSpectrumLinear::runtimeClass},
    {"image", &CComTexImage::runtimeClass},
};

/// A new object of a texture class; null when the class makes no texture.
std::unique_ptr<CComTexture> create(const platform::CRuntimeClass* cls) {
    std::unique_ptr<platform::CObject> made(cls->CreateObject());
    auto* texture = dynamic_cast<CComTexture*>(made.get());
    // Ownership passes to the returned pointer only when the cast succeeds. Without the release
    // both pointers would delete the object; after a failed cast `made` still frees it.
    if (texture) made.release();
    return std::unique_ptr<CComTexture>(texture);
}

} // namespace

std::unique_ptr<CComTexture> CreateTexture(std::string_view type) {
    for (const TextureType& t : kTypes)
        if (type == t.name) return create(t.cls);
    return nullptr;
}

// Compares the exact class name, so a class derived from a listed one gets null, not its base's
// type name.
const char* TextureTypeName(const CComTexture& texture) {
    const char* cls = texture.GetRuntimeClass()->m_lpszClassName;
    for (const TextureType& t : kTypes)
        if (std::strcmp(cls, t.cls->m_lpszClassName) == 0) return t.name;
    return nullptr;
}

// Works for a texture without a type name too, as long as its class can be created.
std::unique_ptr<CComTexture> CopyOfTexture(const CComTexture& texture) {
    std::unique_ptr<CComTexture> copy = create(texture.GetRuntimeClass());
    if (copy) copy->CopyFrom(texture);
    return copy;
}
