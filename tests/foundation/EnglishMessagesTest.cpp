/*
 * Checks resources/ENGLISH.MSG against the program's code. One test loads each section named in
 * g_MsgSectionNames. Another scans the source folders for message lookups written with a literal
 * section and number and checks that each has a text. A third reads the raw file for a number
 * given twice in one section, and a fourth pins the exact words of numbered texts to what their
 * callers mean. The last runs the scanner on a small fixture to show which forms of lookup it
 * finds and which it passes over. A missing text shows as a Get result equal to the placeholder
 * @[section:number].
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>

#include "foundation/SMsg.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/WinPath.h"
#include "tests/support/MessageLookups.h"
#include "tests/support/SourceDir.h"
#include "tests/support/TempDrive.h"

namespace {

// The folders whose code shows texts: the program's and the utility library's.
const std::vector<std::string> kProgramFolders = {"foundation", "ui",       "app",   "devices",
                                                  "guidance",   "view",     "flow",  "flowsetup",
                                                  "logging",    "telemetry", "cv_util1"};

std::string EnglishFile()
{
    // The English file is read from the source tree's resources folder, in the path form that
    // plat::WindowsPath gives.
    return plat::WindowsPath((SourceDir() / "resources" / "ENGLISH.MSG").string());
}

TEST(EnglishMessages, EverySectionHasItsExactHeader)
{
    SMsg msg;
    msg.SetSectionNames(g_MsgSectionNames);
    // g_MsgSectionNames ends with a row whose name is null, and LoadSection must return 0 for
    // every section the table names.
    for (const MSGSECTIONNAME* row = g_MsgSectionNames; row->name; ++row)
        EXPECT_EQ(msg.LoadSection(EnglishFile(), "", row->section, false), 0) << row->name;
}

TEST(EnglishMessages, EveryLiteralLookupInTheSourcesHasItsText)
{
    MessageLookupScanner scanner;
    // Only kProgramFolders are scanned, so a lookup in any other folder goes unchecked.
    scanner.ScanFolders(SourceDir(), kProgramFolders);
    // A section name the scanner does not know cannot be looked up, so it is reported at its file
    // and line instead.
    for (const UnknownSectionName& bad : scanner.UnknownNames())
        ADD_FAILURE() << bad.file << ":" << bad.line << ": no message section is called " << bad.name;

    SMsg msg;
    msg.SetSectionNames(g_MsgSectionNames);
    msg.SetFileName(EnglishFile());
    for (const MessageLookup& lookup : scanner.Lookups()) {
        // Get gives back this placeholder when a pair has no text, which
        // TheScanFindsEveryFormOfLookup relies on as well. For section 17, number 30601, the
        // placeholder is @[17:30601].
        const std::string placeholder = plat::Format("@[%u:%u]", lookup.section, lookup.number);
        EXPECT_NE(msg.Get(lookup.section, lookup.number), placeholder)
            << lookup.file << ":" << lookup.line << ": " << lookup.form << " has no text in resources/ENGLISH.MSG";
    }
}

// Two texts under one number in a section: one of their callers reads the other's words.
TEST(EnglishMessages, NoNumberIsGivenTwoTextsInASection)
{
    // The file is read as raw lines rather than through SMsg, so every duplicate is seen, not just
    // the one a lookup would return.
    std::ifstream file(SourceDir() / "resources" / "ENGLISH.MSG");
    ASSERT_TRUE(file) << "resources/ENGLISH.MSG";
    std::set<std::pair<std::string, long>> seen;
    std::string section, line;
    for (int lineNo = 1; std::getline(file, line); ++lineNo) {
        if (line.starts_with("[")) {
            // The section is kept with its brackets, such as [PROMPT]. A line with no closing
            // bracket gives an empty name, since npos + 1 wraps to 0.
            section = line.substr(0, line.find(']') + 1);
            continue;
        }
        char* end = nullptr;
        const long number = std::strtol(line.c_str(), &end, 10);
        // Only lines that start with a number directly followed by a comma are texts. For 30601,
        // 0, "a" the number is 30601 and end stops at the comma; headers, blank lines and anything
        // else are skipped.
        if (end == line.c_str() || *end != ',')
            continue;
        // emplace's second is false when this section and number were already seen, and the
        // message gives the line of the second text.
        EXPECT_TRUE(seen.emplace(section, number).second)
            << "ENGLISH.MSG:" << lineNo << ": " << section << " " << number << " is given a second text";
    }
}

// The texts the program's own English gives to messages known only by their number: each says
// what its caller means by it. A row is the caller's meaning and the text the pilot reads.
TEST(EnglishMessages, EachNumberedTextSaysWhatItsCallerMeans)
{
    // meaning is printed only on failure, to say which caller would read the wrong words.
    struct Row {
        MSGSECTION section;
        uint16_t number;
        const char* meaning;
        const char* text;
    };
    const Row rows[] = {
        // Units and small words.
        {MSG_MAIN, 1, "nothing to show (an empty state line)", ""},
        {MSG_MAIN, 1021, "a setting is on", "YES"},
        {MSG_MAIN, 1022, "a setting is off", "NO"},
        {MSG_MAIN, 1400, "byte count in thousands", "KB"},
        {MSG_MAIN, 1401, "byte count in millions", "MB"},
        {MSG_MAIN, 1402, "byte count in thousands of millions", "GB"},
        {MSG_MAIN, 1403, "byte count below a thousand", "Bytes"},
        {MSG_MAIN, 1111, "area in acres", "Acres"},
        {MSG_MAIN, 1114, "area in hectares", "Hectares"},
        {MSG_MAIN, 1261, "speed in miles per hour", "MPH"},
        {MSG_MAIN, 1272, "speed in knots", "Knots"},
        {MSG_MAIN, 1281, "speed in kilometres per hour", "KPH"},
        // The map view's buttons, caption and state line.
        {MSG_VIEW, 2001, "the button that opens the menus", "MENU"},
        {MSG_VIEW, 2003, "the zoom-pan button", "ZOOM PAN"},
        {MSG_VIEW, 2004, "the mark button", "MARK"},
        {MSG_VIEW, 2006, "the step-right button", "STEP RIGHT"},
        {MSG_VIEW, 2007, "the step-left button", "STEP LEFT"},
        {MSG_VIEW, 2008, "the navigation-mode button", "NAV"},
        {MSG_VIEW, 2021, "the swath button while a point is captured (with its letter)", "Point"},
        {MSG_VIEW, 2022, "the swath button that steps one swath left", "Step Left"},
        {MSG_VIEW, 2023, "the swath button that steps one swath right", "Step Right"},
        {MSG_VIEW, 2122, "the caption's job, with its number", "Job"},
        {MSG_VIEW, 2440, "the caption without a job number", "No Job"},
        {MSG_VIEW, 2370, "liquid: spray on and product flowing", "SPRAYING"},
        {MSG_VIEW, 2375, "liquid: spray on, nothing flowing", "NO FLOW"},
        {MSG_VIEW, 2380, "dry: spread on and product flowing", "SPREADING"},
        {MSG_VIEW, 2381, "dry: nothing spreading", "BOOM OFF"},
        {MSG_VIEW, 2382, "a controller is set but gives no data", "NO CTLR"},
        // The information panel.
        {MSG_INFO, 4001, "a point being captured (with its letter)", "Pt"},
        {MSG_INFO, 4201, "no GPS fix to capture with", "No GPS"},
        // The flight log.
        {MSG_LOG, 5414, "a flight log was opened", "The flight log was opened"},
        {MSG_LOG, 5416, "the flight log was closed", "The flight log was closed"},
        {MSG_LOG, 5418, "logging resumed in a mark's log", "Logging resumed in the mark's flight log"},
        {MSG_LOG, 5601, "no GPS time to name a log by (also the controller without a fix)", "<No GPS Time>"},
        {MSG_LOG, 5603, "the log disk is low or full", "<Low Disk Space>"},
        {MSG_LOG, 5605, "the log folder is missing", "<No Log Folder>"},
        {MSG_LOG, 5607, "the log folder cannot be reached", "<Folder Not Accessible>"},
        {MSG_LOG, 5608, "the log folder gave an error", "<Folder Error>"},
        {MSG_LOG, 5609, "another log error, with its code", "<Log Error %d>"},
        {MSG_LOG, 5851, "low disk space stopped logging", "Disk space low: logging stopped"},
        {MSG_LOG, 5853, "low disk space keeps a log from starting", "Disk space low: no log can be started"},
        {MSG_LOG, 5855, "a full disk stopped logging", "Disk full: logging stopped"},
        {MSG_LOG, 5857, "a full disk keeps a log from starting", "Disk full: no log can be started"},
        {MSG_LOG, 5861, "a missing log folder keeps a log from starting", "Log folder missing: no log can be started"},
        {MSG_LOG, 5868, "another disk error keeps a log from starting", "Log disk error %d: no log can be started"},
        // The flow controller's caption words and states.
        {MSG_FLOW, 6101, "liquid product", "Liquid"},
        {MSG_FLOW, 6102, "dry product", "Dry"},
        {MSG_FLOW, 6201, "the boom mode's label", "Boom"},
        {MSG_FLOW, 6220, "the whole boom sprays", "Full"},
        {MSG_FLOW, 6222, "the left half sprays", "Left"},
        {MSG_FLOW, 6224, "the right half sprays", "Right"},
        {MSG_FLOW, 6390, "no data from the controller, with a fix", "No Flow Controller Data"},
        {MSG_FLOW, 6399, "the controller is still being detected", "System Detecting Flow Controller ..."},
        {MSG_FLOW, 6308, "no second-generation controller found", "RV2 Not Detected"},
        {MSG_FLOW, 6800, "no control type to show", "----"},
        {MSG_FLOW, 6801, "the boom switches itself", "AUTO BOOM"},
        {MSG_FLOW, 6803, "no control", "OFF"},
        {MSG_FLOW, 6805, "flow watched, not controlled", "MONITOR"},
        {MSG_FLOW, 6808, "one rate everywhere", "CONST RATE"},
        {MSG_FLOW, 6810, "one rate inside the polygons", "CONST RATE POLY"},
        {MSG_FLOW, 6812, "the rate from the prescription map", "VAR RATE"},
        {MSG_FLOW, 6814, "two rates from the prescription map", "DUAL VAR RATE"},
        {MSG_FLOW, 6902, "half the boom is switched off", "HALF BOOM"},
        // Prescription maps.
        {MSG_PMAP, 7301, "a map is being loaded, with its name", "Loading prescription map %s"},
        {MSG_PMAP, 7320, "the map's product does not suit the controller",
         "This map does not suit the controller's product: it is not used"},
        // Prompts and notices.
        {MSG_PROMPT, 30000, "wait while settings are saved or a controller resets", "Please wait..."},
        {MSG_PROMPT, 30001, "the About box's title", "Velmora Aerial Guidance"},
        {MSG_PROMPT, 30002, "the About box's notice", "Copyright protected. All rights reserved."},
        {MSG_PROMPT, 30003, "the About box's company", "Corvane"},
        {MSG_PROMPT, 30011, "the window title with the version", "Velmora Version %s"},
        {MSG_PROMPT, 30031, "the waypoint file's header, then its date", "Velmora waypoints saved "},
        {MSG_PROMPT, 30040, "the coverage store is nearly full", "The coverage memory is nearly full"},
        {MSG_PROMPT, 30051, "this pattern waits for point C", "This pattern needs point C: press A/B at the far edge"},
        {MSG_PROMPT, 30110, "no settings file, none restored", "Settings file missing: default settings in use"},
        {MSG_PROMPT, 30120, "the settings came back from the backup", "Settings restored from the backup file"},
        {MSG_PROMPT, 30410, "the boundary's point count", "Boundary points: %d"},
        {MSG_PROMPT, 30416, "the boundary holds no more points", "Boundary full: no more points can be added"},
        {MSG_PROMPT, 30420, "an error of no known kind (a job that did not open, a log notice)", "Unknown error"},
        {MSG_PROMPT, 30428, "memory ran out (coverage full, a job too large)", "Out of memory"},
        {MSG_PROMPT, 30721, "the job was not saved", "The job could not be saved"},
        {MSG_PROMPT, 30724, "a polygon had more corners than are kept", "A job polygon has too many corners: it was cut"},
        {MSG_PROMPT, 30800, "the question before deleting, with what", "Delete %s?"},
        {MSG_PROMPT, 30810, "what is deleted: the logs", "all flight logs"},
        {MSG_PROMPT, 30812, "what is deleted: the marks", "all marks"},
        {MSG_PROMPT, 30814, "what is deleted: the waypoints", "all waypoints"},
        {MSG_PROMPT, 30816, "what is deleted: the jobs", "all jobs"},
        {MSG_PROMPT, 30820, "what is deleted: the missions", "all missions"},
        {MSG_PROMPT, 30824, "what is deleted: everything", "all data"},
        {MSG_PROMPT, 30850, "reset the modem's total byte count", "Reset the total modem data sent to 0?"},
        {MSG_PROMPT, 30851, "reset the modem's current byte count", "Reset the current modem data sent to 0?"},
        {MSG_PROMPT, 30852, "the simulator holds the port the modem needs",
         "The external GPS simulator uses the auxiliary port. Free the port for the satellite modem?"},
        {MSG_PROMPT, 30876, "a swath key with no engaged pattern", "No engaged pattern: capture the A/B line first"},
        {MSG_PROMPT, 30880, "a new A/B line starts", "New A/B line: press A/B at point A"},
        {MSG_PROMPT, 30894, "no pass flies the swath asked for", "No pass of this pattern flies that swath"},
        {MSG_PROMPT, 30900, "the target was reached", "Target reached"},
        {MSG_PROMPT, 30904, "there is no next target", "No further target"},
        {MSG_PROMPT, 30910, "the typed-in target was reached", "Entered target reached"},
        {MSG_PROMPT, 30912, "the pattern's start was reached", "Pattern start reached: guidance on"},
        {MSG_PROMPT, 30916, "no last pattern is kept", "No last pattern to fly to"},
        {MSG_PROMPT, 30918, "the last pattern's points are unusable", "The last pattern has no usable A/B points"},
        {MSG_PROMPT, 30920, "the next target is set", "Next target"},
        {MSG_PROMPT, 30930, "the next waypoint is set", "Next waypoint"},
        {MSG_PROMPT, 30934, "the route's last waypoint was reached", "Last waypoint of the route reached"},
        {MSG_PROMPT, 30940, "guidance to the pattern's start", "Flying to the pattern start"},
        {MSG_PROMPT, 30950, "a multi-field pattern waits for A and B of a field",
         "Field %d of %d: press A/B at points A and B"},
        {MSG_PROMPT, 31300, "a job's gate profile is ignored while a map's is in use",
         "Job gate profile ignored: the map's profile is in use"},
        {MSG_PROMPT, 31301, "a map's gate profile record ended early", "The map's gate profile is incomplete"},
        {MSG_PROMPT, 31302, "a job's gate profile block ended early", "The job's gate profile is incomplete"},
        {MSG_PROMPT, 31310, "a notice of no known kind", "Notice"},
        {MSG_PROMPT, 31315, "a gate profile was loaded", "Gate profile loaded"},
        {MSG_PROMPT, 31316, "the gate controller acknowledged its configuration",
         "The controller accepted the configuration"},
        {MSG_PROMPT, 31317, "the gate controller acknowledged a profile's cancel",
         "The controller cancelled the gate profile"},
        {MSG_PROMPT, 31330, "a log action with no log open", "No flight log is open"},
        {MSG_PROMPT, 31701, "the pilot did not choose RUN: the program closes", "Velmora is closing: RUN was not chosen"},
        // Lists.
        {MSG_SVLDIALOG, 20501, "the unsprayed swath list's title", "Swaths Not Sprayed"},
        {MSG_SVLDIALOG, 20510, "the unsprayed swath list's heading", "Swaths not yet sprayed:"},
        {MSG_SVLDIALOG, 20531, "every swath was sprayed", "Every swath has been sprayed."},
    };
    // Every row is looked up in the real English file and must match its text exactly, including
    // the empty text of MSG_MAIN 1.
    SMsg msg;
    msg.SetSectionNames(g_MsgSectionNames);
    msg.SetFileName(EnglishFile());
    for (const Row& r : rows)
        EXPECT_EQ(msg.Get(r.section, r.number), r.text) << r.section << "/" << r.number << ", " << r.meaning;
}

TEST(EnglishMessages, TheScanFindsEveryFormOfLookup)
{
    const std::string source = R"(
        label = g_MsgTable.Get(MSG_PROMPT, 30601);
        caption = pMsgTable->Get(17, 30602u);
        title = theApp.Messages().Get(MSG_BUTTONS,
                                     18000);
        text = g_MsgTable.Get(
            MSG_RV2, 5);
        const SVLFocusEntry table[] = {
            {&m_pattern, 1001, SMsg::Key(MSG_BUTTONS, 18005)},
            {&m_swath, 1002, MSG_BUTTONS << 16 | 18010},
            {&m_log, 1003, (MSG_SETUP << 16) | 7},
            {&m_flow, 1004, SMsg::Key(9, 3)},
        };
        SetWindowText(g_MsgTable.GetPacked(0x00130001));
        SetWindowText(g_MsgTable.GetPacked(1245185));
        // Not lookups: no section, a receiver that is no message table, a computed number.
        safe.Get(out, INFINITE);
        settings.Get(3, 4);
        g_MsgTable.Get(section, number);
        g_MsgTable.Get(MSG_FLOW, base + 1);
        word = (high << 16) | 5;
        Key(1, 2);
        misspelt = g_MsgTable.Get(MSG_PROMPTS, 1);
    )";
    MessageLookupScanner scanner;
    // The file name given here is reported with each lookup and each unknown name.
    scanner.ScanText(source, "fixture.cpp");
    std::set<std::pair<int, int>> found;
    for (const MessageLookup& lookup : scanner.Lookups())
        found.insert({lookup.section, lookup.number});
    // MSG_PROMPT, MSG_BUTTONS, MSG_RV2 and MSG_SETUP resolve to 17, 19, 22 and 1. {19, 1} is
    // written twice, but the set keeps one copy.
    const std::set<std::pair<int, int>> expected = {{17, 30601}, {17, 30602}, {19, 18000}, {22, 5},
                                                    {19, 18005}, {19, 18010}, {1, 7},      {9, 3},
                                                    {19, 1},     {19, 1}};
    EXPECT_EQ(found, expected);
    // There are ten lookups, one more than the distinct pairs, because both packed forms are kept.
    EXPECT_EQ(scanner.Lookups().size(), 10u);
    ASSERT_EQ(scanner.UnknownNames().size(), 1u);
    EXPECT_EQ(scanner.UnknownNames()[0].name, "MSG_PROMPTS");
    EXPECT_EQ(scanner.UnknownNames()[0].line, 23);
    ASSERT_GE(scanner.Lookups().size(), 3u);
    EXPECT_EQ(scanner.Lookups()[2].line, 4);

    // Checked against a message file, only the missing pairs fail.
    TempDrive drive;
    // The temp file has a text for every pair except {22, 5}, because its [RV2] section is empty.
    TempDrive::Write(drive.OnC("ENGLISH.MSG"), "[SETUP]\n7, 0, \"seven\"\n[PROMPT]\n30601, 0, \"a\"\n"
                                               "30602, 0, \"b\"\n[BUTTONS]\n1, 0, \"c\"\n18000,0,\"d\"\n"
                                               "18005,0,\"e\"\n18010,0,\"f\"\n[FLOW]\n3,0,\"g\"\n[RV2]\n");
    SMsg msg;
    msg.SetSectionNames(g_MsgSectionNames);
    std::set<std::pair<int, int>> missing;
    for (const MessageLookup& lookup : scanner.Lookups())
        if (msg.Get(lookup.section, lookup.number) == plat::Format("@[%u:%u]", lookup.section, lookup.number))
            missing.insert({lookup.section, lookup.number});
    EXPECT_EQ(missing, (std::set<std::pair<int, int>>{{22, 5}}));
}

}  // namespace
