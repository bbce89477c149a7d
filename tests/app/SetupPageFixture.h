#pragma once
// A setup page in the cockpit: the main frame in keypad input (keys reach the page through the
// map view and the key router, as the keypad sends them) or in touch input (a finger on the
// page and on the number pad), profile on a temporary drive C:. The unit settings, the
// coordinate format, the laser's offset and the weather source are put back after each test.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/CVLMenus.h"
#include "app/UnitSettings.h"
#include "devices/CAltivexDev.h"
#include "devices/SWeather.h"
#include "logging/SLogging.h"
#include "platform/kernel/Format.h"
#include "platform/ui/CComboBox.h"
#include "platform/ui/CRect.h"
#include "tests/support/Finger.h"
#include "tests/support/ModalScript.h"
#include "tests/support/SavedWindow.h"
#include "tests/ui/KeypadFixture.h"
#include "ui/DAlphaKeypad.h"
#include "ui/DFieldEditSup.h"
#include "ui/DNumKeypad.h"
#include "ui/SEditBox.h"
#include "ui/SSetupPage.h"
#include "view/ViewSettings.h"

// A value field of a page, the button beside it, the pad (or keyboard) the button opens and a
// value to type there that the page takes and shows unlike the one it has.
struct FieldAndButton {
    const char* name;
    int field;
    int button;
    unsigned pad;
    const char* typed;
};

