/*
 * Carries a GradationChoice between the stored settings and the gradient textures.
 * CreateGradationTexture picks a class by type with MakeGradationTexture and fills it through
 * DressGradationTexture; TakeGradationTexture goes the other way, from a texture's class and
 * values to the choice. The type numbers 1 to 6 are shared by the settings, the factory and the
 * class tests, so they must change together.
 */
#include "composer/effect_dialogs/gradation_choice.h"

#include "composer/document/com_tex_grad.h"
#include "platform/settings/settings_store.h"

namespace {

// A value out of range is replaced, not clamped: a stored angle of 400 becomes 0, not 359. Stored
// values above the int32_t maximum turn negative in the cast and fail the lower bound.
int32_t read_value(const char* name, int32_t fallback, int32_t low, int32_t high) {
    const auto stored =
        int32_t(ReadAppRegistryDword(kGradationSection, name, uint32_t(fallback), false));
    return stored < low || stored > high ? fallback : stored;
}

} // namespace

GradationChoice ReadGradationSettings() {
    GradationChoice choice;
    // Colours take any stored value; the fallback is the one the new GradationChoice starts with.
    choice.colour1 = ReadAppRegistryDword(kGradationSection, "From", choice.colour1, false);
    choice.colour2 = ReadAppRegistryDword(kGradationSection, "To", choice.colour2, false);
    choice.type = read_value("Type", 1, 1, 6);
    choice.angle = read_value("Angle", 0, 0, 359);
    choice.number = read_value("Num", 3, 1, 10);
    choice.reversed = ReadAppRegistryDword(kGradationSection, "Reverse", 0, false) != 0;
    return choice;
}

void WriteGradationSettings(const GradationChoice& choice) {
    // Colours are written in their own order with the reversal apart, so reading them back does
    // not swap them twice.
    WriteAppRegistryDword(kGradationSection, "From", choice.colour1);
    WriteAppRegistryDword(kGradationSection, "To", choice.colour2);
    WriteAppRegistryDword(kGradationSection, "Type", uint32_t(choice.type));
    WriteAppRegistryDword(kGradationSection, "Angle", uint32_t(choice.angle));
    WriteAppRegistryDword(kGradationSection, "Num", uint32_t(choice.number));
    WriteAppRegistryDword(kGradationSection, "Reverse", choice.reversed ? 1 : 0);
}

std::unique_ptr<CComTexture> MakeGradationTexture(int32_t type) {
    switch (type) {
    case 1:
        return std::make_unique<CComTexGradCircle>();
    case 2:
        return std::make_unique<CComTexGradSquare>();
    case 3:
        return std::make_unique<CComTexGradRadiate>();
    case 4:
        return std::make_unique<CComTexGradLinear>();
    case 5:
        return std::make_unique<CComTexGradWave>();
    case 6:
        return std::make_unique<CComTexSpectrumLinear>();
    default:
        return nullptr;
    }
}

void DressGradationTexture(CComTexture& texture, const GradationChoice& choice) {
    // Only the types that use an angle or a number get one; the others keep the texture's own.
    if (choice.type == 4 || choice.type == 6) texture.SetAngle(choice.angle);
    if (choice.type == 5) texture.SetLevel(choice.number);
    texture.SetColor1(choice.First());
    texture.SetColor2(choice.Second());
}

std::unique_ptr<CComTexture> CreateGradationTexture(const GradationChoice& choice) {
    std::unique_ptr<CComTexture> texture = MakeGradationTexture(choice.type);
    if (!texture) return nullptr;
    DressGradationTexture(*texture, choice);
    // Has to follow the dressing, which would otherwise overwrite the 0 with the choice's second
    // colour.
    if (choice.type == 6) texture->SetColor2(0);
    return texture;
}

// A false return leaves the choice untouched, because nothing is written until the class is known.
// The reversed flag is read but not changed, and angle and number keep their old values for types
// without them.
bool TakeGradationTexture(const CComTexture& texture, GradationChoice& choice) {
    if (!texture.IsKindOf(&CComTexGrad::runtimeClass)) return false;
    // The spectrum is a linear gradient, so it is told apart first.
    int32_t type = 0;
    if (texture.IsKindOf(&CComTexGradCircle::runtimeClass))
        type = 1;
    else if (texture.IsKindOf(&CComTexGradSquare::runtimeClass))
        type = 2;
    else if (texture.IsKindOf(&CComTexGradRadiate::runtimeClass))
        type = 3;
    else if (texture.IsKindOf(&CComTexSpectrumLinear::runtimeClass))
        type = 6;
    else if (texture.IsKindOf(&CComTexGradLinear::runtimeClass))
        type = 4;
    else if (texture.IsKindOf(&CComTexGradWave::runtimeClass))
        type = 5;
    else
        return false;
    choice.type = type;
    if (type == 4 || type == 6) choice.angle = texture.GetAngle();
    if (type == 5) choice.number = texture.GetLevel();
    const uint32_t a = texture.GetColor1(), b = texture.GetColor2();
    // The spectrum's second colour is skipped, as CreateGradationTexture sets it to 0 and taking
    // it would lose the user's colour. For other types a reversed choice stores the texture's
    // colours crosswise: A and B give colour2 = A and colour1 = B.
    if (type == 6) {
        (choice.reversed ? choice.colour2 : choice.colour1) = a;
    } else if (choice.reversed) {
        choice.colour2 = a;
        choice.colour1 = b;
    } else {
        choice.colour1 = a;
        choice.colour2 = b;
    }
    return true;
}
