#pragma once
// One flight log replayed for display on the map: its file name and the box its sprayed track
// covers, which the replay grows and the map zooms to.
#include <string>
#include <utility>

#include "foundation/LocTypes.h"

class CLogView {
public:
    explicit CLogView(std::string fileName) : m_fileName(std::move(fileName)) {}
    virtual ~CLogView() = default;
    CLogView(const CLogView&) = default;
    CLogView& operator=(const CLogView&) = default;

    // The first point makes the box, a later one grows it; an unusable one is left out always.
    void ExtendBounds(const tagLOC2& point);
    // All four edges 0 while the track has no point.
    const LOCRECT& GetBounds() const { return m_bounds; }
    bool IsEmpty() const;
    const std::string& GetFileName() const { return m_fileName; }

private:
    LOCRECT m_bounds;
    std::string m_fileName;
};
