/*
 * Splits a Windows path into drive, folder with trailing separator, base name and extension:
 * "C:\a\b.txt.bak" gives "C:", "\a\", "b.txt" and ".bak".
 */
#include "platform/kernel/SplitPath.h"

namespace plat {

PathParts SplitPath(std::string_view path)
{
    PathParts parts;
    if (path.size() >= 2 && path[1] == ':') {
        parts.drive = std::string(path.substr(0, 2));
        path.remove_prefix(2);
    }
    const size_t slash = path.find_last_of("\\/");
    if (slash != std::string_view::npos) {
        parts.dir = std::string(path.substr(0, slash + 1));
        path.remove_prefix(slash + 1);
    }
    // Searched after the folder is removed, so a dot in a folder name never starts an extension.
    const size_t dot = path.rfind('.');
    if (dot != std::string_view::npos) {
        parts.ext = std::string(path.substr(dot));
        path = path.substr(0, dot);
    }
    parts.fname = std::string(path);
    return parts;
}

}  // namespace plat
