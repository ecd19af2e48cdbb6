/*
 * Checks the kind number that a path's ending gives, including endings without a dot and a null
 * path.
 */
#include <gtest/gtest.h>

#include "toolkit/file_kind.h"

TEST(FileTypeFromExtension, EndingsInOrderWithoutCase) {
    // Only the end counts: "xgif" gives 1 without a dot, while "b.jpgx" gives 0.
    struct Case {
        const char* path;
        int kind;
    } cases[] = {{"a/photo.JPEG", 2}, {"x.jpe", 2},  {"scan.tiff", 5}, {"layers.wxl", 6},
                 {"xgif", 1},         {"b.jpgx", 0}, {"doc.MIF", 10},  {"clip.emf", 11},
                 {"c.Fpx", 7},        {"d.pcd", 8},  {"e.bmp", 4},     {"f.PnG", 3},
                 {"gif", 1},          {"if", 0},     {"", 0},          {"photo.xbm", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(FileTypeFromExtension(c.path), c.kind) << c.path;
    EXPECT_EQ(FileTypeFromExtension(nullptr), 0);
}
