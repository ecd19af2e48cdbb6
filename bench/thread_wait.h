#pragma once
// The wait of the OpenMP runtime's idle threads as the runtime in this process reports it,
// not as the environment asks for it: GCC's runtime reads its wait once, when it loads, so a
// variable set after that changes nothing, and a spinning wait changes what threads cost
// beside other work. The benchmarks that time threads print it with their figures.

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

/// The value the runtime's report gives a setting ("NAME = 'value'"), or "?".
inline std::string reported_setting(const std::string& report, const std::string& name) {
    const std::string key = name + " = '";
    const size_t at = report.find(key);
    if (at == std::string::npos) return "?";
    const size_t from = at + key.size(), to = report.find('\'', from);
    return to == std::string::npos ? "?" : report.substr(from, to - from);
}

/// "OMP_WAIT_POLICY=PASSIVE GOMP_SPINCOUNT=0" as the runtime loaded in the process reports
/// them (omp_display_env, which writes to the standard error, caught here). The runtime is
/// looked up in the process rather than linked, so that a program's own link never changes
/// the order the runtime and the library's wait start in.
inline std::string runtime_thread_wait() {
    using Display = void (*)(int);
    const auto display = reinterpret_cast<Display>(dlsym(RTLD_DEFAULT, "omp_display_env"));
    if (!display) return "no OpenMP runtime that reports its settings";
    std::FILE* caught = std::tmpfile();
    if (!caught) return "unknown";
    std::fflush(stderr);
    const int saved = dup(2);
    dup2(fileno(caught), 2);
    display(1);
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string report;
    std::rewind(caught);
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, caught))
        report += buffer;
    std::fclose(caught);
    return "OMP_WAIT_POLICY=" + reported_setting(report, "OMP_WAIT_POLICY") +
           " GOMP_SPINCOUNT=" + reported_setting(report, "GOMP_SPINCOUNT");
}
