#include "devices/DGpsDrive.h"

#include "platform/ui/Resources.h"
#include "view/CVelmoraView.h"

namespace {

// Template 597: the turn zone, the spray button, the compass, the heading and position keys,
// the current information and the speed keys.
plat::DialogTemplate Template()
{
    plat::DialogTemplate t;
    t.id = DGpsDrive::kTemplate;
    t.style = WS_POPUP | DS_CENTER;
    t.cx = 103;
    t.cy = 262;
    auto add = [&t](int id, const char* cls, const char* text, uint32_t style, int x, int y, int cx, int cy) {
        t.items.push_back({id, cls, text, WS_VISIBLE | style, x, y, cx, cy});
    };
    add(2150, "BUTTON", "  Left Turn    |    Right Turn", BS_GROUPBOX, 4, 4, 95, 60);
    add(1905, "BUTTON", "B\nO\nO\nM", BS_PUSHBUTTON | BS_MULTILINE, 4, 68, 16, 60);
    add(1141, "STATIC", "", SS_LEFT, 28, 70, 46, 46);
    add(1909, "BUTTON", "0.0", BS_PUSHBUTTON, 80, 68, 19, 14);
    add(1910, "BUTTON", "180", BS_PUSHBUTTON, 80, 86, 19, 14);
    add(1898, "BUTTON", "Lat", BS_PUSHBUTTON, 4, 134, 20, 12);
    add(1899, "BUTTON", "Lon", BS_PUSHBUTTON, 4, 150, 20, 12);
    add(1902, "EDIT", "", WS_BORDER | ES_AUTOHSCROLL, 28, 134, 71, 12);
    add(1903, "EDIT", "", WS_BORDER | ES_AUTOHSCROLL, 28, 150, 71, 12);
    add(1904, "BUTTON", "Go to Lat / Lon", BS_PUSHBUTTON, 4, 166, 95, 14);
    add(1893, "BUTTON", "  Current Information   ", BS_GROUPBOX, 4, 184, 95, 58);
    add(1882, "STATIC", "Lat:", SS_LEFT, 8, 194, 20, 10);
    add(1883, "STATIC", "Lon:", SS_LEFT, 8, 206, 20, 10);
    add(1885, "STATIC", "Hdg:", SS_LEFT, 8, 218, 20, 10);
    add(-1, "STATIC", "Speed:", SS_LEFT, 8, 230, 20, 10);
    add(1900, "EDIT", "", WS_BORDER | ES_READONLY, 30, 193, 66, 11);
    add(1901, "EDIT", "", WS_BORDER | ES_READONLY, 30, 205, 66, 11);
    add(1466, "EDIT", "", WS_BORDER | ES_READONLY, 30, 217, 66, 11);
    add(1137, "EDIT", "", WS_BORDER | ES_READONLY, 30, 229, 66, 11);
    add(2152, "BUTTON", "-", BS_PUSHBUTTON, 4, 245, 46, 14);
    add(2151, "BUTTON", "+", BS_PUSHBUTTON, 53, 245, 46, 14);
    return t;
}
const plat::DialogTemplateRegistrar s_template{Template()};

}  // namespace

DGpsDrive::DGpsDrive(CGpsDrive* drive, CWnd* parent) : CDialog(kTemplate, parent), m_drive(drive) {}

void DGpsDrive::PostNcDestroy()
{
    // The view forgets the panel before it goes, so its next request makes a new one.
    if (g_pView && g_pView->m_gpsDrivePanel == this)
        g_pView->m_gpsDrivePanel = nullptr;
    delete this;
}
