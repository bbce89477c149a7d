/*
 * Converts cross-track thresholds between the metres stored in the view's m_ledXTrack and the unit
 * shown, fills the kind and threshold lists, and edits one threshold on the pad. Every edit or
 * reset writes the view's array and then refills the list so its rows match it. Derived pages call
 * StartPage after the base's own start.
 */
#include "view/SLightbarDisplayPage.h"

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "app/UnitSettings.h"
#include "flow/CFlowControl.h"
#include "foundation/SMsg.h"
#include "platform/kernel/Format.h"
#include "view/CVelmoraView.h"

// m_rows caps every threshold row listed or edited.
SLightbarDisplayPage::SLightbarDisplayPage(unsigned templateId, CWnd* parent, int rows)
    : SSetupPage(templateId, parent, 37, MSG_LIGHTBAR), m_rows(rows)
{
}

bool SLightbarDisplayPage::InMetres()
{
    return g_Units.XTrack == UNITS_METRIC;
}

double SLightbarDisplayPage::ToShown(double metres)
{
    // Example: 10 m shows as 32.8 when the cross-track unit is not metric.
    return InMetres() ? metres : metres * kFeetPerMetre;
}

double SLightbarDisplayPage::FromShown(double shown)
{
    // 0.3048 undoes kFeetPerMetre, so a shown value converts back to the same metres.
    return InMetres() ? shown : shown * 0.3048;
}

std::string SLightbarDisplayPage::ThresholdText(int row, double metres)
{
    // Rows are numbered from 1: row 0 holding 2.5 m reads 1 and 8.2 in feet.
    return plat::Format("%2d  %6.1lf", row + 1, ToShown(metres));
}

void SLightbarDisplayPage::StartPage(int itemHeight)
{
    m_hintFont.CreateFont(18, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    if (CWnd* hint = GetDlgItem(kHint))
        hint->SetFont(&m_hintFont);
    m_thresholdList.SetItemHeight(0, static_cast<unsigned>(itemHeight));
    m_thresholdList.SetCurSel(-1);
    // Only the dual controller has a second channel for the lightbar's volume fields.
    CVelmoraDoc* doc = g_pDoc;
    if (doc && g_FlowControl.GetControllerKind() != FCK_DUAL_RIVULON)
        doc->m_displayChannel = 1;
}

void SLightbarDisplayPage::FillKinds(CComboBox& list, bool centre)
{
    list.ResetContent();
    // Adding kinds from 0 with no gaps makes each combo index the kind itself.
    for (int kind = 0; kind < (centre ? kCentreKindCount : kKindCount); ++kind)
        list.AddString(centre ? CVelmoraView::GetLightbarFieldText(kind) : CVelmoraView::GetFieldKindText(kind));
}

void SLightbarDisplayPage::FillThresholds()
{
    CVelmoraView* view = g_pView;
    m_thresholdList.ResetContent();
    for (int i = 0; view && i < m_rows; ++i)
        m_thresholdList.AddString(ThresholdText(i, view->m_ledXTrack[i]));
    // A refill keeps the edited row selected; otherwise nothing is.
    m_thresholdList.SetCurSel(IsEditing() ? m_row : -1);
}

void SLightbarDisplayPage::RefreshShared(bool centreKinds)
{
    // The unit the rows are in.
    m_unitsText = InMetres() ? g_MsgTable.Get(MSG_MAIN, 1081) : g_MsgTable.Get(MSG_MAIN, 1051);
    SetDlgItemText(kUnits, m_unitsText);
    if (CVelmoraView* view = g_pView)
        view->ComputeShownFlags(centreKinds);
}

SSetupPage::NumberEntry SLightbarDisplayPage::ThresholdEntry()
{
    return {g_MsgTable.Get(MSG_LIGHTBAR, 8001), g_MsgTable.Get(MSG_MAIN, InMetres() ? 1101 : 1071), 4, 1, 0.0,
            kMaxTyped};
}

void SLightbarDisplayPage::EditThresholdOnPad(int row)
{
    CVelmoraView* view = g_pView;
    if (!view || row < 0 || row >= m_rows)
        return;
    double typed = 0.0;
    // Only a confirmed entry is converted back to metres, stored as float and shown by refilling
    // the list.
    if (EditOnPad(ThresholdEntry(), ToShown(view->m_ledXTrack[row]), false, typed)) {
        view->m_ledXTrack[row] = static_cast<float>(FromShown(typed));
        FillThresholds();
    }
}

void SLightbarDisplayPage::Defaults()
{
    if (CVelmoraView* view = g_pView)
        view->ResetLedXTrackDefaults();
    FillThresholds();
}

int SLightbarDisplayPage::ChosenKind(const CComboBox& list)
{
    const int index = list.GetCurSel();
    // No selection (-1) or an index past the last kind becomes kind 0.
    return index < 0 || index >= kKindCount ? 0 : index;
}
