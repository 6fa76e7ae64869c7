# vistrel_check_gl_not_needed(<target>)
# Adds the CTest test `<target>_gl_not_needed`, which reads the NEEDED entries of the
# built program and fails when libOSMesa, libGL, libOpenGL or libGLU is among them: the
# program must load OSMesa itself, on its first drawing, and never take GL names from a
# library the loader put in the global lookup.
set(VISTREL_GL_NEEDED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ReadNeededGl.cmake
    CACHE INTERNAL "script run by the GL linking tests")

function(vistrel_check_gl_not_needed target)
  find_program(READELF_EXECUTABLE readelf REQUIRED)
  add_test(NAME ${target}_gl_not_needed
    COMMAND ${CMAKE_COMMAND} -DREADELF=${READELF_EXECUTABLE} -DBINARY=$<TARGET_FILE:${target}>
      -P ${VISTREL_GL_NEEDED_SCRIPT})
  set_tests_properties(${target}_gl_not_needed PROPERTIES LABELS gl)
endfunction()

# The name this check had when it checked the order of those libraries instead.
function(vistrel_check_gl_link_order target)
  vistrel_check_gl_not_needed(${target})
endfunction()
