#pragma once
// The document: the live flight and job state, with the settings of the [SwathDoc], [Units] and
// [PWX] sections. The members here are those the device code, the dialogs, the flight log and
// the guidance use so far: crew and job, the spray tracking and the totals of the field being
// worked, the navigation target, and the [Last Pattern] section that keeps the pattern across
// a restart.
//
// Threads: the flow timer's thread reads the document for the flow cycle and the flight log,
// the parallel-port thread switches the spray and the GPS reader reads the receiver settings.
// Records of several fields (the texts, the target, the gate settings) sit behind the one
// document lock and are copied out whole; single numbers are atomics. A settings read writes
// them through copies, so no thread ever sees a half-read table.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cv_util1/CKorMath.h"
#include "foundation/LocTypes.h"
#include "foundation/SPosGps.h"
#include "guidance/CSpray.h"
#include "flow/HProfBlendsObject.h"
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

// The [PWX] record: the gate controller's settings. The levels are in sixteenths of an inch.
struct GateSettings {
    int32_t BaseSpeed = 0;
    int32_t EverySpeed = 0;
    int32_t DensityOffset = 0;
    int32_t DefaultLevel = 0;
    int32_t GateLevel[10] = {};
    // Not stored: the levels-page flag, 0 while the gate defaults page is being made and 1 once
    // it is up; the single gate profile page shows its summary only after it.
    int32_t LevelsPage = 0;
};

class CJob;
class CDataObj;
class CSatModemDev;
class CTelemetryManager;
class SPMap;
class SSprayBoom;
class STime;

// The [SwathDoc] version of the file last read; written as 4.
extern int32_t DocIniVersion;

class CVelmoraDoc : public CDocument {
    // Made by the program's document template at start-up.
    DECLARE_DYNCREATE(CVelmoraDoc)

public:
    CVelmoraDoc();
    // Saves the settings (when they were ever read), closes the flight log and lets the
    // telemetry manager go, which stops its threads.
    ~CVelmoraDoc() override;

    // The start of a flight: the settings are read, the GPS clock offset set, the telemetry
    // manager taken and the swathing controller reset. False only when the framework's own
    // new-document step fails.
    bool OnNewDocument() override;
    // Clears the sprayed coverage; the A/B lines stay once the keypad asked to keep them.
    void DeleteContents() override;
    // There is no file to save the document to: closing never asks.
    bool SaveModified() override { return true; }
    // The live flight state back to its start.
    void ResetState();

    // Reads (true) or writes (false) [SwathDoc] and, with it, [Units], [PWX] and the swathing
    // controller's settings.
    void LoadSaveSettings(bool load);
    // [Units] and [PWX] in the settings table's modes: 1 writes, 2 applies the defaults, else reads.
    void LoadSaveUnits(int mode);
    void LoadSaveGateSettings(int mode);
    // Every settings table at once, the map view's and the lightbar's included, after a
    // settings file was copied in (or before one is copied out).
    void ReloadAllSettings(bool load);
    // True once the settings were read from the file; only then are they written back.
    bool AreSettingsLoaded() const { return m_settingsLoaded.load(); }

    // "FileName": the name of the last flight log, "00000000.log" when there was none.
    std::string GetFileName() const;

    // The gate settings, copied whole; the gate pages replace them whole.
    GateSettings GetGateSettings() const;
    void SetGateSettings(const GateSettings& settings);
    // The levels-page flag of the gate settings.
    int GetLevelsPageFlag() const;
    void SetLevelsPageFlag(int flag);

    // "WAAS PRN": the WAAS satellite, 0 PRN 133, 1 PRN 135, 2 PRN 138, else the receiver's choice.
    std::atomic<int> m_WaasPrn{3};
    // "GPS_Mask_Angle": satellites lower than this are not used, degrees.
    std::atomic<double> m_GpsMaskAngle{5.0};
    // "GPS Rate": 0, 1 or 2 for 5, 10 or 20 position messages a second.
    std::atomic<int> m_gpsRate{2};

