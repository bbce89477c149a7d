// The log playback: flight logs written by the program's own writer, replayed into a document
// and map view, and what the coverage, the logged-track list and the live settings hold after.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "LogBytes.h"
#include "LogWriterFixture.h"
#include "foundation/Geodesy.h"
#include "guidance/SSprayBoomSegment.h"
#include "logging/CLogIn.h"
#include "logging/CLogViewTracker.h"
#include "logging/FlightLogRecord.h"
#include "logging/SLogging.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/support/TimedMessageSpy.h"
#include "view/ViewSettings.h"

namespace {

// One position record of a test log; the i-th record of a log lies at Where(i).
struct Rec {
    int minute;
    double seconds;
    bool spray;
};

tagLOC2 Where(int i)
{
    return tagLOC2{46.2 + i * 0.0001, -119.1 + i * 0.0002};
}

SSprayBoom Boom(std::vector<std::pair<double, double>> segments)
{
    SSprayBoom boom;
    boom.SetSegmentCount(static_cast<int>(segments.size()));
    for (size_t i = 0; i < segments.size(); ++i)
        *boom.GetSegment(static_cast<int>(i)) = SSprayBoomSegment(segments[i].first, segments[i].second, true);
    return boom;
}

class LogPlayback : public LogWriterFixture {
protected:
    // Where a test puts the document before a replay: record index -1 of the expectations.
    static constexpr tagLOC2 kBefore{46.19, -119.09};

    void SetUp() override
    {
        LogWriterFixture::SetUp();
        ASSERT_TRUE(plat::testing::StartUi());
        savedBoom = g_FlowControl.GetBoomSnapshot();
        savedWidth = g_Swathing.GetStoredSwathWidth();
        savedAutoZoom = AutoZoom;
        savedLogging = g_Logging.IsLoggingOn();
        g_FlowControl.SetBoomSnapshot(Boom({{-10.0, 10.0}}));
        CLogViewTracker::Instance()->RemoveAll();
    }

    void TearDown() override
    {
        CLogViewTracker::Instance()->RemoveAll();
        g_FlowControl.SetBoomSnapshot(savedBoom);
        g_Swathing.SetStoredSwathWidth(savedWidth);
        AutoZoom = savedAutoZoom;
        g_Logging.SetLoggingOn(savedLogging);
        LogWriterFixture::TearDown();
    }

    // Writes the records with the flight-log writer into name.log: record i at Where(i), local
    // time 06:minute:seconds, heading 90, speed 50 + i m/s, cross-track i / 4 m.
    void WriteLog(const std::string& name, const std::vector<Rec>& recs, int firstIndex = 0)
    {
        TempDrive::Write(Native(name + ".log"), logbytes::Header());
        SLogOut out;
        ASSERT_EQ(out.OpenFile(name, true), 0);
        for (size_t k = 0; k < recs.size(); ++k) {
            const int i = firstIndex + static_cast<int>(k);
            STime t;
            t.Set(2010, 3, 5, 6, recs[k].minute, recs[k].seconds);
            SPosGps fix;
            fix.latitude = Where(i).latitude;
            fix.longitude = Where(i).longitude;
            fix.altitude = 100.0f + static_cast<float>(i);
            fix.speed = 50.0f + static_cast<float>(i);
            fix.heading = 90.0f;
            ASSERT_EQ(out.WritePosition(t, fix, i / 4.0, 1.0, recs[k].spray), 0) << k;
        }
        out.CloseFile();
    }

    void Append(const std::string& name, const std::string& bytes)
    {
        TempDrive::Write(Native(name + ".log"), TempDrive::Read(Native(name + ".log")) + bytes);
    }

    // As the log view page replays: mode 1, Suspend, AddLog and Play for each, Resume.
    std::vector<int> Replay(const std::vector<std::string>& names)
    {
        std::vector<int> results;
        CLogIn playback;
        playback.m_playbackMode = 1;
        playback.m_progressSeen = [this](int percent) { progress.push_back(percent); };
        playback.Suspend();
        EXPECT_FALSE(g_Logging.IsLoggingOn()) << "logging is off during a replay";
        EXPECT_TRUE(doc.m_returnToMark);
        for (const std::string& name : names) {
            CLogViewTracker::Instance()->AddLog(name + ".log");
            results.push_back(playback.Play(Windows(name + ".log")));
        }
        playback.Resume();
        return results;
    }

