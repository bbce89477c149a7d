/*
 * Gives the touch-screen dialogs access to the host application's profile and loads their button
 * pictures. Without an application object, reads give "" and writes give false.
 */
#include "cv_util1/DialogSupport.h"

#include "platform/ui/CBitmap.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/CWnd.h"

namespace cvutil {

std::string GetHostProfileString(const std::string& section, const std::string& key)
{
    CWinApp* app = AfxGetApp();
    return app ? app->GetProfileString(section.c_str(), key.c_str(), "") : std::string();
}

bool WriteHostProfileString(const std::string& section, const std::string& key, const std::string& value)
{
    CWinApp* app = AfxGetApp();
    return app && app->WriteProfileString(section.c_str(), key.c_str(), value.c_str());
}

void SetButtonPicture(CWnd& dialog, int buttonId, CBitmap& bitmap, unsigned pictureId)
{
    // Releases any picture already held, so calling this again on the same bitmap does not keep
    // the old one. On failure the bitmap is left empty.
    bitmap.DeleteObject();
    CWnd* button = dialog.GetDlgItem(buttonId);
    if (!button || !bitmap.LoadBitmap(pictureId))
        return;  // the button keeps its caption
    button->SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(static_cast<HBITMAP>(bitmap)));
}

}  // namespace cvutil
