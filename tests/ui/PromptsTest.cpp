/*
 * Drives the modal prompts (the caution box, the start prompt, the options box and the accept box)
 * with keypad keys or touches. It checks their texts, pictures and answers, and the settings they
 * apply and write to the profile. A hook installed by Answer runs as each modal box shows: it
 * records the box's template, calls onShow to check the live box, feeds that template's scripted
 * inputs through Give, and aborts any box still open so a test never waits. ShowMessageBox and
 * ShowAcceptPrompt leave the answer in theApp.g_MessageBoxAnswer and return PROMPT_CLOSED,
 * PROMPT_BUSY or PROMPT_NOT_CREATED.
 */
#include <string>
#include <vector>

#include "app/HqSettings.h"
#include "platform/kernel/PrivateProfile.h"
#include "platform/ui/CComboBox.h"
#include "tests/support/TempDrive.h"
#include "tests/ui/PromptFixture.h"
#include "ui/DAcceptPromptBox.h"
#include "ui/DMessageBox.h"
#include "ui/DPromptBox.h"
#include "ui/DPromptSettingsBox.h"
#include "ui/Prompts.h"
#include "view/CLightbar.h"

namespace {

using plat::testing::CenterOf;
using plat::testing::Pump;
using plat::testing::SendKey;

// What the pilot does on a box: keypad keys, or a touch on a control.
struct Input {
    // A nonzero key wins; touch is read only when key is 0.
    uint32_t key = 0;  // 0: a touch on the control below
    int touch = 0;
};
Input Key(uint32_t vk)
{
    return {vk, 0};
}
Input TouchOn(int id)
{
    return {0, id};
}
// The keypad legends as the boxes receive them, each sent as this virtual key.
const uint32_t kAbc = VK_UP, kDec = VK_DOWN, kEnter = VK_RIGHT, kSave = VK_BACK, kExit = VK_F4, kReturn = '7';

// Feeds the inputs in order and pumps after each, so the box acts on one before the next arrives;
// a touch lands on the centre of the control with that id.
void Give(CDialog& box, const std::vector<Input>& inputs)
{
    for (const Input& in : inputs) {
        if (in.key)
            SendKey(in.key);
        else
            plat::testing::Touch(CenterOf(box.GetDlgItem(in.touch)->m_hWnd));
        Pump();
        // The modal result stays -1 while the box runs.
        if (box.m_nModalResult != -1)
            return;  // the box ended; later input belongs to whatever comes next
    }
}

class Prompts : public PromptFixture {
protected:
    void SetUp() override
    {
        PromptFixture::SetUp();
        // The profile is switched to a file on the test's own drive, so Written can read back what
        // the options box writes; TearDown restores the saved name.
        m_savedProfile = plat::ProfileFile();
        plat::SetProfileFile("C:\\Ornwell.ini");
        // The boxes use this dialog font; TearDown deletes it, so each test creates it afresh.
        theApp.g_DialogFont.CreateFont(22, 0, 0, 0, FW_EXTRABOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
        // Known starting settings: port off, WAAS, no simulation, lightbar type 1 dimmed at 5
        // without override, and cellular reports. The key counts in the options scripts start from
        // these.
        theApp.m_auxPortDevice = AUXPORT_OFF;
        theApp.m_savedAuxPortDevice = AUXPORT_OFF;
        theApp.m_differentialSource = DIFF_WAAS;
        theApp.m_gpsSimulation = 0;
        theApp.m_externalSimulatorInput = 0;
        theApp.LB_Type = 1;
        theApp.LB_DIM = 5;
        theApp.LB_DIM_OVR = 0;
        g_HqSettings.HQConnection = HQ_CONNECTION_CEL;
    }
    void TearDown() override
    {
        // Removes the hook, so no later modal box runs a finished test's script.
        plat::testing::OnModal(nullptr);
        theApp.g_DialogFont.DeleteObject();
        plat::SetProfileFile(m_savedProfile);
        PromptFixture::TearDown();
    }

    // Gives each modal box, as it shows, the inputs listed for its template; a box that they
    // do not end is ended with IDABORT rather than waited for.
    void Answer(std::vector<std::pair<unsigned, std::vector<Input>>> script)
    {
        // The script is captured by value, so it outlives this call.
        plat::testing::OnModal([this, script](CDialog& box) {
            shown.push_back(box.m_nIDTemplate);
            // Only the first entry with the box's template is used, and onShow runs only for boxes
            // the script names.
            for (const auto& [id, inputs] : script)
                if (id == box.m_nIDTemplate) {
                    if (onShow)
                        onShow(box);
                    Give(box, inputs);
                    break;
                }
            // A box the inputs left open is aborted, so a wrong script fails its checks instead of
            // hanging.
            if (box.m_nModalResult == -1)
                box.EndDialog(IDABORT);
        });
    }

    // "-" comes back when the key was never written.
    std::string Written(const char* key) { return GetPrivateProfileString("Application", key, "-", plat::ProfileFile()); }

    std::vector<unsigned> shown;
    std::function<void(CDialog&)> onShow;

private:
    std::string m_savedProfile;
};

TEST_F(Prompts, TheCautionBoxLeavesThePilotsAnswer)
{
    struct Case {
        const char* name;
        int yesNoForm;
        std::vector<Input> inputs;
        int answer;
    };
    // Answers are 1 for YES and 2 for NO. With yesNoForm 0 only the picture is visible, yet ENTER
    // still picks the hidden NO, while a touch on the picture accepts.
    const Case cases[] = {
        {"ENTER on YES", 1, {Key(kEnter)}, 1},
        {"DEC to NO, ENTER", 1, {Key(kDec), Key(kEnter)}, 2},
        {"ABC wraps to NO", 1, {Key(kAbc), Key(kEnter)}, 2},
        {"SAVE does nothing in a modal box", 1, {Key(kSave), Key(kDec), Key(kEnter)}, 2},
        {"touch YES", 1, {TouchOn(DMessageBox::kYesButton)}, 1},
        {"touch NO", 1, {TouchOn(DMessageBox::kNoButton)}, 2},
        {"one picture: a touch on it accepts", 0, {TouchOn(DMessageBox::kPictureButton)}, 1},
        {"one picture: ENTER lands on the hidden NO", 0, {Key(kEnter)}, 2},
    };
    theApp.InputMode = INPUT_KEYPAD;
    for (const Case& c : cases) {
        // Reset for each case, so a box that sets no answer leaves -99 and fails the check.
        theApp.g_MessageBoxAnswer = -99;
        theApp.g_MessageBoxCaption = "CAUTION!!!";
        onShow = [&](CDialog& box) {
            // The caption is shown with a leading space.
            EXPECT_EQ(box.GetWindowText(), " CAUTION!!!") << c.name;
            EXPECT_EQ(box.GetDlgItem(DMessageBox::kText)->GetWindowText(), "Stop the flow?") << c.name;
            EXPECT_EQ(box.GetDlgItem(DMessageBox::kYesButton)->GetWindowText(), "YES") << c.name;
            EXPECT_EQ(box.GetDlgItem(DMessageBox::kYesButton)->IsWindowVisible(), c.yesNoForm != 0) << c.name;
            EXPECT_EQ(box.GetDlgItem(DMessageBox::kNoButton)->IsWindowVisible(), c.yesNoForm != 0) << c.name;
            CWnd* picture = box.GetDlgItem(DMessageBox::kPictureButton);
            EXPECT_EQ(picture->IsWindowVisible(), c.yesNoForm == 0) << c.name;
            if (!c.yesNoForm) {
                CRect client, r;
                box.GetClientRect(&client);
                picture->GetWindowRect(&r);
                box.ScreenToClient(&r);
                // Centred if left + right equals the client width within a pixel: a 100-wide
                // picture at x 100 in a 300-wide client gives 100 + 200 = 300.
                EXPECT_LE(std::abs(r.left + r.right - client.Width()), 1) << c.name << ": in the middle";
                EXPECT_LE(r.bottom, client.bottom) << c.name;
                CBitmap expected;
                ASSERT_TRUE(expected.LoadBitmap(DMessageBox::kPicture));
                EXPECT_TRUE(ShowsPicture(picture, expected)) << c.name;
            }
            // While a box is open, a second request is refused rather than stacked.
            EXPECT_EQ(ShowMessageBox("Another", 1, 0, 1), PROMPT_BUSY) << c.name << ": one box at a time";
        };
        Answer({{DMessageBox::kTemplate, c.inputs}});
        EXPECT_EQ(ShowMessageBox("Stop the flow?", c.yesNoForm, 0, 1), PROMPT_CLOSED) << c.name;
        EXPECT_EQ(theApp.g_MessageBoxAnswer, c.answer) << c.name;
        // Exactly one modal box showed in each case; the list is cleared for the next one.
        EXPECT_EQ(shown, std::vector<unsigned>{DMessageBox::kTemplate}) << c.name;
        shown.clear();
    }
}

TEST_F(Prompts, TheStartPromptRunsOrNot)
{
    struct Case {
        const char* name;
        std::vector<Input> inputs;
        int answer;
    };
    // Answer 1 runs and 0 does not. RETURN and a touch on the logo decline; EXIT is ignored, so
    // the following ENTER runs.
    const Case cases[] = {
        {"ENTER on RUN", {Key(kEnter)}, 1},
        {"touch RUN", {TouchOn(DPromptBox::kRunButton)}, 1},
        {"touch the logo", {TouchOn(DPromptBox::kLogoButton)}, 0},
        {"RETURN", {Key(kReturn)}, 0},
        {"EXIT does nothing", {Key(kExit), Key(kEnter)}, 1},
    };
    theApp.InputMode = INPUT_KEYPAD;
    // Shown after "Unique ID: " on the box.
    theApp.m_unitIdentifier = "CorvaneQV_0042";
    for (const Case& c : cases) {
        theApp.g_MessageBoxCaption = "Start";
        onShow = [&](CDialog& box) {
            EXPECT_EQ(box.GetWindowText(), " Start") << c.name;
            EXPECT_EQ(box.GetDlgItem(DPromptBox::kTextGroup)->GetWindowText(), " Press RUN  ") << c.name;
            EXPECT_EQ(box.GetDlgItem(DPromptBox::kUniqueId)->GetWindowText(), "Unique ID: CorvaneQV_0042");
            EXPECT_EQ(box.GetDlgItem(DPromptBox::kRunButton)->GetWindowText(), "RUN") << c.name;
            EXPECT_EQ(box.GetDlgItem(DPromptBox::kSettingsButton)->GetWindowText(), "Settings") << c.name;
        };
        Answer({{DPromptBox::kTemplate, c.inputs}});
        // With the last argument 0, the start prompt's template shows instead of the message box,
        // and the text appears as given in its text group.
        EXPECT_EQ(ShowMessageBox(" Press RUN  ", 1, 0, 0), PROMPT_CLOSED) << c.name;
        EXPECT_EQ(theApp.g_MessageBoxAnswer, c.answer) << c.name;
        EXPECT_EQ(shown, std::vector<unsigned>{DPromptBox::kTemplate}) << c.name << ": the options stay shut";
        shown.clear();
    }
}

TEST_F(Prompts, WithoutSettingsTheStartPromptIsANoticeWithOk)
{
    theApp.InputMode = INPUT_KEYPAD;
    // With the second argument 0, the start prompt becomes a notice: RUN reads OK and is centred,
    // while Settings, the logo and the hint are hidden.
    onShow = [](CDialog& box) {
        CWnd* ok = box.GetDlgItem(DPromptBox::kRunButton);
        EXPECT_EQ(ok->GetWindowText(), "OK");
        for (int id : {DPromptBox::kSettingsButton, DPromptBox::kLogoButton, DPromptBox::kHint})
            EXPECT_FALSE(box.GetDlgItem(id)->IsWindowVisible()) << id;
        CRect client, r;
        box.GetClientRect(&client);
        ok->GetWindowRect(&r);
        box.ScreenToClient(&r);
        EXPECT_LE(std::abs(r.left + r.right - client.Width()), 1) << "OK in the middle";
    };
    // ENTER finds the keypad's mark on the hidden Settings: it must not open the options.
    Answer({{DPromptBox::kTemplate, {Key(kEnter), TouchOn(DPromptBox::kRunButton)}}});
    EXPECT_EQ(ShowMessageBox("Not running", 0, 0, 0), PROMPT_CLOSED);
    EXPECT_EQ(theApp.g_MessageBoxAnswer, 1);
    EXPECT_EQ(shown, std::vector<unsigned>{DPromptBox::kTemplate});
}

TEST_F(Prompts, TheOptionsBoxAppliesTheChoicesAndWritesTheApplicationSection)
{
    theApp.InputMode = INPUT_KEYPAD;
    std::string runText;
    // DEC and ENTER on the start prompt open the options box from inside it, where its own script
    // runs. Only after it closes does the touch on RUN end the start prompt with 1.
    Answer({
        {DPromptBox::kTemplate, {Key(kDec), Key(kEnter), TouchOn(DPromptBox::kRunButton)}},
        {DPromptSettingsBox::kTemplate,
         {
             Key(kEnter), Key(kDec), Key(kEnter),                  // I/O port: OFF to Iridium
             Key(kDec), Key(kEnter), Key(kDec), Key(kEnter),       // differential: WAAS wraps to q-Fix
             Key(kDec), Key(kEnter), Key(kDec), Key(kEnter),       // input: keypad to touch
             Key(kDec), Key(kDec), Key(kEnter),                    // override the dimmer
             Key(kDec), Key(kEnter),                               // EXIT
         }},
    });
    onShow = [&](CDialog& box) {
        if (box.m_nIDTemplate == DPromptSettingsBox::kTemplate) {
            EXPECT_EQ(box.GetWindowText(), " Settings");
        }
    };
    EXPECT_EQ(ShowMessageBox(" Press RUN  ", 1, 0, 0), PROMPT_CLOSED);
    EXPECT_EQ(shown, (std::vector<unsigned>{DPromptBox::kTemplate, DPromptSettingsBox::kTemplate}));
    EXPECT_EQ(theApp.g_MessageBoxAnswer, 1);
    EXPECT_EQ(theApp.g_MessageBoxCaption, "") << "emptied after the options";

    // Both the port in use and the remembered port take the pilot's choice here, unlike the
    // external simulator case below.
    EXPECT_EQ(theApp.m_auxPortDevice, AUXPORT_IRIDIUM_SATMODEM);
    EXPECT_EQ(theApp.m_savedAuxPortDevice, AUXPORT_IRIDIUM_SATMODEM);
    EXPECT_EQ(theApp.m_differentialSource, DIFF_QFIX);
    EXPECT_EQ(theApp.InputMode, INPUT_TOUCH);
    EXPECT_EQ(theApp.LB_DIM_OVR, 1);
    EXPECT_EQ(theApp.m_dimmerOverride, 1);
    EXPECT_FALSE(g_Lightbar.IsAutoDim());
    // An overridden dimmer turns auto-dim off at brightness 20.
    EXPECT_EQ(g_Lightbar.GetBrightness(), 20);
    EXPECT_EQ(g_HqSettings.HQConnection, HQ_CONNECTION_SAT) << "the satellite modem carries the reports";

    // The Application section holds each choice as written.
    EXPECT_EQ(Written("Diff"), "0");
    EXPECT_EQ(Written("UserInput"), "1");
    EXPECT_EQ(Written("COM4"), "1");
    EXPECT_EQ(Written("LB_Type"), "1");
    EXPECT_EQ(Written("LB_DIM"), "5");
    EXPECT_EQ(Written("LB_DIM_OVR"), "1");
}

class OptionsBox : public Prompts {
protected:
    // Runs the options box alone, giving it the inputs, then touching its EXIT unless told.
    void Run(std::vector<Input> inputs, bool close = true)
    {
        // The close touch comes after the inputs, so it ends the box once they are done; with
        // close false the hook aborts the box instead.
        if (close)
            inputs.push_back(TouchOn(DPromptSettingsBox::kCloseButton));
        Answer({{DPromptSettingsBox::kTemplate, inputs}});
        // Shown directly, with the fixture's frame as parent and without the start prompt.
        DPromptSettingsBox box(&frame);
        ended = box.DoModal();
    }
    static CComboBox* List(CDialog& box, int id) { return static_cast<CComboBox*>(box.GetDlgItem(id)); }

