#pragma once
// The world a flight-log writer runs in, for its tests: drive C: in a temp folder with the data
// folder, a document with its crew and job, a map view, the English texts, and the simulated
// GPS device with the calendar clock set so that its first fix falls at a chosen local time.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "devices/CGpsDrive.h"
#include "devices/SGpsSimulate.h"
#include "flow/CFlowControl.h"
#include "foundation/SMsg.h"
#include "guidance/CSwathing.h"
#include "logging/SLogOut.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/SysTime.h"
#include "tests/support/EnglishTexts.h"
#include "tests/support/TempDrive.h"
#include "view/CVelmoraView.h"

class LogWriterFixture : public ::testing::Test {
protected:
    static constexpr int kGmtOffsetMinutes = -420;

    TempDrive drive;
    CVelmoraDoc doc;
    CVelmoraView view;
    std::unique_ptr<CGpsDrive> gpsDrive;
    std::unique_ptr<SGpsSimulate> gps;

    void SetUp() override
    {
        std::filesystem::create_directories(drive.OnC("Corvane/Data"));
        UseEnglishTexts();
        doc.SetPilotName("J. Ortega");
        doc.SetAircraftName("N402AT");
        doc.SetJobName("North 40");
        doc.m_loggingInterval = 0.5;
        doc.m_loggingSpeed = 20.0;
        doc.m_GpsMaskAngle = 7.9;
        doc.m_gmtOffsetMinutes = kGmtOffsetMinutes;
        doc.m_currentJob = 0;  // job 0 is open: the log carries its job record
        g_pDoc = &doc;
        g_pView = &view;
        m_inputMode = theApp.InputMode.load();
        theApp.InputMode = INPUT_KEYPAD;
        m_storageWasReady = theApp.m_storageReady.load();
        theApp.m_storageReady = true;
        // Local 2010-03-05 06:07:08.50 at the first fix, one simulator step after the clock.
        StartGps(2010, 3, 5, 13, 7, 8, 437);
    }

    void TearDown() override
    {
        theApp.g_pGps = nullptr;
        g_pDoc = nullptr;
        g_pView = nullptr;
        plat::SetClockSource(nullptr);
        plat::SetFreeSpaceSource(nullptr);
        SLogOut::s_opening = false;
        SLogOut::s_flushing = false;
        theApp.m_storageReady = m_storageWasReady;
        theApp.InputMode = m_inputMode;
    }

    // The GPS device with its first fix at the given UTC time plus one simulator step.
    void StartGps(int year, int month, int day, int hour, int minute, int second, int ms)
    {
        SYSTEMTIME utc;
        utc.wYear = static_cast<uint16_t>(year);
        utc.wMonth = static_cast<uint16_t>(month);
        utc.wDay = static_cast<uint16_t>(day);
        utc.wHour = static_cast<uint16_t>(hour);
        utc.wMinute = static_cast<uint16_t>(minute);
        utc.wSecond = static_cast<uint16_t>(second);
        utc.wMilliseconds = static_cast<uint16_t>(ms);
        FILETIME ft;
        SystemTimeToFileTime(&utc, &ft);
        Clock() = plat::FileTimeToUint64(ft);
        plat::SetClockSource(&ReadClock);
        theApp.g_pGps = nullptr;
        gps.reset();
        gpsDrive = std::make_unique<CGpsDrive>(46.2, -119.1, 120.0);
        gps = std::make_unique<SGpsSimulate>(gpsDrive.get());
        gps->SetLocalOffset(kGmtOffsetMinutes * 60.0);
        gps->TakeLatestPosition();
        gps->SetFixValid(true);
        theApp.g_pGps = gps.get();
    }

    std::string Native(const std::string& fileName) const { return drive.OnC("Corvane/Data/" + fileName); }
    std::string Windows(const std::string& fileName) const { return "C:\\Corvane\\Data\\" + fileName; }

private:
    bool m_storageWasReady = false;
    int m_inputMode = 0;

    static std::atomic<uint64_t>& Clock()
    {
        static std::atomic<uint64_t> clock{0};
        return clock;
    }
    static uint64_t ReadClock() { return Clock(); }
};
