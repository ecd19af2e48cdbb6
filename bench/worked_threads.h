#pragma once
// Counts the threads of this process that did work during a stretch of a benchmark, from the
// CPU time the kernel keeps for each thread (/proc/self/task/<id>/schedstat).

#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>

/// The CPU nanoseconds of every thread of the process, by thread id.
inline std::map<int, uint64_t> thread_cpu_times() {
    std::map<int, uint64_t> times;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return times;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream stat(std::string("/proc/self/task/") + entry->d_name + "/schedstat");
        uint64_t nanoseconds = 0;
        if (stat >> nanoseconds) times[std::stoi(entry->d_name)] = nanoseconds;
    }
    closedir(tasks);
    return times;
}

/// The threads whose CPU time grew since before by at least share of the whole process's
/// growth: the threads that took a part of the work, not those that only woke (or spun
/// a moment) and found none left.
inline int threads_that_worked(const std::map<int, uint64_t>& before, double share) {
    std::map<int, uint64_t> grown;
    uint64_t total = 0;
    for (const auto& [id, now] : thread_cpu_times()) {
        const auto was = before.find(id);
        const uint64_t growth = now - (was == before.end() ? 0 : std::min(now, was->second));
        grown[id] = growth;
        total += growth;
    }
    return int(std::count_if(grown.begin(), grown.end(), [&](const auto& thread) {
        return double(thread.second) >= share * double(total) && thread.second > 0;
    }));
}

/// The largest share of the process's CPU time since before that one thread took.
inline double largest_thread_share(const std::map<int, uint64_t>& before) {
    uint64_t total = 0, largest = 0;
    for (const auto& [id, now] : thread_cpu_times()) {
        const auto was = before.find(id);
        const uint64_t growth = now - (was == before.end() ? 0 : std::min(now, was->second));
        total += growth;
        largest = std::max(largest, growth);
    }
    return total ? double(largest) / double(total) : 0.0;
}
