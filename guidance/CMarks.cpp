#include "guidance/CMarks.h"

#include "app/CVLMenus.h"
#include "foundation/Geodesy.h"
#include "foundation/SMsg.h"
#include "platform/kernel/Format.h"
#include "ui/DList.h"

CMarks g_Marks;

int CMarks::AddMark(int number, const SPosGps& fix)
{
    return StoreListEntry(number, fix);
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
