#pragma once
// A field outline: the corners of an area to spray (inclusion), an area to keep dry (exclusion)
// or an open line. Jobs keep lists of them, the prescription map keeps its zones as polygons and
// the polygon editor changes them; the flow controller asks which one the aircraft is in, and the
// per-fix update how far ahead the next edge lies. Stored as a ".POL" block inside job and
// prescription-map files.
//
// Containment and the distance ahead work on a flat plane of longitude (x) against latitude (y),
// each edge kept as latitude = slope x longitude + intercept: cheap enough for every fix over
// hundreds of polygons, and accurate over a field. Only the area is worked out in UTM metres.
//
// Polygons carry no lock: their owner (job or map) guards them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/LocTypes.h"
#include "platform/kernel/CObject.h"

class CStdioFile;
class HFile;

enum PolygonType : int {
    POLY_INCLUSION = 0,
    POLY_EXCLUSION = 1,
    POLY_OPEN = 2,
};

// What the polygon's buffer value means belongs to the controller kind that uses it.
enum PolygonBufferKind : int {
    PBK_NONE = 0,
    PBK_TFZ = 1,
    PBK_OTF = 2,
};

// Results of the block reader and of the geometry.
constexpr int POLY_TOO_MANY_CORNERS = 3203;  // the first kMaxPolygonFileCorners were kept
constexpr int POLY_NO_ID = 3205;
constexpr int POLY_NO_MEMORY = 3211;
constexpr int POLY_NO_DATA = 3219;
constexpr int POLY_DAMAGED_HEAD = 3221;  // a checked file's header or type line is damaged

constexpr int kMaxPolygonFileCorners = 1023;
constexpr int kMaxPolygonNameLength = 79;

// "INCLUSION", "EXCLUSION", "OPEN" as the pilot sees them; the block's words are "INC", "EXC",
// "OPEN". Any other type reads as inclusion.
std::string PolygonTypeName(int type);
std::string PolygonTypeWord(int type);

struct PolygonCorner {
    double latitude = 0.0;
    double longitude = 0.0;
    // The edge to the next corner: latitude = slope x longitude + intercept. A meridian edge has
    // slope 1e10 and intercept -1e12; a corner without a next one has slope 0 and its own
    // latitude as intercept, so the edge tests pass it by.
    double slope = 0.0;
    double intercept = 0.0;
    // Set when the edge runs towards smaller latitude (towards smaller longitude for an edge
    // running east-west).
    uint8_t direction = 0;
    double length = 0.0;  // metres
};

class SPolygon : public CObject {
    DECLARE_DYNAMIC(SPolygon)

public:
    SPolygon();
    SPolygon(const SPolygon&) = delete;
    SPolygon& operator=(const SPolygon&) = delete;
    ~SPolygon() override;

    // A new array of n + 1 slots (4 for n <= 2), every slot zero, replacing the old one; the
    // count becomes 0. Null, after telling the pilot, when memory runs out (capacity 0).
    PolygonCorner* AllocCorners(int n);
    // As AllocCorners, keeping the first min(n, count) corners. When memory runs out the old
    // array stays as it was.
    PolygonCorner* ResizeCorners(int n);
    void FreeCorners();

    // Closes the outline (inclusion and exclusion with more than two corners repeat the first
    // corner last; a full array grows for it), then bounds, edge data and centroid. POLY_NO_ID
    // for a negative id, with nothing changed; POLY_NO_MEMORY when the array could not grow;
    // else 0.
    int UpdateGeometry();
    // Grows the bounds by corner i and works out the edge that ends there.
    void UpdateCorner(int i);
    bool IsClosed() const;

    // Even-odd count of edges crossed west of the point along its parallel; bounds edges inside.
    bool Contains(double lat, double lon) const;
    // Hectares from UTM coordinates; also sets the clockwise flag (never clears it).
    double ComputeArea();
    // Metres to the nearest edge crossed by the line through the position along the heading
    // (degrees), ahead of the position; -1 when none lies within 1e8 m.
    double DistanceAhead(const tagLOC2& position, double heading) const;

    // Reads a ".POL" block (or, without its header line, a type line and corner lines) up to the
    // next line beginning with '.', which is left for the next reader. A block that says "Dry"
    // is counted in the current job. In a file whose lines are checked, a damaged corner line
    // gives no corner, and a damaged header or type line ends the read with POLY_DAMAGED_HEAD
    // (the corner lines are left). 0, POLY_TOO_MANY_CORNERS, POLY_NO_MEMORY, POLY_NO_DATA or
    // POLY_DAMAGED_HEAD.
    int ReadPol(HFile& reader);
    // Writes the block; an empty name becomes the id first. Buffer values go into the type line
    // only for the controllers that use them, when the document enables polygon buffers. 0; a
    // failed write throws the file's exception.
    int WritePol(CStdioFile& file);

    int GetId() const { return m_id; }
    void SetId(int id) { m_id = id; }
    int GetType() const { return m_type; }
    void SetType(int type) { m_type = type; }
    bool IsInUse() const { return m_inUse != 0; }
    void SetInUse(bool inUse) { m_inUse = inUse ? 1 : 0; }
    const std::string& GetName() const { return m_name; }
    // Longer names are cut to kMaxPolygonNameLength characters.
    void SetName(const std::string& name);

    const LOCRECT& GetBounds() const { return m_bounds; }
    int GetCapacity() const { return m_capacity; }
    int GetCornerCount() const { return m_count; }
    // Corners are written into the array AllocCorners gives, then counted here (at most the
    // capacity).
    void SetCornerCount(int count);
    const PolygonCorner* GetCorners() const { return m_corners.get(); }
    PolygonCorner* GetCorners() { return m_corners.get(); }
    // Null outside 0..count - 1.
    const PolygonCorner* GetCorner(int i) const;

    const tagLOC2& GetCentroid() const { return m_centroid; }
    double GetArea() const { return m_area; }  // hectares, as last computed
    bool IsClockwise() const { return m_clockwise != 0; }

    double GetBufferValue() const { return m_bufferValue; }
    void SetBufferValue(double value) { m_bufferValue = value; }
    int GetBufferKind() const { return m_bufferKind; }
    void SetBufferKind(int kind) { m_bufferKind = kind; }
    bool IsDry() const { return m_dry != 0; }
    void SetDry(bool dry) { m_dry = dry ? 1 : 0; }

private:
    static std::unique_ptr<PolygonCorner[]> NewCornerArray(int n, int& slots);
    static void ResetEdge(PolygonCorner& corner);
    void SetEdge(int i);

    int m_id = -1;
    int m_type = POLY_INCLUSION;
    uint8_t m_inUse = 0;
    std::string m_name;
    LOCRECT m_bounds;
    int m_capacity = 0;
    int m_count = 0;
    std::unique_ptr<PolygonCorner[]> m_corners;
    tagLOC2 m_centroid;
    double m_area = 0.0;
    double m_bufferValue = 0.0;
    uint8_t m_clockwise = 0;
    int m_bufferKind = PBK_NONE;
    uint8_t m_dry = 0;
};

using PolygonList = std::vector<std::unique_ptr<SPolygon>>;

// The smallest distance ahead to an edge of any polygon of the list; -1 when none lies ahead.
double NearestPolygonAhead(const PolygonList& polygons, const tagLOC2& position, double heading);
// The id of the inclusion polygon in use that holds the position, the last of the list when
// several do; -1 inside an exclusion polygon in use, or when none holds it. Polygons with a
// negative id are passed by.
int FindPolygonIdAt(const PolygonList& polygons, const tagLOC2& position);
