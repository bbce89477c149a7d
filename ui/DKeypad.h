#pragma once
// The on-screen keypad: in touch input the cockpit has no hardware keypad, so the map view shows
// this window of the keypad's 20 keys as picture buttons. Each button calls the key action of the
// command state machine that the hardware key reaches, passing the pad so that the machine's
// status text shows as the pad's caption. The pad closes once a key completed an action; EXIT
// and SETUP always close it, and SET SET replaces it by the pad of the other scheme.
//
// DKeypadDay and DKeypadNight are the pad with the day or the night pictures; the map view makes
// the one of the document's scheme. At most one pad is open: g_KeypadDlgOpen is set while it is.
// The pad deletes itself when its window goes. User-interface thread only.
#include <cstdint>
#include <memory>

#include "platform/ui/CBitmap.h"
#include "platform/ui/CDialog.h"

class DKeypad : public CDialog {
public:
    static constexpr unsigned kTemplate = 254;
    static constexpr int kButtonCount = 20;
    // The buttons, by the keys they repeat.
    static constexpr int kSetup = 1120, kPattern = 1105, kSwath = 1106, kLeftRight = 1107, kAbc = 1121;
    static constexpr int kZoomPan = 1122, kMark = 1123, kWpt = 1124, kPoly = 1125, kDec = 1126;
    static constexpr int kClear = 1127, kReturn = 1128, kRoute = 1129, kJob = 1130, kSave = 1115;
    static constexpr int kExit = 1131, kLog = 1132, kInfo = 1133, kSet = 1134, kEnter = 1135;
    // The tick that lets a mode left waiting run out.
    static constexpr uintptr_t kTimerId = 1;
    static constexpr unsigned kTimerMs = 500;
    // Pixels between the pad and the right and bottom edges of its parent's client area.
    static constexpr int kEdgeGap = 3;

    // The id of the button in place index (0 to 19, row by row), and its picture's name
    // without the scheme's ending ("SETUP" for "SETUPU" and "SETUPNU").
    static int ButtonId(int index);
    static const char* PictureName(int index);

    ~DKeypad() override;

    bool OnInitDialog() override;
    // Closing: the timer killed, the window destroyed (the object with it), the pattern-type
    // switch checked, the open flag cleared.
    void OnCancel() override;
    // Return or Escape on a keyboard close the pad as EXIT's closing does, without the key.
    void OnOK() override { OnCancel(); }

    // A button: its key action on g_KeyProcess, then the pad's closing rule.
    void OnButton(unsigned id);

protected:
    // Made by the day or night pad, which creates and shows the window.
    explicit DKeypad(CWnd* parent);

    // The pictures of a scheme ("U" day, "NU" night) on the buttons.
    void LoadPictures(const char* ending);
    // The client area in the scheme's ground colour, with the dark blue band at the top left.
    void PaintPad(COLORREF ground);
    void DoDataExchange(CDataExchange* dx) override;
    void PostNcDestroy() override;
    void OnTimer(uintptr_t id);
    DECLARE_MESSAGE_MAP()

private:
    void Place();

    CBitmap m_pictures[kButtonCount];
    uintptr_t m_timer = 0;
    // False once the object is gone: what a key action that closed the pad leaves to see.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
