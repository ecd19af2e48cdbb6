/*
 * Checks the binary archive byte by byte and by round trips. An archive made without arguments
 * stores into its own buffer; one made from bytes and a class registry loads. Three small serial
 * classes pass their values through it in Serialize, and the registry turns class names in the
 * data back into objects. Damaged input must end in a CArchiveException with the expected cause,
 * which load_failure extracts, and must leave no shape alive.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/documents/archive.h"

using namespace platform;

namespace {

// Goes up in the constructor and down in the destructor, so an unchanged count after failed loads
// shows that partly read shapes were destroyed.
int g_live_shapes = 0;

/// A serial class with one value and a text.
class Shape : public CObject {
  public:
    static const CRuntimeClass runtimeClass;
    Shape() { ++g_live_shapes; }
    // Delegates to the default constructor, so the shape is counted once.
    Shape(int32_t v, std::string t) : Shape() { value = v, text = std::move(t); }
    ~Shape() override { --g_live_shapes; }
    const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    // The data holds no field names, so both branches must keep the same order: four bytes of
    // value, then the text with its length prefix.
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) {
            ar << value;
            ar.WriteString(text);
        } else {
            ar >> value;
            text = ar.ReadString();
        }
    }
    int32_t value = 0;
    std::string text;
};
// The name and the schema number 0 are what a class record in the data must match; the factory
// makes the empty object that Serialize then fills. The last entry links to the base class for
// kind checks.
const CRuntimeClass Shape::runtimeClass{"Shape", 0, &CreateSerialObject<Shape>,
                                        &CObject::runtimeClass};

// Inherits Serialize, so its body in the data looks like a Shape's and only the class record tells
// them apart.
class Circle : public Shape {
  public:
    static const CRuntimeClass runtimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
};
const CRuntimeClass Circle::runtimeClass{"Circle", 0, &CreateSerialObject<Circle>,
                                         &Shape::runtimeClass};

/// Holds one shape, which must be a Shape when loaded; may nest itself when loaded as any
/// object.
class Box : public CObject {
  public:
    static const CRuntimeClass runtimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    // Loading with nullptr asks for no particular class, so a Box can hold another Box. Each level
    // calls back into the archive, which is how nested data becomes recursion.
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring())
            ar.WriteObject(inner.get());
        else
            inner = ar.ReadObject(nullptr);
    }
    std::unique_ptr<CObject> inner;
};
const CRuntimeClass Box::runtimeClass{"Box", 0, &CreateSerialObject<Box>, &CObject::runtimeClass};

// Built on first use and shared by the tests. Only classes listed here can be loaded by name.
const ClassRegistry& registry() {
    static const ClassRegistry classes{&Shape::runtimeClass, &Circle::runtimeClass,
                                       &Box::runtimeClass};
    return classes;
}

// Takes ints so that numbers and letters can be mixed in one list; only the low byte of each is
// kept.
std::vector<uint8_t> bytes_of(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(uint8_t(v));
    return out;
}

// Reads one object and returns the cause of the archive error. Exceptions of other types are not
// caught and fail the calling test.
CArchiveException::Cause load_failure(const std::vector<uint8_t>& data,
                                      const CRuntimeClass* required = nullptr) {
    CArchive ar(data, registry());
    try {
        ar.ReadObject(required);
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    // Reached only when the load threw nothing.
    return CArchiveException::Cause(0);
}

} // namespace

TEST(Archive, ValuesAreLittleEndianAndRoundTrip) {
    CArchive out;
    // The lowest byte goes first: -2 is 0xFFFFFFFE and is stored as FE FF FF FF.
    out << int32_t(-2) << uint32_t(0x01020304) << uint16_t(0xBEEF) << uint8_t(7);
    const uint8_t block[3] = {9, 8, 7};
    out.Write(block, 3);
    EXPECT_EQ(out.GetBuffer(),
              bytes_of({0xFE, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1, 0xEF, 0xBE, 7, 9, 8, 7}));

    const std::vector<uint8_t> data = out.DetachBuffer();
    CArchive in(data, registry());
    int32_t i;
    uint32_t u;
    uint16_t w;
    uint8_t b;
    uint8_t back[3];
    in >> i >> u >> w >> b;
    in.Read(back, 3);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(u, 0x01020304u);
    EXPECT_EQ(w, 0xBEEF);
    EXPECT_EQ(b, 7);
    EXPECT_EQ(back[2], 7);
    // All 4 + 4 + 2 + 1 + 3 = 14 bytes are used up, so one more read must throw.
    EXPECT_EQ(in.GetRemaining(), 0u);
    EXPECT_THROW(in >> b, CArchiveException);
}

TEST(Archive, StringLengthPrefixesAtTheirBoundaries) {
    struct Case {
        size_t length;
        std::vector<uint8_t> prefix;
    };
    // Lengths up to 254 take one byte. From 255 on, FF announces a two-byte length, and from
    // 0xFFFE on, FF FF FF announces a four-byte one. 0xFFFE cannot use the two-byte form, because
    // FF FE FF is the wide string marker. 70000 is 0x11170, stored as 70 11 01 00.
    const Case cases[] = {
        {0, bytes_of({0})},
        {254, bytes_of({254})},
        {255, bytes_of({0xFF, 0xFF, 0})},
        {0xFFFD, bytes_of({0xFF, 0xFD, 0xFF})},
        {0xFFFE, bytes_of({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0, 0})},
        {70000, bytes_of({0xFF, 0xFF, 0xFF, 0x70, 0x11, 1, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string text(c.length, 'q');
        CArchive out;
        out.WriteString(text);
        const std::vector<uint8_t>& data = out.GetBuffer();
        ASSERT_EQ(data.size(), c.prefix.size() + c.length);
        EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), data.begin()));
        CArchive in(data, registry());
        EXPECT_EQ(in.ReadString(), text);
    }
}

TEST(Archive, ObjectsCarryTheirClassOnceThenAReference) {
    Shape first(5, "one");
    Circle second;
    second.value = -1;
    Shape third(7, "three");
    CArchive out;
    out.WriteObject(&first);
    out.WriteObject(&second);
    out.WriteObject(&third);
    out.WriteObject(nullptr);
    const std::vector<uint8_t>& data = out.GetBuffer();
    // New class record: tag, schema, name length, name.
    EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + 11),
              bytes_of({0xFF, 0xFF, 0, 0, 5, 0, 'S', 'h', 'a', 'p', 'e'}));
    // The third object refers to the first class introduced.
    const size_t third_at = 11 + 4 + 4 + 2 + 2 + 2 + 6 + 4 + 1;
    // The offset is 36: 19 bytes for the first shape and 17 for the circle, whose text is just a
    // zero length. The two bytes form 0x8001, a class reference with its high bit set and index 1,
    // so the name is not repeated.
    EXPECT_EQ(data[third_at], 0x01);
    EXPECT_EQ(data[third_at + 1], 0x80);
    EXPECT_EQ(data.back(), 0);

    CArchive in(data, registry());
    auto a = in.ReadObjectOf<Shape>();
    // The record is a Circle, which passes where a Shape is asked for because it derives from it.
    auto b = in.ReadObjectOf<Shape>();
    auto c = in.ReadObjectOf<Shape>();
    EXPECT_EQ(in.ReadObject(nullptr), nullptr);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->GetRuntimeClass(), &Shape::runtimeClass);
    EXPECT_EQ(a->text, "one");
    EXPECT_TRUE(b->IsKindOf(&Circle::runtimeClass));
    EXPECT_EQ(b->value, -1);
    EXPECT_EQ(c->value, 7);
    EXPECT_EQ(c->text, "three");
    EXPECT_EQ(in.GetRemaining(), 0u);
}

TEST(Archive, BadDataFailsWithTheArchiveErrorAndLeaksNothing) {
    const int live_before = g_live_shapes;
    // A valid Shape class record; the tail supplies the four value bytes and then the text.
    const auto shape_record = [](std::initializer_list<int> tail) {
        std::vector<uint8_t> data = bytes_of({0xFF, 0xFF, 0, 0, 5, 0, 'S', 'h', 'a', 'p', 'e'});
        for (int v : tail)
            data.push_back(uint8_t(v));
        return data;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        const CRuntimeClass* required;
        CArchiveException::Cause cause;
    };
    // Each entry breaks one rule. The name length 0xFFFF has no name after it yet gives badClass,
    // so the length is judged before the name is read. The required class case is a complete
    // Shape, but a base object does not pass for a Circle. The overlong string claims 0x7FFFFFFF
    // characters and has one.
    const Case cases[] = {
        {"empty", {}, nullptr, CArchiveException::endOfFile},
        {"unknown class", bytes_of({0xFF, 0xFF, 0, 0, 3, 0, 'F', 'o', 'o'}), nullptr,
         CArchiveException::badClass},
        {"class name longer than any of ours", bytes_of({0xFF, 0xFF, 0, 0, 0xFF, 0xFF}), nullptr,
         CArchiveException::badClass},
        {"empty class name", bytes_of({0xFF, 0xFF, 0, 0, 0, 0}), nullptr,
         CArchiveException::badClass},
        {"other schema", bytes_of({0xFF, 0xFF, 1, 0, 5, 0, 'S', 'h', 'a', 'p', 'e'}), nullptr,
         CArchiveException::badSchema},
        {"reference to a class never introduced", bytes_of({0x01, 0x80}), nullptr,
         CArchiveException::badIndex},
        {"object reference", bytes_of({0x01, 0x00}), nullptr, CArchiveException::badIndex},
        {"not of the required class", shape_record({1, 0, 0, 0, 0}), &Circle::runtimeClass,
         CArchiveException::badClass},
        {"string longer than the data",
         shape_record({1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}), nullptr,
         CArchiveException::endOfFile},
        {"wide string marker", shape_record({1, 0, 0, 0, 0xFF, 0xFE, 0xFF}), nullptr,
         CArchiveException::genericException},
        {"registered class name with other case",
         bytes_of({0xFF, 0xFF, 0, 0, 5, 0, 's', 'h', 'a', 'p', 'e'}), nullptr,
         CArchiveException::badClass},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(load_failure(c.data, c.required), c.cause);
    }

    // Every cut of a valid archive fails cleanly.
    std::vector<uint8_t> whole;
    {
        Box box;
        box.inner = std::make_unique<Shape>(3, "abc");
        CArchive out;
        out.WriteObject(&box);
        whole = out.GetBuffer();
    }
    // The whole is 9 bytes of box record, 11 of shape record, 4 of value and 4 of text, 28 in all.
    // Cuts from 0 to 27 therefore stop in the outer object as well as in the nested one.
    for (size_t n = 0; n < whole.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(load_failure(std::vector<uint8_t>(whole.begin(), whole.begin() + n)),
                  CArchiveException::endOfFile);
    }
    // The box made above is gone by now, so a difference could only come from the failed loads.
    EXPECT_EQ(g_live_shapes, live_before);
}

TEST(Archive, NestingIsBounded) {
    // A box holding a box holding ... as deep as the data cares to go.
    std::vector<uint8_t> data = bytes_of({0xFF, 0xFF, 0, 0, 3, 0, 'B', 'o', 'x'});
    for (int i = 0; i < 10000; ++i)
        data.insert(data.end(), {0x01, 0x80});
    // The data also ends without an innermost object, so badIndex rather than endOfFile shows that
    // a depth limit stopped the load first.
    EXPECT_EQ(load_failure(data), CArchiveException::badIndex);

    // Ordinary nesting loads.
    Box outer;
    auto middle = std::make_unique<Box>();
    middle->inner = std::make_unique<Shape>(9, "");
    outer.inner = std::move(middle);
    CArchive out;
    out.WriteObject(&outer);
    CArchive in(out.GetBuffer(), registry());
    auto back = in.ReadObjectOf<Box>();
    auto* inner_box = dynamic_cast<Box*>(back->inner.get());
    // Stops the test here on a wrong type, since the next line dereferences the pointer.
    ASSERT_NE(inner_box, nullptr);
    EXPECT_EQ(static_cast<Shape*>(inner_box->inner.get())->value, 9);
}

TEST(Archive, DirectionIsChecked) {
    CArchive out;
    uint8_t b;
    EXPECT_THROW(out >> b, CArchiveException);
    const std::vector<uint8_t> data{1};
    CArchive in(data, registry());
    EXPECT_THROW(in << uint8_t(1), CArchiveException);
    // Even a null object is refused while loading.
    EXPECT_THROW(in.WriteObject(nullptr), CArchiveException);
}

TEST(Archive, WhatOneLoadBuildsIsCountedUpToItsLimit) {
    const std::vector<uint8_t> data{1};
    CArchive in(data, registry());
    in.Spend(60, 100);
    // Brings the total to exactly 100, which is still allowed; one more is not.
    in.Spend(40, 100);
    EXPECT_THROW(in.Spend(1, 100), CArchiveException);
    CArchive other(data, registry());
    EXPECT_THROW(other.Spend(UINT64_MAX, 100), CArchiveException);
    // A refused amount does not stop a later one that fits, and this archive's count is separate
    // from the first one's.
    other.Spend(100, 100);
    CArchive out;
    // A storing archive refuses even an amount within the limit.
    EXPECT_THROW(out.Spend(1, 100), CArchiveException);
}
