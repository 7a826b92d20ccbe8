# The layering chart (cmake/Layering.txt): for each charted library, its folder and the set
# of libraries it may use, itself included.
function(fendral_read_chart)
  file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/Layering.txt lines)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(line STREQUAL "")
      continue()
    endif()
    string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
    list(POP_FRONT fields name folder)
    set(allowed ${name})
    foreach(used IN LISTS fields)
      get_property(below GLOBAL PROPERTY FENDRAL_CHART_ALLOWED_${used})
      if(NOT below)
        message(FATAL_ERROR "Layering chart: ${name} uses ${used}, which is not charted above it")
      endif()
      list(APPEND allowed ${below})
    endforeach()
    list(REMOVE_DUPLICATES allowed)
    set_property(GLOBAL PROPERTY FENDRAL_CHART_FOLDER_${name} ${folder})
    set_property(GLOBAL PROPERTY FENDRAL_CHART_ALLOWED_${name} ${allowed})
  endforeach()
endfunction()
fendral_read_chart()

# Refuses a library that is not charted, or a link to one of ours that the chart does not
# put below it. Links to other packages (PkgConfig::..., Threads::...) are not charted.
function(fendral_check_layering name folder)
  get_property(charted_folder GLOBAL PROPERTY FENDRAL_CHART_FOLDER_${name})
  if(NOT charted_folder STREQUAL folder)
    message(FATAL_ERROR "${name} is not charted at ${folder} in the layering chart, cmake/Layering.txt")
  endif()
  get_property(allowed GLOBAL PROPERTY FENDRAL_CHART_ALLOWED_${name})
  foreach(used IN LISTS ARGN)
    get_property(used_folder GLOBAL PROPERTY FENDRAL_CHART_FOLDER_${used})
    if(used_folder AND NOT used IN_LIST allowed)
      message(FATAL_ERROR "${name} may not link ${used}: the layering chart, cmake/Layering.txt, does not put it below")
    endif()
  endforeach()
endfunction()

# fendral_library(name folder deps...): a static library of every source below folder.
# A folder with no source yet gives an interface library, so the layers above link either way.
function(fendral_library name folder)
  fendral_check_layering(${name} ${folder} ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.c)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# Two thirds of a test file's compile time was code generation for the test bodies and
# GoogleTest's templates: the sanitizer build compiles the test programs' own files at -O0 (the
# code under test keeps -O1, and every check of both sanitizers stays), and GoogleTest and the
# common library headers are parsed once, into the shared main's precompiled header, which every
# test program reuses.
function(fendral_test_compile target)
  if(FENDRAL_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  endif()
  if(NOT TARGET fendral_test_main)
    add_library(fendral_test_main STATIC ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
    target_link_libraries(fendral_test_main PUBLIC GTest::gtest)
    # SDL's and the other libraries' compile flags define _REENTRANT for the test programs that
    # use them; a precompiled header is only taken where every such macro matches.
    target_compile_definitions(fendral_test_main PUBLIC _REENTRANT)
    fendral_test_compile(fendral_test_main)
    target_precompile_headers(fendral_test_main PRIVATE <gtest/gtest.h> <gmock/gmock.h> <algorithm>
                              <array> <cmath> <cstdint> <cstring> <filesystem> <functional> <memory>
                              <string> <vector>)
  endif()
  if(NOT target STREQUAL fendral_test_main)
    target_precompile_headers(${target} REUSE_FROM fendral_test_main)
  endif()
endfunction()

# fendral_tests(folder deps...): one GoogleTest program for tests/<folder>, when it has tests.
# Each links the shared main of tests/support, which selects SDL's headless drivers.
function(fendral_tests folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(target ${folder}_tests)
  string(REPLACE "/" "_" target ${target})
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE ${ARGN} GTest::gtest GTest::gmock fendral_test_main)
  fendral_test_compile(${target})
  # Labelled by folder, so that a preset can run one program's tests (the tsan preset).
  if(FENDRAL_TEST_SHARDS GREATER 0)
    fendral_test_shards(${target} ${folder})
    return()
  endif()
  gtest_discover_tests(${target}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${folder})
endfunction()

# With FENDRAL_TEST_SHARDS set to N, a test program is N ctests, each one process running every
# Nth test (GoogleTest's sharding), in place of one process a test: a process's start-up, under
# the sanitizers, costs more than most tests. Brief output keeps only the failures' reports.
set(FENDRAL_TEST_SHARDS 0 CACHE STRING "ctests a test program is split into; 0 for one ctest a test")
function(fendral_test_shards target folder)
  math(EXPR last "${FENDRAL_TEST_SHARDS} - 1")
  foreach(shard RANGE ${last})
    add_test(NAME ${target}.shard${shard} COMMAND ${target} --gtest_brief=1
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${target}.shard${shard} PROPERTIES
                         LABELS ${folder} TIMEOUT 3600
                         ENVIRONMENT "GTEST_TOTAL_SHARDS=${FENDRAL_TEST_SHARDS};GTEST_SHARD_INDEX=${shard}")
  endforeach()
endfunction()

# fendral_thread_tests(name FILES files... LIBRARIES deps...): one GoogleTest program of the
# named test files (paths under tests/), labelled "threads". The ThreadSanitizer build makes
# only this program: compiling every folder's test program under it again cost more than
# the tests that start a thread, which are all it can check.
function(fendral_thread_tests name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FILES;LIBRARIES")
  list(TRANSFORM arg_FILES PREPEND ${PROJECT_SOURCE_DIR}/tests/)
  add_executable(${name} ${arg_FILES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} GTest::gtest GTest::gmock fendral_test_main)
  fendral_test_compile(${name})
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS threads)
endfunction()
