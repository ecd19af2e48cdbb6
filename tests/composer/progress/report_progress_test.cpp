/*
 * Feeds progress data to the two monitor callbacks and reads the messages that a ProgressWindow
 * collects. A callback returns 1 to go on and 0 once the cancel flag it is given is set.
 */
#include <gtest/gtest.h>

#include "composer/progress/report_progress.h"
#include "support/progress_window.h"

TEST(ReportProgress, SendsThePercentOrTheCancel) {
    ProgressWindow window;
    int cancel = 0;
    struct Case {
        int total, current, percent;
    };
    // Percent is rounded down and kept within 0 to 100: 2 of 3 gives 66, 15 of 10 gives 100, -5
    // gives 0. A total of 0 must not divide. 30,000,000 x 100 no longer fits in 32 bits.
    for (const Case& c : {Case{200, 50, 25}, Case{3, 2, 66}, Case{10, 15, 100}, Case{0, 0, 0},
                          Case{40'000'000, 30'000'000, 75}, Case{10, -5, 0}}) {
        const dMonitorCallData data{7, c.total, c.current};
        window.messages.clear();
        EXPECT_EQ(ReportProgress(&data, &cancel), 1);
        EXPECT_EQ(ReportProgressEsc(&data, &cancel), 1);
        // The last field tells the two callbacks apart: 0 from ReportProgress, 1 from
        // ReportProgressEsc.
        EXPECT_EQ(window.messages,
                  (std::vector<ProgressWindow::Message>{{kProgressStep, c.percent, 0},
                                                        {kProgressStep, c.percent, 1}}))
            << c.total << " " << c.current;
    }

    cancel = 1;
    window.messages.clear();
    const dMonitorCallData data{7, 10, 5};
    EXPECT_EQ(ReportProgress(&data, &cancel), 0);
    EXPECT_EQ(ReportProgressEsc(&data, &cancel), 0);
    EXPECT_EQ(window.messages, (std::vector<ProgressWindow::Message>{{kProgressCancelled, 0, 0},
                                                                     {kProgressCancelled, 0, 0}}));

    // The standard monitor: the shared flag as user data.
    ProgressCancelFlag = 0;
    // The monitor holds the flag's address, so a change of the flag is seen by the next call.
    dMonitorArg monitor(&ReportProgress, &ProgressCancelFlag);
    EXPECT_EQ(monitor.callback(&data, monitor.user), 1);
    ProgressCancelFlag = 1;
    EXPECT_EQ(monitor.callback(&data, monitor.user), 0);
    // The flag outlives this test, so it is cleared for the next user.
    ProgressCancelFlag = 0;
}

TEST(ReportProgress, WithoutAMainWindowItStillAnswers) {
    const dMonitorCallData data{1, 4, 1};
    // No window and no cancel flag: the answer is still 1, to go on.
    EXPECT_EQ(ReportProgress(&data, nullptr), 1);
}
