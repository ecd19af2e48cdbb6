// The peak memory of every effect of the Effect Palette as the palette applies it (its
// default options at scale 1, through the composer's effect dispatch) on a 48-megapixel
// picture, each in a fresh process of its own: the program starts itself once per effect,
// and that child reports its high-water resident size (VmHWM) after the run. The table
// gives each effect's peak, the peak over the picture's bytes, and flags the effects at 3
// times the picture or more; the child's resident size before the run (the picture, the
// libraries) is printed too. Arguments: optional effect ids to run (all by default);
// "--size WxH" for another picture size.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_defaults.h"
#include "composer/effects/effect_dispatch.h"
#include "composer/effects/effect_table.h"
#include "core/parallel/thread_count.h"
#include "gradient_picture.h"

namespace {

int width = 8000;
int height = 6000;

/// A /proc/self/status field in KiB, -1 when missing.
long status_kib(const char* field) {
    std::FILE* file = std::fopen("/proc/self/status", "r");
    if (!file) return -1;
    char line[256];
    long value = -1;
    const std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, file))
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            value = std::strtol(line + length + 1, nullptr, 10);
            break;
        }
    std::fclose(file);
    return value;
}

/// The child: makes the picture, runs one effect, prints "before peak status" in KiB.
int run_child(int32_t id) {
    dDirectImage source;
    bench_picture::fill_gradient(source, width, height, 7, 40);
    const long before = status_kib("VmRSS");
    std::unique_ptr<dDirectImage> result(ApplyEffectToImage(&source, id, 1.0f));
    std::printf("%ld %ld %d\n", before, status_kib("VmHWM"), result ? 0 : 1);
    return 0;
}

struct Peak {
    long before_kib = -1;
    long peak_kib = -1;
    bool failed = true;
};

/// Starts this program for one effect and reads what the child printed.
Peak measure(const char* self, int32_t id) {
    Peak peak;
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return peak;
    const std::string id_text = std::to_string(id);
    const std::string size_text = std::to_string(width) + "x" + std::to_string(height);
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipe_ends[1], STDOUT_FILENO);
        close(pipe_ends[0]);
        close(pipe_ends[1]);
        execl(self, self, "--child", id_text.c_str(), "--size", size_text.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipe_ends[1]);
    if (child < 0) {
        close(pipe_ends[0]);
        return peak;
    }
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, std::size_t(n));
    close(pipe_ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    int failed = 1;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
        std::sscanf(text.c_str(), "%ld %ld %d", &peak.before_kib, &peak.peak_kib, &failed) == 3)
        peak.failed = failed != 0;
    return peak;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int32_t> ids;
    int32_t child = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--child") == 0 && i + 1 < argc)
            child = int32_t(std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc)
            std::sscanf(argv[++i], "%dx%d", &width, &height);
        else
            ids.push_back(int32_t(std::atoi(argv[i])));
    }
    if (child) return run_child(child);
    if (ids.empty())
        for (int32_t id = kFirstEffectId; id <= kLastEffectId; ++id)
            ids.push_back(id);
    const double picture_mib = double(width) * height * 4 / (1 << 20);
    std::printf("build type: %s\n%d x %d picture, %.0f MiB; %d threads\n", QUOR_BUILD_TYPE, width,
                height, picture_mib, dThreadCount());
    print_load("before");
    std::printf("%-4s %-22s %10s %10s %8s\n", "id", "effect", "before MiB", "peak MiB",
                "x picture");
    for (int32_t id : ids) {
        const EffectInfo* info = FindEffectInfo(id);
        if (!info) continue;
        const Peak peak = measure("/proc/self/exe", id);
        const double ratio = peak.peak_kib / 1024.0 / picture_mib;
        std::printf("%-4d %-22s %10.0f %10.0f %8.2f%s%s\n", id, info->name,
                    peak.before_kib / 1024.0, peak.peak_kib / 1024.0, ratio,
                    ratio >= 3.0 ? "  3x or more" : "", peak.failed ? "  failed" : "");
        std::fflush(stdout);
    }
    print_load("after");
    return 0;
}
