#pragma once
// A swath pattern: the geometric frame of an application flight. It holds the A/B lines the pilot
// captured, the swath width and the side of the line the swaths lie on, and it turns the pilot's
// pass count into the swath to fly next (the rule belongs to each pattern kind). It also turns a
// swath number into lines on the ground and a position into a signed cross-track distance, and
// reads and writes itself as a ".PAT" block of job and marks files.
//
// Swath n lies n swath widths to the right of the A/B line (looking from A to B); swath 0 is the
// line itself, negative swaths lie to the left. Geometry is flat-earth, good over a field.
//
// Patterns carry no lock: the owner that shares one between threads guards it. Nothing here is
// process-wide except the pattern kinds' own settings values.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/LocTypes.h"
#include "guidance/ABLINE.h"
#include "guidance/PatternType.h"
#include "platform/kernel/CObject.h"

class CStdioFile;
class HFile;

// Flat-earth step of guidance geometry: 111119.77 m per degree of latitude.
constexpr double kPatternDegreesPerMetre = 8.999298684653504e-6;
// 65 ft, the width assumed where a line carries none.
constexpr double kDefaultSwathWidth = 19.812;
// A line narrower than this (metres) is laid out and drawn at the default width.
constexpr double kMinLineSwathWidth = 1.0;
// The width a line is laid out and drawn with: its own, or the default where it carries none as
// wide as that.
inline double LaidOutSwathWidth(const ABLINE& line)
{
    return line.swathWidth >= kMinLineSwathWidth ? line.swathWidth : kDefaultSwathWidth;
}

class SPattern : public CObject {
    DECLARE_DYNAMIC(SPattern)

public:
    SPattern(const SPattern&) = delete;
    SPattern& operator=(const SPattern&) = delete;
    ~SPattern() override;

    // Counters and the pass to zero, width 19.812 m, every line cleared.
    virtual void Init();
    // Line i for 0 <= i < capacity, else null.
    virtual ABLINE* GetABLine(int i);
    const ABLINE* GetABLine(int i) const;

    // Reads the block's lines after the header and type line from a preloaded file, up to a
    // line beginning with '.' (left for the next reader) or one it does not know (taken). 0.
    virtual int ReadPat(HFile& file);
    // Writes the block, with its ".PAT" header line when asked; the points are the shifted
    // ones. 0; a failed write throws the file's exception.
    virtual int WritePat(CStdioFile& file, bool withHeader);
    // One keyword line of a block, without leading blanks: 0 when known, else 3601.
    virtual int ParseKeyword(const std::string& line);
    // Whether the last block read came whole: every line a written block holds gave its value,
    // each A/B line in use has its A and B, and, where the file's lines are checked, none of the
    // lines the block took was damaged.
    bool IsReadWhole() const;

    // The kind's rules. A pass is the pilot's count of lines flown; its swath is where to fly it.
    virtual int SwathForPass(int pass) = 0;
    // Lowest and highest swath of the pattern; some kinds also set SMAX to the far end.
    virtual void SwathRange(int& low, int& high) = 0;
    // Point 0 is A, 1 is B, 2 is C of line 0; 0 on success, 3606 without a line, -1 for other
    // point numbers.
    virtual int SetABPoint(int point, const tagLOC3& position);
    // SetABPoint for a point read back from where the pattern was kept: it already carries
    // the offset shift, so the shift does not move it again.
    int SetStoredABPoint(int point, const tagLOC3& position);
    virtual bool IsValidPass(int pass) = 0;
    // Bounded kinds only: pass is valid and the next one is not.
    virtual bool IsLastPass(int pass);
    // Copies the pattern record and every line, but not area sprayed, altitude or the values
    // read from a block.
    virtual void CopyFrom(const SPattern& other);

    // The first pass 0..999 that flies the swath, else the first of -1..-999; 1000 when none.
    int PassOfSwath(int swath);
    // A and B of the line move to new points (A0 and B0 keep the captured ones); C follows A.
    // -1 when the line does not exist.
    int MoveABLine(int line, const tagLOC3& a, const tagLOC3& b);
    // Width and heading of every line in use taken again from the pattern and the points.
    void RecomputeLines();
    // Ends of swath n of a line; 3606 without point A, 3607 without point B, -1 without the line.
    int GetSwathEnds(int line, int swath, tagLOC3& start, tagLOC3& end) const;
    // Signed distance in metres of a position from swath n of a line, positive to the right of
    // A to B; 0 for an unusable position or a missing line.
    double GetCrossTrack(int line, int swath, const tagLOC3& position) const;
    double GetCrossTrack(int line, int swath, const tagLOC2& position) const;
    // The swath nearest to a position, -999..999.
    int GetNearestSwath(int line, const tagLOC3& position) const;
    int GetNearestSwath(int line, const tagLOC2& position) const;
    // SMAX and the direction from point C of a line; 3606 without the line.
    int SetMaxFromPointC(int line);
    // The line's map extent: its end points 20 swaths either side of the current swath, and C.
    void UpdateExtent(int line);

