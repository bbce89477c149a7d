# Each source folder adds every .cpp it holds; a new class is a new file pair, nothing else to edit.
function(velmora_add_folder_sources target)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(_ex ${ARG_EXCLUDE})
    list(REMOVE_ITEM _sources ${CMAKE_CURRENT_SOURCE_DIR}/${_ex})
  endforeach()
  target_sources(${target} PRIVATE ${_sources})
endfunction()
