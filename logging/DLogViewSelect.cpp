/*
 * Replays picked flight logs onto the map. OK runs ShowSelectedLogs, which plays each chosen log
 * through a suspended CLogIn, registers the log with CLogViewTracker, fits the map to the tracks
 * and leaves the menus. ResultText turns a non-zero Play result into a message key for the notice.
 */
#include "logging/DLogViewSelect.h"

#include "app/CVLMenus.h"
#include "app/CVelmoraDoc.h"
#include "foundation/PathHelpers.h"
#include "foundation/SMsg.h"
#include "logging/CLogIn.h"
#include "logging/CLogViewTracker.h"
#include "view/CVelmoraView.h"
#include "view/DayNight.h"
#include "view/ViewSettings.h"
#include "ui/TimedMessage.h"

namespace {

const plat::DialogTemplateRegistrar s_template{
    SLogPickPage::Layout(DLogViewSelect::kTemplate, "Select Log Files To View")};

struct ResultRow {
    int result;
    uint32_t text;
};
// Several results share one message; a result not listed here gets the general message from
// ResultText.
const ResultRow kResultTexts[] = {
    {4301, SMsg::Key(MSG_LOG, 5411)},  {4308, SMsg::Key(MSG_LOG, 5411)},  {4302, SMsg::Key(MSG_LOG, 5403)},
    {15332, SMsg::Key(MSG_LOG, 5403)}, {4309, SMsg::Key(MSG_LOG, 5407)},  {4310, SMsg::Key(MSG_LOG, 5408)},
    {11231, SMsg::Key(MSG_LOG, 5401)}, {15331, SMsg::Key(MSG_LOG, 5401)},
};

}  // namespace

DLogViewSelect::DLogViewSelect(CWnd* parent) : SLogPickPage(kTemplate, parent)
{
    if (Create(kTemplate, parent))
        ShowWindow(SW_SHOWNORMAL);
}

uint32_t DLogViewSelect::ResultText(int result)
{
    if (result == 0)
        return 0;
    for (const ResultRow& row : kResultTexts)
        if (row.result == result)
            return row.text;
    return SMsg::Key(MSG_LOG, 5402);
}

void DLogViewSelect::ShowSelectedLogs()
{
    CVelmoraDoc* doc = g_pDoc;
    CVelmoraView* view = g_pView;
    // Without a document or a view, nothing is replayed.
    if (!doc || !view) {
        g_Menus.ExitToMap();
        return;
    }
    // Saved before playback and restored after it, so the document's last fix is the one it held
    // before the replays.
    const tagLOC3 kept = doc->GetLastFixPosition();
    const std::string folder = doc->GetDataFolder();
    CLogViewTracker* tracker = CLogViewTracker::Instance();
    {
        // Scoped so the player is destroyed, after Resume, before the tracker is rewound. A log
        // that fails is named with its path and the loop goes on to the next one.
        CLogIn playback;
        playback.m_playbackMode = 1;
        playback.Suspend();
        for (const std::string& name : GetChosen()) {
            tracker->AddLog(name);
            const std::string path = JoinPath(folder, name);
            // The replayed coverage does not join the strip before it; the replay paints by the
            // spray state its log recorded, so the pilot's switch is left alone.
            doc->RequestNewStrip();
            const int result = playback.Play(path);
            if (result != 0)
                ShowTimedMessage(g_MsgTable.GetPacked(ResultText(result)) + "\r\n" + path,
                                 PickDayNightEntry(MessageColours, 2), PickDayNightEntry(MessageColours, 3),
                                 kNoticeMs, false);
            doc->RequestNewStrip();
        }
        playback.Resume();
    }
    tracker->Rewind();
    LOCRECT box;
    // The map switches to fitting the logs, and automatic zoom is cleared, only when the tracker
    // holds a log with bounds.
    if (!tracker->AtEnd() && tracker->GetCurrentBounds(box)) {
        view->SetMapDisplayMode(CVelmoraView::kModeFitLog);
        AutoZoom = 0;
    }
    doc->SetLastFixPosition(kept);
    doc->RequestNewStrip();
    doc->UpdateOnFix();
    doc->UpdateAllViews(nullptr);
    g_Menus.ExitToMap();
}
