// The logs chosen for display on the map: stepping through them and the box of each one's track.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "logging/CLogViewTracker.h"

namespace {

class LogViewTracker : public ::testing::Test {
protected:
    void SetUp() override { logs->RemoveAll(); }
    void TearDown() override { logs->RemoveAll(); }

    CLogViewTracker* logs = CLogViewTracker::Instance();
};

TEST_F(LogViewTracker, AnEmptyListIsAtItsEndAndHasNoBox)
{
    EXPECT_EQ(CLogViewTracker::Instance(), logs) << "one tracker for the program";
    logs->Rewind();
    logs->Next();
    EXPECT_TRUE(logs->AtEnd());
    LOCRECT box{1.0, 2.0, 3.0, 4.0};
    EXPECT_FALSE(logs->GetCurrentBounds(box));
    EXPECT_EQ(box.west, 1.0) << "the box given is left as it was";
    logs->ExtendCurrentBounds(46.2, -119.1);  // nothing to grow
    EXPECT_TRUE(logs->AtEnd());
    EXPECT_EQ(logs->GetCurrentName(), "");
    EXPECT_FALSE(logs->GetCurrent().has_value());
}

// The document's end deletes the tracker with its list; the next use makes a new, empty one.
TEST_F(LogViewTracker, DeletingTheTrackerEmptiesItAndTheNextInstanceStartsEmpty)
{
    logs->AddLog("06140907.log");
    logs->ExtendCurrentBounds(46.2, -119.1);
    DeleteLogViewTracker();
    DeleteLogViewTracker();  // none left: nothing happens
    logs = CLogViewTracker::Instance();
    ASSERT_NE(logs, nullptr);
    EXPECT_TRUE(logs->AtEnd());
    logs->Rewind();
    EXPECT_TRUE(logs->AtEnd());
    EXPECT_EQ(logs->GetCurrentName(), "");
    EXPECT_EQ(CLogViewTracker::Instance(), logs);
}

// What a reader takes is a copy: emptying the list under it leaves it whole.
TEST_F(LogViewTracker, ACopiedEntryOutlivesRemoveAll)
{
    logs->AddLog("06140911.log");
    logs->ExtendCurrentBounds(46.2, -119.1);
    const std::optional<CLogView> entry = logs->GetCurrent();
    logs->RemoveAll();
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->GetFileName(), "06140911.log");
    EXPECT_DOUBLE_EQ(entry->GetBounds().north, 46.2);
}

// Each log replayed grows its own box; stepping goes from the first to past the last.
TEST_F(LogViewTracker, EachLogsTrackGrowsItsOwnBox)
{
    const struct {
        const char* name;
        std::vector<tagLOC2> points;
        LOCRECT box;  // west, north, east, south
    } logsGiven[] = {
        {"06140907.log", {{46.20, -119.10}, {46.25, -119.12}}, {-119.12, 46.25, -119.10, 46.20}},
        {"06140908.log", {{-33.9, 18.4}, {-33.8, 18.5}, {-33.95, 18.45}}, {18.4, -33.8, 18.5, -33.95}},
        {"06140909.log", {}, {0.0, 0.0, 0.0, 0.0}},  // nothing sprayed: the box stays empty
    };
    for (const auto& log : logsGiven) {
        logs->AddLog(log.name);
        EXPECT_FALSE(logs->AtEnd()) << log.name << " is the current one";
        for (const tagLOC2& p : log.points)
            logs->ExtendCurrentBounds(p.latitude, p.longitude);
    }
    logs->Rewind();
    for (const auto& log : logsGiven) {
        ASSERT_FALSE(logs->AtEnd()) << log.name;
        LOCRECT box;
        ASSERT_TRUE(logs->GetCurrentBounds(box)) << log.name;
        EXPECT_DOUBLE_EQ(box.west, log.box.west) << log.name;
        EXPECT_DOUBLE_EQ(box.north, log.box.north) << log.name;
        EXPECT_DOUBLE_EQ(box.east, log.box.east) << log.name;
        EXPECT_DOUBLE_EQ(box.south, log.box.south) << log.name;
        logs->Next();
    }
    EXPECT_TRUE(logs->AtEnd());
    logs->Next();
    EXPECT_TRUE(logs->AtEnd()) << "past the end it stays there";
    logs->Rewind();
    EXPECT_FALSE(logs->AtEnd());
    logs->RemoveAll();
    EXPECT_TRUE(logs->AtEnd());
}

// A point that is no fix (near 0 N 0 E, or off the globe) is left out of the box, also as its
// first point.
TEST_F(LogViewTracker, AnUnusablePointLeavesTheBoxAsItWas)
{
    logs->AddLog("06140909.log");
    for (const tagLOC2& p : {tagLOC2{0.5, 0.5}, tagLOC2{2865.0, -119.1}, tagLOC2{46.2, 1000.0}})
        logs->ExtendCurrentBounds(p.latitude, p.longitude);
    LOCRECT empty{9.0, 9.0, 9.0, 9.0};
    ASSERT_TRUE(logs->GetCurrentBounds(empty));
    EXPECT_EQ(empty.north, 0.0);
    EXPECT_EQ(empty.west, 0.0);

    logs->AddLog("06140910.log");
    logs->ExtendCurrentBounds(46.2, -119.1);
    logs->ExtendCurrentBounds(0.0, 0.0);
    LOCRECT box;
    ASSERT_TRUE(logs->GetCurrentBounds(box));
    EXPECT_DOUBLE_EQ(box.south, 46.2);
    EXPECT_DOUBLE_EQ(box.east, -119.1);
}

}  // namespace

namespace {

// The draw thread walks the list for the map while the user-interface thread fills and empties
// it: every walk sees whole entries (run under the sanitizers, a freed entry would be caught).
TEST_F(LogViewTracker, TheDrawThreadWalksTheListWhileItIsFilledAndEmptied)
{
    std::atomic<bool> stop{false};
    std::atomic<int> walks{0};
    std::thread draw([&] {
        while (!stop) {
            CLogViewTracker* tracker = CLogViewTracker::Instance();
            for (tracker->Rewind(); !tracker->AtEnd(); tracker->Next()) {
                LOCRECT box;
                if (tracker->GetCurrentBounds(box) && box.north != 0.0) {
                    EXPECT_GE(box.north, box.south);
                }
                const std::string name = tracker->GetCurrentName();
                EXPECT_TRUE(name.empty() || name.size() == 12) << name;
            }
            ++walks;
        }
    });
    for (int round = 0; round < 200 || walks < 50; ++round) {
        for (int i = 0; i < 5; ++i) {
            logs->AddLog("0614090" + std::to_string(i) + ".log");
            logs->ExtendCurrentBounds(46.2 + i, -119.1);
            logs->ExtendCurrentBounds(46.3 + i, -119.2);
        }
        logs->RemoveAll();
    }
    stop = true;
    draw.join();
}

}  // namespace
