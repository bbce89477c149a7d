/*
 * Runs the polygon setup page: it picks a job by number, a polygon by id and a corner by index,
 * and writes the name, type and corner latitude and longitude straight into the job's SPolygon
 * under the model lock. An edit creates the polygon when needed through GetOrCreatePolygon, sets
 * m_changed and calls UpdateGeometry. SaveIfChanged writes the job when another job is chosen or
 * the page is left by BACK or EXIT, but not on cancel. Values come from touch pads opened by the
 * buttons or, in keypad input, from field edits opened by keys and taken in OnFieldAccepted;
 * Refresh redraws every field from the current polygon and corner.
 */
#include "guidance/DPolygon.h"

#include <cstring>

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "foundation/Geodesy.h"
#include "foundation/ModelLock.h"
#include "foundation/SMsg.h"
#include "guidance/CJob.h"
#include "guidance/SPolygon.h"
#include "platform/kernel/Format.h"
#include "platform/ui/Resources.h"
#include "ui/ConfirmBox.h"
#include "ui/DAlphaKeypad.h"
#include "ui/DFieldEditSup.h"
#include "ui/KeypadKey.h"
#include "view/ViewSettings.h"

namespace {

// Value buttons with their read-only fields on the left; the point number, + / - and Delete on the
// right.
plat::DialogTemplate Template()
{
    plat::DialogTemplate t = SSetupPage::Layout(DPolygon::kTemplate, "Polygons", false);
    const uint32_t button = WS_VISIBLE | WS_TABSTOP;
    const uint32_t field = WS_VISIBLE | WS_BORDER | ES_READONLY | WS_TABSTOP;
    t.items.push_back({DPolygon::kJobButton, "BUTTON", "Job", button, 10, 22, 90, 24});
    t.items.push_back({DPolygon::kJobText, "EDIT", "", field, 106, 26, 50, 18});
    t.items.push_back({DPolygon::kPolygonButton, "BUTTON", "Polygon", button, 10, 50, 90, 24});
    t.items.push_back({DPolygon::kPolygonText, "EDIT", "", field, 106, 54, 50, 18});
    t.items.push_back({DPolygon::kNameButton, "BUTTON", "Name", button, 10, 78, 90, 24});
    t.items.push_back({DPolygon::kNameText, "EDIT", "", field, 106, 82, 150, 18});
    t.items.push_back({DPolygon::kTypeButton, "BUTTON", "Type", button, 10, 106, 90, 24});
    t.items.push_back({DPolygon::kTypeList, "COMBOBOX", "", WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, 106, 108, 150, 80});
    t.items.push_back({DPolygon::kLatitudeButton, "BUTTON", "Latitude", button, 10, 134, 90, 24});
    t.items.push_back({DPolygon::kLatitudeText, "EDIT", "", field, 106, 138, 150, 18});
    t.items.push_back({DPolygon::kLongitudeButton, "BUTTON", "Longitude", button, 10, 162, 90, 24});
    t.items.push_back({DPolygon::kLongitudeText, "EDIT", "", field, 106, 166, 150, 18});
    t.items.push_back({IDC_STATIC, "STATIC", "Point", WS_VISIBLE | SS_RIGHT, 270, 26, 40, 18});
    t.items.push_back({DPolygon::kPointText, "STATIC", "", WS_VISIBLE | SS_LEFT, 316, 26, 40, 18});
    t.items.push_back({DPolygon::kNextButton, "BUTTON", "+", button, 270, 50, 40, 30});
    t.items.push_back({DPolygon::kPreviousButton, "BUTTON", "-", button, 316, 50, 40, 30});
    t.items.push_back({DPolygon::kDeleteButton, "BUTTON", "Delete", button, 270, 88, 86, 26});
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

}  // namespace

DPolygon::DPolygon(CWnd* parent) : SSetupPage(kTemplate, parent, kNoSetupScreen, MSG_POLY)
{
    // Pairs each read-only field with the button beside it; the type list is not paired.
    SetFieldButtons({{kJobText, kJobButton},
                     {kPolygonText, kPolygonButton},
                     {kNameText, kNameButton},
                     {kLatitudeText, kLatitudeButton},
                     {kLongitudeText, kLongitudeButton}});
    OpenPage(kTemplate, parent);
}

void DPolygon::DoDataExchange(CDataExchange* dx)
{
    SSetupPage::DoDataExchange(dx);
    // Same order as the ids in OnInitDialog: m_buttons[i] is bound to ids[i] and becomes focus
    // entry i, so both arrays must change together.
    const int ids[9] = {kJobButton,      kPolygonButton, kNameButton,     kTypeButton, kLatitudeButton,
                        kLongitudeButton, kNextButton,    kPreviousButton, kDeleteButton};
    for (int i = 0; i < 9; ++i)
        DDX_Control(dx, ids[i], m_buttons[i]);
    DDX_Control(dx, kTypeList, m_typeList);
}

CJob* DPolygon::Job()
{
    CVelmoraDoc* doc = g_pDoc;
    return doc ? doc->GetJob() : nullptr;
}

bool DPolygon::OnInitDialog()
{
    SSetupPage::OnInitDialog();
    const int ids[9] = {kJobButton,      kPolygonButton, kNameButton,     kTypeButton, kLatitudeButton,
                        kLongitudeButton, kNextButton,    kPreviousButton, kDeleteButton};
    SVLFocusEntry table[9];
    for (int i = 0; i < 9; ++i)
        table[i] = {&m_buttons[i], ids[i], 0};
    SetFocusTable(table, 9);
    SetDialogFont({kJobText, kPolygonText, kNameText, kTypeList, kLatitudeText, kLongitudeText, kPointText});
    CVelmoraDoc* doc = g_pDoc;
    // A current job outside 0 to kMaxJob, or no document, falls back to job 1.
    const int current = doc ? doc->m_currentJob.load() : 1;
    m_jobNumber = current >= 0 && current <= kMaxJob ? current : 1;
    m_polygon = nullptr;
    m_polygonId = 1;
    m_corner = 0;
    FillTypeList();
    SelectJob(m_jobNumber);
    FocusItem(1);
    // Formats 0 and 1 are kept; any other value uses style 2.
    m_coordinateStyle = CoordinatesFormat == 0 || CoordinatesFormat == 1 ? CoordinatesFormat : 2;
    Refresh();
    return true;
}

void DPolygon::FillTypeList()
{
    m_typeList.ResetContent();
    // The list index is used as the type by ApplyType, Refresh and CreateEmptyPolygon, so the
    // three types must stay added in this order.
    for (int type : {POLY_INCLUSION, POLY_EXCLUSION, POLY_OPEN})
        m_typeList.AddString(PolygonTypeName(type));
    SetListHeights(m_typeList, true);
    m_typeList.SetCurSel(0);
}

int DPolygon::SelectJob(int n)
{
    // An out-of-range number returns kBadJob before anything is saved; otherwise the current job
    // is saved first if it changed.
    if (n < 0 || n > kMaxJob)
        return kBadJob;
    SaveIfChanged();
    CVelmoraDoc* doc = g_pDoc;
    if (!doc)
        return 0;
    {
        // The polygon pointer is dropped under the lock before the job is opened, so no pointer
        // into the previous job remains.
        ModelLockGuard model(GetModelLock());
        m_polygon = nullptr;
    }
    // OpenJob returning 0 counts as success: its first polygon becomes current, or id 1 when it
    // has none.
    if (doc->OpenJob(n) == 0) {
        CJob* job = doc->GetJob();
        m_jobNumber = job->GetNumber();
        m_polygon = job->GetPolygonAt(0);
        m_polygonId = m_polygon ? m_polygon->GetId() : 1;
    } else {
        // No such job yet: an empty one under the number, so typing a new number starts a job.
        doc->CloseJob();
        doc->GetJob()->SetNumber(n);
        m_jobNumber = n;
        m_polygonId = 1;
    }
    m_corner = 0;
    // Marked modified in both branches, including for a new empty job.
    doc->SetModifiedFlag(true);
    Refresh();
    return 0;
}

void DPolygon::SaveIfChanged()
{
    CVelmoraDoc* doc = g_pDoc;
    if (!m_changed || !doc)
        return;
    doc->SaveJobAs(m_jobNumber);
    m_changed = false;
    ModelLockGuard model(GetModelLock());
    doc->GetJob()->RecomputeArea();
}

SPolygon* DPolygon::CreateEmptyPolygon(int id)
{
    CJob* job = Job();
    if (!job)
        return nullptr;
    // The type comes from the list, with no selection giving inclusion; the name comes from the
    // name field while the window exists, from m_name otherwise.
    const int selected = m_typeList.m_hWnd ? m_typeList.GetCurSel() : 0;
    ModelLockGuard model(GetModelLock());
    return job->CreatePolygon(id, selected < 0 ? POLY_INCLUSION : selected, nullptr, 0,
                              m_hWnd ? GetDlgItemText(kNameText) : m_name, 0.0, PBK_NONE, false);
}

SPolygon* DPolygon::GetOrCreatePolygon(int id)
{
    // -1 means the current polygon, or the remembered id when none is held; any id not found is
    // created empty. The corner index always returns to 0, so callers editing a corner save and
    // restore it.
    if (id == -1) {
        if (m_polygon)
            return m_polygon;
        id = m_polygonId;
    }
    CJob* job = Job();
    SPolygon* polygon = job ? job->FindPolygonById(id) : nullptr;
    if (!polygon)
        polygon = CreateEmptyPolygon(id);
    m_polygon = polygon;
    if (polygon)
        m_polygonId = polygon->GetId();
    m_corner = 0;
    return polygon;
}

void DPolygon::EnsurePoint(int i)
{
    SPolygon* p = m_polygon;
    if (!p || i < 0)
        return;
    ModelLockGuard model(GetModelLock());
    // Capacity grows to i + 10 once i is within two slots of it; a failed resize leaves the
    // polygon as it was.
    if (i >= p->GetCapacity() - 2 && !p->ResizeCorners(i + 10))
        return;
    const int count = p->GetCornerCount();
    // Existing corners before the last need no change.
    if (i < count - 1)
        return;
    PolygonCorner* corners = p->GetCorners();
    // A closed polygon keeps its closing corner last by moving it to i + 1. Example: closed with
    // count 4 and i = 3: slot 3 is cleared, the closing corner goes to slot 4 and the count
    // becomes 5. An open polygon just grows to i + 1 corners.
    if (p->IsClosed()) {
        const PolygonCorner closing = corners[count - 1];
        corners[count - 1] = PolygonCorner{};
        corners[i + 1] = closing;
        p->SetCornerCount(i + 2);
    } else if (i >= count) {
        p->SetCornerCount(i + 1);
    }
}

void DPolygon::SetName(const std::string& name)
{
    m_name = name;
    SPolygon* p = GetOrCreatePolygon(-1);
    if (!p)
        return;
    ModelLockGuard model(GetModelLock());
    p->SetName(name);
    m_changed = true;
    p->UpdateGeometry();
}

void DPolygon::SetCoordinate(bool latitude, double degrees)
{
    // GetOrCreatePolygon resets the corner to 0, so the index is saved before and restored after.
    const int corner = m_corner;
    SPolygon* p = GetOrCreatePolygon(-1);
    if (!p)
        return;
    m_corner = corner;
    EnsurePoint(m_corner);
    ModelLockGuard model(GetModelLock());
    if (m_corner >= p->GetCornerCount())
        return;  // no room could be made
    PolygonCorner& c = p->GetCorners()[m_corner];
    (latitude ? c.latitude : c.longitude) = degrees;
    m_changed = true;
    p->UpdateGeometry();
}

void DPolygon::SetLatitude(double degrees)
{
    SetCoordinate(true, degrees);
}

void DPolygon::SetLongitude(double degrees)
{
    SetCoordinate(false, degrees);
}

int DPolygon::ShownCornerCount() const
{
    if (!m_polygon)
        return 0;
    const int count = m_polygon->GetCornerCount();
    // A closed polygon's last stored corner is its closing corner and is not counted.
    return m_polygon->IsClosed() ? count - 1 : count;
}

void DPolygon::NextPoint()
{
    // Steps up to the stored corner count, one past the last index, so an empty slot can be
    // reached; Refresh then shows the no-value text.
    if (m_polygon && m_corner < m_polygon->GetCornerCount())
        ++m_corner;
    Refresh();
}

void DPolygon::PreviousPoint()
{
    if (m_polygon && m_corner > 0)
        --m_corner;
    Refresh();
}

void DPolygon::DeletePoint()
{
    const std::string question =
        plat::Format(g_MsgTable.Get(MSG_PROMPT, 30800), g_MsgTable.Get(MSG_POLY, 7601).c_str());
    // m_hWnd is checked after the modal box returns; without a window nothing is deleted or
    // refreshed.
    if (ShowConfirmBox(question, CONFIRM_BUTTON_YES | CONFIRM_BUTTON_NO, 0) != CONFIRM_YES || !m_hWnd)
        return;
    SPolygon* p = m_polygon;
    // Only a corner the page shows can go; the outline is closed again over what is left.
    if (p && m_corner < ShownCornerCount()) {
        ModelLockGuard model(GetModelLock());
        // Example: closed with 5 stored corners (4 shown), deleting corner 1: corners 2 and 3 move
        // down to 1 and 2, slots 3 and 4 (including the closing corner) are cleared, and the count
        // becomes 3.
        int count = p->GetCornerCount();
        if (p->IsClosed())
            --count;
        PolygonCorner* corners = p->GetCorners();
        for (int i = m_corner; i + 1 < count; ++i)
            corners[i] = corners[i + 1];
        for (int i = count - 1; i < p->GetCornerCount(); ++i)
            corners[i] = PolygonCorner{};
        p->SetCornerCount(count - 1);
        m_changed = true;
        p->UpdateGeometry();
    }
    Refresh();
}

void DPolygon::ApplyType(int index)
{
    // -1 from an empty selection is ignored; with no polygon the choice stays only in the list,
    // where CreateEmptyPolygon reads it later.
    if (index < 0)
        return;
    if (m_polygon) {
        ModelLockGuard model(GetModelLock());
        m_polygon->SetType(index);
        m_changed = true;
        m_polygon->UpdateGeometry();
    }
}

double DPolygon::CornerValue(bool latitude) const
{
    // 0.0 when there is no polygon or GetCorner gives no corner at the index.
    const PolygonCorner* c = m_polygon ? m_polygon->GetCorner(m_corner) : nullptr;
    return c ? (latitude ? c->latitude : c->longitude) : 0.0;
}

void DPolygon::Refresh()
{
    if (!m_hWnd)
        return;
    SetDlgItemText(kJobText, plat::Format("%d", m_jobNumber));
    SetDlgItemText(kPolygonText, plat::Format("%d", m_polygon ? m_polygon->GetId() : 1));
    m_name = m_polygon ? m_polygon->GetName() : "";
    SetDlgItemText(kNameText, m_name);
    const int type = m_polygon ? m_polygon->GetType() : 0;
    // Types outside 0 to POLY_OPEN show as the first entry.
    m_typeList.SetCurSel(type >= 0 && type <= POLY_OPEN ? type : 0);
    // Point numbers are shown from 1.
    SetDlgItemText(kPointText, plat::Format("%d", m_corner + 1));
    if (m_polygon && m_corner < ShownCornerCount()) {
        std::string text;
        SetDlgItemText(kLatitudeText, FormatLatLon(text, CornerValue(true), m_coordinateStyle, false, 2));
        SetDlgItemText(kLongitudeText, FormatLatLon(text, CornerValue(false), m_coordinateStyle, false, 3));
    } else {
        SetDlgItemText(kLatitudeText, g_MsgTable.Get(MSG_POLY, 7701));
        SetDlgItemText(kLongitudeText, g_MsgTable.Get(MSG_POLY, 7701));
    }
}

void DPolygon::OnBack()
{
    // Leaving by BACK or EXIT saves a changed job; OnCancel does not.
    SaveIfChanged();
    SSetupPage::OnBack();
}

void DPolygon::OnExit()
{
    SaveIfChanged();
    SSetupPage::OnExit();
}

void DPolygon::OnCancel()
{
    // Cancel only refreshes the caption; unsaved changes are not written here.
    if (CVelmoraDoc* doc = g_pDoc)
        doc->RefreshCaption();
    SSetupPage::OnCancel();
}

void DPolygon::OnJobTouch()
{
    NumberEntry entry;
    entry.title = g_MsgTable.Get(MSG_POLY, 7501);
    entry.width = 3;
    entry.minimum = 0;
    entry.maximum = kMaxJob;
    double typed = 0.0;
    // The pad reopens after an out-of-range number, until a number in range is taken or EditOnPad
    // returns false.
    while (EditOnPad(entry, m_jobNumber, true, typed)) {
        if (typed >= 0 && typed <= kMaxJob) {
            SelectJob(static_cast<int>(typed));
            return;
        }
    }
}

void DPolygon::OnPolygonTouch()
{
    NumberEntry entry;
    entry.title = g_MsgTable.Get(MSG_POLY, 7502);
    entry.width = 3;
    entry.minimum = 1;
    entry.maximum = kMaxPolygon;
    double typed = 0.0;
    // Ids are kept between 1 and kMaxPolygon; Refresh runs whether or not a polygon was taken.
    while (EditOnPad(entry, m_polygonId, true, typed)) {
        if (typed >= 1 && typed <= kMaxPolygon) {
            GetOrCreatePolygon(static_cast<int>(typed));
            break;
        }
    }
    Refresh();
}

void DPolygon::OnNameTouch()
{
    DAlphaKeypad keyboard(this, false);
    keyboard.SetTitle(g_MsgTable.Get(MSG_POLY, 7503));
    keyboard.SetText(m_polygon ? m_polygon->GetName() : "");
    if (keyboard.DoModal() == IDOK)
        SetName(keyboard.GetText());
    Refresh();
}

void DPolygon::OnCoordinateTouch(bool latitude)
{
    // The corner index is kept across GetOrCreatePolygon; the pad limit is 90 for latitude and 180
    // for longitude, starting from the corner's current value.
    const int corner = m_corner;
    GetOrCreatePolygon(-1);
    m_corner = corner;
    double typed = 0.0;
    if (EditLatLonOnPad(g_MsgTable.Get(MSG_POLY, latitude ? 7510 : 7511), latitude ? 90.0 : 180.0,
                        CornerValue(latitude), typed))
        SetCoordinate(latitude, typed);
    Refresh();
}

bool DPolygon::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = static_cast<int>(LOWORD(wParam));
    const uint32_t code = HIWORD(wParam);
    // A list selection applies the type at once.
    if (code == CBN_SELCHANGE && id == kTypeList) {
        ApplyType(m_typeList.GetCurSel());
        return true;
    }
    // The value buttons act by touch; with the keypad the keys edit the focused entry.
    const bool touch = theApp.InputMode == INPUT_TOUCH;
    if (code == BN_CLICKED) {
        switch (id) {
        case kJobButton:
            if (touch)
                OnJobTouch();
            return true;
        case kPolygonButton:
            if (touch)
                OnPolygonTouch();
            return true;
        case kNameButton:
            if (touch)
                OnNameTouch();
            return true;
        case kLatitudeButton:
        case kLongitudeButton:
            if (touch)
                OnCoordinateTouch(id == kLatitudeButton);
            return true;
        // The list opens by button in either input mode.
        case kTypeButton: DropList(m_typeList); return true;
        case kNextButton: NextPoint(); return true;
        case kPreviousButton: PreviousPoint(); return true;
        case kDeleteButton: DeletePoint(); return true;
        default: break;
        }
    }
    return SSetupPage::OnCommand(wParam, lParam);
}

