// The loader's palette images: installing one as an alias, copying a loader, the palette
// and its transparent entries, and the image's place in its logical screen.

#include <bit>
#include <memory>
#include <new>

#include "toolkit/alias/quor_index_image.h"
#include "toolkit/alias/ulm_interface.h"
#include "toolkit/alias/v_alias.h"
#include "toolkit/properties/png_prop.h"
#include "toolkit/v_generic.h"
#include "toolkit/vimage.h"

namespace {

// Frees an alias in two steps, destroy() on its contents and then delete on the object, so that
// early returns in assign and set_palette_image leak neither. Calling release() on the pointer
// skips both steps and hands the alias to the loader.
struct AliasDeleter {
    void operator()(vAlias* alias) const {
        alias->destroy();
        delete alias;
    }
};
using AliasPtr = std::unique_ptr<vAlias, AliasDeleter>;

/// An empty property object of a kind; the base kind for kinds without a class of their own.
vImageProp* new_properties(int kind) {
    switch (kind) {
    case vPropGif:
        return new (std::nothrow) vGifProp;
    case vPropPng:
        return new (std::nothrow) vPngProp;
    case vPropBmp:
        return new (std::nothrow) vBmpProp;
    default:
        return new (std::nothrow) vImageProp;
    }
}

} // namespace

bool vGeneric::assign(const vGeneric& other) {
    // Copying onto itself must stop here, since the release below would destroy the very image to
    // be copied.
    if (&other == this) return is_valid();
    release();
    if (!other.is_valid()) return false;
    // This is the kind of the property object, not of the file. Without a source object it is the
    // base kind, so the copy still ends up with an empty base object.
    const int kind = other.properties_ ? other.properties_->kind() : vPropBase;
    AliasPtr alias;
    std::unique_ptr<vImage> image;
    // Copies are built in local owners and reach the members only after every step has succeeded.
    // A failure on the way frees them and leaves the loader empty, as release has already run.
    if (other.alias_held_) {
        alias.reset(vAlias::create());
        if (!alias || Ulm().alias_copy(alias->alias(), other.alias_->alias()) != 0) return false;
    } else {
        image.reset(new (std::nothrow) vImage);
        if (!image || !image->assign(*other.image_)) return false;
    }
    std::unique_ptr<vImageProp> properties(new_properties(kind));
    if (!properties || (other.properties_ && !properties->copy_from(other.properties_)))
        return false;
    // Only one of alias and image was filled, so one member becomes null and alias_held_ follows
    // from which one it is. The other methods here choose their branch by that flag.
    alias_ = alias.release();
    alias_held_ = alias_ != nullptr;
    image_ = image.release();
    properties_ = properties.release();
    kind_ = other.kind_;
    return true;
}

bool vGeneric::set_palette_image(dPseudoImage* image, int mode, int left, int top, int screen_width,
                                 int screen_height) {
    if (!image) return false;
    AliasPtr alias(vAlias::create());
    if (!alias) return false;
    {
        // The alias copies pixels and colours; the adapter goes when the call returns.
        eQuorIndexImage adapter(image);
        // prepare_transparency must run before the conversion, because it readies the transparent
        // entry and writes its index into the pixels that alias_from_index then copies.
        if (!adapter.prepare_transparency(mode) ||
            Ulm().alias_from_index(alias->alias(), &adapter) != 0)
            return false;
    }
    Ulm().alias_set_position(alias->alias(), left, top);
    // If either size is zero or negative, the call is skipped and the alias keeps the screen it
    // got on creation: 0 x 200 sets nothing, 320 x 200 is applied.
    if (screen_width > 0 && screen_height > 0)
        Ulm().alias_set_screen(alias->alias(), screen_width, screen_height);
    // The old contents go only now that the new alias is complete. release also destroys the
    // property object, so the loader continues without one but under its earlier file kind. alias_
    // must be set after release, which would otherwise destroy the new alias.
    const int kind = kind_;
    release();
    kind_ = kind;
    alias_ = alias.release();
    alias_held_ = true;
    return true;
}

int vGeneric::palette_size() const {
    if (!is_valid()) return 0;
    if (!alias_held_) return image_->palette_size();
    const eIColormap* map = Ulm().alias_colormap(alias_->alias());
    return map ? map->count() : 0;
}

const uint8_t* vGeneric::palette_entries() const {
    if (!is_valid()) return nullptr;
    if (!alias_held_) return image_->palette_entries();
    eIColormap* map = Ulm().alias_colormap(alias_->alias());
    // flag << 24 | red << 16 | green << 8 | blue lies in memory as blue, green, red, flag.
    static_assert(std::endian::native == std::endian::little);
    // Entries are exposed in place, not copied. With flag 0, red 0x12, green 0x34 and blue 0x56
    // the value is 0x00123456, read by the caller as bytes 56 34 12 00. On a big-endian machine
    // the order would be reversed, hence the assertion above. An empty colormap answers null,
    // matching a palette_size of 0.
    return map && map->count() > 0 ? reinterpret_cast<const uint8_t*>(map->entries()) : nullptr;
}

bool vGeneric::add_transparent_index(int index) {
    if (!is_valid()) return false;
    return alias_held_ ? Ulm().alias_add_transparent(alias_->alias(), index)
                       : image_->add_transparent_index(index);
}

// The validity check matters here and in the setters below: with nothing loaded there is no alias
// or image to call through.
void vGeneric::clear_transparent_index() {
    if (!is_valid()) return;
    if (alias_held_)
        Ulm().alias_make_opaque(alias_->alias());
    else
        image_->clear_transparent_index();
}

void vGeneric::set_offset(int left, int top) {
    if (!is_valid()) return;
    if (alias_held_)
        Ulm().alias_set_position(alias_->alias(), left, top);
    else
        image_->set_offset(left, top);
}

// Unlike set_palette_image, this does not filter the sizes: zero or negative values are passed on
// to the alias library or the toolkit image as they are.
void vGeneric::set_screen_size(int width, int height) {
    if (!is_valid()) return;
    if (alias_held_)
        Ulm().alias_set_screen(alias_->alias(), width, height);
    else
        image_->set_screen_size(width, height);
}
