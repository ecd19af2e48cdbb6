/*
 * Checks status codes, exceptions, progress reports and lookup tables. A dProgress sends its
 * reports through the callback in a dMonitorArg and hands the callback's answer back, where 1
 * means go on. dSubRangeMonitor takes the report of one stage and passes it to a parent monitor,
 * rescaled to that stage's slice.
 */
#include <gtest/gtest.h>

#include "core/model/lookup_tables.h"
#include "core/model/progress.h"
#include "core/status/status.h"
#include "support/progress_recorder.h"

TEST(Status, SetResetAndCopy) {
    dStatus s;
    // set() returns the code it stores, so a caller can record an error and return it in one
    // statement.
    EXPECT_EQ(s.set(-2020, 7, "x"), -2020);
    dStatus copy = s;
    EXPECT_EQ(copy.error(), -2020);
    EXPECT_EQ(copy.detail(), 7);
    EXPECT_STREQ(copy.message(), "x");
    s.reset();
    EXPECT_EQ(s.error(), 0);
    EXPECT_EQ(s.message(), nullptr);
}

TEST(Exceptions, Messages) {
    // Plain sets nothing, so the values read below are the base class defaults.
    struct Plain : dException {};
    Plain plain;
    EXPECT_EQ(plain.error(), -1);
    EXPECT_EQ(plain.detail(), -1);
    EXPECT_STREQ(plain.message(), "Unknown Exception");
    dNoMemoryException nomem;
    const dException& base = nomem;
    EXPECT_STREQ(base.message(), "No Memory Exception");
    EXPECT_EQ(base.error(), -1000);
}

TEST(Progress, WithoutCallbackAnswersGoOn) {
    dProgress p(1, 10);
    EXPECT_FALSE(p.active());
    EXPECT_EQ(p.step(), 1);
    EXPECT_EQ(p.set_position(5), 1);
    EXPECT_EQ(p.finish(), 1);
}

TEST(Progress, ReportsBeginStepsPositionAndFinish) {
    ProgressRecorder rec;
    dMonitorArg arg = rec.arg();
    dProgress p(42, 10, &arg);
    p.begin();
    p.step();
    p.step();
    // The position jumps from 2 to 7 in a single report, and finish() then reports the total, 10,
    // without the steps between.
    p.set_position(7);
    p.finish();
    EXPECT_EQ(rec.currents(), (std::vector<int>{0, 1, 2, 7, 10}));
    for (const auto& c : rec.calls) {
        EXPECT_EQ(c.id, 42);
        EXPECT_EQ(c.total, 10);
    }
}

TEST(SubRangeMonitor, MapsStageIntoParentSlice) {
    ProgressRecorder rec;
    dMonitorArg parent = rec.arg();
    dSubRange sub;
    sub.id = 10005;
    sub.range = 256;
    sub.offset = 256;
    sub.total = 512;
    sub.parent = &parent;
    dMonitorCallData stage{99, 100, 50};
    // The parent sees offset + range * current / total = 256 + 256 * 50 / 100 = 384, under the id
    // and total of the sub-range instead of the stage's 99 and 100.
    EXPECT_EQ(dSubRangeMonitor(&stage, &sub), 1);
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0].id, 10005);
    EXPECT_EQ(rec.calls[0].total, 512);
    EXPECT_EQ(rec.calls[0].current, 384);
}

TEST(SubRangeMonitor, ZeroStageTotalAndMissingParent) {
    ProgressRecorder rec;
    dMonitorArg parent = rec.arg();
    dSubRange sub;
    sub.range = 100;
    sub.offset = 30;
    sub.parent = &parent;
    // A stage total of 0 gives no fraction to scale by, so the current value 5 has no effect and
    // the slice's offset is reported.
    dMonitorCallData stage{1, 0, 5};
    dSubRangeMonitor(&stage, &sub);
    EXPECT_EQ(rec.calls.at(0).current, 30);

    sub.parent = nullptr;
    EXPECT_EQ(dSubRangeMonitor(&stage, &sub), 1);
    EXPECT_EQ(dSubRangeMonitor(nullptr, &sub), 1);
}

TEST(LookupTables, Values) {
    // Negative indexes are valid in these tables, so a signed difference can be looked up
    // directly.
    EXPECT_EQ(dLimitTable[-3], 0);
    EXPECT_EQ(dLimitTable[-512], 0);
    EXPECT_EQ(dLimitTable[128], 128);
    EXPECT_EQ(dLimitTable[300], 255);
    EXPECT_EQ(dLimitTable[1023], 255);
    EXPECT_EQ(dAbsoluteDistTable[-200], 200);
    EXPECT_EQ(dAbsoluteDistTable[255], 255);
    EXPECT_EQ(dSquaredDistTable[-16], 256);
    EXPECT_EQ(dSquaredDistTable[-256], 65536);
    EXPECT_EQ(dSqrtTable[0], 0u);
    EXPECT_EQ(dSqrtTable[2], 1u);
    EXPECT_EQ(dSqrtTable[3], 2u); // 1.73 rounds up
    EXPECT_EQ(dSqrtTable[6], 2u); // 2.449 rounds down
    EXPECT_EQ(dSqrtTable[7], 3u); // 2.645 rounds up
    EXPECT_EQ(dSqrtTable[65536], 256u);
}