    // "Pilot Name", "Aircraft Name" and "Job Name".
    std::string GetPilotName() const;
    void SetPilotName(const std::string& name);
    std::string GetAircraftName() const;
    void SetAircraftName(const std::string& name);
    std::string GetJobName() const;
    void SetJobName(const std::string& name);
    // The job name the pilot last typed on the Logging Setup page's keyboard; not stored, empty
    // at first.
    std::string GetJobNameCopy() const;
    void SetJobNameCopy(const std::string& name);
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
    std::atomic<int> m_gmtOffsetMinutes{-420};
    // "Log Per Job" (a new log for every job), and whether flights are logged at all.
    std::atomic<bool> m_logPerJob{true};
    std::atomic<bool> m_loggingOn{true};
    // The area sprayed so far, hectares.
    std::atomic<double> m_totalAreaSprayed{0.0};
    // The tank: "Spray Volume", "Previous Spray Volume", "Dual Spray Vol" and "Dual Previous
    // Spray Vol" (litres), and "Previous Spray Unit" (0, 1 gallons, 2 litres).
    std::atomic<double> m_sprayVolume{0.0};
    std::atomic<double> m_previousSprayVolume{0.0};
    std::atomic<double> m_dualSprayVolume{0.0};
    std::atomic<double> m_dualPreviousSprayVolume{0.0};
    std::atomic<int> m_previousSprayUnit{0};
    // "Current Job": the job's number, 0 to 999 for a saved job, -1 for none.
    std::atomic<int> m_currentJob{-1};
    // "Wpt Radius" and "Mark Radius": how near counts as arrived, metres.
    std::atomic<double> m_wptRadius{402.336};
    std::atomic<double> m_markRadius{804.672};
    // "Mark0" (mark 0 dropped where the spray goes off), "Display Turns", "Center Aircrfat".
    std::atomic<int> m_mark0{1};
    std::atomic<int> m_displayTurns{1};
    // The map leaves the aircraft out (return to a mark, log playback); a navigation target
    // shows it again.
    std::atomic<bool> m_aircraftHidden{false};
    std::atomic<int> m_centerAircraft{1};
    // "Dual LB Display": the lightbar shows both flow channels.
    std::atomic<bool> m_dualLbDisplay{false};
    // The flow controller's channel whose volumes the lightbar shows: 1 channel 1, 0 channel 2.
    std::atomic<uint8_t> m_displayChannel{1};
    // "LaserOffSet": the laser altimeter's offset, metres 0 to 1500.
    std::atomic<double> m_laserOffset{0.0};
    // "Smiley CD", edited on the lightbar pages.
    std::atomic<double> m_smileyCD{0.0};
    // "AutoSave" and "Job PMap": kept in the file, nothing depends on them.
    std::atomic<bool> m_autoSave{false};
    std::atomic<bool> m_jobPMap{false};
    // The prescription or zone polygon the flow cycle is in: its id (-1 none) and flag.
    std::atomic<int> m_polygonId{-1};
    std::atomic<bool> m_polygonFlag{false};
    // Set by the main setup page while it is open, by the logging page's opening from setup
    // page 2, and by the keypad's SWATH key (from then on the coverage clears keep the A/B lines).
    std::atomic<bool> m_setupPageOpen{false};
    std::atomic<bool> m_loggingPageOrigin{false};
    std::atomic<bool> m_keepABLines{false};
    // The telemetry's once-per-log reports; cleared when a log closes.
    std::atomic<bool> m_jobReportSent{false};
    std::atomic<bool> m_ipJobReportSent{false};

    // The gate polygon number (1 to 99): the polygon the recorded boundary is closed into when
    // the keypad's buffer rate is accepted; the gate-input page reads it too.
    int GetPolygonNumberId() const { return m_polygonNumberId.load(); }
    void SetCurrentPolygonId(int id) { m_polygonNumberId = id; }
    std::atomic<int> m_polygonNumberId{1};
    // The fix the keypad's SAVE or MARK key took, which the mark or waypoint then typed is
    // stored at.
    SPosGps GetMarkPosition() const;
    void SetMarkPosition(const SPosGps& fix);
    // Set by the keypad's ABC in CLEAR PATTERN mode: the PATTERN key then no longer steps the
    // pattern type, as while a pattern is active.
    std::atomic<bool> m_patternKeyLock{false};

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
    // The mode last applied to the screen: 2 until the view first applies DisplayMode, and the
    // view applies it again whenever it differs or this is 100.
    std::atomic<int> m_appliedDisplayMode{2};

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
    // The keypad's return to a mark: pending from its start until it fails or another target
    // is chosen; started once the mark was found.
    std::atomic<bool> m_returnPending{false};
    std::atomic<bool> m_returnStarted{false};
    // The keypad's entry flag: CLEAR PATTERN sets it, and a return to a mark in the mark-log
    // mode reads and clears it. Clear at construction.
    bool GetEntryFlag() const { return m_entryFlag.load(); }
    void SetEntryFlag(bool on) { m_entryFlag = on; }

