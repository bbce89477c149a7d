#pragma once
// The platform's standard file dialog that remembers, per dialog name, the folder of the last
// chosen file and the filter, in the host application's profile: it opens where the last
// choice was made, and a chosen file whose extension the filter lacks adds that extension to
// the stored filter.
#include <cstdint>
#include <string>

#include "cv_util1/CvUtil1Api.h"
#include "platform/ui/CFileDialog.h"

class CV_UTIL1_API CFileDialogReg : public CFileDialog {
    DECLARE_DYNAMIC(CFileDialogReg)

public:
    explicit CFileDialogReg(bool openFileDialog, const std::string& defExt = "", const std::string& fileName = "",
                            uint32_t flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const std::string& filter = "",
                            CWnd* parentWnd = nullptr);
    ~CFileDialogReg() override;

    // The profile section of the two keys.
    void SetDialogName(const std::string& name);
    // Stores the filter ("Jobs|*.job||") unless one is stored already.
    void SetFileFilterDefault(const std::string& filter);
    int DoModal() override;

    std::string m_strDialogName = "FileDialogReg";

    DECLARE_MESSAGE_MAP()
};
