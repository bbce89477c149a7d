#pragma once
// The map view: the moving map the pilot flies by, which drives the program from its timers.
// It is the document's view beside the information panel. The members here are those the
// flight log, the dialogs and the guidance use so far: the forward prediction the log records,
// the timed status line, the mark that no log has been opened yet, the cell-count warning the
// accept prompt clears, the lookup through which dialogs find the view as their owner and place
// themselves over it (the view owns the confirm box and keeps the keypad's focus), the redraw
// request and the draw-state handshake with the draw thread, the two swath-step buttons with
// their captions and step direction, the cancelling of target navigation, and the flags the map
// draws from (pattern changed, double-spray warning, recorded boundaries shown).
//
// It is also the program's run-time engine: its 50 ms window timer takes each new fix into the
// document, computes the guidance distances, asks for redraws and polls the auxiliary devices;
// its multimedia timer runs the flow controller's cycle; its device-attach thread attaches the
// device the pilot chose for the auxiliary port. Its camera decides where the map looks and how
// far it is zoomed: the draw thread updates it at the start of every frame, the pilot's zoom,
// scale and display mode commands change it.
//
// Threads: the flight log may write the status line and clear the mark from the flow timer's
// thread, and the flow cycle writes the flow-status texts there; the texts sit behind the status
// lock, as the user-interface and draw threads read them. Any thread may ask for a redraw; the
// draw thread and the user-interface thread hand the off-screen bitmap over through the draw
// state. The device-attach thread writes the attached flags, the attached laser and the
// application's weather source, all atomics; the view waits for it before it goes. The rest is
// the user-interface thread's.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/LocTypes.h"
#include "foundation/ModelLock.h"
#include "foundation/SPosGps.h"
#include "foundation/STimer.h"
#include "platform/kernel/CEvent.h"
#include "platform/kernel/MemoryStatus.h"
#include "platform/ui/CBitmap.h"
#include "platform/ui/CButton.h"
#include "platform/ui/CDC.h"
#include "platform/ui/CFont.h"
#include "platform/ui/CView.h"
#include "platform/ui/WinGdi.h"
#include "guidance/ABLINE.h"
#include "view/LightbarOutputState.h"
#include "view/SFigure.h"
#include "view/SViewTransform.h"

class CAltivexDev;
class CVelmoraDoc;
class CDeviceRegistry;
class CKeypadSup;
class DGpsDrive;
class CWinThread;
class SMsgBox;
class SPattern;
class SPolygon;
struct ABLINE;

// The draw-state word: who has the off-screen bitmap. The draw thread writes RENDERING,
// RENDERED and ENDED; AcquireDrawState writes FREE and HELD.
enum DrawState : int {
    DRAW_FREE = 0,
    DRAW_HELD = 1,       // the paint handler, or a writer that restructures what the map walks
    DRAW_RENDERING = 2,
    DRAW_RENDERED = 3,   // a frame waits to be shown
    DRAW_ENDED = 4,
};

class CVelmoraView : public CView {
    DECLARE_DYNCREATE(CVelmoraView)

public:
    // The two swath-step buttons of the touch screen.
    static constexpr int kLeftStepButton = 1121;
    static constexpr int kRightStepButton = 1126;

    CVelmoraView();
    ~CVelmoraView() override;

    // ---- Life and layout ----
    void OnInitialUpdate() override;
    void OnDraw(CDC* dc) override;
    // The main frame's close: the draw thread stopped, the flow timer killed, the settings saved.
    void OnAppClose();
    // Takes the draw buffer (800 ms), ends the draw thread's loop and waits up to 3 s for it.
    // True when the thread has ended.
    bool StopDrawThread();
    // The draw thread's check between drawing steps: yields every 10 ms; false once the thread
    // is to end, so a long frame is abandoned.
    bool ContinueRendering();
    // Layout rectangles: the client area, the map (below the 36-pixel top strip, above the touch
    // buttons) and the follow box inside it.
    RECT GetClientArea() const;
    RECT GetMapRect() const;
    RECT GetFollowRect() const;
    void ComputeLayout();
    bool IsFirstPaintDone() const { return !m_firstPaint; }
    // Pixels per metre of the screen, from its pixels per inch.
    int m_pixelsPerMetreX = 3780;
    int m_pixelsPerMetreY = 3780;
    // The working display values from the stored ones, and the scale mode they give.
    void ResetScale();
    // The draw thread's loop and one frame: true when a complete frame was drawn while the
    // thread was to run on.
    void RunDrawLoop();
    bool RenderMap();
    bool IsDrawThreadRunning() const { return m_drawRun; }
    // The draw thread's priority becomes the given one; its previous priority, -1 without a
    // draw thread.
    int SetDrawThreadPriority(int priority);
    // How many frames the paint handler has copied to the window.
    int GetPaintCopies() const { return m_paintCopies; }
    // Frames the draw thread has begun, and those it has finished whole.
    int GetFramesBegun() const { return m_framesBegun; }
    int GetFramesCompleted() const { return m_framesCompleted; }
    // How often the draw thread's loop has woken (a request or a poll).
    int GetDrawPolls() const { return m_drawPolls; }
    // The paint's time accounts: start (true) at the paint's beginning, end (false) after it.
    // Every 5 s the painting share becomes the part of the time spent painting.
    void UpdateDrawStatistics(bool start);
    double GetPaintingShare() const { return m_paintingShare; }
    // Test seam: a layer the frame draws among the map's own, after the compass group; it may
    // hold the frame (it runs on the draw thread).
    void SetTestLayerForTest(std::function<void(CDC&)> layer);
    // The off-screen bitmap the frames are drawn into (the draw thread's while it renders).
    CDC& GetMemoryDC() { return m_memDC; }
    RECT GetBitmapRect() const { return m_bitmapRect; }
    // Test seam, for a view without a window and without a draw thread: the off-screen bitmap
    // made at that size, as the first paint makes it; frames are then rendered on the caller's
    // thread by RenderMapForTest.
    bool MakeOffscreenBufferForTest(int width, int height);
    bool RenderMapForTest();
    // Test seam, for a view without a draw thread: runs a layer on the caller's thread as the
    // frame would, the run flag set meanwhile.
    bool RunLayerForTest(const std::function<void()>& layer);

    // ---- Map furniture: grid, compass group, scale bar, aircraft and status lines ----
    void DrawGrid(CDC* dc);
    void DrawCompass(CDC* dc);
    void DrawPrescriptionArrow(CDC* dc, POINT anchor);
    void DrawWindArrow(CDC* dc, POINT anchor);
    void DrawDistanceLabel(CDC* dc, int x, int y, double metres);
    // Bearing (degrees) and distance (metres) from the aircraft to the centre of the box.
    void GetBearingAndDistance(const LOCRECT& box, double& bearing, double& distance) const;
    void DrawScaleBar(CDC* dc);
    void DrawScaleBarShape(CDC* dc, int x1, int y1, int x2, int y2, const std::string& text);
    void DrawAircraft(CDC* dc, const tagLOC3& position, double heading);
    void DrawPointMark(CDC* dc, int x, int y);
    void DrawReferencePoint(CDC* dc);
    void DrawStatusBitmaps(CDC* dc);
    void DrawLaserBitmap(CDC* dc);
    void DrawLinkBitmap(CDC* dc);
    void DrawModemBitmap(CDC* dc);
    void DrawDriveBitmap(CDC* dc);
    // Where the top strip's items stand at the view's present size: the left-top corners of the
    // two data fields' texts and of the two flow texts under them, the line of the fields (where
    // a text standing in for them is centred), and the drive and modem pictures.
    struct TopStripPlaces {
        POINT fields[2];
        RECT fieldLine;
        POINT controlType;
        POINT flowStatus;
        RECT drive;
        RECT modem;
    };
    TopStripPlaces GetTopStripPlaces() const;
    void DrawWeatherLine(CDC* dc);
    // The weather line's text and its palette entry; empty when no line is drawn. Takes the
    // flight logger's one-time weather and wind marks.
    std::string WeatherLineText(int& paletteEntry);
    // The grid spacing (degrees) for a visible diagonal of that many metres: the first
    // power-of-two fraction of 8 degrees below a third of the diagonal, never below 10 m.
    static double ComputeGridSpacing(double diagonalMetres);
    // The first grid line at or above the edge.
    static double FirstGridLine(double edge, double spacing);
    // The scale bar for that many metres of ground in a unit system: its value in display
    // units (0 below 5 m: no bar), the display units per metre and the unit text's id.
    struct ScaleBarValue {
        int value = 0;
        double factor = 1.0;
        int unitText = 0;
    };
    static ScaleBarValue ComputeScaleBar(double metres, int unitSystem);
    // The distance label's text in a distance unit; empty when its whole part is 0.
    static std::string DistanceLabelText(double metres, int distanceUnit);
    // Whether the aircraft shows as the arrowhead (small swath for the scale) or the outline.
    static bool UsesArrowhead(double swathWidth, double scaleRatio);
    // The telemetry link's state from the time since the modem's last good data.
    enum LinkState { LINK_GOOD = 0, LINK_WAITING = 1, LINK_LOST = 2 };
    static LinkState LinkStateForAge(uint32_t sinceLastDataMs);
    // The grid spacing in degrees worked out at the last rescale.
    double GetGridSpacing() const { return m_gridSpacing; }
    // Set by nothing in the program: when it is set and the network is up, the modem layer
    // posts ID_CELL_CNT (wParam 1) to the main window once and records the warning.
    std::atomic<bool> m_cellCountRequest{false};
    // The view's "touch layout" for the compass: the compass moves right of the touch
    // screen's top-left button when it is on.
    bool m_touchLayout = false;
    // Set by nothing in the program: the frame draws the track projection line.
    bool m_projectionLine = false;
    // Fills g_MemoryStatus from the platform. Nothing in the program asks for it.
    static void ReadMemoryStatus();
    // The view's fonts: three 14-pixel Arial of weight 600 (small text, scale bar, status
    // lines), Arial 30 and 28 bold, two Arial 20 bold, and the touch buttons' Arial 22.
    CFont m_scaleFont;
    CFont m_statusFont;
    CFont m_font30;
    CFont m_font28;
    CFont m_font20a;
    CFont m_font20b;
    CFont m_buttonFont;
    // The next coverage re-selection is forced at the next frame.
    std::atomic<bool> m_forceReselect{true};
    // The coverage snapshot of the frame: the last selected strip, and its pair count then.
    int m_snapshotStrip = -1;
    int m_snapshotPairs = 0;