    // Navigation: the mode, the target and its number and name.
    int GetNavMode() const { return m_navMode; }
    // Stores the mode. While flying to a single target or a pattern start the map scales itself,
    // the swath-step buttons are off and the navigation-mode (skip) button shows; then the swath
    // width is applied again.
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
    std::atomic<int> m_currentRoute{0};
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
    std::vector<RecordedBoundary>& GetRecordedBoundaries() { return m_boundaries; }

    // A track the pilot recorded: its start point, its points and its end point (0, 0 while it
    // is being recorded); the label flag leaves its start and end unlabelled on the map.
    struct RecordedTrack {
        tagLOC2 start;
        tagLOC2 end;
        std::vector<tagLOC3> points;
        bool labelFlag = false;
    };
    // The recorded tracks, the last one the current; changed and read under the model lock.
    std::vector<RecordedTrack>& GetRecordedTracks() { return m_tracks; }
    const std::vector<RecordedTrack>& GetRecordedTracks() const { return m_tracks; }
    // Set while the current track is being recorded.
    std::atomic<bool> m_trackRecording{false};
    // The two points a two-point guidance line runs through; read under the model lock.
    tagLOC2 m_guidancePoints[2];

    // [Last Pattern]: the swathing controller's pattern written key by key, and read back into
    // it (at a restart, or when the pilot flies to the last pattern's start). With the
    // keep-pattern request set, the type and width the pilot just chose stay.
    void SaveLastPattern();
    void LoadLastPattern();
    int m_keepPatternRequest = 0;
    // Set while a stored pattern is in place: the main setup page's pattern list is disabled.
    std::atomic<bool> m_patternLocked{false};
    // The keypad's way back to the last pattern: its point A becomes the target; refused while
    // no direction was ever stored.
    void GoToLastPatternStart();

    // The per-fix update: takes the fix the view has just copied into spray state, coverage,
    // distances, target tracking and the flight log. True when the flight log wrote a position
    // record for it.
    bool UpdateOnFix();

    // The menus and the caption.
    // Has the main frame rebuild its caption.
    void RefreshCaption();
    // Remembers the pattern type as the menus open from the map.
    void RememberPatternType();
    // As the pilot leaves the menus: false when the pattern type became Dizerorove D since they
    // opened, in which case its settings page is opened instead; true otherwise.
    bool CheckQuicktrackSwitch();
    int m_rememberedPatternType = 0;

    // ---- What the map view's run-time loop reads and sets ----
    // The last fix's position, as the per-fix update takes it from the view's current fix.
    void SetLastFixPosition(const tagLOC3& position);
    // Set while a keypad sequence or the main frame holds the map: no guidance is computed.
    std::atomic<bool> m_guidanceHold{false};
    std::atomic<bool> m_passAdvance{false};
    // Dilution of precision and satellites used of the last fix (the second count is the one
    // the data fields show).
    std::atomic<double> m_hdop{0.0};
    std::atomic<int> m_satelliteCount{0};
    std::atomic<int> m_satellitesShown{0};
    // Set by the first fix that brought a GPS time: the time field shows GPS time from then on.
    std::atomic<bool> m_gpsTimeKnown{false};
    // Set once the output rate (GPS Rate) was asked for after the fixes settled.
    std::atomic<bool> m_fastRateSent{false};

private:
    std::atomic<bool> m_polygonBufferEnabled{false};
    std::atomic<bool> m_entryFlag{false};
    std::atomic<bool> m_settingsLoaded{false};
    // The document lock: the texts, the target and the gate settings.
    mutable std::mutex m_textLock;
    std::string m_fileName = "00000000.log";
    GateSettings m_gateSettings;
    std::string m_pilotName;
    std::string m_aircraftName;
    std::string m_jobName;
    std::string m_jobNameCopy;
    std::string m_dataFolder = "C:\\Corvane\\Data\\";
    std::string m_currentLogFileName;
    std::string m_targetName;
    tagLOC2 m_target;
    SPosGps m_markPosition;
    std::atomic<int> m_navMode{NAV_NONE};