class SetupPageFixture : public KeypadFixture {
protected:
    void SetUp() override
    {
        KeypadFixture::SetUp();
        for (int i = 0; i < kUnitCount; ++i)
            m_units[i] = (g_Units.*kUnitFields[i]).load();
        m_coordinates = CoordinatesFormat;
        m_weather = theApp.m_weatherDevice.load();
        g_Logging.SetWeatherChanged(0);
        SetAllUnits(UNITS_US);
        // The program's dialog font, as the start-up makes it.
        if (!theApp.g_DialogFont.GetSafeHandle()) {
            theApp.g_DialogFont.CreateFont(22, 0, 0, 0, FW_EXTRABOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
            m_madeFont = true;
        }
    }

    void TearDown() override
    {
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
        for (int i = 0; i < kUnitCount; ++i)
            g_Units.*kUnitFields[i] = m_units[i];
        CoordinatesFormat = m_coordinates;
        if (CAltivexDev* laser = CAltivexDev::Instance())
            laser->SetOffset(0.0);
        theApp.m_weatherDevice = m_weather;
        g_Logging.SetWeatherChanged(0);
        SVLButton::SetNightMode(0);
        KeypadFixture::TearDown();
        if (m_madeFont)
            theApp.g_DialogFont.DeleteObject();
    }

    // The laser's offset, metres: the document takes the laser's whenever it writes its settings.
    void SetLaserOffset(double metres)
    {
        doc->m_laserOffset = metres;
        if (CAltivexDev* laser = CAltivexDev::Instance())
            laser->SetOffset(metres);
    }

    static void SetAllUnits(int unit)
    {
        for (int i = 0; i < kUnitCount; ++i)
            g_Units.*kUnitFields[i] = unit;
    }

    // The page of a screen, opened through the navigator from the main setup page (so BACK
    // has a screen to go to), in the input mode given.
    template <class Page>
    Page* Open(int screen, int input = INPUT_KEYPAD)
    {
        theApp.InputMode = input;
        g_Menus.GoToScreen(MENU_SETUP1);
        EXPECT_EQ(g_Menus.GoToScreen(screen), 0);
        return dynamic_cast<Page*>(g_Menus.m_pPage.load());
    }
    template <class Page>
    Page* Current()
    {
        return dynamic_cast<Page*>(g_Menus.m_pPage.load());
    }

    DFieldEditSup* Popup() { return Router().GetPopup(); }
    std::string PopupText() { return Popup() ? Popup()->GetField()->GetText() : "<no popup>"; }
    std::string PopupPrompt(int line)
    {
        return Popup() ? Popup()->GetDlgItemText(line == 1 ? DFieldEditSup::kPrompt1 : DFieldEditSup::kPrompt2) : "";
    }
    // Digits and the point (LOG) into the open popup, through the router.
    void Type(const std::string& text)
    {
        for (char c : text)
            Press({c == '.' ? keys::LOG : static_cast<int>(c)});
    }
    // Typed and accepted with EXIT.
    void Enter(const std::string& text)
    {
        Type(text);
        Press({keys::EXIT});
    }
    // The focus moved down from the first entry to entry n.
    void FocusEntry(int n)
    {
        for (int i = 1; i < n; ++i)
            Press({keys::DEC});
    }

    static std::string Text(CWnd* page, int id) { return page ? page->GetDlgItemText(id) : "<no page>"; }
    static int Selection(CWnd* page, int listId)
    {
        return static_cast<CComboBox*>(page->GetDlgItem(listId))->GetCurSel();
    }
    static std::string Selected(CWnd* page, int listId)
    {
        auto* list = static_cast<CComboBox*>(page->GetDlgItem(listId));
        const int index = list->GetCurSel();
        return index < 0 ? "<none>" : list->GetLBText(index);
    }
    static bool Enabled(CWnd* page, int id) { return page->GetDlgItem(id)->IsWindowEnabled(); }
    static bool Visible(CWnd* page, int id) { return page->GetDlgItem(id)->IsWindowVisible(); }

    // A touch on a button of the page, then on a line of the list it dropped, scrolled into
    // view first when it is not in sight.
    void TapListLine(CWnd* page, int buttonId, int listId, int line)
    {
        finger.Tap(*page, buttonId);
        auto* list = static_cast<CComboBox*>(page->GetDlgItem(listId));
        ASSERT_TRUE(list->GetDroppedState()) << "the button drops its list";
        CRect r;
        list->GetDroppedControlRect(&r);  // the field and the list below it
        const HWND dropped = WindowFromPoint(POINT{r.left + 15, r.bottom - 3});
        RECT client{};
        ::GetClientRect(dropped, &client);
        const int height = list->GetItemHeight(0);
        const int rows = std::max(1, static_cast<int>(client.bottom) / height);
        if (line < list->GetTopIndex() || line >= list->GetTopIndex() + rows)
            list->SetTopIndex(std::min(line, std::max(0, list->GetCount() - rows)));
        POINT p{15, 1 + (line - list->GetTopIndex()) * height + height / 2};
        ClientToScreen(dropped, &p);
        finger.TapAt(p);
    }

    // The number pad's next showing: its title and units are kept, the digits clicked, then
    // ENTER.
    void PadTypes(const std::string& digits, std::string* title = nullptr, std::string* units = nullptr,
                  double* shown = nullptr)
    {
        script.Then(DNumKeypad::kTemplate, [=](CDialog& dialog) {
            auto& pad = static_cast<DNumKeypad&>(dialog);
            if (title)
                *title = pad.m_title;
            if (units)
                *units = pad.m_units;
            if (shown)
                *shown = pad.m_value;
            for (char c : digits)
                plat::testing::Click(plat::testing::CenterOf(
                    pad.GetDlgItem(c == '.'   ? DNumKeypad::kPoint
                                   : c == '0' ? DNumKeypad::kDigit0
                                              : DNumKeypad::kDigit1 + (c - '1'))
                        ->m_hWnd));
            plat::testing::Click(plat::testing::CenterOf(pad.GetDlgItem(DNumKeypad::kEnterButton)->m_hWnd));
        });
    }

    // The number pad's next showing: the digits clicked, then ENTER. A value outside the pad's
    // limits is named in a box, which is answered (its text joins questions), and the pad, open
    // for another try, is then left by its EXIT. Clicks and steps are taken in turn by the pad's
    // loop, each after what came before.
    void PadTypesOrIsLeft(const std::string& digits)
    {
        script.Then(DNumKeypad::kTemplate, [=](CDialog& dialog) {
            const HWND pad = dialog.m_hWnd;
            auto click = [pad](int id) { plat::testing::Click(plat::testing::CenterOf(::GetDlgItem(pad, id))); };
            for (char c : digits)
                click(c == '.' ? DNumKeypad::kPoint : c == '0' ? DNumKeypad::kDigit0 : DNumKeypad::kDigit1 + (c - '1'));
            click(DNumKeypad::kEnterButton);
            later.Post([this] {
                if (DConfirm* box = DConfirm::Open()) {
                    questions.push_back(box->GetDlgItemText(DConfirm::kQuestion));
                    box->OnYes();
                }
            });
            later.Post([pad] {
                if (::IsWindow(pad))
                    plat::testing::Click(plat::testing::CenterOf(::GetDlgItem(pad, DNumKeypad::kExitButton)));
            });
        });
    }

    // The next showing of a number pad or keyboard, described as it opened when seen is given
    // (kind, caption, units, width and decimals, limits, start text), then left by its EXIT or
    // with typed as its text and accepted.
    void PadLeaves(unsigned pad, bool accept, const std::string& typed, std::string* seen = nullptr)
    {
        script.Then(pad, [=](CDialog& dialog) {
            auto touch = [&](int id) { plat::testing::Click(plat::testing::CenterOf(dialog.GetDlgItem(id)->m_hWnd)); };
            if (pad == DAlphaKeypad::kTemplate) {
                auto& keyboard = static_cast<DAlphaKeypad&>(dialog);
                if (seen)
                    *seen = plat::Format("keyboard \"%s\" \"%s\"", keyboard.GetWindowText().c_str(),
                                         keyboard.GetText().c_str());
                if (accept)
                    keyboard.SetText(typed);
                touch(accept ? DAlphaKeypad::kAcceptButton : DAlphaKeypad::kExitButton);
                return;
            }
            auto& number = static_cast<DNumKeypad&>(dialog);
            if (seen)
                *seen = plat::Format("pad %d \"%s\" [%s] %d.%d %g..%g \"%s\"", number.GetEditorKind(),
                                     number.m_title.c_str(), number.m_units.c_str(), number.m_width,
                                     number.m_decimals, number.m_minimum, number.m_maximum,
                                     number.GetField()->GetText().c_str());
            if (accept) {
                touch(DNumKeypad::kDigit1);  // a digit typed: ENTER takes the text
                plat::testing::Pump();
                number.SetText(typed);
            }
            touch(accept ? DNumKeypad::kEnterButton : DNumKeypad::kExitButton);
        });
    }

    // A touch on the field opens the pad its button opens, as the button opens it (caption,
    // units, limits, start value), once: left by EXIT the field is as before; the typed value
    // accepted there shows as it does accepted through the button. Then the leave button (BACK
    // unless given) leaves the page.
    void TouchesAsItsButton(SSetupPage* page, const FieldAndButton& c, int leave = SVLDialog::kBackButton)
    {
        ASSERT_NE(page, nullptr) << c.name;
        const int screen = g_Menus.m_nScreen;
        const std::string before = Text(page, c.field);
        std::string byField = "<no pad>", byButton = "<no pad>";
        PadLeaves(c.pad, false, "", &byField);
        finger.Tap(*page, c.field);
        EXPECT_TRUE(script.AllStepsTaken()) << c.name << ": the touch opens the pad";
        EXPECT_EQ(Text(page, c.field), before) << c.name << ": left by EXIT";
        PadLeaves(c.pad, false, "", &byButton);
        finger.Tap(*page, c.button);
        ASSERT_TRUE(script.AllStepsTaken()) << c.name << ": the button opens the pad";
        EXPECT_EQ(byField, byButton) << c.name << ": the button's pad";

        PadLeaves(c.pad, true, c.typed);
        finger.Tap(*page, c.field);
        EXPECT_TRUE(script.AllStepsTaken()) << c.name << ": the touch opens the pad again";
        const std::string byTouch = Text(page, c.field);
        EXPECT_NE(byTouch, before) << c.name << ": " << c.typed << " taken";
        PadLeaves(c.pad, true, c.typed);
        finger.Tap(*page, c.button);
        ASSERT_TRUE(script.AllStepsTaken()) << c.name;
        EXPECT_EQ(Text(page, c.field), byTouch) << c.name << ": as the button takes " << c.typed;

        finger.Tap(*page, leave);
        EXPECT_NE(g_Menus.m_nScreen, screen) << c.name << ": the page is left";
    }

    // The page as the pilot sees it, by day and by night (the page opened again at night): the
    // button given has the night scheme's red face only by night.
    template <class Page>
    void SavePictures(int screen, const std::string& name, int buttonId)
    {
        for (int night : {0, 1}) {
            doc->DisplayMode = night;
            SVLButton::SetNightMode(night);
            Page* page = Open<Page>(screen, INPUT_TOUCH);
            ASSERT_NE(page, nullptr);
            plat::testing::Pump();
            SavedWindow shot(page->m_hWnd, name + (night ? "_night" : "_day"));
            ASSERT_TRUE(shot.ok());
            CRect button;
            page->GetDlgItem(buttonId)->GetWindowRect(&button);
            page->ScreenToClient(&button);
            EXPECT_EQ(shot.Count(button, RGB(255, 0, 0)) > button.Width() * button.Height() / 2, night == 1) << name;
            g_Menus.CloseCurrentPage();
            g_Menus.Reset();
        }
        doc->DisplayMode = 0;
        SVLButton::SetNightMode(0);
    }

    Finger finger;
    ModalScript script;

private:
    static constexpr int kUnitCount = 9;
    static constexpr std::atomic<int> UnitSettings::*kUnitFields[kUnitCount] = {
        &UnitSettings::UnitSystem, &UnitSettings::UnitsInEffect, &UnitSettings::Distance,
        &UnitSettings::Speed,      &UnitSettings::Volume,        &UnitSettings::Area,
        &UnitSettings::Altitude,   &UnitSettings::XTrack,        &UnitSettings::Temperature};
    int m_units[kUnitCount] = {};
    int32_t m_coordinates = 0;
    SWeather* m_weather = nullptr;
    bool m_madeFont = false;
};
