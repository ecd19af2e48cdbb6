#pragma once
// The runner of benchmark programs that time us beside a peer library. Cases come in
// pairs named BM_Ours_<case> and BM_<Peer>_<case>; after the runs each case's two times
// (milliseconds per iteration, the median when repetitions are asked for) are printed with
// the ratio ours / peer.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_defaults.h"
#include "run_medians.h"

class PeerRatioReporter : public MedianConsoleReporter {
  public:
    PeerRatioReporter(std::string peer, std::vector<std::string> cases)
        : peer_(std::move(peer)), cases_(std::move(cases)) {}

    /// By the clock, then by the CPU time the runs measured (the process's where a case
    /// asks for it).
    void print_ratios() const {
        std::printf("\n%-16s %10s %10s %8s %10s %10s %8s\n", "case", "ours ms",
                    (peer_ + " ms").c_str(), "ratio", "ours CPU", (peer_ + " CPU").c_str(),
                    "ratio");
        for (const std::string& name : cases_) {
            const RunMedians::Median* ours = medians_.find_function("BM_Ours_" + name);
            const RunMedians::Median* peer = medians_.find_function("BM_" + peer_ + "_" + name);
            if (!ours || !peer) continue;
            std::printf("%-16s %10.3f %10.3f %8.2f %10.3f %10.3f %8.2f\n", name.c_str(),
                        ours->seconds * 1e3, peer->seconds * 1e3, ours->seconds / peer->seconds,
                        ours->cpu_seconds * 1e3, peer->cpu_seconds * 1e3,
                        ours->cpu_seconds / peer->cpu_seconds);
        }
    }

  private:
    std::string peer_;
    std::vector<std::string> cases_;
};

/// The main of a peer benchmark program: five repetitions unless told otherwise, the build
/// type printed.
inline int RunWithPeerRatios(int argc, char** argv, const std::string& peer,
                             const std::vector<std::string>& cases) {
    PeerRatioReporter reporter(peer, cases);
    if (!run_benchmarks(argc, argv, reporter)) return 1;
    reporter.print_ratios();
    benchmark::Shutdown();
    return 0;
}
