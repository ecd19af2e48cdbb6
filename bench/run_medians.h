#pragma once
// What the benchmark programs' own tables print: for each benchmark, the median of its
// repetitions (the median aggregate when repetitions are asked for, the one run otherwise),
// keyed by the benchmark's full name, so that neither a later repetition nor another
// statistic of the same benchmark overwrites it.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RunMedians {
  public:
    struct Median {
        double seconds = 0;     ///< real time per iteration
        double cpu_seconds = 0; ///< CPU time per iteration (the process's, when measured so)
        benchmark::UserCounters counters;
    };

    void add(const std::vector<benchmark::BenchmarkReporter::Run>& runs) {
        for (const auto& run : runs) {
            if (run.error_occurred || run.iterations == 0) continue;
            const bool median = run.run_type == benchmark::BenchmarkReporter::Run::RT_Aggregate &&
                                run.aggregate_name == "median";
            const std::string name = run.run_name.str();
            // Repetitions are reported before their aggregates, so the median comes last.
            if (!median && run.run_type != benchmark::BenchmarkReporter::Run::RT_Iteration)
                continue;
            if (!medians_.count(name)) order_.push_back(name);
            const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
            medians_[name] = {run.GetAdjustedRealTime() / unit, run.GetAdjustedCPUTime() / unit,
                              run.counters};
        }
    }

    /// The benchmark of that full name (function name and arguments), or null.
    const Median* find(const std::string& name) const {
        const auto it = medians_.find(name);
        return it == medians_.end() ? nullptr : &it->second;
    }
    /// The first benchmark of that function name, whatever its arguments, or null.
    const Median* find_function(const std::string& function) const {
        for (const std::string& name : order_)
            if (name.compare(0, function.size(), function) == 0 &&
                (name.size() == function.size() || name[function.size()] == '/'))
                return find(name);
        return nullptr;
    }
    /// The full names in the order their first run was reported.
    const std::vector<std::string>& order() const { return order_; }

  private:
    std::map<std::string, Median> medians_;
    std::vector<std::string> order_;
};

/// The console's report, with every run's median kept for a table printed afterwards.
class MedianConsoleReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        medians_.add(runs);
    }

  protected:
    RunMedians medians_;
};
