#pragma once
// The framework's standard file dialog, kept small: one file to open or to save, the files listed
// by pairs of description and pattern, an initial folder and a default extension. It shows the
// folder with its subfolders first and then the files of the chosen type; a touch on a file
// takes its name, a double touch on a folder opens it, Up goes to the parent. Hidden and system
// entries are not listed. Multiple selection is not offered: one file is always the answer.
// User-interface thread.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/CComboBox.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/CEdit.h"
#include "platform/ui/CListBox.h"

constexpr uint32_t OFN_READONLY = 0x00000001;
constexpr uint32_t OFN_OVERWRITEPROMPT = 0x00000002;
constexpr uint32_t OFN_HIDEREADONLY = 0x00000004;
constexpr uint32_t OFN_NOCHANGEDIR = 0x00000008;
constexpr uint32_t OFN_ALLOWMULTISELECT = 0x00000200;
constexpr uint32_t OFN_PATHMUSTEXIST = 0x00000800;
constexpr uint32_t OFN_FILEMUSTEXIST = 0x00001000;
constexpr uint32_t OFN_EXPLORER = 0x00080000;

// What the dialog is asked and what it answers.
struct OPENFILENAME {
    HWND hwndOwner = nullptr;
    // Description and pattern ("*.job", several as "*.job;*.bak"), each followed by a '\0',
    // the list ended by one more. What follows a lone description is left out.
    std::string lpstrFilter;
    uint32_t nFilterIndex = 1;  // the pair in use, from 1
    std::string lpstrFile;      // in: the proposed name; out: the chosen file's full path
    std::string lpstrInitialDir;
    std::string lpstrTitle;     // empty: "Open" or "Save As"
    uint32_t Flags = 0;
    std::string lpstrDefExt;    // without the dot; added to a name typed without an extension
};

class CFileDialog : public CDialog {
    DECLARE_DYNAMIC(CFileDialog)

public:
    static constexpr unsigned kTemplate = 0xFFF1;
    static constexpr int kFolder = 1120;
    static constexpr int kUp = 1121;
    static constexpr int kList = 1122;
    static constexpr int kFileName = 1123;
    static constexpr int kType = 1124;

    // The filter as pairs separated by '|': "Jobs (*.job)|*.job|All Files (*.*)|*.*||".
    explicit CFileDialog(bool openFileDialog, const std::string& defExt = "", const std::string& fileName = "",
                         uint32_t flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const std::string& filter = "",
                         CWnd* parentWnd = nullptr);

    using FilterPairs = std::vector<std::pair<std::string, std::string>>;
    // The description and pattern pairs of a filter as m_ofn holds it, up to its closing empty
    // item (or its end); a description without its pattern is left out.
    static FilterPairs ParseFilter(const std::string& filter);

    // IDOK with the chosen file in m_ofn.lpstrFile, or IDCANCEL.
    int DoModal() override;
    std::string GetPathName() const;
    std::string GetFileName() const;
    // The extension without its dot.
    std::string GetFileExt() const;

    OPENFILENAME m_ofn;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnUp();
    void OnListSelChange();
    void OnListDblClk();
    void OnTypeChange();

private:
    struct Entry {
        std::string name;
        bool folder = false;
    };

    void Fill();
    void OpenFolder(const std::string& folder);
    // The pattern of the chosen type, or the one typed in the name field.
    std::string Patterns() const;
    int Warn(const std::string& text, uint32_t type = MB_OK | MB_ICONEXCLAMATION);

    bool m_bOpenFileDialog;
    std::string m_folder;  // ends in '\'
    std::string m_typedPattern;
    FilterPairs m_filters;
    std::vector<Entry> m_entries;
    CEdit m_folderText;
    CListBox m_list;
    CEdit m_name;
    CComboBox m_type;

    DECLARE_MESSAGE_MAP()
};
