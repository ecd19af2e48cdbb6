#pragma once
// The size of the screen in pixels: the primary screen's, or the size a test forced, so that
// settings kept per screen size can be exercised without a display of that size.

namespace platform {

struct ScreenSize {
    int width = 0;
    int height = 0;
    bool operator==(const ScreenSize&) const = default;
};

/// The forced size when there is one, else the primary screen's; 1024 x 768 when the program
/// runs without any screen.
ScreenSize PrimaryScreenSize();

/// Makes the screen report `size`; a size with a zero side restores the real screen.
void ForceScreenSize(ScreenSize size);

/// Forces a screen size for the lifetime of the object (tests).
class ScopedScreenSize {
  public:
    explicit ScopedScreenSize(ScreenSize size);
    ~ScopedScreenSize();
    ScopedScreenSize(const ScopedScreenSize&) = delete;
    ScopedScreenSize& operator=(const ScopedScreenSize&) = delete;

  private:
    ScreenSize previous_;
};

} // namespace platform
