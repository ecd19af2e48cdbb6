// Saving and opening a composer document: a 640 x 480 canvas with a gradient background
// and 20 picture objects of 96 x 72 pixels (some warped, some half transparent), written to
// a *.mif file in memory and read back into a document. Saving includes rendering the
// canvas page; opening includes decoding every page and placing every object.
//
//   GLIBC_TUNABLES=glibc.malloc.hugetlb=1 build/bench/bench_document

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "composer/document/com_image.h"
#include "composer/document/com_tex_grad.h"
#include "composer/document/composer_doc.h"
#include "platform/documents/archive.h"

namespace {

constexpr int kObjects = 20;

/// The document the benchmarks save and open.
std::unique_ptr<CComposerDoc> make_document() {
    auto doc = std::make_unique<CComposerDoc>(8);
    doc->SetCanvasSize(640, 480);
    doc->OnNewDocument();
    doc->SetCanvasSize(640, 480);
    auto gradient = std::make_unique<CComTexGradLinear>();
    gradient->SetAngle(30);
    doc->SetBackground(gradient.release(), false);
    std::mt19937 gen{7};
    for (int i = 0; i < kObjects; ++i) {
        auto object = std::make_unique<CComImage>();
        object->CreateImage(96, 72);
        dDirectImage* image = object->GetImage(kSourceImage);
        for (int y = 0; y < 72; ++y)
            for (int x = 0; x < 96; ++x)
                image->pixels(y)[x] = 0xFF000000u | (gen() & 0xFFFFFF);
        const int32_t left = (i * 29) % 560, top = (i * 23) % 400;
        if (i % 3 == 0)
            object->SetQuadEx(
                CComQuad(left, top, left + 110, top + 10, left + 100, top + 80, left, top + 71), 1);
        else
            object->MoveTo(left, top);
        if (i % 4 == 0) object->SetAlpha(128);
        doc->InsertObject(object.release());
    }
    return doc;
}

std::vector<uint8_t> save(CComposerDoc& doc) {
    platform::CArchive archive;
    doc.Serialize(archive);
    return archive.DetachBuffer();
}

void BM_SaveDocument(benchmark::State& state) {
    auto doc = make_document();
    save(*doc); // first touch of the buffers
    size_t bytes = 0;
    for (auto _ : state) {
        std::vector<uint8_t> file = save(*doc);
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["file_bytes"] = double(bytes);
}
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond);

void BM_OpenDocument(benchmark::State& state) {
    const std::vector<uint8_t> file = save(*make_document());
    CComposerDoc doc(8);
    for (auto _ : state) {
        doc.DeleteContents();
        platform::CArchive archive(file, doc.GetSerialClasses());
        doc.Serialize(archive);
        if (doc.GetObjectStack().GetCount() != kObjects) state.SkipWithError("objects lost");
    }
}
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond);

} // namespace
