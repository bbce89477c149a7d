#pragma once
// The document: the live flight and job state, with the settings of the [SwathDoc] section.
// The members here are those the device code, the dialogs, the flight log and the guidance use
// so far: crew and job, the spray tracking and the totals of the field being worked, the
// navigation target, and the [Last Pattern] section that keeps the pattern across a restart.
//
// Threads: the flight log reads the document on the flow timer's thread too. The texts sit
// behind the document's text lock and the numbers are atomics, so a page that edits one while
// a record is written never tears it.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/LocTypes.h"
#include "guidance/CSpray.h"
#include "platform/ui/CDocument.h"

// What the document navigates to.
enum NavMode : int {
    NAV_NONE = 0,
    NAV_SINGLE_TARGET = 1,   // a target the keypad set
    NAV_ROUTE = 2,           // the waypoints of the current route in turn
    NAV_ENTRY_TARGET = 3,    // a target of the keypad's numeric entry
    NAV_PATTERN_TARGET = 4,  // the start of a saved pattern the pilot picked
    NAV_PATTERN_START = 5,   // the start of the last pattern
};

class CJob;
class SPMap;
class STime;

class CVelmoraDoc : public CDocument {
public:
    CVelmoraDoc();
    ~CVelmoraDoc() override;

    // "WAAS PRN": the WAAS satellite, 0 PRN 133, 1 PRN 135, 2 PRN 138, else the receiver's choice.
    int m_WaasPrn = 3;
    // "GPS_Mask_Angle": satellites lower than this are not used, degrees.
    double m_GpsMaskAngle = 5.0;

    // "Pilot Name", "Aircraft Name" and "Job Name".
    std::string GetPilotName() const;
    void SetPilotName(const std::string& name);
    std::string GetAircraftName() const;
    void SetAircraftName(const std::string& name);
    std::string GetJobName() const;
    void SetJobName(const std::string& name);
    // The data folder, where the logs, jobs and settings lie ("C:\Corvane\Data\").
    std::string GetDataFolder() const;
    void SetDataFolder(const std::string& folder);
    // The file name of the flight log being written ("06140907.log").
    std::string GetCurrentLogFileName() const;
    void SetCurrentLogFileName(const std::string& name);

    // "Logging Interval" (seconds) and "Logging Speed" (metres per second).
    std::atomic<double> m_loggingInterval{1.0};
    std::atomic<double> m_loggingSpeed{20.0};
    // "GMT Offset Minutes": local time is GPS time plus this.
    std::atomic<int> m_gmtOffsetMinutes{0};
    // The area sprayed so far, hectares.
    std::atomic<double> m_totalAreaSprayed{0.0};
    // "Previous Spray Volume" and "Dual Previous Spray Vol".
    std::atomic<double> m_previousSprayVolume{0.0};
    std::atomic<double> m_dualPreviousSprayVolume{0.0};
    // [Units] "Area Unit": 0 US (acres), 1 nautical (acres), 2 metric (hectares).
    std::atomic<int> m_areaUnit{0};
    // "Current Job": the job's number, 0 to 999 for a saved job.
    std::atomic<int> m_currentJob{0};
    // The telemetry's once-per-log reports; cleared when a log closes.
    std::atomic<bool> m_jobReportSent{false};
    std::atomic<bool> m_ipJobReportSent{false};

    // Whether polygon blocks carry their buffer kind and value; set on the advanced flow-control
    // page for the controllers that use buffers.
    bool IsPolygonBufferEnabled() const { return m_polygonBufferEnabled.load(); }
    void SetPolygonBufferEnabled(bool enabled) { m_polygonBufferEnabled = enabled; }

    CJob* GetJob() const { return m_job.get(); }
    SPMap* GetPrescriptionMap() const { return m_prescriptionMap.get(); }

    // Local date and time from the GPS device: its fix's GPS time plus its local offset. False
    // without a device or a valid fix, or when 10 tries 10 ms apart give no valid date.
    bool GetLocalTime(STime& out) const;

    // "DisplayMode": 0 day, 1 night; picks the column of every day/night colour and picture table.
    std::atomic<int> DisplayMode{0};

    // The spray tracking: passes sprayed, double spray and turns while spraying.
    CSpray m_spray;
    // The heading of the published fix, refreshed by the view (degrees).
    std::atomic<double> m_heading{0.0};
    // "VisualOverlap": the painted swath is the swath width widened by this (percent).
    std::atomic<int> VisualOverlap{0};
    // Totals of the field being worked: area (hectares), the quantity applied on each channel in
    // the field and in the current swath (litres or kilograms), and the spraying time (s).
    std::atomic<double> m_fieldArea{0.0};
    std::atomic<double> m_quantityApplied{0.0};
    std::atomic<double> m_dualQuantityApplied{0.0};
    std::atomic<double> m_swathQuantity{0.0};
    std::atomic<double> m_dualSwathQuantity{0.0};
    std::atomic<float> m_sprayTime{0.0f};
    std::atomic<float> m_previousSprayTime{0.0f};
    // The field totals and the spraying time back to zero, for a new pattern.
    void ClearFieldTotals();
    // Set while a captured or stored pattern is in place (the pattern list is then locked).
    std::atomic<bool> m_patternActive{false};
    // What the last refused command left: 10 for a swath step that could not be taken.
    std::atomic<int> m_statusCode{0};
    // Set while a flight log is replayed into the document or a mark is being returned to; the
    // pattern's lines then stay as the log or the mark left them.
    std::atomic<bool> m_returnToMark{false};

