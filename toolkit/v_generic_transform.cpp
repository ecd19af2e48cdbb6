// The loader's image kind, its palette image handed out, and its pixel changes inside the
// logical screen. Pixels change only on a toolkit image, so an alias-held image is
// converted first and stays converted.

#include "toolkit/alias/ulm_interface.h"
#include "toolkit/alias/v_alias.h"
#include "toolkit/v_generic.h"
#include "toolkit/v_image_handle.h"
#include "toolkit/vimage.h"

int UlmKindToImageKind(int alias_kind) {
    if (alias_kind == kAliasKindNone) return vImageKindNone;
    return alias_kind == kAliasKindPalette ? vImageKindPalette : vImageKindTrueColour;
}

int vGeneric::image_kind() const {
    if (!is_valid()) return vImageKindNone;
    if (alias_held_) return UlmKindToImageKind(Ulm().alias_kind(alias_->alias()));
    return image_->is_palette() ? vImageKindPalette : vImageKindTrueColour;
}

bool vGeneric::rotate(int angle) {
    return is_valid() && to_toolkit_image() && image_->rotate(angle);
}

bool vGeneric::mirror_horizontal() {
    return is_valid() && to_toolkit_image() && image_->mirror_horizontal();
}

bool vGeneric::mirror_vertical() {
    return is_valid() && to_toolkit_image() && image_->mirror_vertical();
}

bool vGeneric::crop(int left, int top, int right, int bottom) {
    return is_valid() && to_toolkit_image() && image_->crop(left, top, right, bottom);
}

dPseudoImage* vGeneric::copy_palette_image() const {
    if (!is_valid()) return nullptr;
    return alias_held_ ? alias_->to_pseudo() : image_->copy_palette_image();
}

dPseudoImage* vGeneric::detach_palette_image() {
    dPseudoImage* out = copy_palette_image();
    if (!out) return nullptr;
    if (alias_held_) {
        const int kind = kind_;
        release();
        kind_ = kind;
    } else {
        image_->clear();
    }
    return out;
}
