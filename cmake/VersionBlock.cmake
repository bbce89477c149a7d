# The version block compiled into every deliverable: the strings a Windows build keeps in its
# version resource.
set(VELMORA_PRODUCT_NAME "Velmora")
set(VELMORA_COMPANY_NAME "Corvane")
set(VELMORA_LEGAL_COPYRIGHT "Copyright (C) Corvane")
set(VELMORA_COMMENTS "Aerial application guidance")
configure_file(${CMAKE_CURRENT_LIST_DIR}/VersionBlock.h.in ${PROJECT_BINARY_DIR}/generated/VersionBlock.h @ONLY)

# Compiles the version block into a deliverable (executable or shared library), where the
# platform's version lookup finds it by the module's path.
set(VELMORA_VERSION_BLOCK_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/VersionBlockModule.cpp.in)
function(velmora_add_version_block target)
  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL "EXECUTABLE")
    set(VELMORA_MODULE_IS_PROGRAM true)
  else()
    set(VELMORA_MODULE_IS_PROGRAM false)
  endif()
  set(_out ${PROJECT_BINARY_DIR}/generated/VersionBlock_${target}.cpp)
  configure_file(${VELMORA_VERSION_BLOCK_TEMPLATE} ${_out} @ONLY)
  target_sources(${target} PRIVATE ${_out})
endfunction()