    // The map's timed status text, shown for ms milliseconds (0 or less: until replaced); a null
    // text empties it. Any thread.
    void ShowStatusMessage(const char* text, int ms);
    void ShowStatusMessage(const std::string& text, int ms) { ShowStatusMessage(text.c_str(), ms); }
    std::string GetStatusMessage() const;
    int GetStatusMessageMs() const;
    // The status text while its time lasts, else empty.
    std::string GetShownStatusMessage() const;
    // The map's layer of that text: centred and word-wrapped across the middle eight tenths of
    // the map, below its centre, in dark blue; nothing once its time is over (the text is then
    // emptied).
    void DrawStatusMessage(CDC* dc);

    // Wakes the draw thread ("MapDraw"), unless a menu screen covers the map or redraws are
    // held. Any thread.
    void RequestRedraw();
    CEvent& GetMapDrawEvent() { return m_mapDraw; }
    // Set while the on-screen keypad is being made: redraw requests are dropped meanwhile.
    std::atomic<bool> m_redrawHold{false};

    // Takes (take) or gives back the off-screen bitmap: while the draw thread renders, first
    // waits up to timeoutMs for the frame to end (false when it does not), then sets HELD or
    // FREE.
    bool AcquireDrawState(bool take, int timeoutMs);
    // Waits, 10 ms at a time, while the draw thread renders: false when timeoutMs ran out first.
    bool WaitWhileRendering(int timeoutMs);
    int GetDrawState() const { return m_drawState; }
    // The draw thread's side of the word.
    void SetDrawState(int state) { m_drawState = state; }

    // The touch buttons: five main ones along the bottom (the last two step a swath), the
    // navigation-mode button on the last one's place, the boundary-point "-" and "+" buttons.
    static constexpr int kMainButtonIds[5] = {1143, 1122, 1123, kRightStepButton, kLeftStepButton};
    static constexpr int kNavModeButton = 1613;
    static constexpr int kPointMinusButton = 1611;
    static constexpr int kPointPlusButton = 1612;
    // The button of an id; null when the view has none.
    CButton* GetButton(int id);
    // Touch input only: enables or disables the five main buttons.
    void EnableMainButtons(bool enable);
    // Button 1613 shows only with touch input and hide false.
    void ShowNavModeButton(bool hide);
    void ShowPointButtons(bool hide);
    // The buttons' captions again from the language's texts.
    void ReloadButtonTexts();
    // The touch buttons placed for the client area.
    void PlaceButtons();

    // Touch input only: enables or disables the two swath-step buttons.
    void EnableSwathButtons(bool enable);
    bool AreSwathButtonsEnabled() const { return m_swathButtonsEnabled; }
    // The swath-step direction back to +1 and the captions renewed.
    void ResetSwathButtons();
    // A text becomes the caption of the left step button. Without one: while a capture point is
    // awaited, the left button names it and the right one is hidden; otherwise the two show
    // the step captions (swapped while the step direction is negative).
    void UpdateSwathButtonTexts(const char* text = nullptr);
    std::string GetSwathButtonText(int id) const;
    bool IsSwathButtonShown(int id) const;
    // +1 or -1: which way a swath step goes.
    int GetStepDirection() const { return m_stepDirection; }
    void SetStepDirection(int direction) { m_stepDirection = direction < 0 ? -1 : 1; }

    // Ends the document's target navigation: mode 0, no target, the auto-zoom and the scale kept
    // as it began back, the map on the aircraft, the lightbar at zero deviation. False when none
    // was active.
    bool CancelTargetNavigation();
    // Ends target navigation and forgets the saved pattern the pilot picked to fly to.
    bool CancelPendingPattern();

    // "FwdPrediction": how far ahead the aircraft symbol and guidance look, seconds.
    std::atomic<double> FwdPrediction{0.0};
    // Set until a flight log has been opened.
    std::atomic<bool> m_noLogYet{true};
    // Set when the view warns that the coverage cells run out; the pilot's ACCEPT clears it.
    int m_cellCountWarning = 0;
    // The pattern's geometry changed: the map rebuilds what it draws of it.
    std::atomic<bool> m_patternChanged{false};
    // The double-spray warning drawn on the map.
    std::atomic<bool> m_sprayWarning{false};
    // Set once a boundary was recorded in this run: the map draws the recorded boundaries.
    std::atomic<bool> m_showBoundaries{false};
    // Set by the keypad's return-to-mark sequence, which keeps the map scale and the
    // process-wide returning flag as it began, to put the flag back when no mark is found.
    std::atomic<bool> m_returnFlag{false};
    std::atomic<double> m_returnScale{0.0};
    std::atomic<bool> m_returningKept{false};

    // ---- Keypad ----
    // The hardware keypad's router, made on first use; null before.
    CKeypadSup* GetKeypadSup();
    // The simulator's drive panel while it exists; the panel clears it as it goes.
    DGpsDrive* m_pGpsDrive = nullptr;
    // The on-screen keypad of the document's scheme (night when DisplayMode is 1, else day); it
    // deletes itself when it closes. Nothing while a pad is open: one at a time.
    void CreateKeypadDialog();
    // The same; nothing in the program calls it.
    void CreateKeypadDialogForwarder() { CreateKeypadDialog(); }
    // Boundary recording on and off: the swathing controller's flag, the touch buttons that
    // take and close points (touch input) and the status line's hint while it lasts.
    void BeginBoundaryRecording();
    void EndBoundaryRecording();
    // ---- Input: the touch buttons, the pointer and the drive panel's spot ----
    static constexpr int kKeypadButton = 1143;
    static constexpr int kMarkButton = 1123;
    // Waits the system's double-click time in ten slices, handling messages after each, so a
    // second press reaches its double-click handler; ends early once g_DoubleClickFlag is set.
    void WaitForDoubleClick();
    // Touch buttons. A click on 1143, 1122 or 1123 acts only when no double-click follows.
    void OnKeypadButton();
    void OnKeypadButtonDouble();
    void OnZoomPanButton();
    void OnZoomPanButtonDouble();
    void OnMarkButton();
    void OnMarkButtonDouble();
    // Step left, or the A/B point; while recording a boundary: end it (asked first).
    void OnLeftStepButton();
    // Step right; while recording a boundary: close it into a job polygon.
    void OnRightStepButton();
    void OnPointMinusButton();
    void OnPointPlusButton();
    void OnNavModeButton();
    // The recorded boundary closed: the polygon id and, for controllers that take one, the
    // buffer asked; false when the pilot went to the gate page instead (the boundary stays open).
    bool CloseRecordedBoundary();
    // The pointer drags the map while ZOOM PAN mode is on.
    void OnLButtonDown(uint32_t flags, POINT point);
    void OnLButtonUp(uint32_t flags, POINT point);
    void OnMouseMove(uint32_t flags, POINT point);
    // A double-click in the drive panel's spot, bottom right of the map, with the simulator.
    void OnLButtonDblClk(uint32_t flags, POINT point);
    RECT GetDrivePanelSpot() const;
    bool IsDragging() const { return m_dragging; }
    // Shows or hides the simulator's drive panel, made on first use.
    void ToggleGpsDrivePanel();
    // "ID_CPA_PTTN": the last pattern read back into the swathing controller.
    LRESULT OnLastPatternMessage(WPARAM, LPARAM);
    // As FindInfoView, also without a document.
    static class CInfoView* FindInfoViewAny();
    // The status step's start-up steps: keypad input set up and the pattern reset (A), the
    // profile's message, the main buttons and the first menu screen (B).
    void RunStartupStepA();
    void RunStartupStepB();
    // The navigation-mode button's picture for the scheme (1 night).
    void ApplyNavModePicture(int displayMode);
    // The status step's repaint of the main frame's caption, and its refresh of the
    // information panel, at most every 500 ms.
    void RepaintFrameCaption();
    void RefreshInfoPanel(uint32_t now);
    uint32_t m_lastPanelRefresh = 0;

