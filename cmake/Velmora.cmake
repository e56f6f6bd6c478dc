# velmora_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable; its cases are registered with CTest one by one.
# They run headless: no test reaches the user's display (the display
# layer's own tests start a display of their own).
function(velmora_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} velmora_test_runtime GTest::gtest
    GTest::gtest_main pthread)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 30
    PROPERTIES TIMEOUT 120 ENVIRONMENT VELMORA_HEADLESS=1)
endfunction()

# velmora_bench(<name> SOURCES <files...> LIBS <targets...>)
function(velmora_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} velmora_test_runtime benchmark::benchmark
    pthread)
endfunction()

# velmora_test_helper(<name> SOURCES <files...> LIBS <targets...>)
# A program that tests start. It is built beside its tests, not into the
# program folder, which holds what the suite ships and runs.
function(velmora_test_helper name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  # A copy that an older build left in the program folder goes.
  file(REMOVE ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${name})
  add_test(NAME Build.${name}.StaysOutOfTheProgramFolder
    COMMAND test ! -e ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${name})
endfunction()
