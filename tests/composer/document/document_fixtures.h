#pragma once
// Small canvas objects and a recording view for the document's tests.

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "composer/document/com_dib.h"
#include "composer/document/com_rect.h"
#include "composer/document/composer_doc.h"
#include "core/model/image.h"
#include "platform/documents/document.h"

/// A canvas object that counts its own destruction, so tests see who frees it.
class TrackedDib : public CComDib {
  public:
    explicit TrackedDib(int* destroyed = nullptr) : destroyed_(destroyed) {}
    ~TrackedDib() override {
        if (destroyed_) ++*destroyed_;
    }

  private:
    int* destroyed_;
};

/// Fills the source image of `object` with `argb` (0xAARRGGBB).
inline void FillSource(CComDib& object, uint32_t argb) {
    dDirectImage* image = object.GetImage(kSourceImage);
    for (int32_t y = 0; y < image->height(); ++y)
        for (int32_t x = 0; x < image->width(); ++x)
            image->pixels(y)[x] = argb;
}

/// A w x h object of one colour with its top-left at (x, y), as T.
template <class T = CComDib, class... Args>
T* MakeObject(int32_t w, int32_t h, int32_t x, int32_t y, uint32_t argb, Args... args) {
    auto* object = new T(args...);
    object->MoveTo(x, y);
    object->CreateImage(w, h);
    FillSource(*object, argb);
    return object;
}

inline void PrintTo(const RECT& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

inline RECT BoundOf(const CComDib& object) {
    RECT r;
    object.GetBoundRect(r);
    return r;
}

/// A view that records every hint it hears.
class RecordingView : public platform::CView {
  public:
    struct Hint {
        intptr_t hint;
        platform::CObject* object;
        bool operator==(const Hint&) const = default;
    };
    void OnUpdate(platform::CView*, intptr_t hint, platform::CObject* object) override {
        hints.push_back({hint, object});
    }
    std::vector<Hint> hints;
};