    // The record index of a painted pair's centre (the boom is symmetric), -1 for kBefore,
    // -100 for anything else.
    static int IndexAt(const tagLOC2& centre)
    {
        auto near = [&](const tagLOC2& p) {
            return std::fabs(p.latitude - centre.latitude) < 1e-9 && std::fabs(p.longitude - centre.longitude) < 1e-9;
        };
        if (near(kBefore))
            return -1;
        for (int i = 0; i < 100000; ++i)
            if (near(Where(i)))
                return i;
        return -100;
    }

    // Each strip of the coverage as the records its pairs were painted at, repeats dropped.
    std::vector<std::vector<int>> Strips() const
    {
        std::vector<std::vector<int>> strips;
        for (int s = 0; s < doc.GetCoverageStripCount(); ++s) {
            const CVelmoraDoc::CoverageStrip* strip = doc.GetCoverageStrip(s);
            std::vector<int> painted;
            for (int p = 0; p < strip->pairCount; ++p) {
                const tagLOC2 centre{(strip->pairs[p][0].latitude + strip->pairs[p][1].latitude) / 2,
                                     (strip->pairs[p][0].longitude + strip->pairs[p][1].longitude) / 2};
                const int i = IndexAt(centre);
                if (painted.empty() || painted.back() != i)
                    painted.push_back(i);
            }
            if (!painted.empty())
                strips.push_back(painted);
        }
        return strips;
    }

