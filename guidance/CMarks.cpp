#include "guidance/CMarks.h"

#include "app/CVLMenus.h"
#include "foundation/Geodesy.h"
#include "foundation/SMsg.h"
#include "guidance/SMark.h"
#include "platform/kernel/Format.h"
#include "ui/DList.h"

CMarks g_Marks;

namespace {

std::string s_marksPath = "MARKS.DAT";

}  // namespace

void CMarks::Init(const std::string& path)
{
    s_marksPath = path;
    g_Marks.ClearList();
}

std::string CMarks::GetPath()
{
    return s_marksPath;
}

int CMarks::AddMark(int number, const SPosGps& fix)
{
    const int index = StoreListEntry(number, fix);
    SMark record;
    record.m_number = number;
    record.m_position = fix;
    record.m_heading = WrapDegrees360(fix.heading);
    record.Write(false);
    return index;
}

bool CMarks::ReturnToMark(int number, tagLOC2& position)
{
    m_returnFlag = 1;
    SMark record;
    const bool found = record.Read(number) == 0 && IsUsableLoc(record.m_position);
    if (found) {
        SPosGps at;
        static_cast<tagLOC3&>(at) = record.m_position;
        at.heading = static_cast<float>(record.m_heading);
        StoreListEntry(number, at);
        position = record.m_position;
    }
    m_returnFlag = 0;
    return found;
}

int CMarks::DeleteMark(int number)
{
    SetQuickMarkFlag(number, false);
    SMark record;
    record.m_number = number;
    return record.Save();
}

void CMarks::DeleteAllMarks()
{
    for (int n = 0; n < kListSize; ++n)
        DeleteMark(n);
}

bool CMarks::GetQuickMarkFlag(int number) const
{
    return number >= 0 && number < 10 && m_quickMarks[number] != 0;
}

void CMarks::SetQuickMarkFlag(int number, bool set)
{
    if (number >= 0 && number < 10)
        m_quickMarks[number] = set ? 1 : 0;
}

int CMarks::StoreListEntry(int number, const SPosGps& fix)
{
    int index = -1;
    for (int i = 0; i < GetCount(); ++i) {
        if (m_entries[i].number == number) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        if (GetCount() >= kListSize)
            return -1;
        m_entries.emplace_back();
        index = GetCount() - 1;
    }
    Entry& entry = m_entries[index];
    entry.number = number;
    entry.position = fix;
    entry.heading = WrapDegrees360(fix.heading);
    return index;
}

const CMarks::Entry* CMarks::GetEntry(int i) const
{
    return i >= 0 && i < GetCount() ? &m_entries[i] : nullptr;
}

void CMarks::ShowMarkList()
{
    auto* list = new DList(nullptr);
    if (!list->m_hWnd)
        return;  // the page went with its window
    list->SetTitle(g_MsgTable.Get(MSG_SVLDIALOG, 20401));
    list->SetMessage(g_MsgTable.Get(MSG_SVLDIALOG, 20410));
    for (const Entry& entry : m_entries)
        list->InsertItem(-1, plat::Format("%4d  %-3s %-10s  %-10s", entry.number, "---", "--------", "--------"));
    g_Menus.ShowAsScreen(list);
}