void DPolygon::OnFieldAccepted()
{
    DFieldEditSup* popup = GetFieldEdit();
    if (!popup)
        return;
    switch (m_focusIndex) {
    case kJobEntry:
        AcceptFieldEdit(0, kMaxJob, [this](double v) { SelectJob(static_cast<int>(v)); });
        break;
    case kPolygonEntry:
        AcceptFieldEdit(1, kMaxPolygon, [this](double v) { GetOrCreatePolygon(static_cast<int>(v)); });
        break;
    case kNameEntry: {
        const std::string text = popup->m_resultText;
        // A name longer than kMaxNameLength is cut in the popup and the edit stays open, so the
        // shortened text must be accepted again.
        if (static_cast<int>(text.size()) > kMaxNameLength) {
            popup->SetText(text.substr(0, kMaxNameLength));
            return;
        }
        SetName(text);
        EndFieldEdit();
        break;
    }
    case kLatitudeEntry: AcceptLatLonEdit(90.0, [this](double v) { SetLatitude(v); }); break;
    case kLongitudeEntry: AcceptLatLonEdit(180.0, [this](double v) { SetLongitude(v); }); break;
    default: EndFieldEdit(); break;
    }
}

int DPolygon::OnKey(int key)
{
    // While the list is open, UP and DOWN step through the types with wrap and apply each one at
    // once; RIGHT or BACK close it. Other keys fall through to the normal handling.
    if (m_typeListOpen) {
        if (IsKey(key, VK_UP) || IsKey(key, VK_DOWN)) {
            const int index = StepIndex(m_typeList.GetCurSel(), m_typeList.GetCount(), key, kWrap);
            m_typeList.SetCurSel(index);
            ApplyType(index);
            return 0;
        }
        if (IsKey(key, VK_RIGHT) || IsKey(key, VK_BACK)) {
            CloseListForKeypad(m_typeList);
            m_typeListOpen = false;
            return 0;
        }
    }
    // With the list closed, BACK and RIGHT open the editor of the focused entry or act as a press
    // of +, - and Delete.
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
        switch (m_focusIndex) {
        case kJobEntry: OpenFieldEdit(DFieldEditSup::kDigits, g_MsgTable.Get(MSG_POLY, 7501), "0 - 999"); break;
        case kPolygonEntry:
            OpenFieldEdit(DFieldEditSup::kDigits, g_MsgTable.Get(MSG_POLY, 7502), RangeText(1, kMaxPolygon, 0));
            break;
        case kNameEntry: {
            const std::string name = m_polygon ? m_polygon->GetName() : "";
            OpenFieldEdit(DFieldEditSup::kLetters, g_MsgTable.Get(MSG_POLY, 7503), "", &name);
            break;
        }
        case kTypeEntry:
            OpenListForKeypad(m_typeList);
            m_typeListOpen = true;
            break;
        case kLatitudeEntry:
            OpenCoordinateEdit(true, CornerValue(true), false);
            break;
        case kLongitudeEntry:
            OpenCoordinateEdit(false, CornerValue(false), true);
            break;
        case kNextEntry: NextPoint(); break;
        case kPreviousEntry: PreviousPoint(); break;
        case kDeleteEntry: DeletePoint(); break;
        default: break;
        }
        return 0;
    }
    // Keys for an open field edit are taken first; the rest go to the page's standard handling.
    if (FieldEditKey(key))
        return 0;
    return StandardKey(key);
}
