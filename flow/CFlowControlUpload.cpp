// The single/dual controller's program upload: commands typed at the controller's prompt, a
// backup of its program, each "*.exe" of the firmware folder sent by XMODEM (128-byte blocks,
// 8-bit sum) and the restart. Runs on the user-interface thread and holds it for the whole
// transfer; the flow timer is stopped meanwhile, so the receive side of the link is the upload's.
#include "flow/CFlowControl.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "foundation/SMsg.h"
#include "foundation/STimer.h"
#include "foundation/WaitMs.h"
#include "platform/kernel/CFile.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/Format.h"
#include "ui/SVLDialog.h"
#include "ui/TimedMessage.h"
#include "view/DayNight.h"

namespace {

constexpr uint8_t kSoh = 0x01;
constexpr uint8_t kEot = 0x04;
constexpr uint8_t kAck = 0x06;
constexpr uint8_t kNak = 0x15;
constexpr uint8_t kPrompt = '>';
constexpr size_t kBlockData = 128;
constexpr size_t kBlockSize = kBlockData + 4;
constexpr int kBlockTries = 8;
// The controller keeps its program as this name; the folder holds it as "RVFlow.exe".
constexpr const char* kProgramName = "rvflow.exe";
constexpr const char* kProgramTarget = "dntrvflow.exe";
constexpr const char* kProgramFile = "RVFlow.exe";

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

void ShowUploadMessage(const std::string& text, int ms)
{
    ShowTimedMessage(text, PickDayNightEntry(MessageColours, 8), PickDayNightEntry(MessageColours, 9), ms, false);
}

// The next regular file of the search, skipping folders; false at the end.
bool NextProgram(HANDLE find, WIN32_FIND_DATA& found)
{
    while (FindNextFile(find, &found)) {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            return true;
    }
    return false;
}

}  // namespace

void CFlowControl::SetUploadTiming(const FirmwareUploadTiming& timing)
{
    std::lock_guard<std::mutex> lock(m_linkLock);
    m_uploadTiming = timing;
}

FirmwareUploadTiming CFlowControl::GetUploadTiming() const
{
    std::lock_guard<std::mutex> lock(m_linkLock);
    return m_uploadTiming;
}

void CFlowControl::ReopenAndRedetect()
{
    ClosePort();
    m_ctrlKind = FCK_UNKNOWN;
    m_cycleActive = 0;
    OpenAndDetect();
}

std::string CFlowControl::GetFirmwareFolder()
{
    return plat::Format("%sRVFlow\\", CVelmoraApp::kDataFolder);
}

void CFlowControl::ShowUploadProgress(const std::string& text)
{
    if (!m_diagnosticsDisplay.load())
        return;
    // The upload holds the user-interface thread, so the page is written here and now.
    if (SVLDialog* page = g_Menus.m_pPage.load())
        page->SetDlgItemText(kUploadProgressField, text);
}

int CFlowControl::SendXmodemFile(const std::string& name)
{
    const FirmwareUploadTiming timing = GetUploadTiming();
    const std::string path = GetFirmwareFolder() + (Lower(name) == kProgramTarget ? std::string(kProgramFile) : name);
    CFile file;
    CFileException error;
    if (!file.Open(path, CFile::modeRead | CFile::typeBinary, &error)) {
        ShowUploadMessage(plat::Format(g_MsgTable.Get(MSG_PROMPT, 31112), path, error.GetErrorMessage()),
                          static_cast<int>(timing.messageMs));
        return -3;
    }
    uint8_t number = 0;
    int count = 0;
    for (;;) {
        uint8_t block[kBlockSize];
        ++number;
        ++count;
        std::memset(block + 3, ' ', kBlockData);
        uint32_t got = 0;
        try {
            got = file.Read(block + 3, kBlockData);
        } catch (const CFileException&) {
            got = 0;
        }
        if (got == 0)
            break;
        block[0] = kSoh;
        block[1] = number;
        block[2] = static_cast<uint8_t>(255 - number);
        uint8_t sum = 0;
        for (size_t i = 0; i < kBlockData; ++i)
            sum = static_cast<uint8_t>(sum + block[3 + i]);
        block[kBlockSize - 1] = sum;
        bool acknowledged = false;
        for (int attempt = 0; attempt < kBlockTries && !acknowledged; ++attempt) {
            PurgePortInput();
            acknowledged = WriteBlock(block, sizeof block) && WaitForByte(kAck, timing.ackMs) == 0;
            if (!acknowledged)
                ShowUploadProgress(plat::Format(g_MsgTable.Get(MSG_PROMPT, 31111), count));
        }
        if (!acknowledged) {
            file.Abort();
            return -1;
        }
        ShowUploadProgress(plat::Format(g_MsgTable.Get(MSG_PROMPT, 31111), count));
        if (got < kBlockData)
            break;
    }
    const uint8_t eot = kEot;
    WriteBlock(&eot, 1);
    file.Abort();
    return 0;
}

