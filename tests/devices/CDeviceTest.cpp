// The device base: its fresh state, the port texts that only change while closed (with the
// exact texts thrown otherwise), the data-alive rule on the tick count, the open/close
// protocol, and the settings record of the master devices.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <functional>
#include <string>
#include <thread>

#include "devices/CCameraMem.h"
#include "devices/CDevice.h"
#include "devices/CDeviceException.h"
#include "devices/CMasterDevice.h"
#include "tests/support/InjectedTick.h"

namespace {

// A device whose port opens when told to, counting the calls.
class TestDevice : public CDevice {
public:
    // A plain device, so its name is there at once; a record device only gets its name from
    // ApplySettings, as the CMasterDevice test shows.
    TestDevice() : CDevice("ALTIVEX") {}
    void ReleaseInstance() override {}
    int DoOpen() override
    {
        ++opens;
        // Tests switch openSucceeds and closeSucceeds to make the device's own open or close fail.
        return openSucceeds ? 1 : 0;
    }
    int DoClose() override
    {
        ++closes;
        return closeSucceeds ? 1 : 0;
    }
    int opens = 0;
    int closes = 0;
    bool openSucceeds = true;
    bool closeSucceeds = true;
};

// A laser-like device: takes its port texts from its record.
class RecordDevice : public CMasterDevice {
public:
    // The name passed in stays hidden from GetName until ApplySettings copies it from the record.
    explicit RecordDevice(bool usesRecord = true) : CMasterDevice("ALTIVEX"), m_usesRecord(usesRecord) {}
    bool UsesMasterConfig() const override { return m_usesRecord; }
    int ApplySettings() override { return ApplyConfig(); }
    void ReleaseInstance() override {}
    int DoOpen() override { return 1; }
    int DoClose() override { return 1; }

private:
    bool m_usesRecord;
};

// Returns the text of a CDeviceException after checking that what() gives the same text; "(nothing
// thrown)" makes a missing throw show as a mismatch, and other exception types pass through.
std::string Thrown(const std::function<void()>& action)
{
    try {
        action();
    } catch (const CDeviceException& e) {
        EXPECT_STREQ(e.what(), e.Text().c_str());
        return e.Text();
    }
    return "(nothing thrown)";
}

}  // namespace

TEST(CDevice, StartsClosedDeadDisabledUnwatchedWithEmptyPortAndOneSecondTimeout)
{
    TestDevice device;
    EXPECT_EQ(device.GetName(), "ALTIVEX");
    EXPECT_EQ(device.IsOpen(), 0);
    EXPECT_EQ(device.IsAlive(), 0);
    EXPECT_EQ(device.IsEnabled(), 0);
    EXPECT_EQ(device.IsWatched(), 0);
    EXPECT_EQ(device.GetPort(), "");
    EXPECT_EQ(device.GetBaud(), "");
    // 1000 ms is the data time-out that the alive rule below is measured against.
    EXPECT_EQ(device.GetTimeout(), 1000u);
    EXPECT_FALSE(device.UsesMasterConfig());
    EXPECT_FALSE(device.HookQuery());
    EXPECT_EQ(device.HookAction(), 0);
}

