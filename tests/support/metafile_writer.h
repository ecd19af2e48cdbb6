#pragma once
// Writers of small Windows, placeable and enhanced metafiles for the tests: records are
// given as their parameter values and the writers add the sizes and headers.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace metafile_writer {

inline void put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int k = 0; k < bytes; ++k)
        out.push_back(uint8_t(value >> (8 * k)));
}

/// Records of a Windows metafile: each a function number and 16-bit parameters.
class Wmf {
  public:
    /// A record of 16-bit parameters, as written (last call argument first).
    Wmf& record(uint16_t function, std::initializer_list<int> words) {
        put(records_, uint32_t(3 + words.size()), 4);
        put(records_, function, 2);
        for (int w : words)
            put(records_, uint32_t(w), 2);
        ++count_;
        return *this;
    }
    /// A record whose parameters are the given bytes (padded to a whole word).
    Wmf& raw(uint16_t function, std::vector<uint8_t> bytes) {
        if (bytes.size() % 2) bytes.push_back(0);
        put(records_, uint32_t(3 + bytes.size() / 2), 4);
        put(records_, function, 2);
        records_.insert(records_.end(), bytes.begin(), bytes.end());
        ++count_;
        return *this;
    }
    /// The metafile: header, records, end record; `objects` slots in the object table.
    std::vector<uint8_t> finish(int objects = 4) const {
        std::vector<uint8_t> out;
        const uint32_t words = uint32_t(9 + records_.size() / 2 + 3);
        put(out, 1, 2);
        put(out, 9, 2);
        put(out, 0x0300, 2);
        put(out, words, 4);
        put(out, uint32_t(objects), 2);
        put(out, 16, 4);
        put(out, 0, 2);
        out.insert(out.end(), records_.begin(), records_.end());
        put(out, 3, 4);
        put(out, 0, 2);
        return out;
    }
    /// The same behind a placeable header with box (0, 0, right, bottom) in `inch` units.
    std::vector<uint8_t> finish_placeable(int right, int bottom, int inch, int objects = 4) const {
        std::vector<uint8_t> out;
        put(out, 0x9AC6CDD7u, 4);
        put(out, 0, 2);
        put(out, 0, 2);
        put(out, 0, 2);
        put(out, uint32_t(right), 2);
        put(out, uint32_t(bottom), 2);
        put(out, uint32_t(inch), 2);
        put(out, 0, 4);
        put(out, 0, 2);
        const std::vector<uint8_t> body = finish(objects);
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }

  private:
    std::vector<uint8_t> records_;
    int count_ = 0;
};

/// Records of an enhanced metafile: each a type and 32-bit parameters.
class Emf {
  public:
    Emf& record(uint32_t type, std::initializer_list<int32_t> values) {
        put(records_, type, 4);
        put(records_, uint32_t(8 + 4 * values.size()), 4);
        for (int32_t v : values)
            put(records_, uint32_t(v), 4);
        ++count_;
        return *this;
    }
    /// A record whose parameters are the given bytes (padded to a multiple of 4).
    Emf& raw(uint32_t type, std::vector<uint8_t> bytes) {
        while (bytes.size() % 4)
            bytes.push_back(0);
        put(records_, type, 4);
        put(records_, uint32_t(8 + bytes.size()), 4);
        records_.insert(records_.end(), bytes.begin(), bytes.end());
        ++count_;
        return *this;
    }
    /// The metafile with the frame (0, 0, frame_w, frame_h) in 0.01 mm on a reference device
    /// of `device_w` x `device_h` pixels over `mm_w` x `mm_h` millimetres.
    std::vector<uint8_t> finish(int frame_w, int frame_h, int device_w = 96, int device_h = 96,
                                int mm_w = 254, int mm_h = 254, int handles = 4) const {
        std::vector<uint8_t> out;
        const uint32_t total = uint32_t(88 + records_.size() + 20);
        put(out, 1, 4);
        put(out, 88, 4);
        for (int v : {0, 0, frame_w * device_w / (mm_w * 100), frame_h * device_h / (mm_h * 100)})
            put(out, uint32_t(v), 4);
        for (int v : {0, 0, frame_w, frame_h})
            put(out, uint32_t(v), 4);
        put(out, 0x464D4520u, 4);
        put(out, 0x10000, 4);
        put(out, total, 4);
        put(out, uint32_t(count_ + 2), 4);
        put(out, uint32_t(handles), 2);
        put(out, 0, 2);
        put(out, 0, 4);
        put(out, 0, 4);
        put(out, 0, 4);
        for (int v : {device_w, device_h, mm_w, mm_h})
            put(out, uint32_t(v), 4);
        out.insert(out.end(), records_.begin(), records_.end());
        put(out, 14, 4);
        put(out, 20, 4);
        put(out, 0, 4);
        put(out, 16, 4);
        put(out, 20, 4);
        return out;
    }

  private:
    std::vector<uint8_t> records_;
    int count_ = 0;
};

/// Windows metafile functions and enhanced metafile types the tests use.
enum : uint16_t {
    kWmfSetWindowOrg = 0x020B,
    kWmfSetWindowExt = 0x020C,
    kWmfCreateBrush = 0x02FC,
    kWmfCreatePen = 0x02FA,
    kWmfSelectObject = 0x012D,
    kWmfRectangle = 0x041B,
    kWmfPolygon = 0x0324,
    kWmfTextOut = 0x0521,
    kWmfStretchDib = 0x0F43,
};
enum : uint32_t {
    kEmfRectangle = 43,
    kEmfSelectObject = 37,
    kEmfCreateBrush = 39,
    kEmfPolygon16 = 86,
    kEmfEllipse = 42,
    kEmfSetWorldTransform = 35,
};

/// A solid red brush and a null pen selected in a Windows metafile (slots 0 and 1).
inline Wmf& wmf_red_fill(Wmf& wmf) {
    return wmf.record(kWmfCreateBrush, {0, 0x00FF, 0x0000, 0})
        .record(kWmfSelectObject, {0})
        .record(kWmfCreatePen, {5, 0, 0, 0, 0})
        .record(kWmfSelectObject, {1});
}

} // namespace metafile_writer