int CFlowControl::UploadRivulonFirmware()
{
    const FirmwareUploadTiming timing = GetUploadTiming();
    DisarmViewFlowTimer();
    ShowUploadProgress(g_MsgTable.Get(MSG_PROMPT, 31105));
    // The failure end: the link is reopened as after a success, so the flow cycle runs again and
    // detection shows whether the controller still answers.
    const auto fail = [this, &timing]() {
        ShowUploadProgress(g_MsgTable.Get(MSG_PROMPT, 31110));
        WaitMs(timing.messageMs, false);
        ReopenAndRedetect();
        m_uploadInProgress = false;
        return -3;
    };
    WIN32_FIND_DATA found;
    HANDLE find = FindFirstFile(GetFirmwareFolder() + "*.exe", &found);
    bool any = find != INVALID_HANDLE_VALUE;
    if (any && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        any = NextProgram(find, found);
    if (any && found.cFileName.size() < 4) {
        FindClose(find);
        return fail();
    }
    if (!IsPortOpen() || !any) {
        if (find != INVALID_HANDLE_VALUE)
            FindClose(find);
        // Nothing was sent: an open link just gets its flow timer back, a closed one is opened.
        if (IsPortOpen())
            ResumeAfterOpen();
        else
            OpenAndDetect();
        ShowUploadMessage(g_MsgTable.Get(MSG_PROMPT, 31107), static_cast<int>(timing.messageMs));
        return -3;
    }
    m_uploadInProgress = true;
    PurgePortInput();
    SendText("UpdateFile\r\n", false);
    if (WaitForByte(kPrompt, timing.promptMs) != 0) {
        FindClose(find);
        return fail();
    }
    PurgePortInput();
    SendText("copy c:\\dntrvflow.exe c:\\dntrvbak.exe /y\r\n", false);
    if (WaitForByte(kPrompt, timing.promptMs) != 0) {
        FindClose(find);
        return fail();
    }
    do {
        std::string name = Lower(found.cFileName);
        if (name == kProgramName)
            name = kProgramTarget;
        PurgePortInput();
        SendText(plat::Format("c:\\dos\\transfer /r /com1 /b38400 c:\\%s\r\n", name).c_str(), false);
        if (WaitForByte(kNak, timing.promptMs) != 0) {
            ShowUploadMessage(g_MsgTable.Get(MSG_PROMPT, 31106), static_cast<int>(timing.messageMs));
            FindClose(find);
            return fail();
        }
        const int sent = SendXmodemFile(name);
        if (sent == -1 || sent == -3) {
            FindClose(find);
            return fail();
        }
        WaitMs(timing.settleMs, false);
    } while (NextProgram(find, found));
    FindClose(find);
    PurgePortInput();
    SendText("boot.exe\r\n", false);
    if (WaitForByte(kPrompt, timing.promptMs) == 0) {
        ShowUploadProgress(g_MsgTable.Get(MSG_PROMPT, 31109));
    } else {
        ShowUploadProgress(g_MsgTable.Get(MSG_PROMPT, 31108));
        WaitMs(timing.messageMs, false);
    }
    // The controller restarts with its new program: the link is opened anew and its kind found
    // again.
    ReopenAndRedetect();
    m_uploadInProgress = false;
    return 0;
}
