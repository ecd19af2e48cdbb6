/*
 * Checks the string class: construction from bounded or null text, assignment, slicing, appending,
 * and the comparison functions. Null text counts as empty when a string is built, assigned or
 * appended to. The comparisons differ in what they return and in how they order bytes above 0x7F,
 * so callers cannot swap one for another freely.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "core/model/xstring.h"

TEST(XString, Construction) {
    EXPECT_STREQ(xString("abc", 2), "ab");
    EXPECT_EQ(xString("abc", 2).length(), 2u);
    EXPECT_STREQ(xString("abc", 10), "abc");
    EXPECT_EQ(xString(nullptr, 5).length(), 0u);
    EXPECT_EQ(xString("abc", 0).length(), 0u);
    EXPECT_EQ(xString("abc", -3).length(), 0u);
    EXPECT_STREQ(xString(static_cast<const char*>(nullptr)), "");
}

TEST(XString, AssignmentFromItself) {
    xString s("hello");
    // The source overlaps the block being replaced, so the text must be copied before that block
    // is released or overwritten.
    s = static_cast<const char*>(s) + 1; // text inside the string's own block
    EXPECT_STREQ(s, "ello");
    s = s;
    EXPECT_STREQ(s, "ello");
    s = static_cast<const char*>(nullptr);
    EXPECT_EQ(s.length(), 0u);
}

TEST(XString, AtAndAppend) {
    xString s("abcd");
    EXPECT_STREQ(s.at(1, 2), "bc");
    EXPECT_EQ(s.at(3, 2).length(), 0u);
    EXPECT_EQ(s.at(4, 0).length(), 0u);
    EXPECT_EQ(s.at(-1, 1).length(), 0u);

    xString ab("ab");
    // Appending a terminator must leave the length at 2; if it counted, the "c" would land behind
    // it and C string readers would see only "ab".
    ab += '\0';
    EXPECT_EQ(ab.length(), 2u);
    ab += "c";
    EXPECT_STREQ(ab, "abc");
    EXPECT_EQ(ab.length(), 3u);
    ab += static_cast<const char*>(nullptr);
    EXPECT_STREQ(ab + xString("d"), "abcd");
    EXPECT_STREQ(itoa(-45), "-45");
    EXPECT_STREQ(itoa(0), "0");
    std::ostringstream out;
    out << ab;
    EXPECT_EQ(out.str(), "abc");
}

TEST(XString, Compare) {
    EXPECT_EQ(compare(xString("abc"), xString("abd")), -1);
    // Two xStrings compare by byte difference: the terminator against 'c' is 0 - 99.
    EXPECT_EQ(compare(xString("ab"), xString("abc")), -99);
    // Bytes count as signed here: 0xC8 is -56, and -56 - 10 = -66.
    EXPECT_EQ(compare(xString("\xC8"), xString("\x0A")), -66);
    EXPECT_EQ(compare(static_cast<const char*>(nullptr), xString("x")), -1);
    EXPECT_EQ(compare(xString("x"), static_cast<const char*>(nullptr)), 1);
    EXPECT_EQ(compare(static_cast<const char*>(nullptr), xString("")), 0);
    EXPECT_EQ(compare("a", "b"), -1);
    // Plain C strings compare bytes as unsigned, so 0xC8 ranks above 'a'.
    EXPECT_EQ(compare("\xC8", "a"), 1);

    // This operator returns the sign of the order, not a bool, so testing it against 1 misses the
    // -1 case.
    EXPECT_EQ(xString("b") != xString("a"), 1);
    EXPECT_EQ(xString("a") != xString("b"), -1);
    EXPECT_EQ(xString("a") == xString("a"), 1);
    EXPECT_EQ(xString("a") < xString("\xC8"), 1);
    EXPECT_EQ(xString("ab") >= xString("ab"), 1);
}

TEST(XString, CaseInsensitiveCompare) {
    EXPECT_EQ(fcompare(xString("Hello"), xString("hELLO")), 0);
    EXPECT_EQ(fcompare(xString("abc"), "ABCD"), -1);
    EXPECT_EQ(fcompare("abc", xString("abd")), -1);
    EXPECT_EQ(fcompare("abc", static_cast<const char*>(nullptr)), 1);
    EXPECT_EQ(fcompare(static_cast<const char*>(nullptr), "x"), -1);
    EXPECT_EQ(fcompare(static_cast<const char*>(nullptr), static_cast<const char*>(nullptr)), 0);
}

TEST(XString, CaseChange) {
    xString s("abc1");
    s.upcase();
    EXPECT_STREQ(s, "ABC1");
    s.downcase();
    EXPECT_STREQ(s, "abc1");
}