    // The touch ZOOM PAN button (1122), disabled while ZOOM PAN mode is on.
    static constexpr int kZoomPanButton = 1122;
    void EnableZoomControl(bool enable);
    bool IsZoomControlEnabled();
    // Set by the A/B-from-polygon dialog while it is up: the arrows and ENTER and EXIT reach it.
    std::atomic<bool> m_abFromPolygon{false};
    // The A/B line of the pattern the keypad's swath choices are measured from.
    std::atomic<int> m_currentABLine{0};
    // Set while the rotate-A/B popup edits the pattern it laid on a polygon: a pattern change
    // on the main setup page restarts it and tells the popup.
    std::atomic<bool> m_rotateABEditMode{false};
    // The map scale as ZOOM PAN mode began, which leaving it may apply again.
    std::atomic<double> m_zoomPanScale{0.0};

    // Telemetry: set once the document has created the TCP or the satellite channel, so the
    // device-attach thread creates each at most once; the tracking page clears them.
    std::atomic<bool> m_tcpChannelCreated{false};
    std::atomic<bool> m_satChannelCreated{false};
    // Set by the device-attach thread once it has attached the weather probe or the laser
    // altimeter; each device clears its own when its port closes, so the thread attaches it again.
    std::atomic<bool> m_weatherAttached{false};
    std::atomic<bool> m_laserAttached{false};
    // The laser altimeter the device-attach thread attached; the tick polls it while it is open.
    // Null until one was attached.
    std::atomic<CAltivexDev*> m_attachedLaser{nullptr};

    // ---- Device-attach thread ----
    // Its waits: the start after the first update (window timer 2) and the pause between
    // passes. Set before the first update.
    struct AttachTiming {
        uint32_t startMs = 2000;
        uint32_t periodMs = 5000;
    };
    AttachTiming m_attachTiming;
    // Starts the thread that attaches the auxiliary port's device every period, then kills
    // window timer 2. Nothing while one runs.
    void StartDeviceAttachThread();
    // Ends the thread's loop, wakes it from its pause and waits until its pass in progress is
    // over: the thread never runs on a view that is gone.
    void StopDeviceAttachThread();
    bool IsDeviceAttachThreadRunning() const { return m_attachThread != nullptr; }
    // The thread's loop: a pass, then the pause, until stopped.
    void RunDeviceAttachLoop();
    // Passes the thread has made since it started.
    int GetAttachPassCount() const { return m_attachPasses.load(); }
    // Attach threads of every view that have not yet ended.
    static int RunningDeviceAttachThreads();
    // Test seam: the thread's next pass comes now, not after its pause.
    void WakeDeviceAttachThreadForTest() { m_attachWake.SetEvent(); }
    // This machine's first IPv4 address (dotted) and host name, for the IP job report: 0 when
    // both were read, -1 (both empty) when sockets, the host name or the resolver failed.
    int ReadLocalAddresses();
    // Whether the machine's IPv4 forward table holds a default route (destination 0.0.0.0);
    // false also when the table cannot be read. Timer 7 keeps the answer in m_defaultRoute.
    static bool HasDefaultRoute();
    std::string GetLocalAddressText() const;
    std::string GetHostNameText() const;
    void SetLocalAddressTexts(const std::string& address, const std::string& hostName);

    // The fix the per-fix update has just copied in; the document works from it.
    SPosGps GetCurrentFix() const;
    void SetCurrentFix(const SPosGps& fix);
    // How many coverage strips the map has drawn; a strip closing starts the count again.
    std::atomic<int> m_renderedStrips{0};
    // Set once the start-up stage is complete.
    std::atomic<bool> m_startupComplete{false};

    // ---- Settings: [SwathView] and [Lightbar] ----
    // The six display values, kept twice: as stored, and as in force. The user-interface thread
    // writes them under the camera lock; the draw thread reads them only under it.
    struct DisplayBlock {
        int32_t upMode = 1;         // 0 AB Line Up, 1 Course Up, 2 North Up
        int32_t screenMotion = 0;   // 0 Aircraft Stationary, 1 Background Stationary
        double zoomFactor = 1.0;    // fraction: 1.0 zooms by 100 %
        double panFactor = 0.5;     // fraction of the map size
        double scaleRatio = 2000.0; // metres per metre of screen
        int32_t scaleMode = 0;      // 0 Auto, 1 Preset
    };
    DisplayBlock m_saved;
    DisplayBlock m_working;
    // Load (true) or save of [SwathView], then of [Lightbar].
    void SerializeViewSettings(bool load);
    void SerializeLightbarSettings(bool load);
    void ResetViewDefaults();
    void ResetLedXTrackDefaults();
    void ResetLedHdgAngDefaults();
    // 0 Auto (the map fits itself), 1 Preset (the preset scale); the previous working mode.
    int SetScaleMode(int mode);
    // The working display values; on the draw thread read only through this copy.
    DisplayBlock GetWorkingBlock() const;
    // The stored display values, and a change to both blocks under the camera lock (a setup
    // page's edit).
    DisplayBlock GetSavedBlock() const;
    void ChangeDisplayBlocks(const std::function<void(DisplayBlock& saved, DisplayBlock& working)>& change);
    // Whether a data-field kind is shown by a data field or a lightbar text window; centreKind
    // is the same quantity in the centre windows' list (LFK_NULL for none).
    bool IsFieldKindInUse(int kind, int centreKind) const;
    // The four distance fields' shown flags, from the fields and the lightbar windows; with
    // centreKinds the Z3's centre windows count too.
    void ComputeShownFlags(bool centreKinds = false);
    int32_t Disp_Field[5] = {14, 18, 7, 29, 31};
    static constexpr int kLedXTrackCount = 21;
    static constexpr int kLedHdgAngCount = 17;
    // The lightbar's LED thresholds (metres, degrees); the lightbar reads them on its threads.
    std::atomic<float> m_ledXTrack[kLedXTrackCount] = {};
    std::atomic<float> m_ledHdgAng[kLedHdgAngCount] = {};
    // The first ViewIniVersion read in this run; -1 before any.
    int m_firstIniVersion = -1;
    // The ViewIniVersion the profile holds now: the one read by the last load, the current one
    // after a save; -1 before any. The lightbar's keys lie where this version keeps them.
    int m_storedIniVersion = -1;
    // The AutoZoom value a guidance hold or a target navigation displaced; saved in its place
    // while the hold lasts, and put back when the navigation is cancelled.
    uint8_t m_keptAutoZoom = 0;
    // The map scale kept as a target navigation began (the keypad keeps it), applied again when
    // the navigation is cancelled; 0 while none is kept.
    std::atomic<double> m_keptScale{0.0};
    // "GuideWin" and "FastScreen", stored as Y or N.
    bool m_guideWin = true;
    bool m_fastScreen = true;


    // ---- Camera: where the map looks and how far it is zoomed ----
    // The camera's state (centre, scales, display mode and its flags), the layout rectangles,
    // the visible box and the two display blocks are written by the draw thread (the camera
    // update at the start of every frame) and by the user-interface thread (zoom, scale and
    // mode commands, settings, resizing): they sit behind the camera lock. An operation that
    // needs the model lock too takes it first; the camera lock alone is never held while
    // calling out. Commands that change the mode or the scale first wait for a frame being drawn
    // to end, unless they run on the draw thread itself.
    static constexpr double kMaxScale = 3000000.0;
    static constexpr double kMinScaleFloor = 500.0;
    // Automatic zooming in stops at 1.2 times this.
    static constexpr double kAutoZoomFloor = 2000.0;
    // Display modes: 0 free, 1-4 and 6-9 one pan step that way, 5 follow the aircraft, 10 fit
    // the prescription map, 11 the log shown, 12 the job polygon of the polygon index, 13 all.
    static constexpr int kModeFree = 0;
    static constexpr int kModeFollow = 5;
    static constexpr int kModeFitMap = 10;
    static constexpr int kModeFitLog = 11;
    static constexpr int kModeFitPolygon = 12;
    static constexpr int kModeFitAll = 13;