    int ended = 0;
};

TEST_F(OptionsBox, TheExternalSimulatorTakesTheAuxiliaryPort)
{
    theApp.InputMode = INPUT_KEYPAD;
    theApp.m_auxPortDevice = AUXPORT_NMEA_OUTPUT;
    theApp.m_savedAuxPortDevice = AUXPORT_NMEA_OUTPUT;
    bool checked = false;
    onShow = [&](CDialog& box) {
        // A touch on the simulate button drops its list, which is then closed again, so the keys
        // below choose the external simulator through the keypad road.
        plat::testing::Touch(CenterOf(box.GetDlgItem(DPromptSettingsBox::kSimulateButton)->m_hWnd));
        Pump();
        EXPECT_TRUE(List(box, DPromptSettingsBox::kSimulateList)->GetDroppedState()) << "a touch drops the list";
        List(box, DPromptSettingsBox::kSimulateList)->ShowDropDown(false);
        Give(box, {Key(kDec), Key(kDec), Key(kDec), Key(kEnter), Key(kDec), Key(kDec), Key(kEnter)});
        // With the external simulator chosen, the port list and its button are disabled and the
        // list shows OFF at index 0.
        EXPECT_FALSE(box.GetDlgItem(DPromptSettingsBox::kPortList)->IsWindowEnabled());
        EXPECT_FALSE(box.GetDlgItem(DPromptSettingsBox::kPortButton)->IsWindowEnabled());
        EXPECT_EQ(List(box, DPromptSettingsBox::kPortList)->GetCurSel(), 0) << "the list shows OFF";
        checked = true;
    };
    Run({});
    EXPECT_TRUE(checked);
    // Closing on EXIT ends the box with IDCANCEL, yet the choices are still applied.
    EXPECT_EQ(ended, IDCANCEL);
    EXPECT_EQ(theApp.m_externalSimulatorInput, 1);
    EXPECT_EQ(theApp.m_gpsSimulation, 0);
    EXPECT_EQ(theApp.m_auxPortDevice, AUXPORT_OFF);
    EXPECT_EQ(theApp.m_savedAuxPortDevice, AUXPORT_NMEA_OUTPUT) << "the pilot's own choice is kept";
    // The port written is the one in use, OFF, not the remembered choice.
    EXPECT_EQ(Written("COM4"), "0");
    EXPECT_EQ(g_HqSettings.HQConnection, HQ_CONNECTION_CEL);
}

TEST_F(OptionsBox, AbcAndDecStepADroppedListAndWrapAtBothEnds)
{
    struct Case {
        const char* name;
        std::vector<Input> inputs;
        int listId;
        bool clearFirst;  // the list shows nothing when it drops
        int expected;
    };
    // Each case opens a list with ENTER and steps it. seen is read inside onShow, before the
    // script's final ENTER, while the list is still dropped. From no selection, DEC gives 3 in the
    // five-entry port list but 0 in the three-entry simulate list.
    const Case cases[] = {
        {"DEC from nothing in a list of five", {Key(kEnter), Key(kDec)}, DPromptSettingsBox::kPortList, true, 3},
        {"DEC from nothing in a list of three",
         {Key(kAbc), Key(kAbc), Key(kAbc), Key(kEnter), Key(kDec)},
         DPromptSettingsBox::kSimulateList,
         true,
         0},
        {"ABC below the first wraps to the last", {Key(kEnter), Key(kAbc)}, DPromptSettingsBox::kPortList, false, 4},
        {"DEC past the last wraps to the first",
         {Key(kDec), Key(kEnter), Key(kDec), Key(kDec)},
         DPromptSettingsBox::kDiffList,
         false,
         0},
    };
    theApp.InputMode = INPUT_KEYPAD;
    for (const Case& c : cases) {
        // Reset for each case, so every list opens on the same entry.
        theApp.m_differentialSource = DIFF_QFIX;
        theApp.m_auxPortDevice = AUXPORT_OFF;
        theApp.m_savedAuxPortDevice = AUXPORT_OFF;
        int seen = -2;
        onShow = [&](CDialog& box) {
            if (c.clearFirst)
                List(box, c.listId)->SetCurSel(-1);
            Give(box, c.inputs);
            seen = List(box, c.listId)->GetCurSel();
            EXPECT_TRUE(List(box, c.listId)->GetDroppedState()) << c.name;
        };
        // The box is left open for the hook to abort.
        Run({Key(kEnter)}, false);
        EXPECT_EQ(seen, c.expected) << c.name;
    }
}

TEST_F(OptionsBox, AListClosedWithoutSteppingKeepsItsChoice)
{
    theApp.InputMode = INPUT_KEYPAD;
    // The I/O list is stepped and taken, then the input list opened and closed untouched.
    Run({Key(kEnter), Key(kAbc), Key(kEnter), Key(kDec), Key(kDec), Key(kEnter), Key(kEnter)});
    // ABC from OFF, index 0, wrapped to the last port entry.
    EXPECT_EQ(theApp.m_auxPortDevice, AUXPORT_ALTIVEX);
    EXPECT_EQ(theApp.InputMode, INPUT_KEYPAD) << "not the I/O list's choice";
    EXPECT_EQ(Written("UserInput"), "0");
}

TEST_F(OptionsBox, TheDimmerOverrideIsOfferedOnlyForADimmedZ3)
{
    struct Case {
        const char* name;
        int lbType;
        int lbDim;
        uint8_t overrideAtOpen;
        bool offered;
        const char* yesNo;
    };
    // Offered only when LB_Type is 1 and LB_DIM is nonzero; otherwise an override set at open is
    // dropped and the text shows NO.
    const Case cases[] = {
        {"a dimmed Z3 keeps the override", 1, 5, 1, true, "YES"},
        {"a dimmed Z3 without it", 1, 5, 0, true, "NO"},
        {"an undimmed Z3 loses it", 1, 0, 1, false, "NO"},
        {"another lightbar loses it", 0, 5, 1, false, "NO"},
    };
    // Touch input, so the scripted close is a touch as in every other run.
    theApp.InputMode = INPUT_TOUCH;
    for (const Case& c : cases) {
        theApp.LB_Type = c.lbType;
        theApp.LB_DIM = c.lbDim;
        theApp.LB_DIM_OVR = c.overrideAtOpen;
        onShow = [&](CDialog& box) {
            EXPECT_EQ(box.GetDlgItem(DPromptSettingsBox::kDimmerButton)->IsWindowEnabled(), c.offered) << c.name;
            EXPECT_EQ(box.GetDlgItem(DPromptSettingsBox::kDimmerText)->GetWindowText(), c.yesNo) << c.name;
        };
        Run({});
        // After closing, the override, the lightbar's auto-dim and the written key all follow the
        // YES or NO shown.
        const bool on = std::string(c.yesNo) == "YES";
        EXPECT_EQ(theApp.LB_DIM_OVR, on ? 1 : 0) << c.name;
        EXPECT_EQ(theApp.m_dimmerOverride, on ? 1 : 0) << c.name;
        EXPECT_EQ(g_Lightbar.IsAutoDim(), !on) << c.name;
        EXPECT_EQ(Written("LB_DIM_OVR"), on ? "1" : "0") << c.name;
    }

    // A touch on the offered button turns it on.
    onShow = nullptr;
    theApp.LB_Type = 1;
    theApp.LB_DIM = 5;
    theApp.LB_DIM_OVR = 0;
    // Puts the lightbar in a known state first, so the brightness of 20 below comes from the
    // touch.
    g_Lightbar.Control(5, 0);
    Run({TouchOn(DPromptSettingsBox::kDimmerButton)});
    EXPECT_EQ(theApp.LB_DIM_OVR, 1);
    EXPECT_FALSE(g_Lightbar.IsAutoDim());
    EXPECT_EQ(g_Lightbar.GetBrightness(), 20);
}

TEST_F(Prompts, TheAcceptBoxClearsTheCellCountWarning)
{
    struct Case {
        const char* name;
        int displayMode;
        std::vector<Input> inputs;
        const char* picture;
    };
    // The accept button shows ACCEPTD when DisplayMode is 0 and ACCEPTN when it is 1; EXIT and
    // SAVE do nothing, so ENTER accepts.
    const Case cases[] = {
        {"ENTER by day", 0, {Key(kExit), Key(kSave), Key(kEnter)}, "ACCEPTD"},
        {"touch by night", 1, {TouchOn(DAcceptPromptBox::kAcceptButton)}, "ACCEPTN"},
    };
    for (const Case& c : cases) {
        doc.DisplayMode = c.displayMode;
        // Set before the box, so its clearing to 0 on acceptance can be seen.
        view.m_cellCountWarning = 1;
        bool accepted = false;
        onShow = [&](CDialog& box) {
            EXPECT_EQ(box.GetWindowText(), " Accept Message") << c.name;
            EXPECT_EQ(box.GetDlgItem(DAcceptPromptBox::kText)->GetWindowText(), "Coverage cells run out") << c.name;
            CBitmap expected;
            ASSERT_TRUE(expected.LoadBitmap(c.picture));
            EXPECT_TRUE(ShowsPicture(box.GetDlgItem(DAcceptPromptBox::kAcceptButton), expected)) << c.name;
            // A second accept prompt while one is open is refused with PROMPT_BUSY.
            EXPECT_EQ(ShowAcceptPrompt(&view, "Again"), PROMPT_BUSY) << c.name;
            accepted = true;
        };
        Answer({{DAcceptPromptBox::kTemplate, c.inputs}});
        EXPECT_EQ(ShowAcceptPrompt(&view, "Coverage cells run out"), PROMPT_CLOSED) << c.name;
        EXPECT_TRUE(accepted) << c.name;
        EXPECT_EQ(view.m_cellCountWarning, 0) << c.name;
    }
}

TEST_F(Prompts, ABoxThatCannotBeShownSaysSoAndLeavesNothingBusy)
{
    // A copy of the message box template gains an item of an unregistered window class, so the box
    // cannot be created and the request returns PROMPT_NOT_CREATED.
    const plat::DialogTemplate real = *plat::FindDialogTemplate(DMessageBox::kTemplate);
    plat::DialogTemplate broken = real;
    broken.items.push_back({4711, "NO SUCH CLASS", "", WS_VISIBLE, 0, 0, 10, 10});
    plat::RegisterDialogTemplate(broken);
    EXPECT_EQ(ShowMessageBox("Stop?", 1, 0, 1), PROMPT_NOT_CREATED);
    // The real template is registered again; a normal box afterwards must show and take its
    // answer, proving the failure left nothing marked busy.
    plat::RegisterDialogTemplate(real);

    theApp.InputMode = INPUT_KEYPAD;
    Answer({{DMessageBox::kTemplate, {Key(kEnter)}}});
    EXPECT_EQ(ShowMessageBox("Stop?", 1, 0, 1), PROMPT_CLOSED);
    EXPECT_EQ(theApp.g_MessageBoxAnswer, 1);
}

}  // namespace
