#pragma once
// The touch-screen file chooser: the files of a folder that match a pattern, with their date,
// time and size, then its folders; large buttons scroll the list by one or twelve lines, go up
// a folder or make a new one, and on-screen keyboards type the file name and the folder. It
// opens a file or, in save mode, names one (asking before it overwrites), and remembers the
// last pattern and folder in the host application's profile. The caller sets it up with
// bSetDefaults, runs it, and after OK finds the choice in m_strFullPath.
#include <cstdint>
#include <string>
#include <vector>

#include "cv_util1/CvUtil1Api.h"
#include "platform/ui/CBitmap.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/CListBox.h"

class CV_UTIL1_API CTFileDialog : public CDialog {
public:
    static constexpr unsigned kTemplate = 145;
    static constexpr int kFileName = 1051;
    static constexpr int kNameKeyboard = 1052;
    static constexpr int kDirectoryKeyboard = 1053;
    static constexpr int kList = 1055;
    static constexpr int kDirectory = 1058;
    static constexpr int kTwelveUp = 1059;
    static constexpr int kUpFolder = 1060;
    static constexpr int kNewFolder = 1061;
    static constexpr int kOneUp = 1063;
    static constexpr int kOneDown = 1064;
    static constexpr int kTwelveDown = 1065;

    // Flags of bSetDefaults.
    static constexpr int kGivenWildcard = 1;   // use the given pattern; neither recall nor store one
    static constexpr int kGivenDirectory = 2;  // use the given folder; neither recall nor store one
    static constexpr int kSaveMode = 8;        // the OK button reads "Save"
    static constexpr int kAskOverwrite = 16;   // ask before an existing file is named in save mode
    static constexpr int kSelectLast = 32;     // the last line is selected after the first fill

    explicit CTFileDialog(CWnd* parent = nullptr);
    ~CTFileDialog() override;

    // Sets the flags and the profile section (when one is given), then the pattern and the
    // folder: the given ones, or the stored ones, or the given ones stored. Returns 1.
    int bSetDefaults(int flags, const std::string& section, const std::string& directory, const std::string& wildcard);
    // "*" and the extension of the text ("*.job" for data.job, "*" for a name without one),
    // stored as the last pattern; a text of 260 characters or more gives "*.*", not stored.
    std::string SetWildcard(const std::string& text);
    // Stores the folder as the last one and makes the full path that folder and the file name.
    void SetDirectory(const std::string& directory);
    void SetDialogTitle(const std::string& title);
    // The name proposed when the dialog opens.
    void SetFileNameHint(const std::string& hint);
    // Lists the matching files, then the folders; the first time also takes the hint.
    void PopulateFileNameListBox();
    void AddFileNameToList(const std::string& name, int directory, int index);
    void DeleteFileList();
    // The folder made "X:\...\" (drive C: when none; a last part without "\" is dropped).
    void VerifyDirectory();
    // Acts on the name: a pattern lists, a folder opens, a file is chosen (ending the dialog)
    // when the mode allows it.
    void VerifyFileName();
    // Cuts the file name to its name and extension; 1 when it holds "*" or "?".
    int m_bFileNameIsWildcard();

    int m_bFirstFill = 1;
    std::string m_strFileNameHint;
    std::string m_strWildcard;
    std::string m_strFullPath;
    std::string m_strTitle = "Touch File Dialog";
    int m_bNameEditActive = 0;
    int m_bDirEditActive = 0;
    int m_iEntryCount = 0;
    int m_iFlags = 0;  // none until bSetDefaults
    std::string m_strSection = "TFileDialog";
    std::string m_strFileName = "*.*";
    std::string m_strDirectory;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnTwelveUp();
    void OnOneUp();
    void OnOneDown();
    void OnTwelveDown();
    void OnUpFolder();
    void OnNewFolder();
    void OnNameKeyboard();
    void OnDirectoryKeyboard();
    void OnNameSetFocus();
    void OnNameKillFocus();
    void OnDirectorySetFocus();
    void OnDirectoryKillFocus();
    void OnDestroy();

private:
    // One line of the list: the file or folder it stands for.
    struct Entry {
        std::string name;
        int directory = 0;
        int index = 0;
    };

    void MoveSelection(int lines);
    void Tell(const std::string& text);

    std::vector<Entry> m_Entries;
    CBitmap m_bmpTwelveUp;
    CBitmap m_bmpOneUp;
    CBitmap m_bmpOneDown;
    CBitmap m_bmpTwelveDown;
    CBitmap m_bmpUpFolder;
    CBitmap m_bmpNewFolder;
    CListBox m_FileList;

    DECLARE_MESSAGE_MAP()
};
