# vistrel_check_gl_link_order(<target> [EXPECT_WRONG])
# Adds the CTest test `<target>_gl_link_order`, which reads the NEEDED entries of the
# built program and fails unless libOSMesa comes before every libGL / libOpenGL.
# EXPECT_WRONG inverts it (for a program built wrong on purpose).
set(VISTREL_GL_LINK_ORDER_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ReadNeededOrder.cmake
    CACHE INTERNAL "script run by the link-order tests")

function(vistrel_check_gl_link_order target)
  cmake_parse_arguments(ARG "EXPECT_WRONG" "" "" ${ARGN})
  find_program(READELF_EXECUTABLE readelf REQUIRED)
  set(expect right)
  if(ARG_EXPECT_WRONG)
    set(expect wrong)
  endif()
  add_test(NAME ${target}_gl_link_order
    COMMAND ${CMAKE_COMMAND}
      -DREADELF=${READELF_EXECUTABLE} -DBINARY=$<TARGET_FILE:${target}> -DEXPECT=${expect}
      -P ${VISTREL_GL_LINK_ORDER_SCRIPT})
  set_tests_properties(${target}_gl_link_order PROPERTIES LABELS gl)
endfunction()
