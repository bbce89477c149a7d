// Any bytes as a flight log through the reader: no input may crash it, hang it or overrun a
// buffer, every frame it hands on is a good one of at least five bytes with zeros after it, and
// the values it keeps stay within their bounds. Then the same bytes are replayed into a document
// and map view, every record through the playback's handlers: the coverage and the track's box
// take only positions on the globe.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/CVelmoraDoc.h"
#include "foundation/Geodesy.h"
#include "logging/CLogIn.h"
#include "logging/CLogViewTracker.h"
#include "logging/FlightLogRecord.h"
#include "logging/SCorvaneLogFile.h"
#include "platform/ui/testing/UiHarness.h"
#include "view/CVelmoraView.h"
#include "platform/kernel/WinPath.h"
#include "tests/fuzz/MemoryDrive.h"
#include "tests/fuzz/FuzzRequire.h"

namespace {

// The replay into one document and view, kept for the run; each input starts with empty coverage.
void Replay(const std::string& path)
{
    static const bool ui = plat::testing::StartUi();
    static CVelmoraDoc* const doc = new CVelmoraDoc;
    static CVelmoraView* const view = new CVelmoraView;
    Require(ui);
    g_pDoc = doc;
    g_pView = view;
    doc->ResetCoverage();
    CLogViewTracker* tracker = CLogViewTracker::Instance();
    tracker->RemoveAll();
    tracker->AddLog("f.log");

    CLogIn playback;
    playback.m_playbackMode = 1;
    playback.Suspend();
    const int result = playback.Play(path);
    playback.Resume();
    Require(result == 0 || result == CLogIn::kPaintFailed);

    for (int s = 0; s < doc->GetCoverageStripCount(); ++s) {
        const CVelmoraDoc::CoverageStrip* strip = doc->GetCoverageStrip(s);
        Require(strip->pairCount >= 0 && strip->pairCount <= CVelmoraDoc::CoverageStrip::kPairs);
    }
    LOCRECT box;
    Require(tracker->GetCurrentBounds(box));
    const bool empty = box.west == 0.0 && box.north == 0.0 && box.east == 0.0 && box.south == 0.0;
    Require(empty || (IsUsableLatLon(box.north, box.west) && IsUsableLatLon(box.south, box.east) &&
                      box.south <= box.north && box.west <= box.east));
    Require(IsUsableLoc(doc->GetLastFixPosition()) || doc->GetLastFixPosition().latitude == 0.0);
    g_pDoc = nullptr;
    g_pView = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string native = fuzzing::MemoryDrive("flight-log-fuzz") + "/f.log";
    static const std::string path = plat::WindowsPath(native);
    FILE* file = std::fopen(native.c_str(), "wb");
    if (!file)
        return 0;
    if (size > 0)
        std::fwrite(data, 1, size, file);
    std::fclose(file);

    SCorvaneLogFile frames;
    if (frames.Open(path) == LFR_OK) {
        uint8_t frame[SCorvaneLogFile::kRecordBufferSize];
        size_t taken = 0;
        while (frames.ReadFrame(frame)) {
            Require(FlightLogRecord::IsGoodFrame(frame));
            Require(frame[1] >= FlightLogRecord::kMinFrameSize);
            for (int i = frame[1]; i < SCorvaneLogFile::kRecordBufferSize; ++i)
                Require(frame[i] == 0);
            taken += frame[1];
            Require(taken <= size);
        }
        const double fraction = frames.GetReadFraction();
        Require(fraction >= 0.0 && fraction <= 1.0);
    }

    SCorvaneLogFile reader;
    if (reader.Open(path) != LFR_OK)
        return 0;
    size_t records = 0;
    for (int r = reader.ReadNext(); r != LRR_END; r = reader.ReadNext()) {
        Require(r >= 1 && r <= LRR_NOT_FINITE);
        Require(++records <= size / FlightLogRecord::kMinFrameSize);
        const SCorvaneLogFile::Values& v = reader.GetValues();
        Require(v.boomExtentCount >= 0 && v.boomExtentCount <= SCorvaneLogFile::kMaxBoomExtents);
        // Code page 1252 takes up to three bytes a character in UTF-8.
        Require(v.pointName.size() <= 3 * SCorvaneLogFile::kMaxPointName);
        Require(v.pilotName.size() <= 3 * SCorvaneLogFile::kNameChars);
        Require(v.jobName.size() <= 3 * SCorvaneLogFile::kNameChars);
        Require(v.eventCode >= 0 && v.eventCode <= 4);
        Require(v.sprayState >= 0 && v.sprayState <= 3);
    }
    reader.Close();
    Replay(path);
    return 0;
}