    CTelemetryManager* m_pTelemetry = nullptr;
    std::unique_ptr<CJob> m_job;
    std::unique_ptr<SPMap> m_prescriptionMap;
    std::vector<RecordedBoundary> m_boundaries;
    std::vector<RecordedTrack> m_tracks;

public:
    // ---- Per-fix update, spray state, coverage and the document's services ----
    // The spray switch and the coverage are written by the per-fix update on the user-interface
    // thread and by the remote spray switch on the parallel-port thread; both take the spray
    // lock, so a switch never lands in the middle of a painted pair.

    // One strip of painted coverage: boom edge pairs across the track.
    struct CoverageStrip {
        static constexpr int kPairs = 50;
        static constexpr int kMaxPairs = 49;  // a strip closes when this many are used
        int index = 0;
        int closed = 0;
        LOCRECT bounds;
        int16_t pairCount = 0;
        tagLOC2 pairs[kPairs][2] = {};  // left edge, right edge
    };
    // The coverage store holds room for this many strips after a reset and at least doubles
    // when it is full.
    static constexpr int kStripGrowth = 50;
    // PaintCoverage's result when the store cannot grow.
    static constexpr int kCoverageFull = 11231;

    bool IsSprayOn() const;
    // replay: a flight log is being replayed; no area is added and no pair merged.
    int PaintCoverage(bool replay);
    // The replay's paint: the boom the replayed log gives, at the document's position and
    // heading (m_heading), as PaintCoverage(true) otherwise. The flow controller's boom, which
    // the flow cycle commands the controller with, is neither read nor changed. Nothing is
    // painted while the document has no usable position.
    int PaintCoverage(const SSprayBoom& replayBoom);
    // A replay begins: the coverage's next paint starts a strip. A current strip that holds
    // pairs is closed and kept, never emptied.
    void BeginReplayStrip();
    // The next paint closes the current strip and starts a new one.
    void RequestNewStrip();
    void SetSprayState(bool on);
    void OnSprayChanged();
    void UpdateSprayTime();
    bool SelectRoute(bool wrap);
    bool SelectWaypoint(bool wrap);
    bool SetTargetWaypoint(int n);
    void UpdateTargetDistance();
    void CheckTargetArrival();
    bool LogFlowChanges();
    bool LogGateChanges();

    // The spray switch as the pilot set it.
    bool GetSprayOn() const { return m_sprayOn.load() != 0; }
    // The flag alone, no change recorded: the return to a mark holds it on while it replays.
    void SetSprayOnFlag(bool on) { m_sprayOn = on ? 1 : 0; }
    tagLOC3 GetLastFixPosition() const;
    double GetDistanceAhead() const { return m_distanceAhead.load(); }
    double GetTimeAhead() const { return m_timeAhead.load(); }
    double GetDistanceToTarget() const { return m_distanceToTarget.load(); }
    double GetBearingToTarget() const { return m_bearingToTarget.load(); }
    // Test seams: the edge and target values as the per-fix update leaves them.
    void SetEdgeAheadForTest(double metres, double seconds)
    {
        m_distanceAhead = metres;
        m_timeAhead = seconds;
    }
    void SetTargetDistanceForTest(double metres, double bearing)
    {
        m_distanceToTarget = metres;
        m_bearingToTarget = bearing;
    }
    // The painted position the view reads with each fix.
    tagLOC2 GetPaintedPosition() const;
    // The coverage store, for the map: read under the model lock.
    int GetCoverageStripCount() const { return static_cast<int>(m_strips.size()); }
    // The strips the store holds room for before it must grow.
    int GetCoverageCapacity() const { return static_cast<int>(m_strips.capacity()); }
    const CoverageStrip* GetCoverageStrip(int i) const;
    // Changes whenever the store lets its strips go, and differs between documents: what the
    // map works out once from a closed strip holds while it stays. Read under the model lock.
    uint64_t GetCoverageGeneration() const { return m_coverageGeneration; }
    int GetCurrentStripIndex() const { return m_stripIndex; }
    bool IsCoverageFull() const { return m_coverageFull != 0; }
    // Empties the coverage store: the next pair painted opens a fresh strip 0. Whether the last
    // fix was spraying and when the last pair was painted stay: a clear in flight ends the
    // spraying with one more pair, as a switch-off does, and keeps the painting's pace.
    void ResetCoverage();
    // The document's contents deleted (the coverage, the A/B lines unless kept) with the spray
    // switch left as the pilot set it.
    void DeleteContentsKeepingSpray();
    // Caps the store at that many strips (0: as many as memory allows), so a test sees it fill.
    void SetCoverageLimit(int strips) { m_coverageLimit = strips; }

