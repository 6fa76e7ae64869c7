# One library target per source folder; `vistrel_library(name SOURCES ... LINKS ...)`.
function(vistrel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
endfunction()

# A GoogleTest executable whose cases are registered with CTest one by one.
# LABELS tags them (the sanitized build runs the label `core`). Cases of the suites that run
# code on several threads also get the label `threads` (the thread-sanitized build runs
# those): every suite whose name starts with one of vistrel_thread_suites.
# Defined only when the tests are built (VISTREL_BUILD_TESTS), which alone needs GoogleTest.
set(vistrel_thread_suites ParallelSplits ParallelStream WorkerPool ParallelNormalRefresh ParallelRender RenderSession
  RegionalCollapses)
if(NOT VISTREL_BUILD_TESTS)
  return()
endif()
find_package(GTest REQUIRED)
include(GoogleTest)
# OWN_MAIN: the sources bring their own main (for example one that creates a Qt application).
function(vistrel_test name)
  cmake_parse_arguments(ARG "OWN_MAIN" "" "SOURCES;LINKS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} GTest::gtest)
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    TEST_LIST ${name}_TESTS
    PROPERTIES LABELS "${ARG_LABELS}" ENVIRONMENT "${ARG_ENVIRONMENT}"
    DISCOVERY_TIMEOUT 60)
  # The discovered cases are known only when CTest runs; a script CTest reads after the
  # discovery adds the label `threads` to the thread suites' cases.
  list(JOIN vistrel_thread_suites "|" suites)
  set(thread_labels ${ARG_LABELS} threads)
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}_thread_labels.cmake")
  file(WRITE ${script}
    "foreach(test IN LISTS ${name}_TESTS)\n"
    "  if(test MATCHES \"^(${suites})[^.]*\\\\.\")\n"
    "    set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${thread_labels}\")\n"
    "  endif()\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