TEST(CDevice, SettersOnAnOpenPortThrowTheirTextAndKeepTheOldValue)
{
    struct Case {
        const char* name;
        std::function<void(CDevice&, const std::string&)> set;
        std::function<std::string(const CDevice&)> get;
        const char* text;
    };
    // The texts are exact and not uniform: data bits and stop bits throw the port text, parity a
    // shorter one, and details 0 and 3 throw the texts of baud and parity.
    const Case cases[] = {
        {"port", [](CDevice& d, const std::string& v) { d.SetPortName(v); }, [](const CDevice& d) { return d.GetPort(); },
         "Master Device Parsing Exception while setting Serial Port"},
        {"baud", [](CDevice& d, const std::string& v) { d.SetBaud(v); }, [](const CDevice& d) { return d.GetBaud(); },
         "Master Device Parsing Exception while setting Serial Baud Rate"},
        {"data bits", [](CDevice& d, const std::string& v) { d.SetDataBits(v); },
         [](const CDevice& d) { return d.GetDataBits(); }, "Master Device Parsing Exception while setting Serial Port"},
        {"stop bits", [](CDevice& d, const std::string& v) { d.SetStopBits(v); },
         [](const CDevice& d) { return d.GetStopBits(); }, "Master Device Parsing Exception while setting Serial Port"},
        {"parity", [](CDevice& d, const std::string& v) { d.SetParity(v); }, [](const CDevice& d) { return d.GetParity(); },
         "Exception while setting Serial Port"},
        {"detail 0 (baud)", [](CDevice& d, const std::string& v) { d.SetDetail(0, v); },
         [](const CDevice& d) { return d.GetDetail(0); }, "Master Device Parsing Exception while setting Serial Baud Rate"},
        {"detail 3 (parity)", [](CDevice& d, const std::string& v) { d.SetDetail(3, v); },
         [](const CDevice& d) { return d.GetDetail(3); }, "Exception while setting Serial Port"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDevice device;
        // A value set while closed is kept; once open the same setter throws and the old value
        // stays; after closing it takes again.
        c.set(device, "before");
        ASSERT_EQ(c.get(device), "before");
        ASSERT_EQ(device.Open(), 1);
        EXPECT_EQ(Thrown([&] { c.set(device, "after"); }), c.text);
        EXPECT_EQ(c.get(device), "before");
        ASSERT_EQ(device.Close(), 1);
        c.set(device, "after");
        EXPECT_EQ(c.get(device), "after");
    }
}

TEST(CDevice, DetailsByIndexAndTheirRange)
{
    TestDevice device;
    // Details 0 to 3 are baud, data bits, stop bits and parity; detail 2 is read both ways to show
    // it is the stop bits.
    device.SetDetail(0, "9600");
    device.SetDetail(1, "7");
    device.SetDetail(2, "2");
    device.SetDetail(3, "E");
    EXPECT_EQ(device.GetBaud(), "9600");
    EXPECT_EQ(device.GetDataBits(), "7");
    EXPECT_EQ(device.GetDetail(2), "2");
    EXPECT_EQ(device.GetStopBits(), "2");
    EXPECT_EQ(device.GetParity(), "E");
    // -1 and 4 lie just outside 0 to 3; setting and getting both throw the same detail text.
    for (int index : {-1, 4}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(Thrown([&] { device.SetDetail(index, "x"); }), "Exception while setting Serial Port Detail.");
        EXPECT_EQ(Thrown([&] { (void)device.GetDetail(index); }), "Exception while setting Serial Port Detail.");
    }
}

TEST(CDevice, LastSeenMarksAliveOnlyWithinTheDataTimeout)
{
    InjectedTick tick;
    struct Case {
        const char* name;
        uint32_t now;
        uint32_t seenAgo;  // ms before now
        int alive;
    };
    // Alive means now minus last seen, in unsigned 32-bit arithmetic, is under 1000: at now 5,
    // seen 10 ms ago is 0xFFFFFFFB, and 5 minus that wraps to 10, which is alive.
    const Case cases[] = {
        {"now", 500000, 0, 1},
        {"999 ms ago", 500000, 999, 1},
        {"1000 ms ago", 500000, 1000, 0},
        {"2000 ms ago", 500000, 2000, 0},
        {"10 ms ago, across the tick count's wrap", 5, 10, 1},
        {"2000 ms ago, across the wrap", 5, 2000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tick.Set(c.now);
        TestDevice device;
        device.SetLastSeen(c.now - c.seenAgo);
        EXPECT_EQ(device.IsAlive(), c.alive);
        EXPECT_EQ(device.GetLastSeen(), c.now - c.seenAgo);
    }
    // An old tick leaves an alive device alive: only the registry's check clears it.
    TestDevice device;
    device.SetLastSeen(tick.Get());
    device.SetLastSeen(tick.Get() - 2000);
    EXPECT_EQ(device.IsAlive(), 1);
}

TEST(CDevice, ThePortNumberIsTheNumberAfterTheFirstThreeCharacters)
{
    const struct {
        const char* port;
        int number;
    } cases[] = {
        {"COM4", 4},
        {"COM12", 12},
        {"com7", 7},
        {"OFF", 0},
        {"COM", 0},
        {"", 0},
        {"COMx", 0},
        {"COM99999999999999999999", INT_MAX},  // too long for an int: no overflow
    };
    // "OFF" and "COM" have nothing after three characters and "COMx" has no digit, so each gives
    // 0; a number after "com" is read the same as after "COM".
    for (const auto& c : cases)
        EXPECT_EQ(CDevice::PortNumberOf(c.port), c.number) << c.port;
}

TEST(CDevice, OpenAndCloseCallTheDeviceOnlyWhenTheStateChanges)
{
    TestDevice device;
    // Closing a device that is already closed returns 1 without calling DoClose.
    EXPECT_EQ(device.Close(), 1);
    EXPECT_EQ(device.closes, 0);

    device.openSucceeds = false;
    EXPECT_EQ(device.Open(), 0);
    EXPECT_EQ(device.IsOpen(), 0);

    device.openSucceeds = true;
    EXPECT_EQ(device.Open(), 1);
    // The second Open finds the device open and returns 1 without calling DoOpen, so the two
    // counted opens are the failed one and the first successful one.
    EXPECT_EQ(device.Open(), 1);
    EXPECT_EQ(device.opens, 2);

    device.closeSucceeds = false;
    // A failed close returns 0 and leaves the device open.
    EXPECT_EQ(device.Close(), 0);
    EXPECT_EQ(device.IsOpen(), 1);
    device.closeSucceeds = true;
    EXPECT_EQ(device.Close(), 1);
    EXPECT_EQ(device.closes, 2);
}

TEST(CDevice, OpenAndCloseFromTwoThreadsRunOneAfterTheOther)
{
    // The device's own open and close are never inside each other.
    class Slow : public TestDevice {
    public:
        // Both overrides go through Enter, so an open running inside a close, or the other way
        // round, sets overlapped.
        int DoOpen() override { return Enter(); }
        int DoClose() override { return Enter(); }
        int Enter()
        {
            // exchange both marks the call as inside and reports whether another call already was;
            // the yield widens the window in which an overlap would show.
            if (inside.exchange(true))
                overlapped = true;
            std::this_thread::yield();
            inside = false;
            return 1;
        }
        std::atomic<bool> inside{false};
        std::atomic<bool> overlapped{false};
    } device;
    // 2000 opens on one thread race 2000 closes on this one, enough calls for an unguarded overlap
    // to be caught.
    std::thread opener([&] {
        for (int i = 0; i < 2000; ++i)
            device.Open();
    });
    for (int i = 0; i < 2000; ++i)
        device.Close();
    opener.join();
    EXPECT_FALSE(device.overlapped);
}

TEST(CMasterDevice, DefaultRecordBecomesEnabledPortTexts)
{
    RecordDevice device;
    // Empty until ApplySettings copies the name from the default record.
    EXPECT_EQ(device.GetName(), "");
    EXPECT_EQ(device.ApplySettings(), 1);
    EXPECT_EQ(device.GetName(), "ALTIVEX");
    EXPECT_EQ(device.IsEnabled(), 1);
    EXPECT_TRUE(device.IsOn());
    // The default record gives port OFF at 19200 8N1.
    EXPECT_EQ(device.GetPort(), "OFF");
    EXPECT_EQ(device.GetBaud(), "19200");
    EXPECT_EQ(device.GetDataBits(), "8");
    EXPECT_EQ(device.GetStopBits(), "1");
    EXPECT_EQ(device.GetParity(), "N");

    // A device that does not take its port from the record is only named and enabled.
    RecordDevice own(false);
    // In a device keeping its own settings, ApplySettings names and enables it but sets no port
    // text.
    own.ApplySettings();
    EXPECT_EQ(own.IsEnabled(), 1);
    EXPECT_EQ(own.GetPort(), "");
}

TEST(CMasterDevice, RecordDecidesAndItsSettersOnlyCheck)
{
    RecordDevice device;
    // off set to 1 disables the device and makes IsOn false, while the port texts still come from
    // the record.
    device.Settings().off = 1;
    device.Settings().port = "COM4";
    device.Settings().baud = 9600;
    device.Settings().parity = 'E';
    device.ApplySettings();
    EXPECT_EQ(device.IsEnabled(), 0);
    EXPECT_FALSE(device.IsOn());
    EXPECT_EQ(device.GetPort(), "COM4");
    EXPECT_EQ(device.GetBaud(), "9600");
    EXPECT_EQ(device.GetParity(), "E");

    // The record decides: these setters keep the record's texts, and only an empty port name is
    // refused, with its own text.
    device.SetPortName("COM7");
    device.SetBaud("4800");
    device.SetDetail(3, "O");
    EXPECT_EQ(device.GetPort(), "COM4");
    EXPECT_EQ(device.GetBaud(), "9600");
    EXPECT_EQ(device.GetParity(), "E");
    EXPECT_EQ(Thrown([&] { device.SetPortName(""); }), "Master Device COM Port Exception while setting Serial Port");
}

TEST(CMasterDevice, EmptyRecordFieldsThrowTheirTexts)
{
    RecordDevice device;
    EXPECT_EQ(device.GetSettingsPort(), "OFF");
    EXPECT_EQ(device.GetSettingsParity(), "N");
    // An empty port field throws from the getter and from ApplyConfig alike; a parity of 0 throws
    // its own text, while a baud of -1 is simply written out.
    device.Settings().port.clear();
    EXPECT_EQ(Thrown([&] { (void)device.GetSettingsPort(); }), "Master COM Port Exception");
    EXPECT_EQ(Thrown([&] { device.ApplyConfig(); }), "Master COM Port Exception");
    device.Settings().parity = 0;
    EXPECT_EQ(Thrown([&] { (void)device.GetSettingsParity(); }), "Master COM Parity Exception");
    device.Settings().baud = -1;
    EXPECT_EQ(device.GetSettingsBaud(), "-1");
}

TEST(CMasterDevice, ApplyingToAnOpenDeviceThrowsAfterEnablingAndNaming)
{
    RecordDevice device;
    ASSERT_EQ(device.Open(), 1);
    // ApplyConfig enables and names the device before it finds the port open and throws, so those
    // two changes stay while the port text stays empty.
    EXPECT_EQ(Thrown([&] { device.ApplyConfig(); }), "Master Device Parsing Exception while setting Serial Port");
    EXPECT_EQ(device.IsEnabled(), 1);
    EXPECT_EQ(device.GetName(), "ALTIVEX");
    EXPECT_EQ(device.GetPort(), "");
}

TEST(CCameraMem, CreatesAZeroedBlockWhoseMutexIsFreeAfterwards)
{
    CCameraMem memory;
    EXPECT_EQ(memory.GetView(), nullptr);
    // The block comes back zero-filled and is the same pointer GetView then returns.
    auto* view = static_cast<unsigned char*>(memory.Create(256));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(memory.GetView(), view);
    EXPECT_EQ(memory.GetSize(), 256);
    EXPECT_EQ(view[0], 0);
    EXPECT_EQ(view[255], 0);
    EXPECT_EQ(memory.Create(256), nullptr);  // once per object

    // The creator let go of the mutex, so another thread takes it; it then waits for this one.
    std::atomic<bool> taken{false};
    memory.Lock();
    std::thread other([&] {
        CCameraMem second;
        ASSERT_NE(second.Create(256), nullptr);
        second.Lock();
        taken = true;
        second.Unlock();
    });
    // After 20 ms the other thread still has not set taken, since its Lock waits on the lock held
    // here; the Unlock below lets it through.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(taken);
    memory.Unlock();
    other.join();
    EXPECT_TRUE(taken);

    CCameraMem none;
    // A size of zero makes no block.
    EXPECT_EQ(none.Create(0), nullptr);
}
