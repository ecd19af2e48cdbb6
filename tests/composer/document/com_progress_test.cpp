#include <gtest/gtest.h>

#include "composer/document/com_progress.h"
#include "composer/progress/report_progress.h"
#include "support/progress_window.h"

TEST(ComProgress, WeightedStepsBecomeOnePercent) {
    ProgressWindow window;
    CComProgress progress;
    EXPECT_EQ(progress.total + progress.accumulated + progress.step_weight, 0);
    progress.Reset(100);
    progress.accumulated = 40;
    progress.step_weight = 20;
    progress.Report(5);
    progress.Report(30); // capped at the step's weight
    EXPECT_EQ(progress.EndStep(), 60);
    EXPECT_EQ(progress.step_weight, 0);
    EXPECT_EQ(window.percents(), (std::vector<int>{45, 60, 60}));

    // Many small steps beyond the total keep showing 100.
    window.messages.clear();
    for (int i = 0; i < 3; ++i) {
        progress.step_weight = 25;
        progress.EndStep();
    }
    EXPECT_EQ(progress.accumulated, 135);
    EXPECT_EQ(window.percents(), (std::vector<int>{85, 100, 100}));

    window.messages.clear();
    EndProgress();
    EXPECT_EQ(window.messages, (std::vector<ProgressWindow::Message>{{kProgressDone, 0, 0}}));

    // A tracker that was never reset does not divide by its zero total.
    window.messages.clear();
    CComProgress unset;
    unset.step_weight = 10;
    unset.Report(5);
    EXPECT_EQ(window.percents(), (std::vector<int>{0}));
}

TEST(ComProgress, MonitorCallbackFillsTheCurrentStep) {
    ProgressWindow window;
    CComProgress progress;
    progress.Reset(100);
    progress.accumulated = 30;
    progress.step_weight = 20;
    const dMonitorArg monitor(&ProgressMonitorCallback, &progress);
    const dMonitorCallData calls[] = {{1, 200, 50}, {1, 200, 200}, {1, 0, 0}};
    for (const dMonitorCallData& data : calls)
        EXPECT_EQ(monitor.callback(&data, monitor.user), 1);
    EXPECT_EQ(window.percents(), (std::vector<int>{35, 50, 30}));
}

TEST(ComProgress, EscapeMayCancelAndACancelledRunReportsNoMore) {
    ProgressWindow window;
    CComProgress progress;
    ProgressCancelFlag = 1;
    progress.Reset(100); // a new operation starts uncancelled
    EXPECT_EQ(ProgressCancelFlag, 0);
    progress.step_weight = 50;
    const dMonitorArg monitor(&ProgressMonitorCallback, &progress);
    const dMonitorCallData half{1, 100, 50};
    EXPECT_EQ(monitor.callback(&half, monitor.user), 1);
    EXPECT_EQ(window.messages, (std::vector<ProgressWindow::Message>{{kProgressStep, 25, 1}}));

    // The main window set the flag on Escape: the library call is stopped, the window told,
    // and the step's end draws no gauge again.
    window.messages.clear();
    ProgressCancelFlag = 1;
    EXPECT_EQ(monitor.callback(&half, monitor.user), 0);
    progress.EndStep();
    EXPECT_EQ(window.messages, (std::vector<ProgressWindow::Message>{{kProgressCancelled, 0, 0}}));
    EXPECT_EQ(ProgressCancelFlag, 1);
    ProgressCancelFlag = 0;
}
