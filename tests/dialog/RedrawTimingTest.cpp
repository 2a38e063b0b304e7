/*
 * Replays scripted events against the redraw timing and the undo list and compares what they give
 * with expected results. One parameterised test feeds each timeline to a RedrawTiming whose clock
 * is a local variable, so nothing waits for real time. What a tick gives depends on the events
 * before it, so the order within a timeline matters. The undo tests build lists of one-key
 * parameter sets and read them back as integers, checking both the steps kept and the current
 * position.
 */
#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "dialog/RedrawTiming.h"
#include "dialog/UndoList.h"
#include "framework/ParameterKey.h"

namespace {

// What happened at one millisecond: a change ('p' parameters, 'g' geometry,
// 'd' preview done) or a tick, and what the tick or geometry change gave.
struct Event {
    qint64 at;
    char what;         // 'p', 'g', 'd' or 't'
    // Compared only for ticks and 'g'; for 'p' and 'd' the loop moves on before the check.
    QString expected;  // a tick: steps and idle work as "1", "2", "i"; 'g': "abort" or ""
};

struct Timeline {
    char const* name;
    std::vector<Event> events;
};

class RedrawTimingTable : public testing::TestWithParam<Timeline> {};

TEST_P(RedrawTimingTable, FiresEachStepOnceAtItsPause) {
    qint64 now = 0;
    // The lambda reads the variable by reference, so each assignment in the loop moves the clock
    // that the timing object sees.
    RedrawTiming timing([&now] { return now; });
    for (Event const& e : GetParam().events) {
        now = e.at;
        QString got;
        switch (e.what) {
            case 'p':
                timing.ParametersChanged();
                continue;
            case 'd':
                timing.PreviewDone();
                continue;
            case 'g':
                got = timing.GeometryChanged() ? QStringLiteral("abort") : QString();
                break;
            default: {
                RedrawTiming::TickResult const r = timing.Tick();
                if (r.step1) got += '1';
                if (r.step2) got += '2';
                if (r.idleWork) got += 'i';
            }
        }
        EXPECT_EQ(got, e.expected) << GetParam().name << " at " << e.at << " ms";
    }
}

// The limits are tested from both sides: after the change at 100, the tick at 109 gives nothing
// and the one at 110 gives step 1; 599 gives nothing and 600 gives step 2. A geometry change
// restarts the pause too: after the one at 26, the tick at 30 is silent and step 1 comes at 37. It
// reports an abort at 26, 11 ms after the previous change, but not at 15, exactly 10 ms after it.
INSTANTIATE_TEST_SUITE_P(
    Timelines, RedrawTimingTable,
    testing::Values(
        Timeline{
            "nothing before the first change",
            {{0, 't', ""}, {600, 't', ""}, {5000, 't', ""}, {5001, 'd', ""}, {5002, 't', "i"}}},
        Timeline{"step 1 after more than 9 ms, step 2 after more than 499 ms, once each",
                 {{100, 'p', ""},
                  {109, 't', ""},
                  {110, 't', "1"},
                  {120, 't', ""},
                  {599, 't', ""},
                  {600, 't', "2"},
                  {610, 't', ""}}},
        Timeline{"a slider moved every 5 ms fires only after it stops",
                 {{0, 'p', ""},
                  {5, 't', ""},
                  {5, 'p', ""},
                  {10, 't', ""},
                  {10, 'p', ""},
                  {15, 't', ""},
                  {19, 't', ""},
                  {20, 't', "1"},
                  {509, 't', ""},
                  {511, 't', "2"}}},
        Timeline{"idle work from the preview's completion until the next change",
                 {{0, 'p', ""},
                  {10, 't', "1"},
                  {40, 'd', ""},
                  {50, 't', "i"},
                  {60, 't', "i"},
                  {65, 'p', ""},
                  {70, 't', ""},
                  {80, 't', "1"}}},
        Timeline{"a geometry change abandons the render only 10 ms after a change",
                 {{0, 'g', ""},
                  {5, 'g', ""},
                  {15, 'g', ""},
                  {26, 'g', "abort"},
                  {30, 't', ""},
                  {37, 't', "1"},
                  {37, 'd', ""},
                  {40, 'p', ""},
                  {50, 'g', ""},
                  {55, 't', ""},
                  {61, 't', "1"}}}),
    [](testing::TestParamInfo<Timeline> const& info) { return std::to_string(info.index); });

FilterParametersMap Set(int value) {
    FilterParametersMap set;
    set.map.insert("CFfd"_key, value);
    return set;
}

std::vector<int> Values(UndoList const& list) {
    std::vector<int> values;
    for (FilterParametersMap const& step : list.Steps())
        values.push_back(step.map.value("CFfd"_key).toInt());
    return values;
}

// Offset counts how many steps the current one lies behind the newest, and is -1 for an empty
// list. From 0, 1, 2, 3 the undos and the redo end on 1 with offset 2, so adding 9 drops 2 and 3.
TEST(UndoList, NewEditAfterUndosDropsTheUndoneSteps) {
    UndoList list;
    EXPECT_EQ(list.Offset(), -1);
    EXPECT_TRUE(list.Add(Set(0)));
    for (int edit : {1, 2, 3}) list.Add(Set(edit));
    EXPECT_EQ(list.Undo()->map.value("CFfd"_key).toInt(), 2);
    EXPECT_EQ(list.Undo()->map.value("CFfd"_key).toInt(), 1);
    EXPECT_EQ(list.Offset(), 2);
    EXPECT_EQ(list.Redo()->map.value("CFfd"_key).toInt(), 2);
    EXPECT_EQ(list.Undo()->map.value("CFfd"_key).toInt(), 1);
    list.Add(Set(9));
    EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 9}));
    EXPECT_EQ(list.Offset(), 0);
    EXPECT_EQ(list.Redo(), nullptr) << "nothing newer right after an edit";
}

TEST(UndoList, StepEqualToTheCurrentOneIsNotAdded) {
    UndoList list;
    list.Add(Set(1));
    EXPECT_FALSE(list.Add(Set(1)));
    list.Add(Set(2));
    list.Undo();
    // The refused edit must also leave the undone step 2 in place, which the next check shows.
    EXPECT_FALSE(list.Add(Set(1))) << "equal to the current step, though not the newest";
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2}));
}

TEST(UndoList, EndsOfTheListGiveNothing) {
    UndoList list;
    EXPECT_EQ(list.Undo(), nullptr);
    EXPECT_EQ(list.Redo(), nullptr);
    list.Add(Set(1));
    EXPECT_EQ(list.Undo(), nullptr) << "a single step cannot be undone";
    EXPECT_EQ(list.Offset(), 0);
    list.Add(Set(2));
    ASSERT_NE(list.Undo(), nullptr);
    // A refused undo leaves the position alone, so the offset stays at 1.
    EXPECT_EQ(list.Undo(), nullptr);
    EXPECT_EQ(list.Offset(), 1);
}

}  // namespace
