# The program and the shared libraries it loads sit in one folder, in the build tree as on drive
# C:, and each finds the others there ($ORIGIN) and nowhere else: the laid-out program stands
# alone, and never picks up a build tree's libraries in place of its own.
function(velmora_beside_program target)
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}
    RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}
    BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "$ORIGIN")
endfunction()