    void ClearABLine(ABLINE& line) const;
    void ClearABLines();
    void SetABLinesUsed(int count);
    void AdvanceABLine();
    int GetABLinesUsed() const { return m_linesUsed; }
    int GetABLineCapacity() const { return static_cast<int>(m_lines.size()); }

    void SetSwathWidth(double width);
    double GetSwathWidth() const { return m_swathWidth; }

    int GetId() const { return m_id; }
    void SetId(int id) { m_id = id; }
    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    int GetType() const { return m_type; }
    int GetDirection() const { return m_direction; }
    void SetDirection(int direction) { m_direction = direction; }
    bool HasPointC() const { return m_hasPointC != 0; }
    bool IsFromFile() const { return m_fromFile != 0; }
    void SetFromFile(bool fromFile) { m_fromFile = fromFile ? 1 : 0; }
    // True while the points of a stored block are being applied: they already carry the offset
    // shift, so the shift must not move them again.
    bool IsReadingBlock() const { return m_readingBlock; }

    // SMAX: the last swath, negative left of the line.
    int GetMaxSwaths() const { return m_sMax; }
    void SetMaxSwaths(int swath);
    // SNUMBER: the swath of the current pass.
    int GetManualSwathNumber() const { return m_sNumber; }
    void SetManualSwathNumber(int swath);
    // SINDEX: the current pass.
    int GetPatternSwathNumber() const { return m_sIndex; }
    void SetPatternSwathNumber(int pass);
    // SNBIAS: kept with the block, used by no rule.
    int GetSwathNumberBias() const { return m_snBias; }
    void SetSwathNumberBias(int bias);
    // SNUMBER and SINDEX as the last block read gave them.
    int GetReadSwathNumber() const { return m_sNumberRead; }
    int GetReadPatternSwathNumber() const { return m_sIndexRead; }

    // Sideways shift (metres) of a line read from a file towards the direction's side.
    double GetOffset() const { return m_offset; }
    void SetOffset(double offset) { m_offset = offset; }
    double GetAreaSprayed() const { return m_areaSprayed; }  // hectares
    void SetAreaSprayed(double hectares) { m_areaSprayed = hectares; }
    double GetAltitude() const { return m_altitude; }  // metres
    void SetAltitude(double metres) { m_altitude = metres; }

protected:
    SPattern(int type, bool hasPointC, int capacity);

    // Called wherever the current pass is set (the setter, a block read, a copy) so that a kind
    // can follow it; the rules themselves never change shared state.
    virtual void OnCurrentPassChanged() {}

    // The lines every written block holds, one bit each; a kind that writes more adds its own.
    enum BlockLine : uint32_t {
        kBlockDirection = 1u << 0,
        kBlockWidth = 1u << 1,
        kBlockOffset = 1u << 2,
        kBlockSwath = 1u << 3,
        kBlockPass = 1u << 4,
        kBlockMax = 1u << 5,
        kBlockBias = 1u << 6,
        kBlockAltitude = 1u << 7,
        kBlockArea = 1u << 8,
        kBlockLines = 1u << 9,
        kBlockKindLines = 1u << 10,  // the first bit of a kind's own
    };
    virtual uint32_t WrittenBlockLines() const;
    // A line of the block being read gave its value.
    void TakeBlockLine(uint32_t line) { m_blockLinesRead |= line; }

    // The swath's sign flipped when the direction is LEFT, or when SMAX is negative.
    int NegatedForLeft(int swath) const;
    int SignedByMax(int swath) const;
    // The range of the open-ended kinds: 999 swaths towards the direction, held in SMAX.
    void OpenEndedRange(int& low, int& high);

    // One swath step (degrees) of a line at a latitude (radians).
    static void SwathStep(const ABLINE& line, double latRad, double& dLat, double& dLon);

    int m_id = 0;
    int m_fromFile = 0;
    std::string m_name;
    int m_type = PT_NONE;
    int m_direction = PD_INIT;
    int16_t m_sMax = 0;
    int16_t m_sNumber = 0;
    int16_t m_sIndex = 0;
    int16_t m_snBias = 0;
    double m_swathWidth = kDefaultSwathWidth;
    double m_offset = 0.0;
    int16_t m_sNumberRead = 0;
    int16_t m_sIndexRead = 0;
    double m_areaSprayed = 0.0;
    double m_altitude = 0.0;
    std::vector<ABLINE> m_lines;  // its size is the capacity
    int m_linesUsed = 0;
    uint8_t m_hasPointC = 0;
    bool m_readingBlock = false;
    uint32_t m_blockLinesRead = 0;
    bool m_blockDamaged = false;
};
