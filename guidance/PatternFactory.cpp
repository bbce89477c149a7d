#include "guidance/PatternFactory.h"

#include "guidance/SPatternB2B.h"
#include "guidance/SPatternB2BSkip.h"
#include "guidance/SPatternExpand.h"
#include "guidance/SPatternMultiB2B.h"
#include "guidance/SPatternQkRacetrack.h"
#include "guidance/SPatternQuicktrackX.h"
#include "guidance/SPatternRacetrack.h"
#include "guidance/SPatternRevRacetrack.h"
#include "guidance/SPatternSqueeze.h"

std::atomic<int> LastPatternError{0};

std::unique_ptr<SPattern> CreatePattern(int type)
{
    LastPatternError = 0;
    switch (type) {
    case PT_BACK_TO_BACK:
        return std::make_unique<SPatternB2B>();
    case PT_RACETRACK:
        return std::make_unique<SPatternRacetrack>();
    case PT_SQUEEZE:
        return std::make_unique<SPatternSqueeze>();
    case PT_QUICK_RACETRACK:
        return std::make_unique<SPatternQkRacetrack>();
    case PT_REV_RACETRACK:
        return std::make_unique<SPatternRevRacetrack>();
    case PT_EXPAND:
        return std::make_unique<SPatternExpand>();
    case PT_MULTI_BACK_TO_BACK:
        return std::make_unique<SPatternMultiB2B>();
    case PT_BACK_TO_BACK_SKIP:
        return std::make_unique<SPatternB2BSkip>();
    case PT_QUICKTRACK_X:
        return std::make_unique<SPatternQuicktrackX>();
    default:
        LastPatternError = 3603;
        return nullptr;
    }
}

std::unique_ptr<SPattern> ClonePattern(const SPattern* pattern)
{
    if (!pattern)
        return nullptr;
    std::unique_ptr<SPattern> copy = CreatePattern(pattern->GetType());
    if (copy)
        copy->CopyFrom(*pattern);
    return copy;
}