    // The draw thread, once a frame: auto-zoom, the screen anchor, the centre by the display
    // mode, then the scale onto the transform.
    void UpdateCamera();
    // Degrees the map is turned by, for the working UpMode: AB Line Up, Course Up, North Up.
    double GetMapRotation() const;
    // The scale ratio, held between the minimum scale and 1:3,000,000, onto the transform.
    void SetMapScale(double ratio);
    // An explicit zoom: the ratio becomes the preset scale and the scale mode Preset.
    void SetScale(double ratio);
    // Rescale and full-redraw flags, the visible box again, a redraw, the scale-change tick.
    void MarkRescale();
    void ZoomIn();
    void ZoomOut();
    void SetAutoScale();
    // The tool bar hidden again; the camera has nothing to do.
    void OnViewReactivated() {}
    // The stored Scale Ratio as a preset scale.
    void ApplyPresetScale();
    // 1-4, 6-9, 0 and 10-13 are taken as they are; 5 steps the cycle of follow and fit modes.
    void SetMapDisplayMode(int mode);
    // The scale that fits the box and its middle as the centre; nothing for an invalid box.
    void FitToBox(const LOCRECT& box);
    // The scale ratio at which the box fills the map with a margin.
    double ScaleToFitBox(const LOCRECT& box) const;

    double GetScaleRatio() const;
    double GetPresetScaleRatio() const;
    double GetMinScale() const;
    int GetDisplayMode() const;
    bool IsFitPending() const;
    int GetPolygonIndex() const;
    // The job polygon display mode 12 fits (an index of the job's list).
    void SetPolygonIndex(int index);
    // The job polygon display mode 12 fitted last: its id (-1 for none) and name.
    int GetFittedPolygonId() const;
    std::string GetFittedPolygonName() const;
    tagLOC2 GetMapCentre() const;
    // The text of the mode that the next cycle step would show; worked out at every change of
    // the display mode, shown nowhere.
    std::string GetNextModeText() const;
    uint32_t GetScaleChangeTick() const;
    // Set by the fit test; the next auto-zoom step takes them.
    std::atomic<uint8_t> m_zoomOutRequest{0};
    std::atomic<uint8_t> m_zoomInRequest{0};
    // The scale changed: the grid works out its spacing again. Full redraw: the next frame
    // selects the coverage again and draws every layer.
    std::atomic<bool> m_rescale{false};
    std::atomic<bool> m_fullRedraw{false};
    // The map's rotation for the frame being drawn (degrees), and the heading of the A/B line
    // the map draws the guidance of; both set by the draw thread.
    std::atomic<double> m_mapRotation{0.0};
    std::atomic<double> m_guidanceLineHeading{0.0};

    // ---- Visible box and the auto-scale fit ----
    // The latitude/longitude box the map shows, with a margin.
    void ComputeVisibleBounds();
    LOCRECT GetVisibleBox() const;
    // A rectangle narrower or lower than minimum takes exactly that size about its centre.
    static void EnsureMinRectSize(RECT& rect, int minimum);
    // Whether the map should zoom out (something to show lies off it) or in (everything lies
    // well inside): raises the zoom requests. The draw thread, with the coverage selection.
    void CheckAutoScaleFit();
    // A usable A, B or C point of any A/B line of the current pattern lies inside the quad.
    bool PatternPointsInQuad(const tagLOC2 (&quad)[4]) const;
    // Edges count as overlap.
    static bool LocRectsOverlap(const LOCRECT& a, const LOCRECT& b);
    // The box of the box radius about the map centre.
    void ComputeCentreBox(LOCRECT& out) const;
    static bool BoxesOverlap(const LOCRECT& a, const LOCRECT& b);
    static bool IsInsideBox(const tagLOC2& point, const LOCRECT& box);
    // The box around the current swath of an A/B line, 150 m wider on every side; the last one
    // is reused for ten further calls with the same line and swath number. The draw thread.
    LOCRECT ComputeSwathBox(const ABLINE& line);
    // The quads of the last fit test, corners left-top, right-top, right-bottom, left-bottom.
    void GetFitQuads(tagLOC2 (&outer)[4], tagLOC2 (&inner)[4]) const;
    bool AreObjectsPresent() const { return m_objectsPresent; }
    // Metres from the map centre to each side of the centre box.
    double m_boxRadius = 125.0;
    // The coverage strips selected for drawing, as strip numbers of the document (a coverage
    // reset frees the strips between two selections, so no pointer is kept), with the count in
    // use; the render pipeline grows the array. The draw thread's.
    std::vector<int> m_selectedStrips;
    int m_selectedCount = 0;

    // ---- Applied coverage ----
    // The strips the frames draw: the one being recorded, and every closed one whose box
    // overlaps the visible box (reaching about 70 m further ahead of the track) grown to the
    // centre box. In Auto scale, 200 ms after the camera's last automatic change, the fit test
    // follows. The draw thread, at most every 400 ms.
    void SelectVisibleCoverage(const LOCRECT& centreBox);
    // The visible box pushed about 70 m out on the sides the heading points to.
    static LOCRECT ExtendBoxAhead(const LOCRECT& visible, double heading);
    // The selected strips (document strip numbers), oldest first.
    std::vector<int> GetSelectedStrips() const;
    // The last selected strips (at most m_maxStripsToDraw) as quads or lines: -1 when the frame
    // is to end.
    int DrawCoverage(CDC* dc);
    int DrawCoverageQuads(CDC* dc);
    int DrawCoverageLines(CDC* dc, int penWidth);
    // Nothing in the program draws it: each strip filled from its left edge (the right one for
    // right-hand patterns) to the middle of the boom.
    int DrawCoverageHalfStrips(CDC* dc);
    // The odd pixel width of a swath on the screen; quads are drawn above 7.
    static int CoveragePenWidth(int pixelsPerMetre, double swathWidth, double scaleRatio);
    // Where, walking the selected strips from the newest back, the coverage along both edges
    // first passes twice the swath width: the strip's place in the walk and the pair. The walk
    // stops at the end of an older strip that does not carry on the line; without a stop, the
    // oldest strip and pair 0. Nothing in the program asks for it.
    struct CoverageTail {
        int block = -1;
        int record = -1;
    };
    // One strip as the walk sees it: its pairs (left edge, right edge) and their count.
    struct CoverageBlock {
        const tagLOC2 (*pairs)[2] = nullptr;
        int count = 0;
    };
    static CoverageTail FindCoverageTail(const std::vector<CoverageBlock>& blocks, double swathWidth);
    CoverageTail FindCoverageTail() const;
    int m_maxStripsToDraw = 10000;
    // A closed strip is drawn through the pairs that move its edges or middle by half a pixel
    // or more at the map's scale, the rest left out. Test seam: every pair drawn.
    std::atomic<bool> m_everyPair{false};
    // For each of n pairs, how far (metres, at most) it lies from the lines through the pairs kept
    // around it (the most of its edges and middle), as a line simplification keeps them: at any
    // tolerance, every pair straying less lies within it of the lines through the others. The
    // ends stray without limit.
    static void RankStripPairs(const tagLOC2 (*pairs)[2], int n, float* stray);

    // ---- The swath pattern: swath lines, outline, A/B lines and point labels ----
    // For each A/B line in use whose A or B lies within 1500 swath widths of the look-ahead
    // point (any while the rotation popup is up; type 11 only the current field's): its
    // swath lines. A width below 0 or from 1000 m up is drawn as the width in use.
    void DrawPatternLines(CDC* dc);
    // The swaths of line i crossing the map, a fifth more either side within the pattern's
    // range, and the current swath across the whole box; only the outline when more than 199
    // swaths or a first swath beyond 1099 would be needed.
    void DrawSwathLines(CDC* dc, int line);
    // The two points become the line's ends on the box: on its west and east edges for a line
    // within 45 degrees of east-west, else on its south and north edges.
    void ExtendLineToBox(tagLOC2& a, tagLOC2& b) const;
    static void ExtendLineToBox(tagLOC2& a, tagLOC2& b, const LOCRECT& box);
    // Kind 0 a swath, 1 the A/B line's own swath (or a highlighted one), 2 the current swath.
    void DrawSwathLine(CDC* dc, const tagLOC2& a, const tagLOC2& b, int kind);
    void DrawPatternOutline(CDC* dc, int line);
    void DrawABLines(CDC* dc);
    void DrawABPointLabels(CDC* dc);
    // The point mark and the text beside it, when the point lies in the visible box.
    void DrawPointLabel(CDC* dc, const tagLOC2& point, const std::string& text);
    // The near look-ahead point, as the last fix left it.
    tagLOC2 GetLookAhead() const;
    // The pattern as the layer copied it under the model lock.
    struct PatternSnapshot {
        bool present = false;
        int type = 0;
        int linesUsed = 0;
        int manualSwath = 0;
        bool hasPointC = false;
        int fieldIndex = 0;
        int low = 0;
        int high = 0;
        double currentWidth = 0.0;
        struct Line {
            ABLINE line;
            // Signed cross-track distances of the visible box's corners from the line.
            double crossMin = 0.0;
            double crossMax = 0.0;
        };
        std::vector<Line> lines;
    };
    void TakePatternSnapshot();
    const PatternSnapshot& GetPatternSnapshot() const { return m_patternCopy; }
    // Test seam: told every swath line drawn (kind 0 to 2) and every outline side (kind -1),
    // with its ground ends before clipping.
    std::function<void(const tagLOC2&, const tagLOC2&, int)> m_swathLineSpy;
    // Text drawn transparent in a font and colour, aligned at the point.
    static void DrawTextAt(CDC* dc, CFont& font, COLORREF colour, uint32_t align, int x, int y,
                           const std::string& text);

