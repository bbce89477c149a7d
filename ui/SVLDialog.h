#pragma once
// The base of the program's dialogs: the menu pages, prompts and boxes a pilot drives with the
// cockpit's 20-key keypad. It keeps the page's keypad focus table (the buttons ABC and DEC walk
// through, with their texts from the language tables), hands each key to the page's OnKey, puts
// the day or night pictures on the standard SETUP, EXIT and BACK buttons, and knows its
// lifetime: a modeless page deletes itself when its window goes, a modal box is its owner's to
// delete. User-interface thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/CBitmap.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/CFont.h"
#include "platform/ui/WinUser.h"

class SVLButton;

// What a caller learns through when a modeless dialog is answered or closed.
using SVLResultCallback = int (*)(void* data);

// One row of a keypad focus table.
struct SVLFocusEntry {
    SVLButton* control;  // or null: a place where nothing is marked
    int id;              // the button's dialog item id
    uint32_t textKey;    // message section << 16 | number; section 0 keeps the template's text
};

class SVLDialog : public CDialog {
public:
    // The standard controls the base looks for.
    static constexpr int kSetupButton = 1120;
    static constexpr int kExitButton = 1104;
    static constexpr int kBackButton = 3;
    static constexpr int kSetupHint = 1474;
    static constexpr int kExitHint = 1475;
    static constexpr int kBackHint = 1476;
    static constexpr int kAcceptHint = 1486;
    static constexpr int kCancelHint = 1481;
    // WaitForClose ran out of time.
    static constexpr int kWaitTimedOut = 10161;
    // The accelerator table a modal box loads so the keypad's keys reach it as commands while
    // its own loop runs: SAVE, EXIT, ENTER, ABC and DEC.
    static constexpr unsigned kKeypadAccelerators = 554;
    static constexpr unsigned kSaveCommand = 32824;
    static constexpr unsigned kExitCommand = 32816;
    static constexpr unsigned kEnterCommand = 32823;
    static constexpr unsigned kAbcCommand = 32825;
    static constexpr unsigned kDecCommand = 32826;

    // Modeless: the derived constructor then creates the window from its template and shows it.
    SVLDialog(unsigned templateId, CWnd* parent, SVLResultCallback callback);
    // Modal: the caller runs DoModal and deletes the object afterwards.
    SVLDialog(unsigned templateId, CWnd* parent, bool modal);
    ~SVLDialog() override;

    // Copies the table, sets the program's dialog font on its buttons and their texts. 0, or
    // -1 when the copy could not be made (the table is then empty).
    int SetFocusTable(const SVLFocusEntry* entries, int count);
    // The texts of the table's buttons again, after the language changed. 0.
    int ApplyFocusTableTexts();
    // The focused entry, 1-based; 0 before any.
    int GetFocusIndex() const { return m_focusIndex; }
    // Moves the focus mark to entry index (1-based; negative: the current one), skipping
    // disabled and hidden buttons in the direction of travel and wrapping at both ends.
    void FocusItem(int index);
    // A keypad key: the page's OnKey first, then ABC and DEC move the focus. 0 when consumed,
    // else the key for the next handler.
    int DispatchKey(int key);
    // The page's own handling of a keypad key: 0 when consumed, else the key.
    virtual int OnKey(int key);

    // Closes the dialog, from a key handler or from outside (the navigator, the key router).
    void Close();
    // Clears the open flag and destroys the window; a modeless page then deletes itself.
    void OnCancel() override;
    bool IsOpen() const { return m_open; }
    void SetResultCallback(SVLResultCallback callback) { m_resultCallback = callback; }
    // The callback's result, or -1 without one.
    int InvokeResultCallback(void* data);
    // Pumps the window messages until the dialog is closed: 0 then, or kWaitTimedOut when
    // timeoutMs (not 0) passed first. Safe on a page that deletes itself as it closes.
    int WaitForClose(unsigned timeoutMs);

    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

protected:
    // Held across a wait (a question, a pumping pause): false once the page is gone.
    std::shared_ptr<const bool> AliveFlag() const { return m_alive; }

    void PostNcDestroy() override;

    // While set, DispatchKey leaves ABC and DEC to the page (a field editor or an open
    // drop-down list takes the arrow keys).
    bool m_navigationOff = false;
    // 1-based index of the focused entry; 0 before any.
    int m_focusIndex = 0;

    // A modal box loads table 554 as it opens; from then on every keyboard message goes
    // through it before anything else sees it.
    void LoadKeypadAccelerators();
    bool PreTranslateMessage(MSG* msg) override;
    // True when the message became one of the table's commands.
    bool TranslateKeypadAccelerators(MSG* msg);
    // What a box maps the table's commands to: the keys again, through DispatchKey.
    void OnKeypadAbc() { DispatchKey(static_cast<int>(VK_UP)); }
    void OnKeypadDec() { DispatchKey(static_cast<int>(VK_DOWN)); }
    void OnKeypadEnter() { DispatchKey(static_cast<int>(VK_RIGHT)); }
    void OnKeypadExit() { DispatchKey(static_cast<int>(VK_F4)); }

    DECLARE_MESSAGE_MAP()

private:
    SVLResultCallback m_resultCallback = nullptr;
    CFont m_captionFont;
    bool m_open = true;
    CBitmap m_setupPicture;
    CBitmap m_backPicture;
    CBitmap m_exitPicture;
    std::vector<SVLFocusEntry> m_focusTable;
    bool m_modal = false;
    HACCEL m_keypadAccelerators = nullptr;
    // False once the object is gone: what outlives a key handler or a wait that deleted it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
