#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "foundation/SMsg.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/WinPath.h"
#include "tests/support/MessageLookups.h"
#include "tests/support/TempDrive.h"

namespace {

// The folders whose code shows texts: the program's and the utility library's.
const std::vector<std::string> kProgramFolders = {"foundation", "ui",       "app",   "devices",
                                                  "guidance",   "view",     "flow",  "flowsetup",
                                                  "logging",    "telemetry", "cv_util1"};

std::filesystem::path SourceDir()
{
    const char* dir = std::getenv("VELMORA_SOURCE_DIR");
    return dir ? dir : VELMORA_TEST_SOURCE_DIR;
}

std::string EnglishFile()
{
    return plat::WindowsPath((SourceDir() / "resources" / "ENGLISH.MSG").string());
}

TEST(EnglishMessages, EverySectionHasItsExactHeader)
{
    SMsg msg;
    msg.SetSectionNames(g_MsgSectionNames);
    for (const MSGSECTIONNAME* row = g_MsgSectionNames; row->name; ++row)
        EXPECT_EQ(msg.LoadSection(EnglishFile(), "", row->section, false), 0) << row->name;
}

TEST(EnglishMessages, EveryLiteralLookupInTheSourcesHasItsText)
{
    MessageLookupScanner scanner;
    scanner.ScanFolders(SourceDir(), kProgramFolders);
    for (const UnknownSectionName& bad : scanner.UnknownNames())
        ADD_FAILURE() << bad.file << ":" << bad.line << ": no message section is called " << bad.name;

    SMsg msg;
    msg.SetSectionNames(g_MsgSectionNames);
    msg.SetFileName(EnglishFile());
    for (const MessageLookup& lookup : scanner.Lookups()) {
        const std::string placeholder = plat::Format("@[%u:%u]", lookup.section, lookup.number);
        EXPECT_NE(msg.Get(lookup.section, lookup.number), placeholder)
            << lookup.file << ":" << lookup.line << ": " << lookup.form << " has no text in resources/ENGLISH.MSG";
    }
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
    scanner.ScanText(source, "fixture.cpp");
    std::set<std::pair<int, int>> found;
    for (const MessageLookup& lookup : scanner.Lookups())
        found.insert({lookup.section, lookup.number});
    const std::set<std::pair<int, int>> expected = {{17, 30601}, {17, 30602}, {19, 18000}, {22, 5},
                                                    {19, 18005}, {19, 18010}, {1, 7},      {9, 3},
                                                    {19, 1},     {19, 1}};
    EXPECT_EQ(found, expected);
    EXPECT_EQ(scanner.Lookups().size(), 10u);
    ASSERT_EQ(scanner.UnknownNames().size(), 1u);
    EXPECT_EQ(scanner.UnknownNames()[0].name, "MSG_PROMPTS");
    EXPECT_EQ(scanner.UnknownNames()[0].line, 23);
    EXPECT_EQ(scanner.Lookups()[2].line, 4);

    // Checked against a message file, only the missing pairs fail.
    TempDrive drive;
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
