#pragma once
// The C runtime's path splitter on Windows path texts: drive ("C:"), folder ("\Corvane\Data\",
// with its last '\' or '/'), name and extension (from the last '.' of the name on, dot
// included). Nothing is looked up on disk, and the parts put together give the text again.
#include <string>
#include <string_view>

namespace plat {

struct PathParts {
    std::string drive;
    std::string dir;
    std::string fname;
    std::string ext;
};

PathParts SplitPath(std::string_view path);

}  // namespace plat
