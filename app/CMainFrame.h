#pragma once
// The main frame: the program's one top-level window. It makes the GPS device (the serial
// receiver, or the simulator), splits its client area into the information panel and the map,
// paints its own caption bar with the flight and job summary, keeps its place in [Window Size]
// of the profile file, carries the floating tool bar of map keys for touch use and the
// pattern-rotation popup, shows the notices other subsystems post to it, and starts the
// orderly shut-down when it is closed. The frame cannot be moved.
//
// User-interface thread only; the notices may be posted from any thread.
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/ui/CFont.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/CStatusBar.h"
#include "ui/CSplitter.h"
#include "ui/CToolBarEx.h"

class CGpsDrive;
class DPolyRotateAB;
class DVirtualLightbar;

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)

public:
    // The tool bar resource of the map-display and zoom keys.
    static constexpr unsigned kToolBar = 427;
    // Commands of the tool bar.
    static constexpr unsigned kDisplayModeFirst = 32805;  // display modes 1 to 9
    static constexpr unsigned kDisplayModeLast = 32813;
    static constexpr unsigned kHideToolBar = 32816;
    static constexpr unsigned kZoomIn = 32817;
    static constexpr unsigned kZoomOut = 32818;
    static constexpr unsigned kAutoScale = 32821;
    // Where the simulated aircraft starts: degrees and metres.
    static constexpr double kSimLatitude = 46.7296;
    static constexpr double kSimLongitude = -117.0002;
    static constexpr double kSimAltitude = 780.0;
    // The caption bar's height and the strip painted down the left edge (pixels).
    static constexpr int kCaptionBottom = 41;
    static constexpr int kLeftStripWidth = 5;
    static constexpr int kLeftStripTop = 30;

    // Makes the GPS device: the simulator when the start-up chose it, else the serial receiver.
    CMainFrame();
    ~CMainFrame() override;

    // The pattern-rotation popup over the map view; false when it could not be made.
    bool ShowPolyRotateAB();
    // Destroys the popup's window and forgets it.
    void ClosePolyRotateAB();
    bool IsPolyRotateABOpen() const { return m_pPolyRotateAB != nullptr; }
    // Whether the popup is open, for the map's draw thread, which may not reach the frame.
    static bool IsPolyRotateABShown() { return s_polyRotateABShown.load(); }
    // The open popup, to post its messages to; null while closed.
    DPolyRotateAB* GetPolyRotateAB() const { return m_pPolyRotateAB; }
    // The on-screen lightbar over the map view, kept until closed; false when it could not be
    // made.
    bool ShowVirtualLightbar();
    // Destroys its window and forgets it.
    void CloseVirtualLightbar();
    // The open on-screen lightbar; null while closed.
    DVirtualLightbar* GetVirtualLightbar() const { return m_pVirtualLightbar; }
    // The simulated aircraft the pilot steers in simulation mode; null otherwise.
    CGpsDrive* GetSimDrive() const { return m_pSimDrive; }
    // The tool bar, hidden until the ZOOM PAN key shows it in touch mode.
    void ShowToolBar();
    // The tool bar's display-mode keys: the map's display mode 1 to 9, and a redraw.
    void OnMapDisplayMode(int mode);
    // Rebuilds the caption text from the document and repaints the caption bar.
    void UpdateCaption();
    const std::string& GetCaption() const { return m_strCaption; }
    // Paints the caption bar; the view and the key processor call it to repaint it.
    void OnNcPaint();
    // A new document: the swathing controller's pattern reset and the layout done again.
    void ResetPatternAndLayout();

    void ActivateFrame(int showCmd = -1) override;

    // The notices: wParam picks the text; each returns 0.
    LRESULT OnPopupMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnLogMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnCellCountMessage(WPARAM wParam, LPARAM lParam);

protected:
    bool PreCreateWindow(CREATESTRUCT& cs) override;
    bool OnCreateClient(CREATESTRUCT* cs, CCreateContext* context) override;

    int OnCreate(CREATESTRUCT* cs);
    void OnClose();
    void OnDestroy();
    void OnHideToolBar();
    void OnDisplayModeCommand(uint32_t id);
    void OnZoomIn();
    void OnZoomOut();
    void OnAutoScale();
    void OnWindowPosChanged(WINDOWPOS* pos);
    LRESULT OnNcPaintMessage(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    CToolBarEx m_wndToolBar;
    // Constructed with the frame; never made a window.
    CStatusBar m_wndStatusBar;
    // Set until the window placement has been applied once.
    uint8_t m_bFirstActivation = 1;
    CGpsDrive* m_pSimDrive = nullptr;
    std::string m_strCaption;
    CSplitter m_wndSplitter;
    DPolyRotateAB* m_pPolyRotateAB = nullptr;
    DVirtualLightbar* m_pVirtualLightbar = nullptr;
    static std::atomic<bool> s_polyRotateABShown;
    CFont m_captionFont;
};
