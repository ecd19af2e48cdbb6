#pragma once
// The records of the layered Wox file's pages: the document's information, a layer, a mask
// and the opaque blocks of the image, text and palette data.

#include <cstdint>

#include "core/api/quor_api.h"
#include "formats/codec/byte_block.h"

QUOR_API_BEGIN

/// A text of length bytes (the length counts the NUL of a name set from a C string).
struct _SWoxText {
    uint32_t length;
    char* text;
};

/// The document's information (page kind 1).
struct _SWoxInfo {
    uint16_t version[2];
    uint32_t total_size[2];
    float x_resolution;
    float y_resolution;
    uint32_t layer_count;
    uint32_t current_index;
    uint32_t color_mode;
    _SWoxText image_name;
};

/// One layer (page kind 2). The name is a NUL-terminated text of at most 31 characters.
struct _SWoxLayer {
    char name[32];
    int32_t point[2];
    uint8_t indent;
    uint8_t visible;
    uint8_t protect;
    int32_t layer_type;
    int32_t opacity;
    int32_t composite;
    int32_t length;
};

/// A mask's position (page kind 7).
struct _SWoxMask {
    int32_t position[2];
};

/// An opaque block of length bytes (page kinds 3, 4 and 5).
struct _SWoxStruct {
    int32_t length;
    const uint8_t* data;
};

/// An _SWoxInfo that owns its name; copies are deep.
class dWoxInfo : public _SWoxInfo {
  public:
    dWoxInfo();
    dWoxInfo(const dWoxInfo& other);
    dWoxInfo& operator=(const dWoxInfo& other);
    ~dWoxInfo() { Reset(); }

    /// Copies the fields and the name; false for null or when the name cannot be copied.
    bool Save(const _SWoxInfo* source);
    /// Copies length bytes of text as the name.
    bool Save_ImageName(const char* text, int length);
    /// Copies a C string with its NUL as the name.
    bool Save_ImageName(const char* text);
    const char* ImageName() const { return image_name.text; }
    /// Frees the name and zeroes everything.
    void Reset();
};

class dWoxLayer : public _SWoxLayer {
  public:
    dWoxLayer() { Reset(); }
    /// Copies every field; false for null.
    bool Save(const _SWoxLayer* source);
    void Reset();
};

class dWoxMask : public _SWoxMask {
  public:
    dWoxMask() { Reset(); }
    bool Save(const _SWoxMask* source);
    void Reset();
};

/// An owned copy of a block; copies are deep.
class dWoxStruct {
  public:
    /// Copies length bytes from data; false for null or when memory runs out.
    bool Save(const _SWoxStruct* source);
    bool Save_info(const void* data, int32_t length);
    void Reset() { block_.reset(); }
    int32_t length() const { return block_.length(); }
    const uint8_t* data() const { return block_.data(); }

  private:
    OByteBlock block_;
};

QUOR_API_END