    // Jobs, kept as "%ld.job" of their number in the data folder. OpenJob closes the current
    // job and reads job n: 0 (also for a job whose cut polygons were told to the pilot), else
    // the reader's code; nothing happens before the pilot has answered the start prompt.
    int OpenJob(long n);
    // Closes the current log when there is one log per job, and empties the job. 0.
    int CloseJob();
    // Saves the current job as job n: 0, 5405 for n outside 0..999, else the writer's code.
    int SaveJobAs(long n);

    // Loads the prescription map of the header file under a progress box; the map is logged
    // when its product suits the flow controller's mode, else it is put away again and the pilot
    // is told for 5 s.
    void LoadPrescriptionMap(const char* headerPath);

    // The polygon of the current job, or of the prescription map, under a position; -1 when none.
    int FindJobPolygonAt(const tagLOC2& position) const;
    int FindMapPolygonAt(const tagLOC2& position) const;

    // Data clearing after the pilot's YES: 0, or -1 when refused.
    int ClearLogs();
    int ClearMarks();
    int ClearWaypoints();
    int ClearJobs();
    int ClearMissions();
    int ClearAllData();
    // Every log of the log folder but the one being written. 0.
    int DeleteLogFiles();

    // Telemetry.
    // Makes the channel of the [HQ Data] link, at most once per kind: TCP, or the satellite
    // modem of `modemDevice` (none: no satellite channel). Then the report rates, once the
    // manager holds a channel. Called by the device-attach thread.
    void CreateTelemetryChannel(CSatModemDev* modemDevice);
    // The [HQ Data] "...Rate" entries as the scheduled reports' intervals.
    void LoadReportRates();
    // The due scheduled reports while a flight log is open: 0 then, else the log's open flag (0).
    uint8_t SendDueTelemetry();
    bool SendReport(CDataObj& object);
    // The current log's job report and IP job report, each until one went out.
    void SendJobReport();
    void SendIPJobReport();
    // After every settings read or write: the reports a new log still owes the service.
    void SendPendingJobReports(bool enabled);
    // Any thread: the modem and the TCP channel count what they sent.
    void AddModemBytes(double bytes);
    int GetModemBytes() const { return m_modemBytes.load(); }
    void ResetModemBytes() { m_modemBytes = 0; }
    // The running total of every run (the application's WTotModemBytes).
    static int GetTotalModemBytes();
    bool IsCrewMissing() const;

    // The second-generation controller's warnings: one entry per code, the latest one marked.
    // The flow timer's thread adds and clears them while the warnings page reads: the list
    // sits behind its own lock and readers get copies.
    struct RV2Warning {
        int code = 0;
        int band = 3;
    };
    void AddRV2Warning(int code);
    void ClearRV2Warnings();
    std::vector<RV2Warning> GetRV2Warnings() const;
    std::optional<RV2Warning> GetLatestRV2Warning() const;

    // The gate controller's blend profiles the blend-profile reader completed, and the current
    // one (always one of the list, or null). Kept until ClearBlendProfiles; user-interface
    // thread only.
    void AddBlendProfile(std::unique_ptr<HProfBlendsObject> profile);
    void ClearBlendProfiles();
    const std::vector<std::unique_ptr<HProfBlendsObject>>& GetBlendProfiles() const { return m_blendProfiles; }
    HProfBlendsObject* GetCurrentBlendProfile() const { return m_currentBlendProfile; }
    // Makes a profile of the list the current one; any other pointer leaves the current one.
    void SetCurrentBlendProfile(HProfBlendsObject* profile);

