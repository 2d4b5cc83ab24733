# Helpers that declare a library, its tests and its alias in a few lines.
#
#   zorl_library(product SOURCES src/a.cpp ... PUBLIC_DEPS ... PRIVATE_DEPS ... TESTS tests/a_test.cpp ...)
#     framework library zorl_<name>, alias zorl::<name>, headers under include/
#   tavelo_module(geom SOURCES geom.cpp ... PUBLIC_DEPS ... PRIVATE_DEPS ... TESTS geom_test.cpp ...)
#     engine library tavelo_<name>, alias tavelo::<name>; sources relative to src/, tests relative to tests/
#
# Tests of a library build into one executable <target>_tests, discovered by CTest.

set(TAVELO_TEST_DATA_DIR ${CMAKE_SOURCE_DIR}/tests/data)

function(_tavelo_add_tests target)
  cmake_parse_arguments(T "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT TAVELO_TESTS OR NOT T_SOURCES)
    return()
  endif()
  add_executable(${target}_tests ${T_SOURCES})
  target_link_libraries(${target}_tests PRIVATE ${target} ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Shared test helpers are included by their path below tests/ ("design/json_support.hpp").
  target_include_directories(${target}_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${target}_tests PRIVATE
    TAVELO_TEST_DATA_DIR="${TAVELO_TEST_DATA_DIR}"
    TAVELO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${target}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "TAVELO_DATA_DIR=${CMAKE_BINARY_DIR}/test-data-dir")
endfunction()

function(_tavelo_library target alias root test_root)
  cmake_parse_arguments(L "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS;TESTS;TEST_DEPS;INCLUDE" ${ARGN})
  list(TRANSFORM L_SOURCES PREPEND ${root}/)
  add_library(${target} STATIC ${L_SOURCES})
  add_library(${alias} ALIAS ${target})
  target_include_directories(${target} PUBLIC ${L_INCLUDE})
  target_link_libraries(${target} PUBLIC ${L_PUBLIC_DEPS} PRIVATE ${L_PRIVATE_DEPS})
  set(tests ${L_TESTS})
  list(TRANSFORM tests PREPEND ${test_root}/)
  _tavelo_add_tests(${target} SOURCES ${tests} DEPS ${L_TEST_DEPS})
endfunction()

function(zorl_library name)
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  _tavelo_library(zorl_${name} zorl::${name} ${dir} ${dir} INCLUDE ${dir}/include ${ARGN})
endfunction()

function(tavelo_module name)
  _tavelo_library(tavelo_${name} tavelo::${name} ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests
    INCLUDE ${CMAKE_SOURCE_DIR}/src ${ARGN})
  set_property(GLOBAL APPEND PROPERTY TAVELO_ENGINE_MODULES tavelo_${name})
endfunction()
