#include "composer/progress/report_progress.h"

#include <algorithm>

#include "composer/res/com_messages.h"
#include "platform/messages/main_window.h"

int ProgressCancelFlag = 0;

int ProgressPercent(int64_t current, int64_t total) {
    if (total <= 0) return 0;
    return int(std::clamp<int64_t>(current * 100 / total, 0, 100));
}

namespace {

int report(const dMonitorCallData* data, void* cancel_flag, int escape) {
    using namespace platform;
    const auto* flag = static_cast<const int*>(cancel_flag);
    if (flag && *flag) {
        SendMessage(GetMainWindow(), WM_COM_PROGRESS, kProgressCancelled, 0);
        return 0;
    }
    const int percent = data ? ProgressPercent(data->current, data->total) : 0;
    SendMessage(GetMainWindow(), WM_COM_PROGRESS, kProgressStep, MakeLParam(escape, percent));
    // Escape seen by this very report stops the work now: the last report of a run may be
    // the one that sees it, and no later one would.
    return flag && *flag ? 0 : 1;
}

} // namespace

int ReportProgress(const dMonitorCallData* data, void* cancel_flag) {
    return report(data, cancel_flag, 0);
}

int ReportProgressEsc(const dMonitorCallData* data, void* cancel_flag) {
    return report(data, cancel_flag, 1);
}
