#pragma once
// The small mark symbol the map puts on points of a recorded track: the points are gathered
// while the track is drawn and the symbol (picture 218, 9 x 9) is copied onto each at the end,
// centred on it.
#include <vector>

#include "platform/kernel/WinDef.h"

class CDC;

class CMarkIcon {
public:
    CMarkIcon() = default;
    virtual ~CMarkIcon() = default;

    void AddPoint(int x, int y);
    int GetCount() const { return static_cast<int>(m_points.size()); }
    const std::vector<POINT>& GetPoints() const { return m_points; }
    void Clear() { m_points.clear(); }
    // The symbol at every point, its top-left corner at (x - 4, y - 4); nothing without the
    // picture.
    void Draw(CDC* dc) const;

    static constexpr unsigned kPicture = 218;
    static constexpr int kSize = 9;

private:
    std::vector<POINT> m_points;
};
