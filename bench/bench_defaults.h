#pragma once
// What every figure of a benchmark program needs to be read honestly: medians of at least
// five repetitions unless the command line asks for others, and the build type printed.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#ifndef QUOR_BUILD_TYPE
#define QUOR_BUILD_TYPE "unknown"
#endif

/// argv with "--benchmark_repetitions=5" added when no repetition count is given; prints
/// the build type. The returned strings live as long as the program.
inline std::vector<char*> with_bench_defaults(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    bool repetitions = false;
    for (int i = 1; i < argc; ++i)
        repetitions |= std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    static char five[] = "--benchmark_repetitions=5";
    if (!repetitions) args.push_back(five);
    args.push_back(nullptr);
    std::printf("build type: %s\n", QUOR_BUILD_TYPE);
    return args;
}

/// Prints the machine's load averages as /proc/loadavg gives them, `when` naming the moment:
/// figures from a shared machine are read beside its load.
inline void print_load(const char* when) {
    char text[128] = "unknown\n";
    if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (!std::fgets(text, sizeof text, file)) std::snprintf(text, sizeof text, "unknown\n");
        std::fclose(file);
    }
    std::printf("load average %s: %s", when, text);
}

/// The processor's model name as /proc/cpuinfo gives it.
inline void print_processor() {
    char line[256];
    std::FILE* file = std::fopen("/proc/cpuinfo", "r");
    while (file && std::fgets(line, sizeof line, file))
        if (std::strncmp(line, "model name", 10) == 0) {
            std::printf("processor%s", std::strchr(line, ':') + 1);
            break;
        }
    if (file) std::fclose(file);
}

/// Initialises the benchmark library with the bench defaults; false for arguments it does
/// not know (they are reported).
inline bool initialize_benchmarks(int argc, char** argv) {
    std::vector<char*> args = with_bench_defaults(argc, argv);
    int count = int(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    return !benchmark::ReportUnrecognizedArguments(count, args.data());
}

/// Initialises the benchmark library with the bench defaults and runs every benchmark the
/// command line selects into reporter; false (nothing run) for arguments it does not know.
inline bool run_benchmarks(int argc, char** argv, benchmark::BenchmarkReporter& reporter) {
    if (!initialize_benchmarks(argc, argv)) return false;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return true;
}
