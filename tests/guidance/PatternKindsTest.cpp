/*
 * Tests the guidance pattern kinds that CreatePattern builds, comparing what each reports with
 * worked tables: the swath flown on each pass, which passes are valid or last, the swath range and
 * the sMax it leaves behind, construction defaults, and the error for unknown types. Patterns are
 * built fresh by Make, then checked through the SPattern interface. Kind-specific setup goes
 * through SPatternMultiB2B and SPatternB2BSkip. Several checks read or set globals (g_Swathing's
 * quicktrack group, QtxSwathCount, CurrentField, LastPatternError), so tests that change the group
 * set it back to 3 before returning.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "guidance/CSwathing.h"
#include "guidance/PatternFactory.h"
#include "guidance/SPatternB2BSkip.h"
#include "guidance/SPatternMultiB2B.h"
#include "guidance/SPatternQuicktrackX.h"

namespace {

// Builds a point with only latitude and longitude set, which is all the multi back-to-back lines
// below are given.
tagLOC3 Loc(double lat, double lon)
{
    tagLOC3 p;
    p.latitude = lat;
    p.longitude = lon;
    return p;
}

// Creates the kind, then sets direction and the signed maximum swath. Some kinds replace that sMax
// with their own; back to back given 3 reports 999.
std::unique_ptr<SPattern> Make(int type, int direction, int sMax)
{
    std::unique_ptr<SPattern> p = CreatePattern(type);
    EXPECT_TRUE(p) << type;
    p->SetDirection(direction);
    p->SetMaxSwaths(sMax);
    return p;
}

// The skip key as the controller works it: pressed on pass c, it turns at pass c + 1.
void PressSkipKey(SPatternB2BSkip& p)
{
    // c is the pass the key is pressed on. Before any turn it fixes the turn at c + 1 and jumps
    // there. From before the turn it jumps to the stored turn pass. From any other state it
    // returns to pass 0 before the turn. For example, c = 3 to the right gives turn pass 4, sMax 6
    // and pass number 4.
    const int c = p.GetPatternSwathNumber();
    switch (p.GetSkipState()) {
    case SPatternB2BSkip::SKIP_NOT_TURNED:
        p.SetTurnPass(c + 1);
        // Passes 0 to c fly the even swaths 0, 2, ..., 2c, so 2c bounds the pattern and the odd
        // swaths between are left for after the turn. For c = 3 that is 6, or -6 to the left.
        p.SetMaxSwaths(p.GetDirection() == PD_LEFT ? -2 * c : 2 * c);
        p.SetPatternSwathNumber(c + 1);
        p.SetSkipState(SPatternB2BSkip::SKIP_AFTER_TURN);
        break;
    case SPatternB2BSkip::SKIP_BEFORE_TURN:
        p.SetPatternSwathNumber(p.GetTurnPass());
        p.SetSkipState(SPatternB2BSkip::SKIP_AFTER_TURN);
        break;
    default:
        p.SetPatternSwathNumber(0);
        p.SetSkipState(SPatternB2BSkip::SKIP_BEFORE_TURN);
        break;
    }
    // Keeps the manual swath on the swath of the new pass; after turning at pass 4 that is swath
    // 1, or -1 to the left.
    p.SetManualSwathNumber(p.SwathForPass(p.GetPatternSwathNumber()));
}

// Passes 0, 1, 2, ... of a pattern and the swath each flies, up to the first pass that is not
// valid for the bounded kinds (and the skip pattern once it has turned).
struct Sequence {
    // Shown through SCOPED_TRACE so a failing check names its row.
    const char* name;
    int type;
    int direction;
    // Signed maximum swath given to Make; 0 leaves kinds such as back to back and expand to their
    // own range.
    int sMax = 0;
    int group = 0;         // QUICKTRACK_X group size
    int fields = 0;        // multi back-to-back: lines captured side by side
    // Only applied to multi back-to-back rows; HALF and FULL choose the field order on each round.
    int rotation = ROTATE_FULL;
    int skipAt = -1;       // back-to-back skip: the pass the skip key was pressed on
    bool ends = false;     // the pass after the list is not valid
    bool lastPass = false; // and the list's last pass is the pattern's last pass
    // Expected swath of passes 0 to n - 1; its length n decides how many passes are checked.
    std::vector<int> swaths;
    std::vector<int> fieldOfPass = {};  // multi back-to-back: the field each pass flies on
};

// Worked rows. Racetrack S=6 flies 0, 6, 1, 4, 2, 5, 3 and ends at pass 6. Quick racetrack pairs k
// with k + S, so S=5 has 2S = 10 passes. Reverse racetrack S=4 crosses both sides in 2S + 1 = 9
// passes. Quicktrack X alternates, within each group of X, between its first ceil(X/2) swaths and
// the rest, e.g. X=5 gives 0, 3, 1, 4, 2. Multi HALF walks the fields 0, 1, 2 then 2, 1, 0, while
// FULL repeats 0, 1, 2.
const Sequence kSequences[] = {
    {.name = "racetrack S=6", .type = PT_RACETRACK, .direction = PD_RIGHT, .sMax = 6, .ends = true, .lastPass = true,
     .swaths = {0, 6, 1, 4, 2, 5, 3}},
    {.name = "racetrack S=-5", .type = PT_RACETRACK, .direction = PD_LEFT, .sMax = -5, .ends = true, .lastPass = true,
     .swaths = {0, -5, -1, -3, -2, -4}},
    {.name = "racetrack S=1", .type = PT_RACETRACK, .direction = PD_RIGHT, .sMax = 1, .ends = true, .lastPass = true,
     .swaths = {0, 1}},
    {.name = "racetrack S=0", .type = PT_RACETRACK, .direction = PD_INIT, .ends = true, .lastPass = true, .swaths = {0}},
    {.name = "squeeze S=5", .type = PT_SQUEEZE, .direction = PD_RIGHT, .sMax = 5, .ends = true, .lastPass = true,
     .swaths = {0, 5, 1, 4, 2, 3}},
    {.name = "squeeze S=-4", .type = PT_SQUEEZE, .direction = PD_LEFT, .sMax = -4, .ends = true, .lastPass = true,
     .swaths = {0, -4, -1, -3, -2}},
    {.name = "quick racetrack S=5", .type = PT_QUICK_RACETRACK, .direction = PD_RIGHT, .sMax = 5, .ends = true,
     .lastPass = true, .swaths = {0, 5, 1, 6, 2, 7, 3, 8, 4, 9}},
    {.name = "quick racetrack S=-3", .type = PT_QUICK_RACETRACK, .direction = PD_LEFT, .sMax = -3, .ends = true,
     .lastPass = true, .swaths = {0, -3, -1, -4, -2, -5}},
    {.name = "reverse racetrack S=4", .type = PT_REV_RACETRACK, .direction = PD_RIGHT, .sMax = 4, .ends = true,
     .lastPass = true, .swaths = {0, 4, -1, 3, -2, 2, -3, 1, -4}},
    {.name = "reverse racetrack S=-2", .type = PT_REV_RACETRACK, .direction = PD_LEFT, .sMax = -2, .ends = true,
     .lastPass = true, .swaths = {0, -2, 1, -1, 2}},
    {.name = "expand RIGHT", .type = PT_EXPAND, .direction = PD_RIGHT, .swaths = {0, 1, -1, 2, -2, 3, -3}},
    {.name = "expand LEFT", .type = PT_EXPAND, .direction = PD_LEFT, .swaths = {0, -1, 1, -2, 2}},
    {.name = "back to back RIGHT", .type = PT_BACK_TO_BACK, .direction = PD_RIGHT, .swaths = {0, 1, 2, 3, 4}},
    {.name = "back to back LEFT", .type = PT_BACK_TO_BACK, .direction = PD_LEFT, .swaths = {0, -1, -2, -3}},
    {.name = "back to back INIT", .type = PT_BACK_TO_BACK, .direction = PD_INIT, .swaths = {0, 1, 2}},
    {.name = "skip not turned RIGHT", .type = PT_BACK_TO_BACK_SKIP, .direction = PD_RIGHT, .sMax = 999,
     .swaths = {0, 2, 4, 6}},
    {.name = "skip not turned LEFT", .type = PT_BACK_TO_BACK_SKIP, .direction = PD_LEFT, .sMax = 999,
     .swaths = {0, -2, -4, -6}},
    {.name = "skip turned on pass 3 RIGHT", .type = PT_BACK_TO_BACK_SKIP, .direction = PD_RIGHT, .sMax = 999,
     .skipAt = 3, .ends = true, .swaths = {0, 2, 4, 6, 1, 3, 5}},
    {.name = "skip turned on pass 3 LEFT", .type = PT_BACK_TO_BACK_SKIP, .direction = PD_LEFT, .sMax = 999,
     .skipAt = 3, .ends = true, .swaths = {0, -2, -4, -6, -1, -3, -5}},
    {.name = "multi without a line, one field", .type = PT_MULTI_BACK_TO_BACK, .direction = PD_RIGHT,
     .rotation = ROTATE_HALF, .swaths = {0, 1, 2, 3}, .fieldOfPass = {0, 0, 0, 0}},
    {.name = "multi one field LEFT", .type = PT_MULTI_BACK_TO_BACK, .direction = PD_LEFT, .swaths = {0, -1, -2}},
    {.name = "multi three fields HALF", .type = PT_MULTI_BACK_TO_BACK, .direction = PD_RIGHT, .fields = 3,
     .rotation = ROTATE_HALF, .swaths = {0, 0, 0, 1, 1, 1, 2, 2, 2}, .fieldOfPass = {0, 1, 2, 2, 1, 0, 0, 1, 2}},
    {.name = "multi three fields FULL", .type = PT_MULTI_BACK_TO_BACK, .direction = PD_RIGHT, .fields = 3,
     .rotation = ROTATE_FULL, .swaths = {0, 0, 0, 1, 1, 1, 2}, .fieldOfPass = {0, 1, 2, 0, 1, 2, 0}},
    {.name = "multi two fields HALF LEFT", .type = PT_MULTI_BACK_TO_BACK, .direction = PD_LEFT, .fields = 2,
     .rotation = ROTATE_HALF, .swaths = {0, 0, -1, -1, -2}, .fieldOfPass = {0, 1, 1, 0, 0}},
    {.name = "quicktrack X=3", .type = PT_QUICKTRACK_X, .direction = PD_RIGHT, .group = 3, .swaths = {0, 2, 1, 3, 5, 4}},
    {.name = "quicktrack X=4", .type = PT_QUICKTRACK_X, .direction = PD_RIGHT, .group = 4,
     .swaths = {0, 2, 1, 3, 4, 6, 5, 7}},
    {.name = "quicktrack X=5", .type = PT_QUICKTRACK_X, .direction = PD_RIGHT, .group = 5,
     .swaths = {0, 3, 1, 4, 2, 5, 8, 6, 9, 7}},
    {.name = "quicktrack X=6", .type = PT_QUICKTRACK_X, .direction = PD_RIGHT, .group = 6, .swaths = {0, 3, 1, 4, 2, 5}},
    {.name = "quicktrack X=3 LEFT", .type = PT_QUICKTRACK_X, .direction = PD_LEFT, .group = 3,
     .swaths = {0, -2, -1, -3, -5, -4}},
    {.name = "quicktrack X=1", .type = PT_QUICKTRACK_X, .direction = PD_RIGHT, .group = 1, .swaths = {0, 1, 2, 3}},
};

// Runs every row of kSequences through the same setup and checks.
TEST(PatternKinds, WorkedPassSequences)
{
    for (const Sequence& s : kSequences) {
        SCOPED_TRACE(s.name);
        // Set before Make because a quicktrack pattern takes the group size when it is built; rows
        // of other kinds set it to 0.
        g_Swathing.SetQtxNumberOfSwaths(s.group);
        std::unique_ptr<SPattern> p = Make(s.type, s.direction, s.sMax);
        // Only multi back-to-back gets a rotation and lines; with fields = 0 it runs with no line
        // set.
        if (auto* multi = dynamic_cast<SPatternMultiB2B*>(p.get())) {
            multi->SetRotation(s.rotation);
            for (int f = 0; f < s.fields; ++f) {
                ASSERT_EQ(p->SetABPoint(2 * f, Loc(45.0, 7.0 + 0.1 * f)), 0);
                ASSERT_EQ(p->SetABPoint(2 * f + 1, Loc(45.01, 7.0 + 0.1 * f)), 0);
            }
        }
        // The skip pattern is placed on pass skipAt before the key press, so skipAt = 3 turns at
        // pass 4.
        if (auto* skip = dynamic_cast<SPatternB2BSkip*>(p.get()); skip && s.skipAt >= 0) {
            skip->SetPatternSwathNumber(s.skipAt);
            PressSkipKey(*skip);
        }
        const int n = static_cast<int>(s.swaths.size());
        for (int pass = 0; pass < n; ++pass) {
            EXPECT_TRUE(p->IsValidPass(pass)) << "pass " << pass;
            EXPECT_EQ(p->SwathForPass(pass), s.swaths[pass]) << "pass " << pass;
            // True only on the final listed pass, and only for rows whose last pass is the
            // pattern's last.
            EXPECT_EQ(p->IsLastPass(pass), s.lastPass && pass == n - 1) << "pass " << pass;
            if (!s.fieldOfPass.empty()) {
                // Setting the pass number is expected to update the global CurrentField to that
                // pass's field.
                p->SetPatternSwathNumber(pass);
                EXPECT_EQ(CurrentField, s.fieldOfPass[pass]) << "pass " << pass;
            }
        }
        // Bounded kinds end after the list; unbounded kinds stay valid at pass n.
        EXPECT_EQ(p->IsValidPass(n), !s.ends);
        // Of all rows, only the reverse racetrack accepts pass -1.
        EXPECT_EQ(p->IsValidPass(-1), s.type == PT_REV_RACETRACK);
        // Looking a swath up finds the first pass that flies it.
        for (int pass = 0; pass < n; ++pass) {
            // Where a swath repeats, the expected pass is its first; in multi three fields HALF,
            // swath 1 is flown on passes 3, 4 and 5, so PassOfSwath(1) must be 3.
            const auto first = std::find(s.swaths.begin(), s.swaths.end(), s.swaths[pass]) - s.swaths.begin();
            EXPECT_EQ(p->PassOfSwath(s.swaths[pass]), first) << "swath " << s.swaths[pass];
        }
    }
    // Restores the group size that later tests and other code start from.
    g_Swathing.SetQtxNumberOfSwaths(3);
}

// Passes outside the valid ones still map to a swath. Racetrack, squeeze and quick racetrack then
// fly the pass number, negated to the left: pass 6 at S=-5 flies -6. Expand flies 0 for negative
// passes, and back to back and multi mirror them. The reverse racetrack at S=4 maps pass -1 to -4
// and -2 to 1, the swaths of passes 8 and 7.
TEST(PatternKinds, PassesOutsideThePattern)
{
    struct Case {
        const char* name;
        int type;
        int direction;
        int sMax;
        int pass;
        int swath;
    };
    const Case cases[] = {
        {"racetrack past the end", PT_RACETRACK, PD_RIGHT, 1, 2, 2},
        {"racetrack past the end, left", PT_RACETRACK, PD_LEFT, -5, 6, -6},
        {"racetrack negative pass", PT_RACETRACK, PD_RIGHT, 6, -3, -3},
        {"squeeze past the end", PT_SQUEEZE, PD_LEFT, -4, 5, -5},
        {"quick racetrack at 2M", PT_QUICK_RACETRACK, PD_LEFT, -3, 6, -6},
        {"quick racetrack at 2M, right", PT_QUICK_RACETRACK, PD_RIGHT, 5, 10, 10},
        {"reverse racetrack pass 9", PT_REV_RACETRACK, PD_RIGHT, 4, 9, 5},
        {"reverse racetrack pass 10", PT_REV_RACETRACK, PD_RIGHT, 4, 10, -5},
        {"reverse racetrack pass -1", PT_REV_RACETRACK, PD_RIGHT, 4, -1, -4},
        {"reverse racetrack pass -2", PT_REV_RACETRACK, PD_RIGHT, 4, -2, 1},
        {"reverse racetrack pass -9", PT_REV_RACETRACK, PD_RIGHT, 4, -9, -5},
        {"expand negative", PT_EXPAND, PD_RIGHT, 0, -3, 0},
        {"expand negative, left", PT_EXPAND, PD_LEFT, 0, -4, 0},
        {"back to back negative", PT_BACK_TO_BACK, PD_RIGHT, 0, -2, -2},
        {"back to back negative, left", PT_BACK_TO_BACK, PD_LEFT, 0, -2, 2},
        {"skip negative, left", PT_BACK_TO_BACK_SKIP, PD_LEFT, 999, -3, 3},
        {"multi negative", PT_MULTI_BACK_TO_BACK, PD_RIGHT, 0, -1, -1},
        {"multi negative, left", PT_MULTI_BACK_TO_BACK, PD_LEFT, 0, -2, 2},
    };
    for (const Case& c : cases) {
        std::unique_ptr<SPattern> p = Make(c.type, c.direction, c.sMax);
        EXPECT_EQ(p->SwathForPass(c.pass), c.swath) << c.name;
    }
}

// With S=4 the valid passes run from -8 to 8, that is 2S either side, and only pass 8 is last.
TEST(PatternKinds, ValidPassesOfTheReverseRacetrackRunBothWays)
{
    std::unique_ptr<SPattern> p = Make(PT_REV_RACETRACK, PD_RIGHT, 4);
    for (int pass = -10; pass <= 10; ++pass)
        EXPECT_EQ(p->IsValidPass(pass), pass >= -8 && pass <= 8) << pass;
    EXPECT_TRUE(p->IsLastPass(8));
    EXPECT_FALSE(p->IsLastPass(7));
    EXPECT_FALSE(p->IsLastPass(9));
}

// The last pass is 2|S| - 1 whatever IsValidPass says: pass -1 when S=0 and pass 5 when S=-3.
TEST(PatternKinds, QuickRacetrackLastPassIgnoresValidity)
{
    std::unique_ptr<SPattern> p = Make(PT_QUICK_RACETRACK, PD_RIGHT, 0);
    EXPECT_TRUE(p->IsLastPass(-1));
    EXPECT_FALSE(p->IsLastPass(0));
    p->SetMaxSwaths(-3);
    EXPECT_TRUE(p->IsLastPass(5));
    EXPECT_FALSE(p->IsLastPass(4));
}

// Per kind, the range SwathRange writes and the sMax left afterwards. Unbounded kinds report 0 to
// 999 on their side (-999 to 999 for expand) and back to back, multi, skip and quicktrack
// overwrite sMax with ±999. Quick racetrack S=5 reports 0 to 9, that is 2S - 1, and S=-3 reports
// -5 to 0.
TEST(PatternKinds, RangesAndTheSmaxTheyHold)
{
    struct Case {
        const char* name;
        int type;
        int direction;
        int sMax;
        int low;
        int high;
        int sMaxAfter;
    };
    const Case cases[] = {
        {"back to back RIGHT", PT_BACK_TO_BACK, PD_RIGHT, 3, 0, 999, 999},
        {"back to back INIT", PT_BACK_TO_BACK, PD_INIT, 3, 0, 999, 999},
        {"back to back LEFT", PT_BACK_TO_BACK, PD_LEFT, 3, -999, 0, -999},
        {"racetrack", PT_RACETRACK, PD_RIGHT, 6, 0, 6, 6},
        {"racetrack left", PT_RACETRACK, PD_LEFT, -5, -5, 0, -5},
        {"squeeze left", PT_SQUEEZE, PD_LEFT, -4, -4, 0, -4},
        {"quick racetrack", PT_QUICK_RACETRACK, PD_RIGHT, 5, 0, 9, 5},
        {"quick racetrack left", PT_QUICK_RACETRACK, PD_LEFT, -3, -5, 0, -3},
        {"quick racetrack S=0", PT_QUICK_RACETRACK, PD_INIT, 0, -1, 0, 0},
        {"reverse racetrack", PT_REV_RACETRACK, PD_RIGHT, -4, -4, 4, -4},
        {"expand", PT_EXPAND, PD_LEFT, 7, -999, 999, 7},
        {"multi LEFT", PT_MULTI_BACK_TO_BACK, PD_LEFT, 0, -999, 0, -999},
        {"multi RIGHT", PT_MULTI_BACK_TO_BACK, PD_RIGHT, 0, 0, 999, 999},
        {"skip not turned", PT_BACK_TO_BACK_SKIP, PD_RIGHT, 0, 0, 999, 999},
        {"skip not turned LEFT", PT_BACK_TO_BACK_SKIP, PD_LEFT, 0, -999, 0, -999},
        {"quicktrack LEFT", PT_QUICKTRACK_X, PD_LEFT, 0, -999, 0, -999},
        {"quicktrack RIGHT", PT_QUICKTRACK_X, PD_RIGHT, 0, 0, 999, 999},
    };
    for (const Case& c : cases) {
        std::unique_ptr<SPattern> p = Make(c.type, c.direction, c.sMax);
        // Both outputs start on a sentinel so a value left unwritten fails the check.
        int low = 12345;
        int high = 12345;
        p->SwathRange(low, high);
        EXPECT_EQ(low, c.low) << c.name;
        EXPECT_EQ(high, c.high) << c.name;
        EXPECT_EQ(p->GetMaxSwaths(), c.sMaxAfter) << c.name;
    }
}

// Checks that each kind reports its own type and flags and the shared defaults: swath width
// 19.812, no lines used, direction PD_INIT, id 0 and an empty name. Multi back-to-back holds 10 AB
// lines and the others one; only the skip pattern starts with sMax 999.
TEST(PatternKinds, KindFlagsAndConstruction)
{
    struct Case {
        int type;
        bool hasPointC;
        int capacity;
        int sMax;
    };
    const Case cases[] = {
        {PT_BACK_TO_BACK, false, 1, 0},  {PT_RACETRACK, true, 1, 0},         {PT_SQUEEZE, true, 1, 0},
        {PT_QUICK_RACETRACK, true, 1, 0}, {PT_REV_RACETRACK, true, 1, 0},     {PT_EXPAND, false, 1, 0},
        {PT_MULTI_BACK_TO_BACK, true, 10, 0}, {PT_BACK_TO_BACK_SKIP, false, 1, 999}, {PT_QUICKTRACK_X, false, 1, 0},
    };
    for (const Case& c : cases) {
        // Preset to a nonzero value so that a successful create is seen to clear it to 0.
        LastPatternError = -5;
        std::unique_ptr<SPattern> p = CreatePattern(c.type);
        ASSERT_TRUE(p) << c.type;
        EXPECT_EQ(LastPatternError, 0);
        EXPECT_EQ(p->GetType(), c.type);
        EXPECT_EQ(p->HasPointC(), c.hasPointC) << c.type;
        EXPECT_EQ(p->GetABLineCapacity(), c.capacity) << c.type;
        EXPECT_EQ(p->GetMaxSwaths(), c.sMax) << c.type;
        EXPECT_EQ(p->GetABLinesUsed(), 0);
        EXPECT_DOUBLE_EQ(p->GetSwathWidth(), 19.812);
        EXPECT_EQ(p->GetDirection(), PD_INIT);
        EXPECT_EQ(p->GetId(), 0);
        EXPECT_EQ(p->GetName(), "");
        for (int i = 0; i < c.capacity; ++i)
            EXPECT_DOUBLE_EQ(p->GetABLine(i)->swathWidth, 19.812);
        // Indices at or past the capacity, and negative ones, give no line.
        EXPECT_EQ(p->GetABLine(c.capacity), nullptr);
        EXPECT_EQ(p->GetABLine(-1), nullptr);
    }
    // Unknown type numbers give no pattern and leave 3603 in LastPatternError.
    for (const int type : {6, 7, 8, 9, 10, 14, -1, 99}) {
        LastPatternError = 0;
        EXPECT_EQ(CreatePattern(type), nullptr) << type;
        EXPECT_EQ(LastPatternError, 3603) << type;
    }
}

// The group size is copied into QtxSwathCount when the pattern is built. With a size of 0, every
// pass, negative ones included, flies swath 0.
TEST(PatternKinds, QuicktrackTakesTheGroupSettingWhenBuilt)
{
    g_Swathing.SetQtxNumberOfSwaths(5);
    std::unique_ptr<SPattern> p = Make(PT_QUICKTRACK_X, PD_RIGHT, 0);
    EXPECT_EQ(QtxSwathCount, 5);
    g_Swathing.SetQtxNumberOfSwaths(0);
    std::unique_ptr<SPattern> none = Make(PT_QUICKTRACK_X, PD_LEFT, 0);
    EXPECT_EQ(QtxSwathCount, 0);
    for (const int pass : {0, 1, 2, 7, -3})
        EXPECT_EQ(none->SwathForPass(pass), 0) << pass;
    g_Swathing.SetQtxNumberOfSwaths(3);
}

// Walks one turn on pass 3 in both directions. Passes 0 to 3 fly 0, 2, 4, 6 and passes 4 to 6 fly
// 1, 3, 5; pass 7 is not valid yet still flies 7. The range is 0 to 6, mirrored to the left.
TEST(PatternKinds, SkipPatternFliesEverySwathOnceAfterTheTurn)
{
    for (const int direction : {PD_RIGHT, PD_LEFT}) {
        SPatternB2BSkip p;
        p.SetDirection(direction);
        const int sign = direction == PD_LEFT ? -1 : 1;
        p.SetPatternSwathNumber(3);
        PressSkipKey(p);
        EXPECT_EQ(p.GetTurnPass(), 4);
        EXPECT_EQ(p.GetMaxSwaths(), 6 * sign);
        EXPECT_EQ(p.GetManualSwathNumber(), 1 * sign);

        const std::vector<int> expected = {0, 2, 4, 6, 1, 3, 5};
        for (int pass = 0; pass < 7; ++pass) {
            EXPECT_TRUE(p.IsValidPass(pass));
            EXPECT_EQ(p.SwathForPass(pass), expected[pass] * sign) << pass;
        }
        EXPECT_FALSE(p.IsValidPass(7));
        EXPECT_EQ(p.SwathForPass(7), 7 * sign);
        int low = 0;
        int high = 0;
        p.SwathRange(low, high);
        EXPECT_EQ(direction == PD_LEFT ? low : high, 6 * sign);
        EXPECT_EQ(direction == PD_LEFT ? high : low, 0);

        // The pass rule keeps the state on the side of the turn its pass lies on.
        p.SetSkipState(SPatternB2BSkip::SKIP_AFTER_TURN);
        // Pass 2 lies before turn pass 4, so the lookup moves the state back to before the turn.
        EXPECT_EQ(p.SwathForPass(2), 4 * sign);
        EXPECT_EQ(p.GetSkipState(), SPatternB2BSkip::SKIP_BEFORE_TURN);
        EXPECT_EQ(p.SwathForPass(5), 3 * sign);
        EXPECT_EQ(p.GetSkipState(), SPatternB2BSkip::SKIP_AFTER_TURN);
        // A pass that is not valid leaves it.
        p.SwathForPass(8);
        EXPECT_EQ(p.GetSkipState(), SPatternB2BSkip::SKIP_AFTER_TURN);

        // Further presses alternate between the turn and the start.
        p.SetPatternSwathNumber(5);
        PressSkipKey(p);
        EXPECT_EQ(p.GetPatternSwathNumber(), 0);
        PressSkipKey(p);
        EXPECT_EQ(p.GetPatternSwathNumber(), 4);
        EXPECT_EQ(p.GetManualSwathNumber(), 1 * sign);
    }
}

// ClonePattern carries sMax 6 over but starts the copy unturned, with turn pass 999. CopySkipState
// then brings the state and turn pass, so pass 4 flies swath 1 as in the original.
TEST(PatternKinds, SkipStateIsCopiedOnlyWhenAskedFor)
{
    SPatternB2BSkip turned;
    turned.SetSkipState(SPatternB2BSkip::SKIP_AFTER_TURN);
    turned.SetTurnPass(4);
    turned.SetMaxSwaths(6);
    std::unique_ptr<SPattern> copy = ClonePattern(&turned);
    auto* skip = dynamic_cast<SPatternB2BSkip*>(copy.get());
    ASSERT_TRUE(skip);
    EXPECT_EQ(skip->GetSkipState(), SPatternB2BSkip::SKIP_NOT_TURNED);
    EXPECT_EQ(skip->GetTurnPass(), 999);
    EXPECT_EQ(skip->GetMaxSwaths(), 6);
    skip->CopySkipState(turned);
    EXPECT_EQ(skip->GetSkipState(), SPatternB2BSkip::SKIP_AFTER_TURN);
    EXPECT_EQ(skip->GetTurnPass(), 4);
    EXPECT_EQ(skip->SwathForPass(4), 1);
}

// State 7 is none of the named states, so every pass, even 10 beyond sMax, flies swath 0, and the
// lookup leaves the state at 7.
TEST(PatternKinds, OtherSkipStatesFlyTheLine)
{
    SPatternB2BSkip p;
    p.SetSkipState(7);
    p.SetMaxSwaths(10);
    for (const int pass : {0, 3, 10})
        EXPECT_EQ(p.SwathForPass(pass), 0);
    EXPECT_EQ(p.GetSkipState(), 7);
}

}  // namespace
