#pragma once
// The world the telemetry reports are built in: the flight-log writer's world (drive, document
// with its crew and job, map view, GPS device) with a GPS device whose fix the test gives, and
// the identification texts and swath width put back afterwards.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/HqSettings.h"
#include "logging/SLogging.h"
#include "tests/logging/LogWriterFixture.h"

class GivenFixGps : public SGpsSimulate {
public:
    using SGpsSimulate::SGpsSimulate;
    using SGps::Publish;
};

class TelemetryFixture : public LogWriterFixture {
protected:
    std::unique_ptr<GivenFixGps> fixGps;

    void SetUp() override
    {
        LogWriterFixture::SetUp();
        m_savedIdentity = g_HqSettings.m_identity;
        m_savedUnit = theApp.m_unitIdentifier;
        m_savedHardware = theApp.m_hardwareAddress;
        m_savedSwath = g_Swathing.GetSwathWidth();
        m_savedLogging = g_Logging.SetLoggingOn(false);
        fixGps = std::make_unique<GivenFixGps>(gpsDrive.get());
        fixGps->SetLocalOffset(kGmtOffsetMinutes * 60.0);
        fixGps->SetFixValid(true);
        theApp.g_pGps = fixGps.get();
    }

    void TearDown() override
    {
        if (doc.GetSprayOn())
            doc.SetSprayState(false);
        theApp.g_pGps = nullptr;
        fixGps.reset();
        g_Logging.SetLoggingOn(m_savedLogging);
        g_Swathing.SetSwathWidth(m_savedSwath);
        g_HqSettings.m_identity = m_savedIdentity;
        theApp.m_unitIdentifier = m_savedUnit;
        theApp.m_hardwareAddress = m_savedHardware;
        LogWriterFixture::TearDown();
    }

    // The GPS device's fix from now on, standing still (brought forward it stays where it is).
    void GiveFix(double lat, double lon, float altitude, float heading = 0.0f, double gpsTime = 1e9)
    {
        SPosGps fix;
        fix.latitude = lat;
        fix.longitude = lon;
        fix.altitude = altitude;
        fix.heading = heading;
        fix.speed = 0.0f;
        fix.gpsTime = gpsTime;
        fix.receiptTime = SGps::GetTickSeconds();
        fixGps->Publish(fix);
    }

    // Opens a log on `writer` at that local time (GPS-counted seconds).
    void OpenLogAt(SLogOut& writer, double localSeconds)
    {
        GiveFix(45.5, -122.25, 12.9f, 0.0f, localSeconds - kGmtOffsetMinutes * 60.0);
        ASSERT_EQ(writer.StartNewLog(), 0);
        ASSERT_TRUE(writer.IsOpen());
    }

private:
    std::string m_savedIdentity;
    std::string m_savedUnit;
    std::string m_savedHardware;
    double m_savedSwath = 0.0;
    bool m_savedLogging = true;
};

// The text's bytes in a field of that size, zero-filled.
inline std::vector<uint8_t> Field(const std::string& bytes, size_t size)
{
    std::vector<uint8_t> field(bytes.begin(), bytes.end());
    field.resize(size, 0);
    return field;
}

inline std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// 45.5, -122.25, 12.9 m as the position record packs them.
inline const std::vector<uint8_t> kPositionRecord = {0xC0, 0xBF, 0x1E, 0x1B, 0x60, 0x21, 0x22, 0xB7, 0x0C, 0x00};
