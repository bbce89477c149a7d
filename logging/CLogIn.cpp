#include "logging/CLogIn.h"

#include <cmath>
#include <cstdlib>
#include <optional>

#include "app/CVelmoraDoc.h"
#include "flow/CFlowControl.h"
#include "foundation/Geodesy.h"
#include "foundation/SMsg.h"
#include "guidance/CSwathing.h"
#include "guidance/SSprayBoomSegment.h"
#include "logging/CLogViewTracker.h"
#include "logging/SLogging.h"
#include "platform/kernel/Format.h"
#include "platform/ui/WinGdi.h"
#include "ui/SMsgBox.h"
#include "view/CVelmoraView.h"
#include "view/ViewSettings.h"

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

}  // namespace

void CLogIn::Suspend()
{
    m_savedLoggingOn = g_Logging.SetLoggingOn(false);
    m_savedAutoZoom = AutoZoom.exchange(0);
    if (g_pDoc)
        m_savedReplayFlag = g_pDoc->m_returnToMark.exchange(true);
    m_suspended = true;
}

void CLogIn::Resume()
{
    if (!m_suspended)
        return;
    m_suspended = false;
    AutoZoom = m_savedAutoZoom;
    if (g_pDoc)
        g_pDoc->m_returnToMark = m_savedReplayFlag;
    g_Logging.SetLoggingOn(m_savedLoggingOn);
}

int CLogIn::Play(const std::string& path)
{
    m_doc = g_pDoc;
    m_view = g_pView;
    if (!m_doc || !m_view)
        return kNoDocumentOrView;
    const double keptWidth = g_Swathing.GetStoredSwathWidth();
    m_boom = g_FlowControl.GetBoomSnapshot();
    m_doc->BeginReplayStrip();

    const int opened = m_reader.Open(path);
    if (opened != LFR_OK) {
        m_doc = nullptr;
        m_view = nullptr;
        return opened;
    }

    const bool night = m_doc->DisplayMode == 1;
    std::optional<SMsgBox> box;
    box.emplace(plat::Format(g_MsgTable.Get(MSG_LOG, 5001).c_str(), path.c_str()),
                night ? RGB(128, 128, 0) : RGB(255, 255, 0), RGB(0, 0, 128), nullptr, nullptr);
    box->ShowProgress(true);
    // A whole path is wider than the panel's first size; fitted, it is centred again.
    box->FitToText();
    box->CenterWindow();
    m_lastPercent = -1;
    SetProgress(*box, 0);

    m_previousSpray = false;
    m_lastRecordPainted = false;
    m_lastPaintTime = -100.0;
    int records = 0;
    for (int kind = m_reader.ReadNext(); kind != LRR_END; kind = m_reader.ReadNext()) {
        if (kind == LRR_POSITION)
            OnPosition();
        else if (kind == LRR_BOOM_EXTENT)
            OnBoom();
        if (++records > kQuietRecords)
            SetProgress(*box, static_cast<int>(std::floor(m_reader.GetReadFraction() * 100.0)));
    }
    SetProgress(*box, 100);
    m_reader.Close();

    m_doc->RequestNewStrip();
    const int result = m_doc->PaintCoverage(m_boom) != 0 ? kPaintFailed : 0;
    // The flow controller's boom was never touched; only the width goes back, applied nowhere.
    g_Swathing.SetStoredSwathWidth(keptWidth);
    m_doc->UpdateAllViews(nullptr);
    // The handlers act only inside a replay.
    m_doc = nullptr;
    m_view = nullptr;
    return result;
}

void CLogIn::SetProgress(SMsgBox& box, int percent)
{
    // The bar is set only when it moves: a repaint per record would cost more than the record.
    if (percent == m_lastPercent)
        return;
    m_lastPercent = percent;
    box.SetProgress(percent);
    // The replay holds the user-interface thread: the box is painted now or not at all.
    box.UpdateWindow();
    if (m_progressSeen)
        m_progressSeen(percent);
}

void CLogIn::OnPosition()
{
    if (!m_doc || !m_view)
        return;
    const SCorvaneLogFile::Values& v = m_reader.GetValues();
    const double t = v.time.m_minute * 60.0 + v.time.m_seconds;
    bool moved = std::fabs(t - m_lastPaintTime) >= kPaintEverySeconds;
    // The reader keeps angles in radians; the document and the map work in degrees.
    const Sprayed at{v.latitude * kDegreesPerRadian, v.longitude * kDegreesPerRadian, v.altitude, v.speed,
                     static_cast<float>(v.heading * kDegreesPerRadian), v.crossTrack};
    m_doc->m_heading = at.heading;

    const bool spray = v.sprayState != 0;
    if (spray) {
        if (!m_previousSpray) {
            m_doc->RequestNewStrip();
            moved = true;
        }
        if (moved)
            PaintAt(at, t);
        m_lastRecordPainted = moved;
        m_lastSprayed = at;
    } else if (m_previousSpray && !m_lastRecordPainted) {
        // The strip reaches the last sprayed position, which was not painted yet.
        m_doc->m_heading = m_lastSprayed.heading;
        PaintAt(m_lastSprayed, t);
        m_doc->m_heading = at.heading;
        m_lastRecordPainted = true;
    }
    m_previousSpray = spray;
}

void CLogIn::PaintAt(const Sprayed& at, double t)
{
    // A damaged record can decode to any place on (or off) the globe; as in flight, a position
    // that is no fix moves nothing and paints nothing.
    if (!IsUsableLatLon(at.latitude, at.longitude))
        return;
    m_view->m_course = at.heading;
    m_view->m_groundSpeed = at.speed;
    m_view->m_crossTrack = at.crossTrack;
    m_doc->SetLastFixPosition(tagLOC3{{at.latitude, at.longitude}, at.altitude});
    if (CLogViewTracker* tracker = CLogViewTracker::Instance())
        tracker->ExtendCurrentBounds(at.latitude, at.longitude);
    // A failed paint (the store is full) does not end the replay.
    m_doc->PaintCoverage(m_boom);
    m_lastPaintTime = t;
}

void CLogIn::OnBoom()
{
    if (!m_doc)
        return;
    const SCorvaneLogFile::Values& v = m_reader.GetValues();
    const int count = std::min(v.boomExtentCount, SSprayBoom::kMaxSegments);
    m_boom.SetSegmentCount(count);
    for (int i = 0; i < count; ++i) {
        SSprayBoomSegment* segment = m_boom.GetSegment(i);
        segment->left = v.boomLeft[i] / 100.0;
        segment->right = v.boomRight[i] / 100.0;
        segment->on = true;
    }
}
