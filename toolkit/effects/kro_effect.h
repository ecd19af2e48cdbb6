#pragma once
// The effect objects: small parameter objects, one class per image effect, that turn their
// parameters into one call of the image library in `apply`. `apply` never changes its
// source and can run any number of times; progress goes to the source's monitor, and a
// monitor that answers 0 makes `apply` return null. Colour parameters are COLORREF values
// 0x00BBGGRR (red in the low byte). Objects travel through the platform's object archive
// (their parameters in field order) and are created by class name only from
// `EffectClasses()`.

#include <cstdint>
#include <tuple>

#include "core/model/image.h"
#include "platform/documents/serial_object.h"

/// Declares the run-time class record, the default constructor and the copy constructor of
/// a serial effect or correction class (their own assignment copies only some fields).
#define KRO_DECLARE_SERIAL(cls)                                                                    \
  public:                                                                                          \
    static const platform::CRuntimeClass runtimeClass;                                             \
    const platform::CRuntimeClass* GetRuntimeClass() const override {                              \
        return &runtimeClass;                                                                      \
    }                                                                                              \
    cls() = default;                                                                               \
    cls(const cls&) = default;

/// Declares the copy and comparison of the parameters that the option dialogs edit (the
/// fields listed): assignment copies exactly these and equality compares them, floats
/// exactly; neither touches a scale factor, a flag or an output field.
#define KRO_COMPARED(cls, ...)                                                                     \
    auto compared() const {                                                                        \
        return std::tie(__VA_ARGS__);                                                              \
    }                                                                                              \
    cls& operator=(const cls& other) {                                                             \
        std::tie(__VA_ARGS__) = other.compared();                                                  \
        return *this;                                                                              \
    }                                                                                              \
    bool operator==(const cls& other) const {                                                      \
        return compared() == other.compared();                                                     \
    }

/// Defines the record of `cls` (schema 0, created by name) deriving from `base`.
#define KRO_IMPLEMENT_SERIAL(cls, base)                                                            \
    const platform::CRuntimeClass cls::runtimeClass {                                              \
#cls, 0, &platform::CreateSerialObject < cls>, &base::runtimeClass                         \
    }

/// The base of every effect object: no parameters, no result.
class kroEffect : public platform::CObject {
  public:
    static const platform::CRuntimeClass runtimeClass;
    const platform::CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    ~kroEffect() override = default;

    /// Stores the factor by which size-dependent parameters shrink or grow (preview width
    /// over full width, 1.0 for a full-size result). The base has none and ignores it.
    virtual void set_scale(float scale);
    /// A new image holding `source` with the effect applied, owned by the caller (destroyed
    /// through the library); null for a null source, a failed or cancelled library call
    /// (the source's status then holds the code) or a failed intermediate step.
    virtual dDirectImage* apply(const dDirectImage* source);

  protected:
    kroEffect() = default;
    kroEffect(const kroEffect&) = default;
    kroEffect& operator=(const kroEffect&) = default;
};

/// The effect and correction classes of this folder that an archive may create.
const platform::ClassRegistry& EffectClasses();
