// Dragging a 2000 x 1500 picture on a 2400 x 1800 canvas with the selection's tracker, the
// picture following live: 60 pointer steps of a move, a stretch from the left handle and a
// rotation from the top-right handle, at half size so the whole canvas is in the window.
// Only the 60 steps are timed; the press, the release (the final full-quality transform)
// and the undo that puts the picture back are not. ms_per_step is the wall time of one step,
// cpu_ms_per_step the calling thread's CPU time of one step.
//
//   build/bench/bench_canvas_drag

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

#include "bench_defaults.h"

#include "composer/canvas/composer_view.h"
#include "composer/document/com_image.h"
#include "composer/document/composer_doc.h"
#include "composer/settings/com_preferences.h"
#include "core/model/image.h"
#include "core/parallel/quiet_wait.h"

namespace {

constexpr int kSteps = 60;

struct Scene {
    Scene() {
        ThePreferences().new_canvas_width = 2400;
        ThePreferences().new_canvas_height = 1800;
        ThePreferences().grid_state = 0;
        ThePreferences().object_show_track = 1;
        doc.OnNewDocument();
        doc.AddView(&view);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setFrameShape(QFrame::NoFrame);
        view.resize(1280, 960);
        view.show();
        view.OnInitialUpdate();
        view.ZoomTo(6);
        picture = doc.NewImageObject(2000, 1500, 200, 150, true);
        for (int kind : {kSourceImage, kDisplayImage})
            if (dDirectImage* image = picture->GetImage(kind))
                for (int32_t y = 0; y < image->height(); ++y)
                    for (int32_t x = 0; x < image->width(); ++x)
                        image->pixels(y)[x] = 0xFF000000u | uint32_t(x * 7 ^ y * 13);
        doc.SelectObject(picture);
        view.RedrawAll();
    }
    ~Scene() { doc.RemoveView(&view); }

    void mouse(QEvent::Type type, QPoint at) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, view.viewport()->mapToGlobal(at), button, held, {});
        QApplication::sendEvent(view.viewport(), &event);
    }
    QPoint handle_centre(int handle) const {
        const RECT r = handle == kHandleMiddle ? view.GetTracker().GetRect()
                                               : view.GetTracker().GetHandleRect(handle);
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    CComposerDoc doc{4};
    CComposerView view;
    CComImage* picture = nullptr;
};

// The scene's widgets must go before the application object: main ends it at its close.
std::unique_ptr<Scene>& scene_holder() {
    static std::unique_ptr<Scene> instance;
    return instance;
}

Scene& scene() {
    if (!scene_holder()) scene_holder() = std::make_unique<Scene>();
    return *scene_holder();
}

/// The calling thread's CPU time in seconds.
double thread_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

/// Drags from a handle along 60 steps of (dx, dy) each, or for the rotation around the
/// middle, timing only the steps: ms_per_step in wall time, cpu_ms_per_step in the calling
/// thread's CPU time (on one thread the whole work, else the caller's share).
void drag(benchmark::State& state, int handle, QPoint step) {
    Scene& s = scene();
    double total = 0, cpu = 0;
    for (auto _ : state) {
        const QPoint start = s.handle_centre(handle);
        s.mouse(QEvent::MouseButtonPress, start);
        const double cpu_began = thread_seconds();
        const auto began = std::chrono::steady_clock::now();
        for (int i = 1; i <= kSteps; ++i)
            s.mouse(QEvent::MouseMove, start + step * i);
        const auto ended = std::chrono::steady_clock::now();
        cpu += thread_seconds() - cpu_began;
        s.mouse(QEvent::MouseButtonRelease, start + step * kSteps);
        s.doc.GetUndoManager().Undo();
        s.view.UpdateTracker(false);
        const double seconds = std::chrono::duration<double>(ended - began).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    const double steps = double(state.iterations()) * kSteps;
    state.counters["ms_per_step"] = total * 1000 / steps;
    state.counters["cpu_ms_per_step"] = cpu * 1000 / steps;
}

void BM_DragMove(benchmark::State& state) {
    drag(state, kHandleMiddle, QPoint(2, 1));
}
BENCHMARK(BM_DragMove)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DragStretch(benchmark::State& state) {
    drag(state, kHandleLeft, QPoint(3, 0));
}
BENCHMARK(BM_DragStretch)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DragRotate(benchmark::State& state) {
    drag(state, kHandleTopRight, QPoint(-2, 4));
}
BENCHMARK(BM_DragRotate)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Idle library threads wait as the programs have them wait.
    dChooseQuietThreadWait(argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!initialize_benchmarks(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    scene_holder().reset();
    return 0;
}
