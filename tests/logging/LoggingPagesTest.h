#pragma once
// The logging, log selection and file transfer pages in the real main frame, opened through the
// navigator: drive C: with the data folder and, where a test wants it, drive D: as a folder;
// the keypad through the map view and the real field-edit popup, touches on the pages and the
// real keypads, questions answered by keys and the transfer prompts by touches. The pauses
// between copies and the timed notices are recorded, not slept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CVelmoraDoc.h"
#include "logging/CLogViewTracker.h"
#include "logging/DTransferMscl.h"
#include "logging/SLogging.h"
#include "logging/TransferPause.h"
#include "platform/kernel/PrivateProfile.h"
#include "platform/kernel/WinPath.h"
#include "tests/app/SetupPageFixture.h"
#include "tests/support/TimedMessageSpy.h"
#include "view/ViewSettings.h"

class LoggingPages : public SetupPageFixture {
protected:
    void SetUp() override
    {
        SetupPageFixture::SetUp();
        m_loggingOn = g_Logging.IsLoggingOn();
        m_interval = g_Logging.GetInterval();
        m_storage = theApp.m_storageReady;
        m_autoZoom = AutoZoom;
        theApp.m_storageReady = true;
        SetTransferPauseForTest([this](uint32_t ms) { pauses.push_back(ms); });
        CLogViewTracker::Instance()->RemoveAll();
    }

    void TearDown() override
    {
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
        g_Logging.CloseLog();
        g_Logging.SetError(0);
        g_Logging.SetLoggingOn(m_loggingOn);
        g_Logging.SetInterval(m_interval);
        theApp.m_storageReady = m_storage;
        AutoZoom = m_autoZoom;
        SetTransferPauseForTest(nullptr);
        CLogViewTracker::Instance()->RemoveAll();
        plat::SetDriveRoot('D', "");
        plat::SetRequireMountedD(true);
        SetupPageFixture::TearDown();
    }

    // Drive D: as a folder of the temporary drive.
    std::string WithDriveD()
    {
        const std::string d = drive.D();
        std::filesystem::create_directories(d);
        plat::SetRequireMountedD(false);
        plat::SetDriveRoot('D', d);
        return d;
    }
    std::string OnData(const std::string& name) const { return drive.OnC("Corvane/Data/" + name); }
    static std::vector<std::string> Names(const std::string& native)
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(native))
            if (entry.is_regular_file())
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Every page of a screen saved by day and by night, in touch input.
    template <class Page>
    void SaveDayAndNight(int screen, const std::string& name)
    {
        for (int night : {0, 1}) {
            doc->DisplayMode = night;
            SVLButton::SetNightMode(night);
            Page* page = Open<Page>(screen, INPUT_TOUCH);
            ASSERT_NE(page, nullptr) << name;
            plat::testing::Pump();
            SavedWindow shot(page->m_hWnd, name + (night ? "_night" : "_day"));
            EXPECT_TRUE(shot.ok()) << name;
            g_Menus.CloseCurrentPage();
            g_Menus.Reset();
        }
        doc->DisplayMode = 0;
        SVLButton::SetNightMode(0);
    }

    std::vector<uint32_t> pauses;

private:
    bool m_loggingOn = true;
    double m_interval = 1.0;
    bool m_storage = false;
    uint8_t m_autoZoom = 0;
};
