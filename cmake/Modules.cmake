# Helpers that declare a library, its tests and its alias in a few lines.
#
#   zorl_library(product SOURCES src/a.cpp ... PUBLIC_DEPS ... PRIVATE_DEPS ... TESTS tests/a_test.cpp ...)
#     framework library zorl_<name>, alias zorl::<name>, headers under include/zorl/<name>/;
#     TEST_EMULATOR names a command the tests run under (listing them too), such as
#     scripts/with-xvfb.sh for tests that open a window
#   tavelo_module(geom FOLDER geom SOURCES geom.cpp ... PUBLIC_DEPS ... TESTS geom_test.cpp ...)
#     engine library tavelo_<name>, alias tavelo::<name>; its files live in src/<FOLDER>/ and
#     its tests in tests/<FOLDER>/, both named relative to those folders. A module without
#     sources is header-only.
#
# Tests of a library build into one executable <target>_tests, discovered by CTest.
# Every declaration is also written to build/layers.txt, which the layer check reads to
# hold each file's includes to the modules its module declares.

include(${CMAKE_CURRENT_LIST_DIR}/Precompiled.cmake)

set(TAVELO_TEST_DATA_DIR ${CMAKE_SOURCE_DIR}/tests/data)

# Most of a source's compile time goes to the headers every source of a module shares
# (the standard library, fmt, the design records) and to the templates they instantiate,
# so the libraries compile their sources in batches of up to eight, one unit each: the
# first build takes about half the processor time. Tests and benchmarks compile one unit
# per source. A helper that is the same in two sources of a module lives in a header of
# the module, since a batch is one unit and sees both.
#
# The tests compile in batches of sixteen: a test source spends most of its time on the
# headers and inline code of the libraries it tests, the same for every source of its
# executable, so a batch of eight builds in about half the processor time of its sources
# one by one, and a batch of sixteen in 78 to 89 % of the time of two batches of eight
# (in up to 1.9 GB). Two test sources of a batch see each other's helpers and
# using-directives: the same signature twice is a compile error, but another overload
# could be chosen without a word.
# So no two sources of one test executable define the same name at namespace scope: the
# state's tests name their helpers apart, and elsewhere a source whose helper names another
# source shares keeps its own code in a namespace named after the file. A source that
# cannot share a unit yet stays out of the batches (tavelo_test_sources_alone).
option(TAVELO_UNITY_BUILD "Compile each library's sources and each test executable's in batches (unity build)" ON)
set(TAVELO_TEST_BATCH 16)

# Larger batches for the libraries whose sources share the heaviest headers and inline
# code, which every unit compiles again before its first own line: the window's state
# compiles in about two thirds of the processor time in batches of 32 as in batches of
# eight, in about 1 GB of memory per unit; the property sheets in three quarters, the
# production records and the objects the auto-digitizer builds in nine tenths, the
# toolkit's widgets (zorl_ui) in batches of sixteen in six sevenths. Editing one source
# recompiles its whole batch. Only libraries whose sources are known to build
# together are named (two sources of the analysis may not share a unit).
#   tavelo_unity_batch(32 tavelo_shell ...)
#   tavelo_unity_batch(OFF tavelo_ops_tests)   one source per unit again
function(tavelo_unity_batch size)
  foreach(target IN LISTS ARGN)
    if(NOT TARGET ${target})
      continue()
    endif()
    get_target_property(unity ${target} UNITY_BUILD)
    if(size STREQUAL "OFF")
      set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
    elseif(unity)
      set_target_properties(${target} PROPERTIES UNITY_BUILD_BATCH_SIZE ${size})
    endif()
  endforeach()
endfunction()
set_property(GLOBAL PROPERTY TAVELO_LAYERS "")

