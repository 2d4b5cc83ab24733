# Precompiled headers: the standard library headers most sources include, compiled once
# and loaded by every library (and, with GoogleTest added, by every test executable),
# so that each unit no longer parses them again. Two small targets own the two headers;
# every other target reuses theirs, which GCC takes only where the flags that shape a
# header are the same: they are, since the build sets its warnings, optimisation and
# sanitizers for all targets alike, and a header that does not fit is a warning
# (-Winvalid-pch), so an error in the test build. Project headers stay out, so that
# editing one does not rebuild the whole tree.
#
# Only with GCC: clang refuses a precompiled header whenever the definitions on the
# command line differ, and the clang build is the fuzz build, not the one people wait for.
#
#   tavelo_precompile(target [TESTS])   the library header, or with TESTS the test one

set(_tavelo_pch_default OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(_tavelo_pch_default ON)
endif()
option(TAVELO_PCH "Compile the common standard library headers once (precompiled headers)" ${_tavelo_pch_default})

set(TAVELO_PCH_HEADERS
  <algorithm> <array> <atomic> <charconv> <chrono> <cmath> <compare> <cstddef> <cstdint>
  <cstdio> <cstdlib> <cstring> <deque> <expected> <filesystem> <functional> <iterator>
  <limits> <map> <memory> <mutex> <numbers> <optional> <ranges> <set> <span> <string>
  <string_view> <system_error> <thread> <tuple> <type_traits> <unordered_map>
  <unordered_set> <utility> <variant> <vector>)
set(TAVELO_PCH_TEST_HEADERS ${TAVELO_PCH_HEADERS} <fstream> <random> <sstream> <gtest/gtest.h>)

if(TAVELO_PCH AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # GCC 12 does not keep a header's diagnostic pragmas in its precompiled form, and
  # libstdc++ silences three false positives of its character copies with them; those
  # are then reported in the code they are inlined into, so they stay warnings.
  add_compile_options(-Wno-error=array-bounds -Wno-error=stringop-overflow -Wno-error=stringop-overread)
endif()
if(TAVELO_PCH AND CCACHE_PROGRAM)
  # ccache looks into a precompiled header only when the preprocessed text names it and
  # it is told that the header's macros and time stamps cannot be checked.
  add_compile_options(-fpch-preprocess)
endif()

# The owner of a precompiled header: an object library of one empty source, compiled
# with the further options given.
function(_tavelo_pch_owner name headers deps)
  if(TARGET ${name})
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/${name}.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// Only the owner of a precompiled header.\n")
  endif()
  add_library(${name} OBJECT ${source})
  target_link_libraries(${name} PRIVATE ${deps})
  target_compile_options(${name} PRIVATE ${ARGN})
  target_precompile_headers(${name} PRIVATE ${${headers}})
endfunction()

function(tavelo_precompile target)
  if(NOT TAVELO_PCH)
    return()
  endif()
  cmake_parse_arguments(P "TESTS" "" "" ${ARGN})
  if(P_TESTS)
    # Compiled with the tests' own optimisation (cmake/Modules.cmake), or GCC would not
    # take the header.
    _tavelo_pch_owner(tavelo_pch_tests TAVELO_PCH_TEST_HEADERS GTest::gtest ${TAVELO_TEST_OPTIMIZE})
    target_precompile_headers(${target} REUSE_FROM tavelo_pch_tests)
  else()
    _tavelo_pch_owner(tavelo_pch TAVELO_PCH_HEADERS "")
    target_precompile_headers(${target} REUSE_FROM tavelo_pch)
  endif()
endfunction()

# A precompiled header of the standard headers and project headers that every source of
# several targets reads before its first own line, for those targets: each unit then loads
# the records instead of parsing them and instantiating their classes again. The owner
# compiles with the include folders and definitions of `FROM`, whose headers they are.
# Editing one of the headers compiles the owner again, then every unit of the targets,
# which each include it anyway.
#   tavelo_precompile_shared(tavelo_pch_app FROM tavelo_state_core
#     HEADERS ${CMAKE_SOURCE_DIR}/src/app/state/core/app.hpp TARGETS tavelo_state_documents ...)
function(tavelo_precompile_shared name)
  if(NOT TAVELO_PCH)
    return()
  endif()
  cmake_parse_arguments(S "" "FROM" "HEADERS;TARGETS" ${ARGN})
  set(shared_pch_headers ${TAVELO_PCH_HEADERS} ${S_HEADERS})
  _tavelo_pch_owner(${name} shared_pch_headers "")
  # Compiled without ccache: the header names the project's headers by their full paths,
  # which ccache leaves out of its key, so a clone in another folder would be handed a
  # header that points at that clone's files, and its sources would read the project's
  # headers twice (or a stale copy of them after an edit).
  set_target_properties(${name} PROPERTIES CXX_COMPILER_LAUNCHER "")
  target_include_directories(${name} PRIVATE
    $<TARGET_PROPERTY:${S_FROM},INTERFACE_INCLUDE_DIRECTORIES>
    $<TARGET_PROPERTY:${S_FROM},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${name} PRIVATE $<TARGET_PROPERTY:${S_FROM},INTERFACE_COMPILE_DEFINITIONS>)
  foreach(target IN LISTS S_TARGETS)
    if(TARGET ${target})
      set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${name})
    endif()
  endforeach()
endfunction()
