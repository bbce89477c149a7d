#pragma once
// Menu screen 62: transfer logs and files. One type of file at a time (flight logs, jobs,
// prescription maps with their headers, marks, waypoints, the pilot settings file, the blend
// database) is copied between the data folder and drive D: (a USB stick or a memory card),
// in the direction the pilot picks on a small prompt; a file already at the destination is
// overwritten only when the pilot says so. Without a stick or card in D: the pilot is told so
// and nothing is copied. The status line names the file being copied, then the end of the
// transfer or the file that could not be copied. A transfer runs to its end
// before the page answers keys again. User-interface thread.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/CFont.h"
#include "platform/ui/CProgressCtrl.h"
#include "ui/SSetupPage.h"
#include "ui/SVLButton.h"

class DTransferFiles : public SSetupPage {
public:
    static constexpr unsigned kTemplate = 564;
    static constexpr int kLogsButton = 1739;
    static constexpr int kJobsButton = 1740;
    static constexpr int kMapsButton = 1741;
    static constexpr int kMarksButton = 1742;
    static constexpr int kWaypointsButton = 1743;
    static constexpr int kSettingsButton = 1744;
    static constexpr int kProfilesButton = 1745;
    static constexpr int kGroup = 1746;
    static constexpr int kProgress = 1747;
    static constexpr int kStatus = 1748;
    static constexpr int kTypeCount = 7;
    enum FileType : int { kLogs = 0, kJobs, kMaps, kMarks, kWaypoints, kPilotSettings, kProfiles };
    // How a type names its files: a pattern, one file, one file in a subfolder.
    enum Kind : int { kPattern = 0, kSingleFile = 1, kFileInSubfolder = 3 };
    // The prompt's answers; kNoAnswer until the pilot gives one.
    enum Answer : int { kToDrive = 0, kFromDrive = 1, kYes = 0, kYesToAll = 1, kNo = 2, kNoAnswer = 3 };
    static constexpr const char* kDataFolder = "C:\\Corvane\\Data\\";
    static constexpr const char* kDriveFolder = "D:\\";

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DTransferFiles(CWnd* parent);
    ~DTransferFiles() override;

    bool OnInitDialog() override;
    int OnKey(int key) override;

    void TransferFileType(int type);
    void CopyFileSet();
    void ShowNoFiles();
    void CopyMatchingFiles();
    // True when the destination file may be written; false when the pilot keeps it.
    bool ConfirmOverwrite();

    // The transfer's state; the prompt reads the kind and the destination path and writes the
    // answer.
    int m_fileType = kLogs;
    int m_kind = kPattern;
    int m_answer = kNoAnswer;
    bool m_yesToAll = false;
    std::string m_sourceFolder;
    std::string m_destinationFolder;
    std::string m_sourcePath;
    std::string m_destinationPath;
    int m_count = 0;
    // The file whose copy failed and ended the transfer; empty when none did.
    std::string m_failedPath;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // Runs the prompt in its mode; the answer is in m_answer. The focus goes back to the map
    // view and the page is drawn again.
    void AskPilot(int mode);
    void SetStatus(const std::string& text);
    void SetProgress(int position);
    // A notice of the prompt section for three seconds.
    void ShowNotice(uint16_t number);
    // One copy with its status line; false (and m_failedPath set) when it failed.
    bool CopyOne(const std::string& source, const std::string& destination);

    SVLButton m_buttons[kTypeCount];
    CProgressCtrl m_progress;
    CFont m_font;
    bool m_busy = false;
};
