#pragma once
// Replays a flight log into the live document, so the coverage an earlier flight sprayed is
// painted on the map as it was in flight, and the track's box grows in the logged-track list.
// Only position and boom-extent records act; the replayed records change no live setting: the
// flow controller's boom (which the flow cycle commands the controller with) is never written,
// the replayed extents go to the replay's own paint only.
//
// The log view page runs: construct, playback mode 1, Suspend, then AddLog and Play for each
// chosen log, then Resume. The return to a mark sets mode 2 and calls Play alone.
// User-interface thread.
#include <functional>
#include <string>

#include "guidance/SSprayBoom.h"
#include "logging/SCorvaneLogFile.h"

class CVelmoraDoc;
class CVelmoraView;
class SMsgBox;

class CLogIn {
public:
    // Play's results besides 0 and the reader's open results.
    static constexpr int kNoDocumentOrView = -1;
    static constexpr int kPaintFailed = 15331;
    // The progress bar stays as it is for this many records of a log.
    static constexpr int kQuietRecords = 1000;
    // While spraying, a position is painted once this much log time (s) passed since the last.
    static constexpr double kPaintEverySeconds = 0.5;

    CLogIn() = default;
    CLogIn(const CLogIn&) = delete;
    CLogIn& operator=(const CLogIn&) = delete;
    virtual ~CLogIn() = default;

    // 1 on the log view page, 2 when returning to a mark; 0 until the caller sets it.
    int m_playbackMode = 0;

    // Logging off, the map's AutoZoom off and the document's replay flag set, each previous
    // value kept for Resume.
    void Suspend();
    // Puts back what Suspend kept; nothing without a Suspend before it.
    void Resume();
    // Replays the log at the (Windows) path: 0, kNoDocumentOrView, the reader's open result
    // (no progress box then, nothing but the coming strip changed), or kPaintFailed when the
    // final paint found the coverage store full. The stored swath width is put back and the
    // views refreshed in every case past the open.
    int Play(const std::string& path);

    // The record Play has just read: a position, a boom extent. Nothing outside a replay.
    void OnPosition();
    void OnBoom();

    // Test seam: told every value the progress bar is set to.
    std::function<void(int percent)> m_progressSeen;

private:
    // One sprayed position of the log, as the replay paints it.
    struct Sprayed {
        double latitude = 0.0;
        double longitude = 0.0;
        float altitude = 0.0f;
        float speed = 0.0f;
        float heading = 0.0f;  // degrees
        float crossTrack = 0.0f;
    };

    void SetProgress(SMsgBox& box, int percent);
    // The map view and the document take the position, it grows the track's box, and the
    // coverage is painted there.
    void PaintAt(const Sprayed& at, double t);

    SCorvaneLogFile m_reader;
    // What the replay paints with: the live boom as Play starts, then the logged extents.
    SSprayBoom m_boom;
    CVelmoraDoc* m_doc = nullptr;
    CVelmoraView* m_view = nullptr;

    bool m_suspended = false;
    bool m_savedLoggingOn = false;
    uint8_t m_savedAutoZoom = 0;
    bool m_savedReplayFlag = false;

    bool m_previousSpray = false;
    bool m_lastRecordPainted = false;
    // Seconds within the hour of the last paint.
    double m_lastPaintTime = -100.0;
    int m_lastPercent = -1;
    // The last sprayed position, painted once more when the spray goes off before it was.
    Sprayed m_lastSprayed;
};
