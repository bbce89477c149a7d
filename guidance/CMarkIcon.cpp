/*
 * Gathers screen points and stamps the bitmap symbol at each one: Draw loads the picture, selects
 * it into a memory context and copies a kSize square per point.
 */
#include "guidance/CMarkIcon.h"

#include "platform/ui/CBitmap.h"
#include "platform/ui/CDC.h"

namespace {

// The list grows by this many points at a time.
constexpr size_t kGrowth = 50;

}  // namespace

void CMarkIcon::AddPoint(int x, int y)
{
    // Capacity grows by kGrowth at a time: 50, then 100, then 150.
    if (m_points.size() == m_points.capacity())
        m_points.reserve(m_points.capacity() + kGrowth);
    m_points.push_back(POINT{x, y});
}

void CMarkIcon::Draw(CDC* dc) const
{
    if (m_points.empty())
        return;
    CBitmap picture;
    if (!picture.LoadBitmap(kPicture))
        return;
    CDC memory;
    if (!memory.CreateCompatibleDC(dc))
        return;
    CBitmap* old = memory.SelectObject(&picture);
    for (const POINT& p : m_points)
        dc->BitBlt(p.x - 4, p.y - 4, kSize, kSize, &memory, 0, 0, SRCCOPY);
    // The old bitmap goes back into the memory context before the context is deleted.
    memory.SelectObject(old);
    memory.DeleteDC();
}
