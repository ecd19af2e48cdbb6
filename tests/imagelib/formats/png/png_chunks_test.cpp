/*
 * Exercises the PNG chunk records on their own, with no file around them. Each test fills a record
 * through its setter and reads back the flag and the values, because a refused value must leave
 * the record unset rather than half filled. The later tests check ownership: tables, text entries
 * and private chunks have to outlive both the caller's buffers and the record they were copied
 * from. The last one follows that through a whole dPNGImageInfo.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "formats/png/png_chunk_exports.h"
#include "formats/png/png_image_info.h"

namespace {

// Four bytes without a terminating zero, so a lookup by this name may compare exactly four and
// must not treat it as a C string.
const unsigned char kName[4] = {'g', 'l', 'D', 'A'};

dPNGText text(int compression, const char* key, const char* value) {
    dPNGText t;
    t.compression = compression;
    t.key = key;
    t.text = value;
    return t;
}

} // namespace

TEST(PNGChunks, OutOfRangeValuesUnsetTheRecord) {
    dPNGcHRMChunk chrm;
    chrm.set_value(0.0, 0.3, 0.64, 0.33, 0.3, 0.6, 0.15, 0.06);
    EXPECT_TRUE(chrm.valid()) << "0.0 is a chromaticity the record accepts";
    EXPECT_EQ(chrm.white_x(), 0.0);
    // One bad number, the -0.1, unsets all eight: white x was valid before this call and blue y is
    // fine in it, yet both read -1.0 afterwards.
    chrm.set_value(0.31, 0.3, -0.1, 0.33, 0.3, 0.6, 0.15, 0.06);
    EXPECT_FALSE(chrm.valid());
    EXPECT_EQ(chrm.white_x(), -1.0);
    EXPECT_EQ(chrm.blue_y(), -1.0);

    // The two units just outside the accepted 0 and 1. The phys record is first given good values,
    // so the test shows that a refused call clears them instead of leaving the older resolution in
    // place.
    for (int unit : {2, -1}) {
        dPNGpHYsChunk phys;
        phys.set_value(1, 2835, 2835);
        phys.set_value(unit, 100, 100);
        EXPECT_FALSE(phys.valid());
        EXPECT_EQ(phys.unit_type(), 2);
        EXPECT_EQ(phys.res_x(), 0u);
        dPNGoFFsChunk offs;
        offs.set_value(unit, 5, 6);
        EXPECT_FALSE(offs.valid());
        EXPECT_EQ(offs.offset_y(), 0u);
    }

    dPNGsRGBChunk srgb;
    // 3 is the highest intent taken. 4 is refused and is also what an unset record reports, so the
    // value alone doesn't tell whether a chunk is there; valid() does.
    srgb.set_value(3);
    EXPECT_TRUE(srgb.valid());
    srgb.set_value(4);
    EXPECT_FALSE(srgb.valid());
    EXPECT_EQ(srgb.file_srgb_intent(), 4);

    dPNGsBITChunk sbit;
    dPNGColor8 bits;
    bits.red = 5;
    // PNG has the colour types 0, 2, 3, 4 and 6. With 5 there is no way to tell which channels the
    // bits belong to, so nothing is stored and the pointer is null.
    sbit.set_value(5, &bits);
    EXPECT_FALSE(sbit.valid());
    EXPECT_EQ(sbit.sig_bit(), nullptr);
}

TEST(PNGChunks, TablesKeepAtMost256Values) {
    std::vector<uint16_t> freq(300);
    std::vector<unsigned char> alpha(300);
    for (int i = 0; i < 300; ++i)
        freq[i] = uint16_t(i), alpha[i] = uint8_t(i);

    dPNGhISTChunk hist;
    // Too long a table is cut, not refused: the call returns 0 and keeps the first 256 of 300. As
    // freq[i] is i, the last kept entry must be 255.
    EXPECT_EQ(hist.set_value(freq.data(), 300), 0);
    EXPECT_EQ(hist.num_hist(), 256);
    EXPECT_EQ(hist.hist()[255], 255);

    dPNGtRNSChunk trns;
    EXPECT_EQ(trns.set_value(alpha.data(), 300, nullptr), 0);
    EXPECT_EQ(trns.num_trans(), 256);
    // A negative count is an error, unlike one that is too large, and it also drops the 256 values
    // stored by the call before.
    EXPECT_EQ(trns.set_value(alpha.data(), -1, nullptr), -1000);
    EXPECT_FALSE(trns.valid());
}

TEST(PNGChunks, TransparencyHoldsATableOrAColour) {
    dPNGtRNSChunk trns;
    dPNGColor16 key;
    key.gray = 7;
    trns.set_value(nullptr, 0, &key);
    EXPECT_TRUE(trns.valid());
    EXPECT_EQ(trns.num_trans(), 0);
    ASSERT_NE(trns.trans_values(), nullptr);
    EXPECT_EQ(trns.gray(), 7);

    const unsigned char table[2] = {0, 128};
    // Setting the table replaces the whole record, so the grey 7 of the earlier colour must not
    // show through.
    trns.set_value(table, 2, nullptr);
    EXPECT_TRUE(trns.valid());
    EXPECT_EQ(trns.gray(), 0) << "without a colour the transparent colour is zero";
    EXPECT_EQ(trns.trans()[1], 128);

    trns.reset();
    EXPECT_FALSE(trns.valid());
    EXPECT_EQ(trns.trans(), nullptr);
}

TEST(PNGChunks, TextEntriesAreAppendedInOrder) {
    dPNGtextChunk chunk;
    const dPNGText first = text(0, "Title", "one");
    EXPECT_EQ(chunk.add_value(&first), 0);
    EXPECT_EQ(chunk.num_text(), 1);
    EXPECT_TRUE(chunk.valid());

    const dPNGText three[3] = {text(0, "a", "1"), text(1, "b", "2"), text(0, "c", "3")};
    // set_value replaces the list and add_value extends it: "Title" goes, three entries come in
    // and the fourth follows them, which gives 4 and not 5.
    chunk.set_value(three, 3);
    const dPNGText fourth = text(1, "d", "4");
    chunk.add_value(&fourth);
    ASSERT_EQ(chunk.num_text(), 4);
    EXPECT_STREQ(chunk.text()[0].key, "a");
    EXPECT_EQ(chunk.text()[1].compression, 1);
    EXPECT_STREQ(chunk.text()[2].text, "3");
    EXPECT_STREQ(chunk.text()[3].key, "d");
}

TEST(PNGChunks, ManyTextEntriesKeepTheirOrderAndAnEntryCanBeAppendedAgain) {
    dPNGtextChunk chunk;
    for (int i = 0; i < 1000; ++i) {
        const dPNGText entry = text(i % 2, "k", std::to_string(i).c_str());
        ASSERT_EQ(chunk.add_value(&entry), 0);
    }
    // The argument points into the chunk's own storage. If add_value has to grow that storage, it
    // must not lose the entry before it has been copied.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(chunk.add_value(&chunk.text()[i]), 0);
    ASSERT_EQ(chunk.num_text(), 1004);
    for (int i = 0; i < 1000; ++i)
        ASSERT_STREQ(chunk.text()[i].text, std::to_string(i).c_str());
    EXPECT_STREQ(chunk.text()[1003].text, "3");
    // Entry 1003 is the second copy of entry 3, whose compression was 3 % 2 = 1.
    EXPECT_EQ(chunk.text()[1003].compression, 1);
    const dPNGtextChunk copy = chunk;
    EXPECT_EQ(copy.num_text(), 1004);
}

TEST(PNGChunks, CopiesOwnTheirData) {
    const uint16_t freq[2] = {3, 4};
    const unsigned char alpha[2] = {10, 20};
    const dPNGText entry = text(0, "k", "v");
    auto* hist = dCreatePNGhISTChunk();
    auto* trns = dCreatePNGtRNSChunk();
    auto* txt = dCreatePNGtextChunk();
    hist->set_value(freq, 2);
    trns->set_value(alpha, 2, nullptr);
    txt->set_value(&entry, 1);
    dPNGhISTChunk hist_copy(*hist);
    dPNGtRNSChunk trns_copy;
    trns_copy = *trns;
    dPNGtextChunk text_copy(*txt);
    // The sources are destroyed before the copies are read, so a copy that merely shared a pointer
    // would now point at freed memory.
    dDestroyPNGhISTChunk(hist);
    dDestroyPNGtRNSChunk(trns);
    dDestroyPNGtextChunk(txt);
    EXPECT_EQ(hist_copy.hist()[1], 4);
    EXPECT_EQ(trns_copy.trans()[1], 20);
    EXPECT_STREQ(text_copy.text()[0].text, "v");

    // Self-assignment must not release the table before copying from it.
    trns_copy = trns_copy;
    EXPECT_EQ(trns_copy.num_trans(), 2);
    dDestroyPNGsRGBChunk(nullptr);
}

TEST(PNGPrivateChunks, AppendsCopiesAndRefusesNegativeLengths) {
    dPNGPrivateChunk list;
    unsigned char data[3] = {1, 2, 3};
    EXPECT_TRUE(list.add_pchunk("glDA", data, 3));
    // Changes the caller's buffer after the call; the entry must still hold the 1 it was given.
    data[0] = 9;
    EXPECT_EQ(list.pchunk(0)->data[0], 1) << "the list keeps its own copy";
    // Null data is fine with length 0 and makes an entry without data. Null with a positive length
    // is refused below, as is a negative length, and neither refusal changes the count of 2.
    EXPECT_TRUE(list.add_pchunk("glDA", nullptr, 0));
    EXPECT_EQ(list.pchunk(1)->data, nullptr);
    EXPECT_EQ(list.pchunk(1)->length, 0);
    EXPECT_FALSE(list.add_pchunk("glDA", data, -1));
    EXPECT_FALSE(list.add_pchunk("glDA", nullptr, 4));
    EXPECT_EQ(list.num_pchunk(), 2);

    xpng_pchunk_struct raw;
    std::memcpy(raw.name, "abCD", 4);
    raw.data = data;
    raw.size = 2;
    EXPECT_TRUE(list.add_pchunk(&raw));
    EXPECT_EQ(list.pchunk(2)->length, 2);

    // The indices just outside the three entries, 0 to 2, give null instead of reading past the
    // list.
    EXPECT_EQ(list.pchunk(-1), nullptr);
    EXPECT_EQ(list.pchunk(3), nullptr);
    EXPECT_EQ(list.pchunk(kName), list.pchunk(0)) << "the first entry of a name is found";

    list.delete_all();
    EXPECT_EQ(list.num_pchunk(), 0);
    EXPECT_TRUE(list.valid()) << "delete_all keeps the flag";
    list.reset();
    EXPECT_FALSE(list.valid());
}

TEST(PNGPrivateChunks, SetFromAnotherList) {
    dPNGPrivateChunk empty, list;
    list.add_pchunk("glDA", "x", 1);
    // An empty list and a null pointer differ: the first leaves a valid list with no entries, the
    // second unsets the list.
    EXPECT_EQ(list.set_pchunks(&empty), 0);
    EXPECT_TRUE(list.valid());
    EXPECT_EQ(list.num_pchunk(), 0);
    EXPECT_EQ(list.set_pchunks(nullptr), 0);
    EXPECT_FALSE(list.valid());
}

TEST(PNGImageInfo, CopiesOwnSeparatePrivateEntries) {
    auto* info = new dPNGImageInfo;
    EXPECT_EQ(info->type(), 7);
    info->pchunks.add_pchunk("glDA", "abc", 3);
    info->pchunks.add_pchunk("glDB", "de", 2);
    dPNGImageInfo copy(*info);
    dPNGImageInfo assigned;
    assigned = copy;
    // By now there is a copy by constructor and a copy of that copy by assignment. Deleting the
    // original first proves that the constructor did not borrow its private entries.
    delete info;
    ASSERT_EQ(copy.pchunks.num_pchunk(), 2);
    EXPECT_EQ(std::memcmp(copy.pchunks.pchunk(1)->data, "de", 2), 0);
    EXPECT_EQ(std::memcmp(assigned.pchunks.pchunk(0)->data, "abc", 3), 0);
}
