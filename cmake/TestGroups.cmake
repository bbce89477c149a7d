# CTest runs each test program in groups, one process per group: a whole GoogleTest suite, or,
# for a suite marked VELMORA_PROCESS_PER_TEST, each of its tests. Starting a sanitized test
# program costs more than most tests do, so a process per test would double a run.
#
# The groups are listed by the program itself (--velmora_list_groups) when CTest starts, and
# listed again only when the program is newer than the last list.
function(velmora_add_test_groups target)
  set(_list "${CMAKE_CURRENT_BINARY_DIR}/${target}_groups.cmake")
  set(_include "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  get_target_property(_launcher ${target} CROSSCOMPILING_EMULATOR)
  if(NOT _launcher)
    set(_launcher "")
  endif()
  file(GENERATE OUTPUT "${_include}" CONTENT
"set(_exe \"$<TARGET_FILE:${target}>\")
set(_list \"${_list}\")
set(_launcher \"${_launcher}\")
if(NOT EXISTS \"\${_exe}\")
  add_test(${target}_NOT_BUILT \"${target}_NOT_BUILT\")
  return()
endif()
if(NOT EXISTS \"\${_list}\" OR \"\${_exe}\" IS_NEWER_THAN \"\${_list}\")
  execute_process(COMMAND \${_launcher} \"\${_exe}\" --velmora_list_groups
                  WORKING_DIRECTORY \"${CMAKE_CURRENT_BINARY_DIR}\"
                  OUTPUT_VARIABLE _out RESULT_VARIABLE _rc TIMEOUT 120)
  if(NOT _rc EQUAL 0)
    message(WARNING \"${target}: listing its tests failed (\${_rc})\")
    add_test(${target}_LIST_FAILED \"\${_exe}\" --velmora_list_groups)
    return()
  endif()
  string(REPLACE \"\\n\" \";\" _groups \"\${_out}\")
  set(_text \"\")
  foreach(_g IN LISTS _groups)
    if(_g STREQUAL \"\")
      continue()
    endif()
    string(REGEX REPLACE \"\\\\.\\\\*$\" \"\" _name \"\${_g}\")
    string(APPEND _text \"add_test([=[\${_name}]=] \${_launcher} [=[\${_exe}]=] [=[--gtest_filter=\${_g}]=])\\n\")
    string(APPEND _text \"set_tests_properties([=[\${_name}]=] PROPERTIES WORKING_DIRECTORY [=[${CMAKE_CURRENT_BINARY_DIR}]=] LABELS ${target})\\n\")
  endforeach()
  file(WRITE \"\${_list}\" \"\${_text}\")
endif()
include(\"\${_list}\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_include}")
endfunction()
