/*
 * Fills ids with every running process whose name equals the given name, ignoring case, after
 * clearing what it held.
 */
#include "devices/FindProcessIds.h"

#include <strings.h>

#include "platform/kernel/ProcessList.h"

void FindProcessIds(const std::string& name, std::vector<uint32_t>& ids)
{
    ids.clear();
    for (const plat::ProcessEntry& process : plat::ListProcesses())
        if (strcasecmp(process.name.c_str(), name.c_str()) == 0)
            ids.push_back(process.id);
}