    // Nothing in the program draws these: a job polygon's bounding rectangle, its edges and the
    // prescription map's bounding rectangle, as clipped red lines.
    void DrawPolygonBounds(CDC* dc, const SPolygon& polygon);
    void DrawPolygonEdges(CDC* dc, const SPolygon& polygon);
    void DrawPrescriptionMapBounds(CDC* dc);
    void DrawBoxOutline(CDC* dc, const LOCRECT& box);

    // ---- Field objects: prescription-map and job polygons, boundaries, waypoints, routes,
    // recorded tracks. Each reads the model under the model lock (the prescription map also
    // under its own lock) and draws clipped to the visible box. ----
    void DrawPrescriptionPolygons(CDC* dc);
    void DrawJobPolygons(CDC* dc);
    // A polygon of more than 2 corners whose box overlaps the visible box, its edges and its
    // name; true when it was drawn.
    bool DrawPolygon(CDC* dc, const SPolygon& polygon);
    void DrawBoundaries(CDC* dc);
    void DrawWaypoints(CDC* dc);
    void DrawWaypointChevron(CDC* dc, int x, int y, int waypoint);
    // The chevron's size for a scale ratio: 40 pixels up to 1:10,000, 24 up to 1:50,000, else 16.
    static int ChevronSize(double scaleRatio);
    // The chevron's three corners about the waypoint's pixel for a size and an angle (degrees).
    static void ChevronPoints(int x, int y, int size, double angle, POINT (&out)[3]);
    void DrawCurrentRoute(CDC* dc);
    void DrawRouteTriangle(CDC* dc, int x, int y);
    void DrawRecordedTracks(CDC* dc);
    // The name of the polygon drawn last.
    std::string GetLastPolygonName() const;
    // Test seam: told every dashed route line drawn (between the two waypoint numbers).
    std::function<void(int, int)> m_routeLineSpy;

    // ---- Text overlays in the map's corners and centre ----
    void DrawSwathInfoBox(CDC* dc);
    void DrawTrimBox(CDC* dc, int x, int y);
    // The trim box's lines for a flow-controller family; none for family 2.
    static std::vector<std::string> TrimBoxLines(int family);
    void DrawCoordinatesBox(CDC* dc);
    // The coordinates box's text for a fix (none: the no-fix text).
    static std::string CoordinatesText(const SPosGps* fix);
    void DrawPrescriptionNameBox(CDC* dc);
    // Whether the name box was drawn by the last frame: the coordinates box goes below it.
    bool IsNameBoxShown() const { return m_nameBoxShown; }
    void DrawMapModeLine(CDC* dc);
    // The map-mode line's text for the display mode; empty for none.
    std::string MapModeText(int mode) const;
    void DrawDoubleSprayWarning(CDC* dc, int x, int y);
    void DrawTrimLimitWarning(CDC* dc, int x, int y);
    // The flashing warnings show in the first 600 ms of every second of the tick count.
    static bool IsWarningPhase(uint32_t tick);
    // Nothing in the program draws it: "TEST" in purple at the top of the map.
    void DrawTestBanner(CDC* dc);
    // Set by the lightbar update while the trim stands at a limit: the map flashes the warning.
    std::atomic<bool> m_trimAlert{false};
    // The text the map writes at the top left in its caption font; empty for none.
    void SetMapCaption(const std::string& text);
    std::string GetMapCaption() const;
    // The swath-information box's texts: the information font (another one for the DUAL
    // RIVULON controller) and the caption font.
    CFont& InformationFont();
    CFont& CaptionFont() { return m_font28; }

    // ---- Navigation and guidance figures ----
    void DrawWaypointCircle(CDC* dc);
    // The circle's pixel radius about the target for a radius in metres.
    int WaypointCircleRadius(const tagLOC2& target, double metres) const;
    void DrawTargetLine(CDC* dc);
    void DrawProjectionLine(CDC* dc);
    void DrawTwoPointGuidance(CDC* dc);
    void DrawLegGuidance(CDC* dc);
    void DrawBandLine(CDC* dc, const tagLOC2& start, const tagLOC2& end);
    // The two ends of the two-point guidance line on the box's edges and its heading.
    struct GuidanceLine {
        tagLOC2 first;
        tagLOC2 second;
        double heading = 0.0;
    };
    static GuidanceLine TwoPointLine(const tagLOC2& p1, const tagLOC2& p2, const LOCRECT& box);
    // Set when the figures changed the cross-track distance: the lightbar is to be refreshed.
    std::atomic<bool> m_lightbarRefresh{false};
    // Leg guidance (display mode 4): the leg state (-1 from the start point to the track, a
    // point index along it, -2 the last leg, -3 start to end), the direction, whether a recorded
    // track (else a waypoint of the current route) is followed and which, the point the
    // guidance began at and the display mode to go back to. Nothing in the program sets them.
    enum LegState : int { LEG_TO_TRACK = -1, LEG_LAST = -2, LEG_WHOLE = -3, LEG_ENDED = -4 };
    std::atomic<int> m_legState{LEG_TO_TRACK};
    std::atomic<bool> m_legReverse{false};
    std::atomic<bool> m_legFollowsTrack{true};
    std::atomic<int> m_legIndex{0};
    tagLOC2 m_legStart;
    std::atomic<int> m_legRestoreMode{1};
    // Which leg (start, end) the state gives along a track; false when it gives none.
    static bool LegEnds(const tagLOC2& trackStart, const tagLOC2& trackEnd, const std::vector<tagLOC3>& points,
                        int state, bool reverse, const tagLOC2& begin, tagLOC2& start, tagLOC2& end);
    // The state after the aircraft passed the leg's end: LEG_ENDED once the last or the whole
    // leg was passed.
    static int NextLegState(int state, bool reverse, int pointCount);

    // ---- Clipped lines: the segment cut to a box first, unusable points skipped ----
    // The clip result: 0 inside, 1 clipped, -1 not drawn (an unusable point, or the segment
    // misses the box).
    int DrawClippedLine(CDC* dc, const tagLOC2& a, const tagLOC2& b, const LOCRECT& box);
    int DrawClippedScreenLine(CDC* dc, int x1, int y1, int x2, int y2, const RECT& rect);

    // ---- Breadcrumb track: the aircraft's recent track, thinned on straight flight ----
    // A ring of 80 blocks of 50 points, newest block first. The user-interface thread records
    // (the per-fix update) and the draw thread draws: the table and the points sit behind the
    // breadcrumb lock, which the draw thread holds while it copies them for the frame.
    static constexpr int kBreadcrumbBlocks = 80;
    static constexpr int kBreadcrumbPoints = 50;
    struct BreadcrumbBlock {
        int16_t count = 0;
        tagLOC2 points[kBreadcrumbPoints];
    };
    // A new fix for the track; force appends it whatever the thinning says (spray points).
    void RecordBreadcrumb(const SPosGps& fix, bool force);
    // Appends to the block (a full one makes way for a new block first); false when the fix was
    // held back by the one-second limit or no block could be had.
    bool AppendBreadcrumb(BreadcrumbBlock* block, const SPosGps& fix, bool force);
    // The oldest block (or a new one) becomes the newest, empty: 0, or -1 when none could be
    // had (the table keeps its head).
    int NewBreadcrumbBlock();
    // Empties the track: FreeBreadcrumbBlocks, then ResetBreadcrumbs.
    void ClearBreadcrumbs();
    void FreeBreadcrumbBlocks();
    void ResetBreadcrumbs();
    void DrawBreadcrumbs(CDC* dc);
    // The track's points, newest block first, as the draw thread would copy them.
    std::vector<std::vector<tagLOC2>> GetBreadcrumbBlocks() const;
    // Test seam: blocks beyond this many cannot be had (0: as many as memory gives).
    void SetBreadcrumbBlockLimitForTest(int blocks) { m_breadcrumbBlockLimit = blocks; }

