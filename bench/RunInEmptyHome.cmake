# CTest's brief run of one benchmark (-DBENCH=program -DHOME_DIR=folder), with HOME an empty
# folder and no drive C: named: a benchmark works on a drive of its own, so it fails when the
# program's default drive C: appears in that home, as it would in the user's.
file(REMOVE_RECURSE "${HOME_DIR}")
file(MAKE_DIRECTORY "${HOME_DIR}")
set(ENV{HOME} "${HOME_DIR}")
unset(ENV{XDG_DATA_HOME})
unset(ENV{VELMORA_DRIVE_C})
execute_process(COMMAND "${BENCH}" --benchmark_min_time=0.01 RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${BENCH} ended with ${rc}")
endif()
if(EXISTS "${HOME_DIR}/.local/share/velmora")
  message(FATAL_ERROR "${BENCH} laid drive C: out in the user's home (${HOME_DIR}/.local/share/velmora)")
endif()
file(REMOVE_RECURSE "${HOME_DIR}")
