#pragma once
// The ids of the running processes of a name (compared without regard to case), for finding
// a companion program on the aircraft's computer. Nothing in the program uses it yet.
#include <cstdint>
#include <string>
#include <vector>

// Clears ids, then appends the id of every process of that name.
void FindProcessIds(const std::string& name, std::vector<uint32_t>& ids);
