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
#include "platform/ui/CComboBox.h"
#include "platform/ui/CRect.h"
#include "tests/support/Finger.h"
#include "tests/support/ModalScript.h"
#include "tests/support/SavedWindow.h"
#include "tests/ui/KeypadFixture.h"
#include "ui/DFieldEditSup.h"
#include "ui/DNumKeypad.h"
#include "ui/SEditBox.h"
#include "view/ViewSettings.h"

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
