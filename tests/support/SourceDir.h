#pragma once
// The source tree, for tests that read its files. CTest names it in VELMORA_SOURCE_DIR; a test
// program built with VELMORA_TEST_SOURCE_DIR falls back to that folder. A program run by hand
// with neither fails the test that asks, saying what it needs, and goes on with the next.
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

inline std::filesystem::path SourceDir()
{
    if (const char* dir = std::getenv("VELMORA_SOURCE_DIR"); dir && *dir)
        return dir;
#ifdef VELMORA_TEST_SOURCE_DIR
    return VELMORA_TEST_SOURCE_DIR;
#else
    throw std::runtime_error(
        "VELMORA_SOURCE_DIR is not set: this test reads files of the source tree. CTest sets it, "
        "with the rest of the tests' environment, through the launcher in tests/CMakeLists.txt "
        "(`ctest -N -V` in the build folder shows each command); run by hand, set it to the "
        "source folder.");
#endif
}