    // ---- Lightbar output per fix ----
    // The edge warning, the bars (swath guidance, target navigation or boundary recording), the
    // arrows and spray LEDs, then the display texts; nothing while the output is disabled.
    void UpdateLightbar();
    // The displays' texts: capture prompts, the last-pass and trim alerts or the chosen fields;
    // nothing during the lightbar's self-test.
    void UpdateLightbarTexts();
    // [Application] LB_DIM_OVR: on, the Z3_Intensity brightness; off, the external dimmer.
    void ApplyDimmingOverride(bool on);
    // One field kind formatted for a display (DataFieldKind) or a Z3 centre window
    // (LightbarFieldKind) and handed to the lightbar.
    void FormatLightbarField(int display, int kind);
    void FormatZ3CentreField(int window, int kind);
    // The texts themselves: four cells (a decimal point takes none) or three.
    std::string LightbarFieldText(int kind) const;
    std::string Z3CentreFieldText(int kind) const;
    // The eight-point compass point of a direction in degrees: "N ", "NE", "E " ...
    static std::string WindCompassText(double direction);
    // Set by nothing else: the lightbar output runs.
    bool m_lightbarEnabled = true;
    LightbarOutputState m_lightbarOutput;
    // The heading error last handed to the lightbar (degrees), for the information panel.
    double m_lightbarHeadingError = 0.0;
    // Guidance mode 4's distance (metres) and reference altitude (metres) for the lightbar's
    // displays; set by nothing in the program yet.
    std::atomic<double> m_mode4Distance{0.0};
    std::atomic<double> m_mode4Altitude{0.0};
    // While the last capture point is taken: the swaths n between the aircraft and the line
    // being captured (-999..999) and the cross-track to swath n; false without a pattern.
    bool CaptureSwathOffset(int& swaths, double& offset) const;

    // ---- Figures of the compass group: north, prescription-map and wind arrows ----
    SFigure m_northArrow;
    SFigure m_pmapArrow;
    SFigure m_windArrow;

    // ---- Guidance distances ----
    // The published fix: false when it cannot be read; copies its position into the aircraft
    // position, and course and speed too when the position is usable; whether it is.
    bool ReadAircraftFix();
    void ComputeBoomEnds();
    void ComputeLookAhead();
    double ComputeCrossTrack(const tagLOC3& point);
    int GetCurrentSwath() const;
    // Signed so that a side of the aircraft keeps its sign whichever way the swath is flown.
    double SignedCrossTrack(int field, int swath, const tagLOC3& point);
    static double SignedCrossTrackOn(const SPattern& pattern, const ABLINE& line, int field, int swath,
                                     const tagLOC3& point, double course);
    double ComputeDistToAB(const tagLOC3& point);
    double ComputeDistToA(const tagLOC3& point);
    double ComputeDistToB(const tagLOC3& point);
    double ComputeDistToSprayStart(const tagLOC3& point);
    // The signed cross-track distance of a point to the current swath, for a thread other than
    // the user-interface thread (the parallel port's guidance refresh): read under the model
    // lock, stored nowhere.
    double CrossTrackAt(const tagLOC3& point) const;
    // Which guidance the map and the lightbar follow: 1 the pattern's swaths, 3 a two-point
    // guidance line, 4 a leg.
    std::atomic<int> m_guidanceMode{1};
    // The aircraft's copy of the published fix. The user-interface thread writes it under the
    // fix lock; other threads read it with GetAircraftPosition.
    tagLOC3 m_aircraft;
    tagLOC3 GetAircraftPosition() const;
    std::atomic<float> m_course{0.0f};
    // Read by the flow cycle on the multimedia-timer thread and by the data fields.
    std::atomic<float> m_groundSpeed{0.0f};
    tagLOC2 m_boomLeft;
    tagLOC2 m_boomRight;
    tagLOC3 m_lookAhead;
    tagLOC2 m_farLookAhead;
    // The far look-ahead point the map marks; written under the fix lock.
    tagLOC2 GetFarLookAhead() const;
    tagLOC2 m_sprayStart;
    int m_currentField = 0;
    // Signed: its sign picks the side the lightbar lights.
    std::atomic<double> m_crossTrack{0.0};
    double m_lastSignedCrossTrack = 0.0;
    // The data fields read them on the draw thread too.
    std::atomic<double> DIST2AB{-1.0};
    std::atomic<double> DIST2A{-1.0};
    std::atomic<double> DIST2B{-1.0};
    std::atomic<double> DIST2SPRAY{-1.0};
    bool m_showDist2AB = false;
    bool m_showDist2A = false;
    bool m_showDist2B = false;
    bool m_showDist2Spray = false;

    // ---- Number formatting and the data fields ----
    // Fields 0 and 1 are formatted by the draw thread for the map, fields 2 to 4 by the
    // user-interface thread for the information panel; the formatting reads the document, the
    // swathing and flow controllers, the logger and the devices only through their guarded
    // getters, and the view's own values are atomics, so the two may format at once.
    // A distance in the [Units] Distance Unit, within five characters, with its unit text;
    // "----" (no unit) below 0.
    static std::string FormatDistance(double metres, bool decimals, std::string& unit);
    // The swath number n (0-based, signed) with its side letter ("_" once flown), or the A/B
    // capture step the lightbar shows; field: the data fields' form.
    std::string FormatSwathNumber(int n, bool field) const;
    // While the last capture point is taken: how many swaths the aircraft lies from the line
    // being captured, "C%03d" ("----" without a pattern).
    std::string FormatCaptureSwath(bool field) const;
    // Signed degrees in the Coordinates Format, with or without the degree, minute and second
    // marks.
    static std::string FormatCoordinate(double degrees, bool symbols);
    // The text of a data-field kind from the live state, in the pilot's units; empty for BLANK,
    // NULL, any other value, and without a document.
    std::string DataFieldText(int kind) const;
    // Builds field n's text under the field semaphore (200 ms at most) and stores it while the
    // draw thread runs.
    void FormatDataField(int n);
    // 0 and 1 the view's own texts, 2 to 4 the information panel's displays 1 to 3.
    void SetDataFieldText(int n, const std::string& text);
    // Field 0 or 1 as last stored; empty for any other.
    std::string GetDataFieldText(int n) const;
    // The draw thread, once a frame before the map texts: fields 0 and 1.
    void FormatMapFields();
    // The heading of the current field's A/B line, degrees; 0 without one.
    double GetSwathHeading() const;
    // The names the setup lists show for a kind, and back: the first kind whose name is the
    // text, else NULL.
    static std::string GetFieldKindText(int kind);
    static std::string GetLightbarFieldText(int index);
    static int FieldKindFromText(const std::string& text);
    static int LightbarFieldKindFromText(const std::string& text);
    // The status step's volume bookkeeping: the flow since the previous step (none after a
    // pause above 1 s or a clock that went back) off the tank and onto the applied totals.
    void AccumulateVolumes(uint32_t now);

    // ---- Run-time loop ----
    // The per-fix update: true when a new fix was handled.
    bool UpdateOnNewFix();
    // Redraws for fixes at most every 200 ms.
    void ThrottleRedraw();
    // Replaces a running flow timer by one of the given period; its id, 0 when none started
    // (also once the view has closed its flow timer for good).
    uint32_t StartFlowTimer(uint32_t periodMs);
    // Kills the flow timer. Outside a flow cycle it also waits until no cycle runs any more,
    // also one whose timer was stopped elsewhere (a cycle that restarted the timer from inside
    // itself runs on after its own timer is gone).
    void StopFlowTimer();
    // The view's going: the flow timer stopped for good, no cycle running, none to come. The
    // cycle reads the view, the document and the GPS device, so this comes before they go.
    void CloseFlowTimer();
    // The flow controller's and the flow-setup pages' way to the flow timer; also from inside
    // the timer's own callback.
    uint32_t ArmFlowTimer(uint32_t periodMs) { return StartFlowTimer(periodMs); }
    void DisarmFlowTimer() { StopFlowTimer(); }
    uint32_t GetFlowTimerId() const { return m_flowTimerId; }
    // The boom, control-type and half-boom texts and the status colour from the flow
    // controller's state; on force or every 2 s everything is renewed.
    int UpdateFlowStatusText(bool force);
    std::string GetBoomStatusText() const;
    std::string GetControlTypeText() const;
    std::string GetHalfBoomText() const;
    COLORREF GetFlowStatusColour() const;
    // The window layer's system colours to the document's day or night scheme.
    void ApplyDayNightColours();
    // Steps of the 50 ms tick, each on its own deadline.
    void RunStatusStep();
    void RunWatchdogStep();
    // While tracking is on and its link is up: the reports a new log owes and the due ones.
    void RunTelemetryStep();
    // Timer 7's third tick: the lightbar's upper and lower bar set solid or segmented.
    void SendBarModes();
    // Timer 3: for 10 s from its first call, a message at the top of the map says the attached
    // laser works while it is alive.
    void RunLaserStatusStep();
    // That message's window; null when there is none.
    SMsgBox* GetLaserMessageWindow() const { return m_laserMessage.get(); }
    // The window-timer handler.
    void OnTimer(uintptr_t id);

