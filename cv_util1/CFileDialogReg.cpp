#include "cv_util1/CFileDialogReg.h"

#include <algorithm>

#include "cv_util1/DialogSupport.h"
#include "platform/kernel/SplitPath.h"

namespace {

// The longest folder the profile keeps; a longer one is not stored cut short.
constexpr size_t kMaxStoredFolder = 255;

// Each text followed by "|", and one more "|" at the end.
std::string WellFormed(const CFileDialog::FilterPairs& pairs)
{
    std::string out;
    for (const auto& [description, pattern] : pairs)
        out += description + "|" + pattern + "|";
    return out + "|";
}

}  // namespace

IMPLEMENT_DYNAMIC(CFileDialogReg, CFileDialog)

BEGIN_MESSAGE_MAP(CFileDialogReg, CFileDialog)
END_MESSAGE_MAP()

CFileDialogReg::CFileDialogReg(bool openFileDialog, const std::string& defExt, const std::string& fileName,
                               uint32_t flags, const std::string& filter, CWnd* parentWnd)
    : CFileDialog(openFileDialog, defExt, fileName, flags, filter, parentWnd)
{
}

CFileDialogReg::~CFileDialogReg() = default;

void CFileDialogReg::SetDialogName(const std::string& name)
{
    m_strDialogName = name;
}

void CFileDialogReg::SetFileFilterDefault(const std::string& filter)
{
    if (cvutil::GetHostProfileString(m_strDialogName, "FilterString").empty())
        cvutil::WriteHostProfileString(m_strDialogName, "FilterString", filter);
}

int CFileDialogReg::DoModal()
{
    const std::string folder = cvutil::GetHostProfileString(m_strDialogName, "DirectoryPath");
    if (!folder.empty())
        m_ofn.lpstrInitialDir = folder;

    const std::string stored = cvutil::GetHostProfileString(m_strDialogName, "FilterString");
    bool extendFilter = false;
    if (!stored.empty()) {
        m_ofn.lpstrFilter = stored;
        std::replace(m_ofn.lpstrFilter.begin(), m_ofn.lpstrFilter.end(), '|', '\0');
        extendFilter = !(m_ofn.Flags & OFN_ALLOWMULTISELECT);
    }

    const int result = CFileDialog::DoModal();
    if (result != IDOK)
        return result;

    const std::string path = GetPathName();
    const plat::PathParts parts = plat::SplitPath(path);
    const std::string chosenFolder = parts.drive + parts.dir;
    if (chosenFolder.size() <= kMaxStoredFolder)
        cvutil::WriteHostProfileString(m_strDialogName, "DirectoryPath", chosenFolder);

    if (extendFilter) {
        // The filter as the dialog read it, up to its end: a stored one that was cut short or
        // carried more after its end is written back whole and well formed.
        CFileDialog::FilterPairs pairs = ParseFilter(m_ofn.lpstrFilter);
        const std::string pattern = "*." + GetFileExt();
        std::string updated = WellFormed(pairs);
        if (updated.find(pattern) == std::string::npos) {
            pairs.emplace_back("{" + pattern + "}", pattern);
            updated = WellFormed(pairs);
        }
        if (updated != stored)
            cvutil::WriteHostProfileString(m_strDialogName, "FilterString", updated);
    }
    return result;
}
