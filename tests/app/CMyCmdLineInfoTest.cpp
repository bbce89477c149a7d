/*
 * Checks how CMyCmdLineInfo, run through theApp.ParseCommandLine, turns command-line parameters
 * into theApp's switch flags. The fixture saves the flags before each test and writes them back
 * after it. Parse presets the flags, installs the parameters, parses them and reads the flags
 * back, so every case starts from a known state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CMyCmdLineInfo.h"
#include "app/CVelmoraApp.h"
#include "platform/ui/CWinApp.h"

namespace {

// The flags the command line sets, in one comparable record.
struct Flags {
    // Kept as int so cases are written as plain numbers and the defaulted == compares all nine at
    // once.
    int L, NS, OFF, ACC, ACM, ACS, FLCM, DEBUG, InputMode;
    bool operator==(const Flags&) const = default;
};

Flags Take()
{
    return {theApp.m_cmdL, theApp.m_cmdNS, theApp.m_cmdOFF, theApp.m_cmdACC, theApp.m_cmdACM,
            theApp.m_cmdACS, theApp.m_cmdFLCM, theApp.m_cmdDEBUG, theApp.InputMode};
}

void Put(const Flags& f)
{
    // Each switch flag is stored as uint8_t in theApp, so only the low byte is kept; that is
    // enough for the 0 and 1 the tests use.
    theApp.m_cmdL = static_cast<uint8_t>(f.L);
    theApp.m_cmdNS = static_cast<uint8_t>(f.NS);
    theApp.m_cmdOFF = static_cast<uint8_t>(f.OFF);
    theApp.m_cmdACC = static_cast<uint8_t>(f.ACC);
    theApp.m_cmdACM = static_cast<uint8_t>(f.ACM);
    theApp.m_cmdACS = static_cast<uint8_t>(f.ACS);
    theApp.m_cmdFLCM = static_cast<uint8_t>(f.FLCM);
    theApp.m_cmdDEBUG = static_cast<uint8_t>(f.DEBUG);
    theApp.InputMode = f.InputMode;
}

// The start values InitInstance sets before the command line is parsed; touch input taken
// from the configuration.
constexpr Flags kStart{0, 1, 0, 0, 0, 0, 0, 1, INPUT_TOUCH};

// Returns a copy of f with one member changed through the member pointer. For example,
// With(cleared, &Flags::ACC, 1) is cleared with ACC set to 1.
Flags With(Flags f, int Flags::*member, int value)
{
    f.*member = value;
    return f;
}

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override { m_saved = Take(); }
    void TearDown() override { Put(m_saved); }

    // The parameters as the framework splits them from the process's command line.
    static Flags Parse(const std::vector<std::string>& params, const Flags& start = kStart)
    {
        Put(start);
        theApp.SetCommandLine(params);
        CMyCmdLineInfo info;
        theApp.ParseCommandLine(info);
        // Clears the parameters again, so later code that parses the command line sees none.
        theApp.SetCommandLine({});
        return Take();
    }

private:
    Flags m_saved{};
};

TEST_F(CommandLine, EachSwitchSetsItsFlag)
{
    const Flags cleared{0, 0, 0, 0, 0, 0, 0, 0, INPUT_TOUCH};
    struct Case {
        std::vector<std::string> params;
        Flags start;
        Flags expected;
    };
    // Either prefix and any letter case work. A recognised name followed by text with a '-' clears
    // its flag (/ACC-, /accx-y, /ACS-OFF), a shortened name such as /FLC matches nothing, and with
    // TOUCH and KEYPAD both given the later one wins.
    const Case cases[] = {
        {{"/L"}, cleared, With(cleared, &Flags::L, 1)},
        {{"-ns"}, cleared, With(cleared, &Flags::NS, 1)},
        {{"/Off"}, cleared, With(cleared, &Flags::OFF, 1)},
        {{"/acc"}, cleared, With(cleared, &Flags::ACC, 1)},
        {{"-ACCURATE"}, cleared, With(cleared, &Flags::ACC, 1)},
        {{"/ACC-"}, With(cleared, &Flags::ACC, 1), cleared},
        {{"/accx-y"}, With(cleared, &Flags::ACC, 1), cleared},
        {{"/ACM1"}, cleared, With(cleared, &Flags::ACM, 1)},
        {{"-acm-"}, With(cleared, &Flags::ACM, 1), cleared},
        {{"/ACS"}, cleared, With(cleared, &Flags::ACS, 1)},
        {{"/ACS-OFF"}, With(cleared, &Flags::ACS, 1), cleared},
        {{"/flcm"}, cleared, With(cleared, &Flags::FLCM, 1)},
        {{"/FLCM-"}, With(cleared, &Flags::FLCM, 1), cleared},
        {{"/FLC"}, cleared, cleared},
        {{"/keypad"}, cleared, With(cleared, &Flags::InputMode, INPUT_KEYPAD)},
        {{"-Touch"}, With(cleared, &Flags::InputMode, INPUT_KEYPAD), cleared},
        {{"/TOUCH", "/KEYPAD"}, cleared, With(cleared, &Flags::InputMode, INPUT_KEYPAD)},
        {{"/debug"}, cleared, With(cleared, &Flags::DEBUG, 1)},
        // Not switches, or switches nobody knows: nothing changes.
        {{"NS", "job12.job", "C:\\Jobs\\12.job"}, cleared, cleared},
        {{"/NSX", "/LL", "/", "-"}, cleared, cleared},
    };
    for (const Case& c : cases) {
        std::string name;
        for (const std::string& p : c.params)
            name += p + " ";
        EXPECT_EQ(Parse(c.params, c.start), c.expected) << name;
    }
}

TEST_F(CommandLine, NsIsAlreadySetAtStartSoTheSwitchChangesNothing)
{
    // kStart already has NS at 1, so /ns leaves the record equal to the start, just as an empty
    // parameter list does.
    EXPECT_EQ(Parse({"/ns"}), kStart);
    EXPECT_EQ(Parse({}), kStart);
}

}  // namespace