    SSprayBoom savedBoom;
    double savedWidth = 0.0;
    uint8_t savedAutoZoom = 0;
    bool savedLogging = true;
    std::vector<int> progress;
};

// A log of sprayed and unsprayed positions: which records are painted, into which strips, and
// the box the track's entry gets.
TEST_F(LogPlayback, SprayedPositionsArePaintedAtMostTwiceASecondInStripsPerSprayRun)
{
    struct Case {
        const char* name;
        std::vector<Rec> recs;
        std::vector<std::vector<int>> strips;  // record indices; -1 the document's place before
    };
    const Case cases[] = {
        {"nothing sprayed: only the final paint, where the document was",
         {{7, 0.0, false}, {7, 0.2, false}, {7, 0.4, false}, {7, 1.0, false}},
         {{-1}}},
        {"every 0.2 s: the first, then every third",
         {{7, 0.0, true}, {7, 0.2, true}, {7, 0.4, true}, {7, 0.6, true}, {7, 0.8, true}, {7, 1.0, true},
          {7, 1.2, true}, {7, 1.4, true}, {7, 1.6, true}, {7, 1.8, true}},
         {{0, 3, 6, 9}, {9}}},
        {"the spray coming on is painted at once and starts a strip",
         {{7, 0.0, true}, {7, 0.2, false}, {7, 0.4, true}, {7, 0.6, true}},
         {{0}, {2}, {2}}},
        {"going off after an unpainted record paints the strip on to it",
         {{7, 0.0, true}, {7, 0.2, true}, {7, 0.4, false}, {7, 0.6, false}},
         {{0, 1}, {1}}},
        {"going off after a painted record paints nothing more",
         {{7, 0.0, true}, {7, 0.6, true}, {7, 0.8, false}, {7, 1.4, false}},
         {{0, 1}, {1}}},
        {"the first position after the full hour is painted",
         {{59, 59.6, true}, {59, 59.8, true}, {0, 0.0, true}, {0, 0.2, true}},
         {{0, 2}, {2}}},
        {"unsprayed positions between two runs are left out",
         {{7, 0.0, true}, {7, 1.0, true}, {7, 2.0, false}, {7, 3.0, false}, {7, 4.0, true}, {7, 5.0, true}},
         {{0, 1}, {4, 5}, {5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.ResetCoverage();
        doc.SetLastFixPosition(tagLOC3{kBefore, 80.0f});
        view.m_crossTrack = -7.0;
        CLogViewTracker::Instance()->RemoveAll();
        WriteLog("case", c.recs);
        ASSERT_EQ(Replay({"case"}), std::vector<int>{0});
        EXPECT_EQ(Strips(), c.strips);

        // The box holds the sprayed positions painted, and the document and the map view stand
        // at the last of them.
        int last = -1;
        LOCRECT expected;
        bool any = false;
        for (const auto& strip : c.strips)
            for (int i : strip) {
                if (i < 0)
                    continue;
                last = std::max(last, i);
                const tagLOC2 p = Where(i);
                if (!any)
                    expected = LOCRECT{p.longitude, p.latitude, p.longitude, p.latitude};
                ExtendLocRect(expected, p);
                any = true;
            }
        CLogViewTracker* logs = CLogViewTracker::Instance();
        logs->Rewind();
        EXPECT_EQ(logs->GetCurrentName(), "case.log");
        LOCRECT box{9.0, 9.0, 9.0, 9.0};
        ASSERT_TRUE(logs->GetCurrentBounds(box));
        EXPECT_DOUBLE_EQ(box.west, expected.west);
        EXPECT_DOUBLE_EQ(box.north, expected.north);
        EXPECT_DOUBLE_EQ(box.east, expected.east);
        EXPECT_DOUBLE_EQ(box.south, expected.south);
        const tagLOC3 at = doc.GetLastFixPosition();
        const tagLOC2 want = last < 0 ? kBefore : Where(last);
        EXPECT_DOUBLE_EQ(at.latitude, want.latitude);
        EXPECT_DOUBLE_EQ(at.longitude, want.longitude);
        EXPECT_DOUBLE_EQ(view.m_crossTrack, last < 0 ? -7.0 : last / 4.0);
        if (last >= 0) {
            EXPECT_FLOAT_EQ(view.m_groundSpeed, 50.0f + last);
            EXPECT_FLOAT_EQ(at.altitude, 100.0f + last);
            EXPECT_NEAR(view.m_course, 90.0f, 1e-3);
        }
    }
}

// Boom records change the replay's paint only: the flow controller's boom, which the flow cycle
// commands the controller with, stays as it was; a record of 12 pairs gives 10 segments.
TEST_F(LogPlayback, LoggedBoomExtentsWidenThePaintButNeverTheFlowControllersBoom)
{
    const SSprayBoom live = Boom({{-9.0, -3.0}, {-3.0, 3.0}, {3.0, 9.0}});
    g_FlowControl.SetBoomSnapshot(live);
    WriteLog("boom", {{7, 0.0, true}});
    {
        // Twelve pairs, each 1 m wide, from -6 m: ten segments reach from -6 m to +4 m.
        FlightLogRecord record(FLRT_BOOM_EXTENT, 1 + 12 * 4);
        record.PutU8(0, 12);
        for (int i = 0; i < 12; ++i) {
            record.PutI16(1 + 4 * i, static_cast<int16_t>(-600 + 100 * i));
            record.PutI16(3 + 4 * i, static_cast<int16_t>(-500 + 100 * i));
        }
        Append("boom", logbytes::Frame(record));
    }
    {
        SLogOut out;
        ASSERT_EQ(out.OpenFile("boom", true), 0);
        STime t;
        t.Set(2010, 3, 5, 6, 7, 1.0);
        SPosGps fix;
        fix.latitude = Where(1).latitude;
        fix.longitude = Where(1).longitude;
        fix.speed = 50.0f;
        fix.heading = 90.0f;
        ASSERT_EQ(out.WritePosition(t, fix, 0.0, 1.0, true), 0);
        ASSERT_EQ(out.WriteBoomExtent(Boom({{-2.0, 2.0}})), 0);
        t.Set(2010, 3, 5, 6, 7, 2.0);
        fix.latitude = Where(2).latitude;
        fix.longitude = Where(2).longitude;
        ASSERT_EQ(out.WritePosition(t, fix, 0.0, 1.0, true), 0);
        out.CloseFile();
    }
    ASSERT_EQ(Replay({"boom"}), std::vector<int>{0});
    EXPECT_FALSE(g_FlowControl.GetBoomSnapshot().IsDifferent(live));

    // Pairs in order: record 0 with the live boom (18 m), record 1 with the ten segments (10 m),
    // record 2 with the writer's one extent (4 m).
    std::vector<double> widths;
    for (int s = 0; s < doc.GetCoverageStripCount(); ++s) {
        const CVelmoraDoc::CoverageStrip* strip = doc.GetCoverageStrip(s);
        for (int p = 0; p < strip->pairCount; ++p) {
            const double w = LocDistance(strip->pairs[p][0], strip->pairs[p][1]);
            if (widths.empty() || std::fabs(widths.back() - w) > 0.01)
                widths.push_back(w);
        }
    }
    ASSERT_EQ(widths.size(), 3u);
    EXPECT_NEAR(widths[0], 18.0, 0.05);
    EXPECT_NEAR(widths[1], 10.0, 0.05);
    EXPECT_NEAR(widths[2], 4.0, 0.05);
}

// Two logs replayed in a row, each after its own AddLog: each track grows its own box.
TEST_F(LogPlayback, TwoLogsInARowEachGrowTheirOwnEntrysBox)
{
    WriteLog("first", {{7, 0.0, true}, {7, 1.0, true}, {7, 2.0, true}}, 0);
    WriteLog("second", {{8, 0.0, true}, {8, 1.0, true}}, 10);
    ASSERT_EQ(Replay({"first", "second"}), (std::vector<int>{0, 0}));
    CLogViewTracker* logs = CLogViewTracker::Instance();
    logs->Rewind();
    const struct {
        const char* name;
        int from, to;
    } expected[] = {{"first.log", 0, 2}, {"second.log", 10, 11}};
    for (const auto& e : expected) {
        ASSERT_FALSE(logs->AtEnd()) << e.name;
        EXPECT_EQ(logs->GetCurrentName(), e.name);
        LOCRECT box;
        ASSERT_TRUE(logs->GetCurrentBounds(box));
        EXPECT_DOUBLE_EQ(box.south, Where(e.from).latitude) << e.name;
        EXPECT_DOUBLE_EQ(box.north, Where(e.to).latitude) << e.name;
        EXPECT_DOUBLE_EQ(box.west, Where(e.from).longitude) << e.name;
        EXPECT_DOUBLE_EQ(box.east, Where(e.to).longitude) << e.name;
        logs->Next();
    }
    EXPECT_TRUE(logs->AtEnd());
    // The two runs stay apart: the second log's first pair opens a strip of its own.
    std::vector<std::vector<int>> strips = Strips();
    ASSERT_GE(strips.size(), 2u);
    EXPECT_EQ(strips[0], (std::vector<int>{0, 1, 2}));
    bool secondAlone = false;
    for (const auto& s : strips)
        secondAlone = secondAlone || s == std::vector<int>{10, 11};
    EXPECT_TRUE(secondAlone);
}

// The pairs painted in flight before a replay stay: the strip they are in is closed, not emptied,
// and the replay's first pair is joined to nothing.
TEST_F(LogPlayback, TheStripPaintedBeforeAReplayIsKept)
{
    doc.ResetCoverage();
    doc.SetLastFixPosition(tagLOC3{Where(50), 80.0f});
    doc.PaintCoverage(true);
    doc.SetLastFixPosition(tagLOC3{Where(51), 80.0f});
    doc.PaintCoverage(true);
    ASSERT_EQ(Strips(), (std::vector<std::vector<int>>{{50, 51}}));
    WriteLog("after", {{7, 0.0, true}, {7, 1.0, true}});
    ASSERT_EQ(Replay({"after"}), std::vector<int>{0});
    EXPECT_EQ(Strips(), (std::vector<std::vector<int>>{{50, 51}, {0, 1}, {1}}));
}

// The document's end takes the logged-track list with it.
TEST_F(LogPlayback, TheDocumentsEndEmptiesTheLoggedTrackList)
{
    CLogViewTracker::Instance()->AddLog("06140907.log");
    { CVelmoraDoc ending; }
    CLogViewTracker* logs = CLogViewTracker::Instance();
    logs->Rewind();
    EXPECT_TRUE(logs->AtEnd());
}

// What a replay leaves behind when it succeeds and when it cannot run or finish.
TEST_F(LogPlayback, ResultsAndWhatEachLeavesBehind)
{
    g_Swathing.SetStoredSwathWidth(18.288);
    const SSprayBoom live = Boom({{-10.0, 10.0}});
    std::vector<Rec> toggling;
    for (int i = 0; i < 20; ++i)
        toggling.push_back({7, i * 1.0, i % 2 == 0});
    WriteLog("toggling", toggling);
    TempDrive::Write(Native("notalog.log"), "This is a text file, not a flight log.\n");

    struct Case {
        const char* name;
        const char* file;
        bool noDocument;
        bool noView;
        int coverageLimit;
        int result;
        bool progressShown;
    };
    TimedMessageSpy spy("replay_coverage_full");
    const Case cases[] = {
        {"a log replays", "toggling", false, false, 0, 0, true},
        {"no document", "toggling", true, false, 0, CLogIn::kNoDocumentOrView, false},
        {"no map view", "toggling", false, true, 0, CLogIn::kNoDocumentOrView, false},
        {"not a log", "notalog", false, false, 0, LFR_NOT_A_LOG, false},
        {"no such file", "missing", false, false, 0, LFR_NOT_FOUND, false},
        {"the coverage store cannot grow", "toggling", false, false, 3, CLogIn::kPaintFailed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.ResetCoverage();
        doc.SetCoverageLimit(c.coverageLimit);
        progress.clear();
        AutoZoom = 1;
        g_Logging.SetLoggingOn(true);
        g_pDoc = c.noDocument ? nullptr : &doc;
        g_pView = c.noView ? nullptr : &view;
        CLogIn playback;
        playback.m_playbackMode = 1;
        playback.m_progressSeen = [this](int percent) { progress.push_back(percent); };
        playback.Suspend();
        EXPECT_EQ(AutoZoom, 0);
        EXPECT_EQ(playback.Play(Windows(std::string(c.file) + ".log")), c.result);
        playback.Resume();
        g_pDoc = &doc;
        g_pView = &view;
        ASSERT_EQ(!progress.empty(), c.progressShown);
        if (c.progressShown) {
            EXPECT_EQ(progress.back(), 100);
        }
        EXPECT_FALSE(g_FlowControl.GetBoomSnapshot().IsDifferent(live));
        EXPECT_EQ(g_Swathing.GetStoredSwathWidth(), 18.288);
        EXPECT_TRUE(g_Logging.IsLoggingOn());
        EXPECT_EQ(AutoZoom, 1);
        EXPECT_FALSE(doc.m_returnToMark);
        if (c.result == 0) {
            EXPECT_EQ(Strips().size(), 11u) << "ten sprayed runs and the final paint";
        }
    }
    doc.SetCoverageLimit(0);
}

// A log cut off in the middle, and one with bytes flipped in the middle: the replay paints what
// it can read up to the damage and beyond it, and ends as at the end of the file.
TEST_F(LogPlayback, ADamagedLogReplaysUpToTheDamageAndEndsCleanly)
{
    std::vector<Rec> recs;
    for (int i = 0; i < 40; ++i)
        recs.push_back({7, i * 1.0, true});
    WriteLog("whole", recs);
    const std::string whole = TempDrive::Read(Native("whole.log"));
    const size_t header = logbytes::Header().size();
    const size_t frame = (whole.size() - header) / recs.size();

    TempDrive::Write(Native("torn.log"), whole.substr(0, header + 20 * frame + frame / 2));
    std::string flipped = whole;
    // Five bytes of record 20's latitude: the frame's check byte no longer fits.
    for (size_t k = 11; k < 16; ++k)
        flipped[header + 20 * frame + k] = static_cast<char>(~flipped[header + 20 * frame + k]);
    TempDrive::Write(Native("flipped.log"), flipped);

    const struct {
        const char* file;
        int firstMissing;  // the first record not painted
        int lastPainted;
    } cases[] = {{"torn", 20, 19}, {"flipped", 20, 39}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        doc.ResetCoverage();
        CLogViewTracker::Instance()->RemoveAll();
        ASSERT_EQ(Replay({c.file}), std::vector<int>{0});
        std::vector<int> painted;
        for (const auto& strip : Strips())
            painted.insert(painted.end(), strip.begin(), strip.end());
        ASSERT_FALSE(painted.empty());
        EXPECT_EQ(painted.front(), 0);
        EXPECT_EQ(std::count(painted.begin(), painted.end(), c.firstMissing), 0);
        EXPECT_EQ(*std::max_element(painted.begin(), painted.end()), c.lastPainted);
        EXPECT_EQ(std::count(painted.begin(), painted.end(), -100), 0) << "no pair anywhere else";
    }
}

// The progress bar is left alone for the first 1000 records of a log, then follows the reading.
TEST_F(LogPlayback, TheProgressBarMovesOnlyPastTheThousandthRecord)
{
    const struct {
        int records;
        int firstAfterZeroAtLeast;  // the first value after 0
        bool onlyZeroAndHundred;
    } cases[] = {{1000, 100, true}, {1500, 60, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.records);
        std::vector<Rec> recs;
        for (int i = 0; i < c.records; ++i)
            recs.push_back({7 + i / 300, (i % 300) * 0.2, false});
        WriteLog("long", recs);
        progress.clear();
        ASSERT_EQ(Replay({"long"}), std::vector<int>{0});
        ASSERT_GE(progress.size(), 2u);
        EXPECT_EQ(progress.front(), 0);
        EXPECT_EQ(progress.back(), 100);
        EXPECT_GE(progress[1], c.firstAfterZeroAtLeast);
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
        if (c.onlyZeroAndHundred) {
            EXPECT_EQ(progress, (std::vector<int>{0, 100}));
        } else {
            EXPECT_GT(progress.size(), 10u) << "the bar moves with the reading";
        }
    }
}

}  // namespace