    static int GetInchDivisor(int unitType);
    std::string GetControllerTypeText() const;

private:
    // Paints one pair with the flow controller's boom, or the replayed one; the caller holds the
    // spray lock.
    int PaintCoverageLocked(bool replay, const SSprayBoom* replayBoom = nullptr);
    bool UpdateOnFixLocked();
    // The switch change itself, on the thread that runs it.
    void ApplySprayState(bool on);
    // Closes the current strip and opens the next; the carried-over pair opens it unless the
    // spray went off. false when the store could not grow.
    bool StartNextStrip(const tagLOC2 (&carried)[2]);
    // The pilot asked whether to delete what is named: 0 for YES, else -1.
    int AskClear(const std::string& what);

    mutable std::recursive_mutex m_sprayLock;
    // The positions other threads read; taken last, never held while taking another lock.
    mutable std::mutex m_positionLock;
    std::mutex m_flowLogLock;
    std::atomic<uint8_t> m_sprayOn{0};
    uint8_t m_prevSprayOn = 0;
    // Set by a change of the switch until the pair painted for it.
    std::atomic<uint8_t> m_sprayChanged{0};
    uint8_t m_prevSpraying = 0;
    uint8_t m_stripEnded = 1;
    uint8_t m_firstSample = 1;
    std::atomic<uint32_t> m_lastSprayChangeTick{0};
    std::atomic<uint32_t> m_sprayOnStartTick{0};
    uint32_t m_lastPaintTick = 0;
    uint8_t m_newStripRequest = 0;
    uint8_t m_coverageFull = 0;
    uint32_t m_lastFullNoticeTick = 0;
    bool m_fullNoticeShown = false;
    uint32_t m_mergeTimerStart = 0;
    bool m_mergeTimerArmed = false;
    tagLOC3 m_lastFix;
    tagLOC2 m_lastPainted;
    tagLOC2 m_paintedPosition;
    double m_mergeHeading = 0.0;
    double m_fixHeading = 0.0;
    std::atomic<double> m_distanceAhead{-1.0};
    std::atomic<double> m_timeAhead{-1.0};
    std::atomic<double> m_distanceToTarget{0.0};
    std::atomic<double> m_bearingToTarget{0.0};
    std::vector<std::unique_ptr<CoverageStrip>> m_strips;
    uint64_t m_coverageGeneration = NextCoverageGeneration();
    static uint64_t NextCoverageGeneration();
    int m_stripIndex = 0;
    int m_coverageLimit = 0;  // 0: as many as memory allows
    uint8_t m_lastBoomOnFlow = 0;
    std::atomic<int> m_modemBytes{0};
    mutable std::mutex m_rv2WarningLock;
    std::vector<RV2Warning> m_rv2Warnings;
    int m_latestRV2Warning = -1;
    std::vector<std::unique_ptr<HProfBlendsObject>> m_blendProfiles;
    HProfBlendsObject* m_currentBlendProfile = nullptr;
};

// The one document; null while there is none.
extern CVelmoraDoc* g_pDoc;

// The program's bearing and lightbar-curve math from the utility library, for the whole run.
extern CKorMath g_KorMath;

// The position of a text in a list of count texts (compared exactly), else the fallback.
int IndexOfText(const std::string& text, const char* const* list, int count, int fallback);

// The main frame's active document; null while the application has no main window.
CVelmoraDoc* GetActiveDoc();
// g_pDoc becomes the active document. The flow timer's thread reads g_pDoc, so it is written
// only when it changes.
void RefreshActiveDoc();

// ---- Texts and bands of the document's services ----
// The severity band of a second-generation controller warning: 0 for 1..300, 1 for 301..600,
// 2 for 601..900, 3 for any other code.
int RV2WarningBand(int code);
// "0", "1/16" ... "15/16"; empty beyond 15.
std::string SixteenthText(unsigned n);
// A gate level in inches and sixteenths ("3\" 5/16\""); "Error" from 480 on.
std::string FormatInchFraction(unsigned value, unsigned divisor);
// The name of a file-exception cause.
const char* FileErrorText(int cause);
