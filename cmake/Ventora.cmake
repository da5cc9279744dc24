# Shared build rules: warnings, sanitizers, and helpers for libraries, tests and benchmarks.

add_library(vt_warnings INTERFACE)
target_compile_options(vt_warnings INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wno-unused-parameter>
  $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>)

if(VT_SANITIZE AND VT_TSAN)
  message(FATAL_ERROR "VT_SANITIZE and VT_TSAN exclude each other: configure a separate build for each")
endif()
# Sanitizer builds optimise lightly and keep line tables only: that is all a sanitizer report
# needs, and it compiles in little more than half the time of -O2 -g.
if(VT_SANITIZE OR VT_TSAN)
  set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
endif()
# The tests' own code compiles without optimisation there: GoogleTest's macros make large
# functions that cost more to optimise and instrument than they ever run, while the code under
# test stays optimised. The sanitizers check it all the same.
set(VT_TEST_OPT_FLAGS)
if(VT_SANITIZE OR VT_TSAN)
  set(VT_TEST_OPT_FLAGS -O0)
endif()
# clang's own linker links the sanitized libraries and test programs in half the time of the
# default one.
if((VT_SANITIZE OR VT_TSAN) AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  find_program(VT_LLD ld.lld)
  if(VT_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
if(VT_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(VT_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
# libFuzzer sees coverage of the libraries too, not only of the harnesses.
if(VT_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# vt_add_library(name SOURCES ... DEPS ...): one library per subsystem folder,
# headers beside the sources, included as <folder/Header.h>.
# Sanitizer builds link them as shared objects: every test then links a few small libraries
# instead of copying all the instrumented code again.
if(VT_SANITIZE OR VT_TSAN)
  set(VT_LIBRARY_TYPE SHARED)
else()
  set(VT_LIBRARY_TYPE STATIC)
endif()
function(vt_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} ${VT_LIBRARY_TYPE} ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE vt_warnings ${ARG_PRIVATE_DEPS})
endfunction()

# The build's own folders for the tests, in one generated source (see tests/support/TestPaths.h).
if(VT_BUILD_TESTS)
  configure_file(${CMAKE_SOURCE_DIR}/tests/support/TestPaths.cpp.in ${CMAKE_BINARY_DIR}/TestPaths.cpp @ONLY)
  add_library(vt_test_paths STATIC ${CMAKE_BINARY_DIR}/TestPaths.cpp)
  target_include_directories(vt_test_paths PRIVATE ${CMAKE_SOURCE_DIR}/tests)
endif()

# One precompiled header for every test under clang: GoogleTest and the standard headers most
# tests use are parsed once per build instead of once per test file. Its host is an executable
# compiled like the tests, -fPIC on all of them because Qt's targets ask for it and a
# precompiled header must match the files using it. gcc builds parse the headers as before.
set(VT_TEST_PCH OFF)
if(VT_BUILD_TESTS AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(VT_TEST_PCH ON)
  file(WRITE ${CMAKE_BINARY_DIR}/vt_test_pch_main.cpp "int main() { return 0; }\n")
  add_executable(vt_test_pch ${CMAKE_BINARY_DIR}/vt_test_pch_main.cpp)
  target_link_libraries(vt_test_pch PRIVATE GTest::gtest vt_warnings)
  target_compile_options(vt_test_pch PRIVATE ${VT_TEST_OPT_FLAGS} -fPIC "SHELL:-Xclang -fno-pch-timestamp"
                         -include ${CMAKE_SOURCE_DIR}/tests/support/TestPaths.h)
  target_precompile_headers(vt_test_pch PRIVATE
    <gtest/gtest.h> <algorithm> <cmath> <cstdio> <cstring> <filesystem> <fstream> <functional>
    <memory> <sstream> <string> <thread> <vector>)
  set_property(TARGET vt_test_pch PROPERTY CXX_COMPILER_LAUNCHER
    bash ${CMAKE_SOURCE_DIR}/tools/pch-launcher.sh ${CMAKE_SOURCE_DIR} ${VT_PCH_LAUNCHER})
endif()

# vt_add_test(label name SOURCES ... DEPS ... [GL] [OWN_DISPLAY]): a GoogleTest executable
# registered with CTest under the library's label. GL tests run inside a virtual X display;
# with OWN_DISPLAY in one of their own, for tests whose mouse drags find their drop target
# by the display's window stacking, where a window of a test beside them could lie on top.
function(vt_add_test label name)
  cmake_parse_arguments(ARG "GL;OWN_DISPLAY" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main vt_warnings)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE vt_test_paths)
  target_compile_options(${name} PRIVATE ${VT_TEST_OPT_FLAGS}
                         -include ${CMAKE_SOURCE_DIR}/tests/support/TestPaths.h)
  if(VT_TEST_PCH)
    target_compile_options(${name} PRIVATE -fPIC)
    target_precompile_headers(${name} REUSE_FROM vt_test_pch)
    set_property(TARGET ${name} PROPERTY CXX_COMPILER_LAUNCHER
      bash ${CMAKE_SOURCE_DIR}/tools/pch-launcher.sh ${CMAKE_SOURCE_DIR} ${VT_PCH_LAUNCHER})
  endif()
  target_compile_definitions(${name} PRIVATE
    VT_SOURCE_DIR=vtTestSourceDir\(\) VT_BINARY_DIR=vtTestBinaryDir\(\))
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  # Every test in a home of its own (tests/run-isolated.sh).
  set(cmd ${CMAKE_SOURCE_DIR}/tests/run-isolated.sh $<TARGET_FILE:${name}>)
  if(ARG_GL)
    set(cmd ${CMAKE_SOURCE_DIR}/tests/run-isolated.sh ${CMAKE_SOURCE_DIR}/tests/run-gl.sh $<TARGET_FILE:${name}>)
  endif()
  add_test(NAME ${name} COMMAND ${cmd} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set_tests_properties(${name} PROPERTIES LABELS ${label} TIMEOUT ${ARG_TIMEOUT})
  if(ARG_OWN_DISPLAY)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT VT_OWN_DISPLAY=1)
  endif()
endfunction()

# vt_add_bench(name SOURCES ... DEPS ...): a Google Benchmark executable in bench/.
function(vt_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main
                        vt_warnings)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
endfunction()
