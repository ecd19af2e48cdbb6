// The bridges from the codecs' read procedures to the library's streams answer no more
// than the codec asked for, whatever the stream claims.

#include <gtest/gtest.h>

#include "core/io/in_out_data.h"
#include "core/io/input_data.h"
#include "formats/codec/codec_bridges.h"
#include "formats/codec/codec_procs.h"

namespace {

template <class Stream> struct Boasting : Stream {
    using Stream::Stream;
    int read(void* buffer, int n) override { return Stream::read(buffer, n) + 3000000; }
};

TEST(CodecProcs, ReadBridgesAnswerAtMostTheRequest) {
    unsigned char bytes[16] = {1, 2, 3};
    unsigned char got[4] = {};
    Boasting<InputData> in(bytes, 16);
    EXPECT_EQ(input_data_read(&in, got, 4), 4);
    Boasting<InOutData> io(bytes, 16, 16);
    EXPECT_EQ(in_out_data_read(&io, got, 4), 4);
    EXPECT_EQ(got[2], 3);
}

} // namespace