    // Navigation: the mode, the target and its number and name.
    int GetNavMode() const { return m_navMode; }
    // Stores the mode; the swath-step buttons are off while flying to a single target or a
    // pattern start, and the swath width is applied again.
    void SetNavMode(int mode);
    // Flies to a position in a mode; a single target leaves the A/B capture idle.
    void SetTarget(int mode, const tagLOC2& position);
    tagLOC2 GetTarget() const;
    std::string GetTargetName() const;
    void SetTargetName(const std::string& name);
    // The next step of target navigation at its target (the skip key, or arrival on a route):
    // the next waypoint, or the pattern whose start was reached. True when a pattern was put in
    // place or guidance started.
    bool AdvanceTarget();
    std::atomic<int> m_targetNumber{-1};
    std::atomic<bool> m_targetFlag{false};
    // "MarkReturnMode" 0..5, "Current Route" and "Current Wpt".
    std::atomic<int> m_markReturnMode{0};
    std::atomic<int> m_currentRoute{1};
    std::atomic<int> m_currentWpt{1};

    // A boundary the pilot flew round, drawn on the map with the area it encloses.
    struct RecordedBoundary {
        std::vector<tagLOC2> points;
        double areaHa = 0.0;
        int type = 0;  // 0 and 1 are closed outlines
    };
    // While the swathing controller records a boundary, the live fix becomes the next point of
    // the boundary being recorded. Nothing without a fix.
    void RecordBoundaryPoint();
    // The draw thread reads them under the model lock, which the recording takes to append.
    const std::vector<RecordedBoundary>& GetRecordedBoundaries() const { return m_boundaries; }

    // [Last Pattern]: the swathing controller's pattern written key by key, and read back into
    // it (at a restart, or when the pilot flies to the last pattern's start). With the
    // keep-pattern request set, the type and width the pilot just chose stay.
    void SaveLastPattern();
    void LoadLastPattern();
    int m_keepPatternRequest = 0;

    // The per-fix update: takes the fix the view has just copied into spray state, coverage,
    // distances, target tracking and the flight log. True when the flight log wrote a position
    // record for it.
    bool UpdateOnFix();

    // ---- What the map view's run-time loop reads and sets ----
    // The last fix's position, as the per-fix update takes it from the view's current fix.
    tagLOC3 GetLastFixPosition() const;
    void SetLastFixPosition(const tagLOC3& position);
    // Set while a keypad sequence or the main frame holds the map: no guidance is computed.
    std::atomic<bool> m_guidanceHold{false};
    std::atomic<bool> m_passAdvance{false};
    // Dilution of precision and satellites used of the last fix (the second count is the one
    // the data fields show).
    std::atomic<double> m_hdop{0.0};
    std::atomic<int> m_satelliteCount{0};
    std::atomic<int> m_satellitesShown{0};
    // The receiver's output rate: 0, 1, 2 for 5, 10, 20 positions per second; the fast-rate flag
    // is set once the rate was asked for after the fixes settled.
    std::atomic<int> m_outputRateIndex{2};
    std::atomic<bool> m_fastRateSent{false};
    // [Units] "Speed Unit" and "XTrack Unit": 0 US, 1 nautical, 2 metric.
    std::atomic<int> m_speedUnit{0};
    std::atomic<int> m_xtrackUnit{0};
    // Whether the spray is on, by the flow controller's rules.
    bool IsSprayOn() const;

private:
    std::atomic<bool> m_polygonBufferEnabled{false};
    mutable std::mutex m_textLock;
    std::string m_pilotName;
    std::string m_aircraftName;
    std::string m_jobName;
    std::string m_dataFolder = "C:\\Corvane\\Data\\";
    std::string m_currentLogFileName;
    std::string m_targetName;
    tagLOC2 m_target;
    tagLOC3 m_lastFixPosition;
    std::atomic<int> m_navMode{NAV_NONE};

    std::unique_ptr<CJob> m_job;
    std::unique_ptr<SPMap> m_prescriptionMap;
    std::vector<RecordedBoundary> m_boundaries;
};

// The one document; null while there is none.
extern CVelmoraDoc* g_pDoc;

// The main frame's active document; null while the application has no main window.
CVelmoraDoc* GetActiveDoc();