function(_tavelo_add_tests target)
  cmake_parse_arguments(T "" "" "SOURCES;DEPS;EMULATOR" ${ARGN})
  if(NOT TAVELO_TESTS OR NOT T_SOURCES)
    return()
  endif()
  add_executable(${target}_tests ${T_SOURCES})
  list(LENGTH T_SOURCES count)
  if(TAVELO_UNITY_BUILD AND count GREATER 1)
    set_target_properties(${target}_tests PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TAVELO_TEST_BATCH})
  endif()
  if(T_EMULATOR)
    set_target_properties(${target}_tests PROPERTIES CROSSCOMPILING_EMULATOR "${T_EMULATOR}")
  endif()
  target_link_libraries(${target}_tests PRIVATE ${target} ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Shared test helpers are included by their path below tests/ ("design/json_support.hpp").
  target_include_directories(${target}_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  tavelo_precompile(${target}_tests TESTS)
  target_compile_definitions(${target}_tests PRIVATE
    TAVELO_TEST_DATA_DIR="${TAVELO_TEST_DATA_DIR}"
    TAVELO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set(timeout "")
  if(T_EMULATOR)
    # A window that never closes must not hold the run up for CTest's default 25 minutes.
    set(timeout TIMEOUT 120)
  endif()
  gtest_discover_tests(${target}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "TAVELO_DATA_DIR=${CMAKE_BINARY_DIR}/test-data-dir" ${timeout})
endfunction()

# One line per library for the layer check: name, folder, sources, tests and the three
# dependency lists, fields split by '|' and list items by ';'.
function(_tavelo_record_layer alias folder)
  cmake_parse_arguments(R "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS;TESTS;TEST_DEPS;TEST_EMULATOR" ${ARGN})
  set_property(GLOBAL APPEND_STRING PROPERTY TAVELO_LAYERS
    "${alias}|${folder}|${R_SOURCES}|${R_TESTS}|${R_PUBLIC_DEPS}|${R_PRIVATE_DEPS}|${R_TEST_DEPS}\n")
endfunction()

function(_tavelo_library target alias root test_root)
  cmake_parse_arguments(L "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS;TESTS;TEST_DEPS;TEST_EMULATOR;INCLUDE" ${ARGN})
  list(TRANSFORM L_SOURCES PREPEND ${root}/)
  if(L_SOURCES)
    add_library(${target} STATIC ${L_SOURCES})
    # A library of several sources compiles them as a few larger units (TAVELO_UNITY_BUILD).
    list(LENGTH L_SOURCES count)
    if(TAVELO_UNITY_BUILD AND count GREATER 1)
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    endif()
    target_include_directories(${target} PUBLIC ${L_INCLUDE})
    target_link_libraries(${target} PUBLIC ${L_PUBLIC_DEPS} PRIVATE ${L_PRIVATE_DEPS})
    tavelo_precompile(${target})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${L_INCLUDE})
    target_link_libraries(${target} INTERFACE ${L_PUBLIC_DEPS})
  endif()
  add_library(${alias} ALIAS ${target})
  set(tests ${L_TESTS})
  list(TRANSFORM tests PREPEND ${test_root}/)
  _tavelo_add_tests(${target} SOURCES ${tests} DEPS ${L_TEST_DEPS} EMULATOR ${L_TEST_EMULATOR})
endfunction()

function(zorl_library name)
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  _tavelo_library(zorl_${name} zorl::${name} ${dir} ${dir} INCLUDE ${dir}/include ${ARGN})
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${dir})
  _tavelo_record_layer(zorl::${name} ${folder} ${ARGN})
endfunction()

function(tavelo_module name)
  cmake_parse_arguments(M "" "FOLDER" "" ${ARGN})
  if(NOT M_FOLDER)
    message(FATAL_ERROR "tavelo_module(${name}) needs FOLDER")
  endif()
  _tavelo_library(tavelo_${name} tavelo::${name} ${CMAKE_SOURCE_DIR}/src/${M_FOLDER}
    ${CMAKE_SOURCE_DIR}/tests/${M_FOLDER} INCLUDE ${CMAKE_SOURCE_DIR}/src ${M_UNPARSED_ARGUMENTS})
  _tavelo_record_layer(tavelo::${name} src/${M_FOLDER} ${M_UNPARSED_ARGUMENTS})
  set_property(GLOBAL APPEND PROPERTY TAVELO_ENGINE_MODULES tavelo_${name})
endfunction()

# A test that a stored reference is what the outside library that made it still gives
# (tests/support/reference.py; skipped where the library is absent). SCRIPT and REFERENCE
# are relative to the source folder; further arguments are the script's inputs.
#   tavelo_reference_test(Profile.PchipReferenceIsCurrent tests/stitch/profile/pchip_reference.py
#                         tests/data/stitch/profile/pchip_interior.txt)
function(tavelo_reference_test name script reference)
  if(NOT TAVELO_TESTS)
    return()
  endif()
  # The libraries (python3-scipy, python3-fonttools) install into the system's
  # interpreter, which may not be first on the PATH.
  find_program(TAVELO_SYSTEM_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
  if(NOT TAVELO_SYSTEM_PYTHON3)
    set(TAVELO_SYSTEM_PYTHON3 python3)
  endif()
  add_test(NAME ${name}
    COMMAND ${TAVELO_SYSTEM_PYTHON3} ${CMAKE_SOURCE_DIR}/tests/support/reference.py --check
            ${CMAKE_SOURCE_DIR}/${script} ${CMAKE_SOURCE_DIR}/${reference} ${ARGN})
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
endfunction()

# Test sources that compile one by one, named relative to the source folder: one that
# defines a name another source of its executable, or a fixture header of one, defines
# too (in an unnamed namespace, or a local that would shadow it) cannot share a batch
# until one of the two is renamed or put in its file's own namespace. None is listed now.
#   tavelo_test_sources_alone(tests/a/b_test.cpp ...)
function(tavelo_test_sources_alone)
  set_property(GLOBAL APPEND PROPERTY TAVELO_TEST_SOURCES_ALONE ${ARGN})
endfunction()

# The tests' own code is optimised less than the libraries it tests: most of a test
# source's compile time is GCC optimising the expanded assertions, which run once. The
# libraries keep the build type's optimisation, so what is tested is what ships. -Og
# compiles the tests in about four fifths of the processor time of -O1 (the largest batch
# in three quarters, as fast as -O0), and the whole test run took the same processor time
# as with -O1. GCC 12 then sees less of the standard library's inlined copies and takes
# some for reads of uninitialised values, as in the sanitizer builds; in the tests' own
# code that stays a warning, while the libraries keep it an error.
set(TAVELO_TEST_OPTIMIZE $<$<CONFIG:RelWithDebInfo>:-Og -Wno-error=maybe-uninitialized>)

# Test executables declared on their own (the window tests, mostly) get what those of
# the libraries get: the test header precompiled and batches of sources. Run once every
# target is known.
function(tavelo_finish_test_executables)
  if(NOT TAVELO_TESTS)
    return()
  endif()
  set(folders ${CMAKE_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${subfolders})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      get_target_property(libraries ${target} LINK_LIBRARIES)
      if(NOT type STREQUAL "EXECUTABLE" OR NOT "GTest::gtest" IN_LIST libraries)
        continue()
      endif()
      get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
      if(NOT reused)
        tavelo_precompile(${target} TESTS)
      endif()
      target_compile_options(${target} PRIVATE ${TAVELO_TEST_OPTIMIZE})
      get_target_property(unity ${target} UNITY_BUILD)
      get_target_property(sources ${target} SOURCES)
      list(LENGTH sources count)
      # A target that says whether it is built in batches keeps its choice.
      if(TAVELO_UNITY_BUILD AND unity STREQUAL "unity-NOTFOUND" AND count GREATER 1)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TAVELO_TEST_BATCH})
        set(unity ON)
      endif()
      if(unity)
        get_target_property(source_dir ${target} SOURCE_DIR)
        get_property(alone GLOBAL PROPERTY TAVELO_TEST_SOURCES_ALONE)
        foreach(source IN LISTS sources)
          cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
          file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${path})
          if(relative IN_LIST alone)
            set_source_files_properties(${path} TARGET_DIRECTORY ${target}
              PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
          endif()
        endforeach()
      endif()
    endforeach()
  endwhile()
endfunction()

# Writes the declarations once every library is known.
function(tavelo_write_layers)
  get_property(layers GLOBAL PROPERTY TAVELO_LAYERS)
  file(WRITE ${CMAKE_BINARY_DIR}/layers.txt "${layers}")
endfunction()
