/*
 * Builds the registry of runtime classes for the composer's document objects: image holders,
 * textures, frames, buttons, logos and object lists. The table holds addresses of static
 * runtimeClass objects, each defined beside its own class, so nothing is copied or created here. A
 * class that is to be recreated by name from an archive needs its entry in this table as well as
 * its own runtimeClass definition.
 */
#include "composer/document/document_classes.h"

#include "composer/document/com_button.h"
#include "composer/document/com_dib.h"
#include "composer/document/com_dib_tex.h"
#include "composer/document/com_image.h"
#include "composer/document/com_logo.h"
#include "composer/document/com_logo_alpha.h"
#include "composer/document/com_logo_effect.h"
#include "composer/document/com_logo_outline.h"
#include "composer/document/com_metafile.h"
#include "composer/document/com_object_list.h"
#include "composer/document/com_tex_color.h"
#include "composer/document/com_tex_grad.h"
#include "composer/document/com_tex_image.h"
#include "composer/document/image_holders.h"

const platform::ClassRegistry& DocumentClasses() {
    // The function-local static is filled on the first call and then shared by later callers, who
    // get a reference that stays valid until the program's static objects are destroyed. It takes
    // only addresses, so it does not matter whether the runtimeClass objects in other source files
    // are already constructed.
    static const platform::ClassRegistry classes{
        &CDImg::runtimeClass,
        &CSizedDImg::runtimeClass,
        &CComAlpha::runtimeClass,
        &CComDib::runtimeClass,
        &CComImage::runtimeClass,
        &CComMetafile::runtimeClass,
        &CComDibTex::runtimeClass,
        &CComButton::runtimeClass,
        &CComFrame::runtimeClass,
        &CComTexture::runtimeClass,
        &CComTexColor::runtimeClass,
        &CComTexGrad::runtimeClass,
        &CComTexGradLinear::runtimeClass,
        &CComTexSpectrumLinear::runtimeClass,
        &CComTexGradRadiate::runtimeClass,
        &CComTexGradWave::runtimeClass,
        &CComTexGradCircle::runtimeClass,
        &CComTexGradSquare::runtimeClass,
        &CComTexImage::runtimeClass,
        &CComObList::runtimeClass,
        &CComLogo::runtimeClass,
        &CComLogoAlpha::runtimeClass,
        &CComLogoOutline::runtimeClass,
        &CComLogoOutlineInvert::runtimeClass,
        &CComLogoOutlineEnclose::runtimeClass,
        &CComLogoOutlineHollow::runtimeClass,
        &CComLogoOutlineNormal::runtimeClass,
        &CComLogoEffect::runtimeClass,
        &CComLogoEffectBlur::runtimeClass,
        &CComLogoEffectMotionBlur::runtimeClass,
        &CComLogoEffectShadow::runtimeClass,
        &CComLogoEffectCutout::runtimeClass,
        &CComLogoEffectEmboss::runtimeClass,
        &CComLogoEffectFlame::runtimeClass,
    };
    return classes;
}
