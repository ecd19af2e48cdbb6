#pragma once
// The palette of palette images and the target of colour reduction.

#include <cstdint>

#include "core/api/quor_api.h"
#include "core/io/file_handle.h"
#include "core/status/status.h"

QUOR_API_BEGIN

class InputData;
class OutputData;

/// One colormap entry. A new entry is black, usable (flag 255) and unassigned (id -1).
struct dColorPacket {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t flag = 255;
    int16_t id = -1;
};

enum dColormapType : int {
    dPlainColormapType = 0,
    dColorCubeColormapType = 1,
    dRGB884ColormapType = 2,
    dOctreeColormapType = 3,
    dBilevelColormapType = 4,
    dGreyscaleColormapType = 5,
};

/// Number of entries of a colormap that reserves the system colours.
constexpr int dSystemColormapSize = 256;

/// A palette of entries with a nearest-colour search. With the system-colour flag set it
/// holds 256 entries whose indices 0-9 and 246-255 keep the 20 static display colours.
class dColormap : public dStatusBase {
  public:
    dColormap();
    explicit dColormap(int n);
    dColormap(const dColormap& other);
    dColormap& operator=(const dColormap& other);
    virtual ~dColormap();

    virtual int set_size(int n);
    virtual int set_wsc(int flag);
    virtual int closest_color(int r, int g, int b) const;
    virtual int dither(int x, int y, int r, int g, int b) const;
    virtual int type() const { return dPlainColormapType; }

    bool operator==(const dColormap& other) const;
    bool operator!=(const dColormap& other) const { return !(*this == other); }

    dColorPacket& operator[](int i) { return entries_[i]; }
    const dColorPacket& operator[](int i) const { return entries_[i]; }
    int size() const { return size_; }
    int wsc() const { return wsc_; }

    /// True when the colormap's own operations may write entry i.
    bool settable(int i) const;
    /// Writes entry index (r, g, b, flag, id = index) and returns index; -1 when the index
    /// is not settable.
    int set_color(int index, int r, int g, int b, int flag);

    /// Reads a palette from the native image stream (only into a plain colormap: other
    /// kinds answer dErrFixedColormap). The bytes consumed or a negative code (also in the status);
    /// a path that cannot be opened gives dErrOpen and leaves the status alone.
    int read(const unsigned char* buffer, int length);
    int read(const char* path);
    int read(int descriptor);
    int read(HANDLE handle);
    /// Writes the colormap as a native palette stream. The bytes written or a negative
    /// code; a file that cannot be created gives dErrOpen and leaves the status alone.
    int write(unsigned char* buffer, int capacity) const;
    int write(const char* path) const;
    int write(int descriptor) const;
    int write(HANDLE handle) const;

  protected:
    int read(InputData* stream);
    int write(OutputData* stream) const;

    /// Replaces the entries with n new ones (none when n < 1); false when memory runs out.
    bool allocate(int n);
    /// Writes the 20 system colours at their ids, keeping each entry's flag.
    void write_system_colors();
    void set_wsc_flag(int flag) { wsc_ = flag; }

  private:
    void copy_from(const dColormap& other);

    dColorPacket* entries_ = nullptr;
    int size_ = 0;
    int wsc_ = 0;
};

/// The id (0-9 or 246-255) of the system colour with exactly these components, else -1.
int dFindWSColorID(int r, int g, int b);

QUOR_API_END