    // The count of repaints the watchdog has asked for after a long loss of fix.
    int GetStaleRepaintCount() const { return m_staleRepaints; }
    int m_startupStep = 0;
    bool m_startupDone = false;
    std::atomic<bool> m_statusStepSuspended{false};
    std::atomic<bool> m_defaultRoute{false};
    // Timer 7's ticks, and whether its third tick has set the lightbar's bar modes.
    int m_routeTicks = 0;
    bool m_barModesSent = false;
    // Which scheme the system colours show: -1 before the first.
    int m_appliedDisplayMode = -1;

    // Timer ids.
    static constexpr uintptr_t kFixTimer = 1;
    static constexpr uintptr_t kAttachTimer = 2;
    static constexpr uintptr_t kLaserTimer = 3;
    static constexpr uintptr_t kRouteTimer = 7;

    // Posted by the draw thread when a frame is ready to be shown.
    static constexpr uint32_t WM_MAPFRAME = WM_USER + 101;

    // The window's shape on a screen of that width: maximised on a small cockpit screen (640
    // pixels or less), else 640 x 480 unless made with a size; its children are always clipped.
    static void ShapeWindow(CREATESTRUCT& cs, int screenWidth);

protected:
    bool PreCreateWindow(CREATESTRUCT& cs) override;
    LRESULT OnMapFrame(WPARAM, LPARAM);
    int OnCreate(CREATESTRUCT* cs);
    void OnDestroy();
    void OnSize(uint32_t type, int cx, int cy);
    // Keypad input: every key to the router; touch input takes no keys here.
    void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags);
    DECLARE_MESSAGE_MAP()

