#pragma once
// The colour depth of the screen. Our display is true colour; tests force a palette
// display (8 bits per pixel or fewer) to exercise the dithered drawing paths.

namespace platform {

/// Bits per pixel of the screen: 32, or the depth a test forced.
int ScreenBitsPerPixel();

/// Makes the screen report `bits` bits per pixel; 0 restores the true-colour screen.
void ForceScreenBitsPerPixel(int bits);

/// Forces a screen depth for the lifetime of the object (tests).
class ScopedScreenDepth {
  public:
    explicit ScopedScreenDepth(int bits) : previous_(ScreenBitsPerPixel()) {
        ForceScreenBitsPerPixel(bits);
    }
    ~ScopedScreenDepth() { ForceScreenBitsPerPixel(previous_); }
    ScopedScreenDepth(const ScopedScreenDepth&) = delete;
    ScopedScreenDepth& operator=(const ScopedScreenDepth&) = delete;

  private:
    int previous_;
};

} // namespace platform
