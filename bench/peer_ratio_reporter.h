#pragma once
// The runner of benchmark programs that time us beside a peer library. Cases come in
// pairs named BM_Ours_<case> and BM_<Peer>_<case>; after the runs each case's two times
// (milliseconds per iteration, the median when repetitions are asked for) are printed with
// the ratio ours / peer.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class PeerRatioReporter : public benchmark::ConsoleReporter {
  public:
    PeerRatioReporter(std::string peer, std::vector<std::string> cases)
        : peer_(std::move(peer)), cases_(std::move(cases)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Iteration || median)
                times_[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }

    void print_ratios() const {
        std::printf("\n%-16s %10s %10s %8s\n", "case", "ours ms", (peer_ + " ms").c_str(), "ratio");
        for (const std::string& name : cases_) {
            const auto ours = times_.find("BM_Ours_" + name);
            const auto peer = times_.find("BM_" + peer_ + "_" + name);
            if (ours == times_.end() || peer == times_.end()) continue;
            std::printf("%-16s %10.3f %10.3f %8.2f\n", name.c_str(), ours->second, peer->second,
                        ours->second / peer->second);
        }
    }

  private:
    std::string peer_;
    std::vector<std::string> cases_;
    std::map<std::string, double> times_;
};

/// The main of a peer benchmark program.
inline int RunWithPeerRatios(int argc, char** argv, const std::string& peer,
                             const std::vector<std::string>& cases) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    PeerRatioReporter reporter(peer, cases);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratios();
    benchmark::Shutdown();
    return 0;
}
