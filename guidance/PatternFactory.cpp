/*
 * Builds pattern objects three ways: empty by type, as a copy of another, or read from a ".PAT"
 * block. Each entry point sets LastPatternError, so a caller can tell "nothing there" from "could
 * not build". ReadPatternBlock parses the block's head line and type line itself. It then builds
 * the pattern through CreatePattern and hands the rest of the block to that pattern's own ReadPat.
 */
#include "guidance/PatternFactory.h"

#include <string>
#include <strings.h>

#include "foundation/HFile.h"
#include "guidance/BlockText.h"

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
    // Reset first so a success after an earlier failure reads back as 0.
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
    // A source whose type has no kind yields null and 3603, and nothing is copied.
    std::unique_ptr<SPattern> copy = CreatePattern(pattern->GetType());
    if (copy)
        copy->CopyFrom(*pattern);
    return copy;
}

std::unique_ptr<SPattern> ReadPatternBlock(HFile& file)
{
    LastPatternError = 0;
    std::string line;
    // Blank lines before the block are skipped. Running out of lines returns null with
    // LastPatternError still 0, which is what marks the end of the file.
    do {
        if (!file.ReadLine(line))
            return nullptr;
        line = TrimBlockText(line);
    } while (line.empty());

    if (line[0] == '.')
        line.erase(0, 1);
    // The match is on the first three letters only and ignores case, so both ".PAT" and the marks
    // file's "PATTERN" head pass.
    if (strncasecmp(line.c_str(), "PAT", 3) != 0) {
        LastPatternError = 3603;
        return nullptr;
    }
    const size_t blank = line.find(' ');
    // The appended blank guarantees the find below succeeds. ".PAT 7 North field" gives header "7
    // North field ", so id 7 and name "North field". ".PAT 7" gives header "7 ", so the name is
    // empty and becomes "7".
    const std::string header = TrimBlockText(blank == std::string::npos ? std::string() : line.substr(blank + 1)) + " ";
    const size_t split = header.find(' ');
    const int id = ParseBlockInt(header.substr(0, split));
    std::string name = TrimBlockText(header.substr(split + 1));
    if (name.empty())
        name = std::to_string(id);

    file.ReadLine(line);
    const int type = PatternIndexFromLongName(line);
    if (type == PT_NONE) {
        file.UnreadLine();
        LastPatternError = 3603;
        return nullptr;
    }
    std::unique_ptr<SPattern> pattern = CreatePattern(type);
    if (!pattern)
        return nullptr;
    pattern->SetId(id);
    pattern->SetName(name);
    pattern->SetFromFile(true);
    // Puts the type line back so ReadPat starts at it.
    file.UnreadLine();
    const int result = pattern->ReadPat(file);
    // ReadPat's own result becomes the recorded error, and any nonzero result drops the pattern.
    LastPatternError = result;
    if (result != 0)
        return nullptr;
    return pattern;
}
