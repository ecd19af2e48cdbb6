// dGifImage beside giflib on the same data in one run: a 20-frame 320 x 240 animation and
// one 640 x 480 frame. Both readers decode the same bytes (our writer's) into memory with
// all frames kept (giflib: DGifSlurp); both writers encode the same indices with the same
// global table and graphic control blocks into a buffer touched beforehand. After the runs
// the program prints each pair's times and the ratio ours / giflib.

#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <cstring>
#include <vector>

#include "gif_cases.h"
#include "peer_ratio_reporter.h"

namespace {

using namespace gif_bench;

// A memory source for DGifOpen.
struct Source {
    const unsigned char* data;
    size_t size;
    // Offset of the next byte to hand out. It never passes size, so size - at cannot wrap around.
    size_t at;
};

// giflib passes back the pointer given to DGifOpen as UserData. Near the end the count is short:
// asked for 255 bytes with 10 left, it copies and returns 10, and then 0.
int read_source(GifFileType* gif, GifByteType* buffer, int n) {
    auto* s = static_cast<Source*>(gif->UserData);
    size_t count = std::min(size_t(n), s->size - s->at);
    std::memcpy(buffer, s->data + s->at, count);
    s->at += count;
    return int(count);
}

// A memory target for EGifOpen, reused across iterations.
struct Target {
    // Sized once by giflib_write and not grown afterwards, so no reallocation falls inside the
    // timing.
    std::vector<unsigned char> bytes;
    size_t at = 0;
};

// A chunk that does not fit is refused whole: the 0 returned differs from n, which giflib takes as
// a write failure.
int write_target(GifFileType* gif, const GifByteType* buffer, int n) {
    auto* t = static_cast<Target*>(gif->UserData);
    if (t->at + size_t(n) > t->bytes.size()) return 0;
    std::memcpy(t->bytes.data() + t->at, buffer, size_t(n));
    t->at += size_t(n);
    return n;
}

// The case's frames as giflib writes them: the indices, contiguous rows.
struct PeerFrames {
    std::vector<std::vector<uint8_t>> frames;
    // Owned by this object. EGifPutScreenDesc takes its own copy, so closing a file leaves this
    // map usable for the next iteration.
    ColorMapObject* map = nullptr;

    explicit PeerFrames(const Case& c) {
        for (int f = 0; f < c.frames; ++f)
            frames.push_back(frame_indices(c, f));
        GifColorType colours[256];
        for (int i = 0; i < 256; ++i)
            palette_entry(i, colours[i].Red, colours[i].Green, colours[i].Blue);
        // GifMakeMapObject copies the colours, so the local array may go out of scope; it accepts
        // only counts that are powers of two, as 256 is.
        map = GifMakeMapObject(256, colours);
    }
    ~PeerFrames() { GifFreeMapObject(map); }
};

// The input is encoded before the loop. A new dGifImage in each iteration puts its construction
// and destruction in the timing, as opening and closing are on giflib's side.
void ours_read(benchmark::State& state, const Case& c) {
    const std::vector<unsigned char> bytes = encoded(c);
    for (auto _ : state) {
        dGifImage gif;
        benchmark::DoNotOptimize(gif.read(bytes.data(), int(bytes.size())));
    }
}

void giflib_read(benchmark::State& state, const Case& c) {
    const std::vector<unsigned char> bytes = encoded(c);
    for (auto _ : state) {
        // The source is rebuilt for each iteration so that reading starts again at byte 0.
        Source source{bytes.data(), bytes.size(), 0};
        int error = 0;
        GifFileType* gif = DGifOpen(&source, &read_source, &error);
        // The null test must come first, since the later tests use gif. Comparing the frame count
        // keeps a partial read from being timed as a full one.
        if (!gif || DGifSlurp(gif) != GIF_OK || gif->ImageCount != c.frames) {
            state.SkipWithError("giflib could not read the case");
            // SkipWithError only marks the run as failed; the loop has to be left explicitly.
            break;
        }
        benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits);
        DGifCloseFile(gif, &error);
    }
}

void ours_write(benchmark::State& state, const Case& c) {
    // The container is built once and written repeatedly, so only write() is timed; this function
    // owns it and deletes it at the end.
    dGifImage* gif = make_container(c);
    std::vector<unsigned char> out(output_room(c), 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(gif->write(out.data(), int(out.size())));
    delete gif;
}

bool giflib_spew(const Case& c, const PeerFrames& frames, Target& target) {
    // Rewinding the offset lets each run overwrite the same memory.
    target.at = 0;
    int error = 0;
    GifFileType* gif = EGifOpen(&target, &write_target, &error);
    if (!gif) return false;
    // Graphic control blocks belong to GIF89a, and the version must be chosen before the screen
    // descriptor call writes the header.
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, c.width, c.height, 8, 0, frames.map) == GIF_OK;
    // Disposal 1 leaves the frame in place, and the delay of 10 hundredths shows it for 0.1 s. The
    // block is packed once and reused for all frames.
    GraphicsControlBlock gcb{1, false, 10, NO_TRANSPARENT_COLOR};
    GifByteType extension[4];
    EGifGCBToExtension(&gcb, extension);
    for (int f = 0; ok && f < c.frames; ++f) {
        // A control block applies to the image that follows it, so it goes before the descriptor.
        // The null map makes the frame use the global table.
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
             EGifPutImageDesc(gif, 0, 0, c.width, c.height, false, nullptr) == GIF_OK;
        // EGifPutLine takes a non-const pointer, hence the cast.
        auto* pixels = const_cast<GifPixelType*>(frames.frames[size_t(f)].data());
        for (int y = 0; ok && y < c.height; ++y)
            ok = EGifPutLine(gif, pixels + size_t(y) * size_t(c.width), c.width) == GIF_OK;
    }
    // The close stands before ok in the expression so that it runs, and releases gif, even after a
    // failed step.
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

void giflib_write(benchmark::State& state, const Case& c) {
    const PeerFrames frames(c);
    Target target;
    // Filling with zeros touches the pages before the first timed write.
    target.bytes.assign(output_room(c), 0);
    for (auto _ : state)
        if (!giflib_spew(c, frames, target)) {
            state.SkipWithError("giflib could not write the case");
            break;
        }
}

void BM_Ours_ReadAnimation(benchmark::State& s) {
    ours_read(s, kAnimation);
}
void BM_Giflib_ReadAnimation(benchmark::State& s) {
    giflib_read(s, kAnimation);
}
void BM_Ours_WriteAnimation(benchmark::State& s) {
    ours_write(s, kAnimation);
}
void BM_Giflib_WriteAnimation(benchmark::State& s) {
    giflib_write(s, kAnimation);
}
void BM_Ours_ReadStill(benchmark::State& s) {
    ours_read(s, kStill);
}
void BM_Giflib_ReadStill(benchmark::State& s) {
    giflib_read(s, kStill);
}
void BM_Ours_WriteStill(benchmark::State& s) {
    ours_write(s, kStill);
}
void BM_Giflib_WriteStill(benchmark::State& s) {
    giflib_write(s, kStill);
}

BENCHMARK(BM_Ours_ReadAnimation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Giflib_ReadAnimation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_WriteAnimation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Giflib_WriteAnimation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_ReadStill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Giflib_ReadStill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_WriteStill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Giflib_WriteStill)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // These strings are the middle and last parts of the benchmark names above; a renamed
    // benchmark must be changed here too.
    return RunWithPeerRatios(argc, argv, "Giflib",
                             {"ReadAnimation", "WriteAnimation", "ReadStill", "WriteStill"});
}