private:
    // Written by ReadLocalAddresses on the user-interface thread, read by the reports.
    mutable std::mutex m_addressLock;
    std::string m_localAddressText;
    std::string m_hostNameText;
    // The step buttons' windows take the captions kept for them.
    void ApplySwathButtonTexts();
    void SetStatusText(std::string& field, std::string text);
    // A copy of one of the values the status lock guards.
    template <typename T>
    T ReadStatus(const T& field) const
    {
        std::lock_guard<std::mutex> lock(m_statusLock);
        return field;
    }
    void SendReceiverCommand(const std::string& text);
    // One pass of the device-attach thread, and its steps.
    void RunDeviceAttachPass(CDeviceRegistry* registry, bool& firstAdoption);
    void FreeAuxiliaryPort(CDeviceRegistry& registry);
    void AttachSatelliteModem(CDeviceRegistry& registry);
    void AttachLaser(CDeviceRegistry& registry);
    void AttachWeatherProbe(CDeviceRegistry& registry, bool& firstAdoption);
    static void FlowTimerProc(uint32_t id, uint32_t message, uintptr_t user, uintptr_t, uintptr_t);

    std::atomic<bool> m_nameBoxShown{false};
    std::string m_mapCaption;
    // The polygon name the last polygon drawn left, and its corners on the screen; the draw
    // thread's.
    std::string m_lastPolygonName;
    std::vector<POINT> m_polygonPoints;
    // Leg guidance: the mode ends; the display mode before it comes back.
    void EndLegGuidance();
    // The texts of fields 0 and 1; the draw thread writes them, the map and tests read them.
    mutable std::mutex m_fieldTextLock;
    std::string m_fieldText[2];
    // The tick of the previous status step; 0 before the first.
    uint32_t m_lastStatusTick = 0;

    mutable std::mutex m_statusLock;
    std::string m_statusText;
    int m_statusMs = 0;
    mutable STimer m_statusTimer;
    std::string m_boomText;
    std::string m_controlTypeText;
    std::string m_halfBoomText;
    COLORREF m_flowStatusColour = 0;

    // Flow-status inputs of the last update; the flow timer's thread alone touches them.
    struct FlowStatusState {
        bool kindKnown = false;
        bool sprayFlag = false;
        bool sprayActive = false;
        bool dry = false;
        int ctrlType = -1;
        bool boomOn = false;
        bool autoBoom = false;
        int halfBoom = -1;
        bool started = false;
        STimer refresh;
    } m_flowState;
    // The flow timer's thread and the user-interface thread both update the flow status.
    std::mutex m_flowStatusCycle;
    bool m_laserStepStarted = false;
    uint32_t m_laserStepStart = 0;
    std::unique_ptr<SMsgBox> m_laserMessage;
    std::unique_ptr<CKeypadSup> m_keypadSup;

    // The device-attach thread. The run flag is set before it starts, so a stop that comes
    // first is kept; the wake event ends its pause early.
    CWinThread* m_attachThread = nullptr;
    std::atomic<bool> m_attachRun{false};
    CEvent m_attachWake{false, false};
    std::atomic<int> m_attachPasses{0};
    // When the weather probe is next polled.
    STimer m_weatherPollTimer;

    // The loop's periodic steps, due at the first tick.
    STimer m_statusStepTimer;
    STimer m_watchdogTimer;
    // When the TCP report channel may next be asked to reconnect.
    STimer m_reconnectTimer;
    // Tick stamps of the loop (ms of the tick count).
    uint32_t m_lastFixStamp = 0;
    uint32_t m_lastHandledTick = 0;
    uint32_t m_lastRedrawTick = 0;
    bool m_staleRepainted = false;
    int m_staleRepaints = 0;
    int m_savedCaptureState = 0;
    bool m_lastSpray = false;
    bool m_qfixPhase = false;
    // Changes of the fix time counted until the fixes settle; settled for good after that.
    int m_fixChanges = 0;
    bool m_fixesSteady = false;
    STimer m_qfixTimer;
    std::atomic<uint32_t> m_flowTimerId{0};
    // The flow cycles running now (on timer threads) and whether the flow timer is closed for
    // good; under m_flowTimerLock, which every start and stop takes to change the timer.
    std::mutex m_flowTimerLock;
    std::condition_variable m_flowCycleEnded;
    int m_flowCyclesRunning = 0;
    bool m_flowTimerClosed = false;
    bool EnterFlowCycle();
    void LeaveFlowCycle();
    void WaitForFlowCycles();

    // Life and layout.
    RECT m_clientRect{};
    RECT m_mapRect{};
    RECT m_followRect{};
    bool m_firstPaint = true;
    bool m_settingsLoaded = false;
    std::atomic<bool> m_bufferMade{false};
    std::atomic<int> m_paintCopies{0};
    // The first of the view's 14-pixel Arial fonts (weight 600), made by the first update.
    CFont m_smallFont;
    CDC m_memDC;
    CBitmap m_bitmap;
    CBitmap* m_oldBitmap = nullptr;
    RECT m_bitmapRect{};
    CWinThread* m_drawThread = nullptr;
    void MakeFonts();
    // The memory DC and its bitmap of the bitmap rectangle's size, filled with the background.
    void MakeOffscreenBuffer(CDC* dc);
    // The off-screen bitmap for a client rectangle.
    static RECT BitmapRectFor(const RECT& client);
    // With the draw buffer held: makes the bitmap again when the client's size changed since it
    // was made; true when it did (it holds only the background then).
    bool FitOffscreenBitmap(CDC* dc);
    // One frame: whether the thread took the bitmap for it, and whether it ended whole.
    enum class Frame { NotTaken, Abandoned, Complete };
    Frame RenderFrame(bool holdPassed);
    // The layers of the frame after the background, in their order; false when the frame is
    // to end early.
    bool DrawLayers(CDC& dc, const CVelmoraDoc& doc);
    // A picture of the resources by number, loaded once; null when there is none.
    CBitmap* Picture(unsigned id);
    void DrawPicture(CDC* dc, unsigned dayId, unsigned nightId, int x, int y, int width, int height);
    std::map<unsigned, std::unique_ptr<CBitmap>> m_pictures;
    CDC m_pictureDC;
    std::function<void(CDC&)> m_testLayer;
    std::atomic<int> m_framesBegun{0};
    std::atomic<int> m_framesCompleted{0};
    std::atomic<int> m_drawPolls{0};
    uint32_t m_nextReselectTick = 0;
    // The aircraft as the frame draws it: the document's position and the published heading,
    // copied at the frame's start.
    tagLOC3 m_framePosition;
    double m_frameHeading = 0.0;
    double m_gridSpacing = 8.0;
    // The paint's time accounts (ms); they start where the first paint restarts them.
    double m_insidePaintMs = 0.0;
    double m_betweenPaintsMs = 10000000.0;
    uint32_t m_lastStatisticsTick = 0;
    std::atomic<double> m_paintingShare{0.0};
    std::unique_ptr<CButton> m_mainButtons[5];
    std::unique_ptr<CButton> m_navModeButton;
    std::unique_ptr<CButton> m_pointButtons[2];
    std::atomic<bool> m_drawRun{false};
    // When the draw thread next yields; the paint handler moves it on too.
    std::atomic<uint32_t> m_yieldDeadline{0};

    CEvent m_mapDraw{false, true};
    std::atomic<int> m_drawState{DRAW_FREE};

    // Pointer drag in ZOOM PAN mode.
    bool m_dragging = false;
    POINT m_lastDragPoint{};
    // The navigation-mode button's pictures, day and night.
    CBitmap m_enterPictures[2];
    bool m_swathButtonsEnabled = false;
    std::string m_leftStepText;
    std::string m_rightStepText;
    bool m_rightStepShown = false;
    int m_stepDirection = 1;

    mutable std::mutex m_fixLock;
    SPosGps m_currentFix;

    // Camera.
    mutable std::recursive_mutex m_cameraLock;
    // The model lock, then the camera lock: the order every camera operation takes them in.
    class CameraGuard {
    public:
        explicit CameraGuard(const CVelmoraView& view) : m_model(GetModelLock()), m_camera(view.m_cameraLock) {}

    private:
        ModelLockGuard m_model;
        std::lock_guard<std::recursive_mutex> m_camera;
    };
    bool IsDrawThread() const { return std::this_thread::get_id() == m_drawThreadId.load(); }
    // Waits for a frame being drawn to end, unless the draw thread itself asks.
    void WaitForFrameEnd(int timeoutMs);
    // The auto-zoom step: whether it changed the scale.
    bool AutoZoomStep();
    void FollowAircraft();
    void RecentreStep(double angle);
    void PanStep(POINT anchor, int mode);
    // The mode the cycle goes to from mode x, and the text that names it.
    int NextCycleMode(int x) const;
    std::string CycleModeText(int mode) const;
    // The polygon popup is open with its window hidden while ZOOM PAN mode is off.
    static bool IsPopupHiddenOutsideZoom(bool* open = nullptr);
    POINT GetScreenAnchor() const;
    static double ComputeMinScale();
    std::atomic<std::thread::id> m_drawThreadId{};
    double m_scaleRatio = 2000.0;
    double m_presetScaleRatio = 2000.0;
    double m_lastAppliedScale = 0.0;
    double m_cycleScale = 2000.0;
    double m_minScale = kMinScaleFloor;
    tagLOC2 m_centre;
    int m_displayMode = kModeFollow;
    bool m_fitFlag = false;
    int m_polygonIndex = 0;
    int m_fittedPolygonId = -1;
    std::string m_fittedPolygonName;
    std::string m_nextModeText;
    uint32_t m_zoomOutTick = 0;
    uint32_t m_zoomInTick = 0;
    uint32_t m_scaleChangeTick = 0;
    LOCRECT m_visibleBox;
    // The box of the box radius about the map centre, for the frame.
    LOCRECT m_centreBox;
    tagLOC2 m_outerQuad[4];
    tagLOC2 m_innerQuad[4];
    std::atomic<bool> m_objectsPresent{false};
    // Breadcrumb track. The user-interface thread alone writes the table and the points, under
    // the lock; the draw thread reads them under it.
    mutable std::mutex m_breadcrumbLock;
    std::unique_ptr<BreadcrumbBlock> m_breadcrumbs[kBreadcrumbBlocks];
    int m_breadcrumbBlocksMade = 0;
    int m_breadcrumbBlockLimit = 0;
    tagLOC2 m_lastBreadcrumb;
    tagLOC2 m_lastBreadcrumbFix;
    double m_lastBreadcrumbHeading = 1000.0;
    int m_straightRun = 0;
    // Appends at most once a second (forced points aside).
    STimer m_breadcrumbTimer;
    // The draw thread's copy of the track for the frame; its block ends.
    std::vector<tagLOC2> m_crumbCopy;
    std::vector<int> m_crumbBlockEnds;
    std::vector<POINT> m_crumbRun;
    int NewBreadcrumbBlockLocked();
    // The newest point moves to the fix (the line's end follows the aircraft).
    void MoveBreadcrumbEnd(const tagLOC2& fix);
    // The document the frame draws from; null outside a frame.
    CVelmoraDoc* m_frameDoc = nullptr;
    CVelmoraDoc* CoverageDocument() const;
    // One selected strip's points on the screen, read under the model lock: its edges, its
    // middle, or an edge (left) with the middle (right).
    enum class StripPart { Edges, Middle, HalfLeft, HalfRight };
    bool CopyStripToScreen(int k, StripPart part);
    // The inner pairs a closed strip needs most, worked out once per strip and kept by its
    // number: each with its stray (RankStripPairs), most first, and the most any other strays;
    // with the strip's first and last pairs, so that a strip drawn through its ends alone is
    // drawn without reading the strip.
    static constexpr int kRankedPairs = 8;
    struct StripRanks {
        const void* pairsAt = nullptr;  // the strip's pairs they were worked out for
        uint64_t generation = 0;        // of the document's coverage store then
        tagLOC2 ends[2][2] = {};
        int16_t pairs = 0;
        uint8_t count = 0;
        uint8_t index[kRankedPairs] = {};
        float stray[kRankedPairs] = {};
        float rest = 0.0f;
    };
    std::vector<StripRanks> m_stripRanks;
    // The ranks kept for the strip, or null.
    const StripRanks* KeptRanks(int stripNumber, const void* pairsAt, uint64_t generation) const;
    const StripRanks& RankStrip(int stripNumber, const tagLOC2 (*pairs)[2], int pairCount, uint64_t generation);
    // Each strip to draw (the last m_maxStripsToDraw selected) placed as the part asks and
    // handed to draw, with the yield check after each: -1 when the frame is to end.
    template <class Draw>
    int DrawStrips(StripPart part, Draw&& draw);
    // For the strips of one layer: the stray (metres) below which a pair is left out, and the
    // transform they are all placed with.
    double m_strayTolerance = 0.0;
    SViewTransform::Placement m_stripPlacement;
    std::vector<POINT> m_stripLeft;
    std::vector<POINT> m_stripRight;
    std::vector<POINT> m_stripOutline;
    std::vector<tagLOC2> m_stripGround;
    std::vector<POINT> m_stripPixels;
    PatternSnapshot m_patternCopy;
    // One swath-line pen per kind, kept across the frame's lines.
    struct SwathPen {
        CPen pen;
        int width = 0;
        COLORREF colour = 0;
    };
    SwathPen m_swathPens[3];
    static void SwathStepOf(const ABLINE& line, double& dLat, double& dLon);
    tagLOC2 m_lookAheadShared;
    struct SwathBoxCache {
        const ABLINE* line = nullptr;
        int swathNumber = 0;
        int reuses = 0;
        LOCRECT box;
    } m_swathBox;
};

// The machine's memory as the view last read it (ReadMemoryStatus); the user-interface thread's.
extern MEMORYSTATUS g_MemoryStatus;

// The draw thread's procedure; its argument is the view.
uint32_t MapDrawThread(void* param);

// Guards the formatting and storing of a data-field text: count 1 of 1, made on first use.
class CSemaphore;
CSemaphore& FieldSemaphore();

// The map view; null while there is none. Every dialog refreshes it as it opens.
extern CVelmoraView* g_pView;

// Set by every double-click handler of the touch buttons; the click handler waiting for it
// clears it. User-interface thread.
extern uint8_t g_DoubleClickFlag;

// Receiver output rate asked for by the next file read whole: 0, 1, 2 for 5, 10, 20 positions
// per second, 3 for none. 0 at start.
extern std::atomic<int> g_PendingRateRequest;
// A fix is new when its GPS time differs from this one.
extern double g_LastFixTime;

// The current document's map view; null when there is no main window or no document.
CVelmoraView* FindMapView();
// The main frame's active view when it is the map view, else null.
CVelmoraView* GetActiveMapView();
// g_pView becomes the current document's map view; written only when it changes, as other
// threads read it.
void RefreshMapView();
