// Re-rendering a large text logo after its text changed, as the logo wizard does while the
// user types: a 200-point logo of two lines with a normal outline and a drop shadow.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "composer/document/com_logo.h"
#include "composer/document/com_logo_effect.h"
#include "composer/document/com_logo_outline.h"

namespace {

void BM_LogoTextChange(benchmark::State& state) {
    CComLogo logo;
    LOGFONT font;
    font.lfHeight = -200 * 96 / 72;
    font.lfWeight = 700;
    SetFaceName(font, "DejaVu Sans");
    logo.SetLogFont(font);
    logo.SetSmooth(state.range(0) != 0);
    const CComLogoOutlineNormal outline(2, 0x00000000u, 255);
    const CComLogoEffectShadow shadow(4, 4, 0x00404040u, 1);
    logo.SetOutline(&outline);
    logo.SetEffect(&shadow);
    const char* texts[2] = {"Tram\r\nlight", "Tram\r\nlights"};
    int i = 0;
    for (auto _ : state) {
        logo.SetText(texts[i++ % 2]);
        benchmark::DoNotOptimize(logo.Render());
    }
    const dDirectImage* image = logo.GetImage(kSourceImage);
    state.counters["width"] = image ? image->width() : 0;
    state.counters["height"] = image ? image->height() : 0;
}
BENCHMARK(BM_LogoTextChange)->ArgName("smooth")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
