# Precompiled headers, for the clang builds (the sanitized test build): most of a file's compile
# there is spent parsing the standard headers again. The gcc builds go without, so that they still
# find a file that does not include what it uses.

# The standard headers the program's and the platform's files include most.
set(VELMORA_PCH_STANDARD_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <condition_variable> <cstdint> <cstdlib>
  <cstring> <functional> <map> <memory> <mutex> <optional> <string> <string_view> <thread>
  <utility> <vector>)

function(velmora_precompile_headers target)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  target_precompile_headers(${target} ${ARGN})
  # Without the headers' timestamps in it, the compiler cache also hits in a fresh clone
  # (scripts/build sets the cache's sloppiness to match).
  if(NOT "REUSE_FROM" IN_LIST ARGN)
    target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
endfunction()
