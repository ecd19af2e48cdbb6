#pragma once
// Records every progress report an operation makes and can cancel at a chosen report.

#include <vector>

#include "core/model/monitor.h"

struct ProgressRecorder {
    std::vector<dMonitorCallData> calls;
    int cancel_at = -1; ///< index of the report that answers 0, or -1 for never

    dMonitorArg arg() { return dMonitorArg(&ProgressRecorder::callback, this); }

    static int callback(const dMonitorCallData* data, void* user) {
        auto* self = static_cast<ProgressRecorder*>(user);
        self->calls.push_back(*data);
        return int(self->calls.size()) - 1 == self->cancel_at ? 0 : 1;
    }

    std::vector<int> currents() const {
        std::vector<int> out;
        for (const auto& c : calls)
            out.push_back(c.current);
        return out;
    }
};
