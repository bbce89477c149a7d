#pragma once
// A suite whose tests each need a fresh process (they run the whole program, whose application
// object starts once per process) is marked so; every other suite runs in one process.
#include <set>
#include <string>

namespace velmora::test {
bool MarkProcessPerTest(const char* suite);
const std::set<std::string>& ProcessPerTestSuites();
}  // namespace velmora::test

#define VELMORA_PROCESS_PER_TEST(suite) \
    [[maybe_unused]] static const bool velmora_process_per_test_##suite = ::velmora::test::MarkProcessPerTest(#suite)
