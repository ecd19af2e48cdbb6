#pragma once
// Property objects: the options of one image file beyond its pixels. The loader fills one
// from the library's information record of the file it read; the saver merges defaults,
// the loader's object and the caller's object into one before writing.

#include <cstdint>

class dImageInfo;

/// A byte block of the C allocator, owned.
class vBlob {
  public:
    vBlob() = default;
    ~vBlob() { clear(); }
    vBlob(const vBlob&) = delete;
    vBlob& operator=(const vBlob&) = delete;

    /// Copies size bytes of data in place of the old contents; false for no data, a size
    /// of 0 or less, or no memory (the old contents then stay).
    bool assign(const void* data, int size);
    void clear();

    int size() const { return size_; }
    const uint8_t* data() const { return data_; }

  private:
    int size_ = 0;
    uint8_t* data_ = nullptr;
};

/// Kinds of property objects (kind()).
enum vPropKind : int {
    vPropBase = 0,
    vPropGif = 2,
    vPropJpeg = 3,
    vPropPng = 4,
    vPropBmp = 5,
    vPropTiff = 6,
    vPropWmf = 8,
};

class vImageProp {
  public:
    vImageProp() = default;
    virtual ~vImageProp() { free_blob(); }
    vImageProp(const vImageProp&) = delete;
    vImageProp& operator=(const vImageProp&) = delete;

    virtual int kind() const { return vPropBase; }
    /// Takes the record's resolution (subclasses also their own fields from a record of
    /// their format); false for no record.
    virtual bool init_from_info(const dImageInfo* info);
    /// Takes the other's resolution and, when it has one with bytes, a copy of its blob
    /// (subclasses also their own fields from an object of their kind); false for no
    /// object or a failed copy. The file size is not copied.
    virtual bool copy_from(const vImageProp* other);

    /// Replaces the blob by a copy of the bytes; false (old blob kept) on failure.
    bool set_blob(const void* data, int size);
    void free_blob();
    const vBlob* blob() const { return blob_; }
    /// The size of the file the object was read from.
    bool set_file_size(int size) {
        file_size_ = size;
        return true;
    }
    int file_size() const { return file_size_; }

    float x_resolution = 72.0f;
    float y_resolution = 72.0f;

  private:
    vBlob* blob_ = nullptr;
    int file_size_ = 0;
};

/// GIF: interlace and transparency; animated is set by the loader.
class vGifProp : public vImageProp {
  public:
    int kind() const override { return vPropGif; }
    bool init_from_info(const dImageInfo* info) override;
    bool copy_from(const vImageProp* other) override;

    bool interlace = false;
    bool transparent = true;
    bool animated = false;
};

/// BMP: the OS/2 header flag.
class vBmpProp : public vImageProp {
  public:
    int kind() const override { return vPropBmp; }
    bool init_from_info(const dImageInfo* info) override;
    bool copy_from(const vImageProp* other) override;

    bool os2 = false;
};

/// Windows and enhanced metafiles: the base values only.
class vWmfProp : public vImageProp {
  public:
    int kind() const override { return vPropWmf; }
};
