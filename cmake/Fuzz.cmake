# libFuzzer harnesses need clang. When clang is on the machine they are built
# in a separate tree (instrumented copies of the libraries) and each runs for
# a few seconds as part of the test run.
find_program(KESTRUM_CLANGXX clang++)
find_program(KESTRUM_CLANG clang)
file(GLOB _fuzzers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/fuzz_*.cpp)
set(KESTRUM_FUZZ_SECONDS 5 CACHE STRING "Seconds each fuzz harness runs during the tests")
if(KESTRUM_CLANGXX AND KESTRUM_CLANG AND _fuzzers)
  include(ExternalProject)
  set(_fuzz_bin ${CMAKE_BINARY_DIR}/fuzz-build)
  ExternalProject_Add(kestrum_fuzzers
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${_fuzz_bin}
    CMAKE_ARGS -DCMAKE_C_COMPILER=${KESTRUM_CLANG} -DCMAKE_CXX_COMPILER=${KESTRUM_CLANGXX}
               -DKESTRUM_FUZZ_ONLY=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -G Ninja
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    EXCLUDE_FROM_ALL OFF)
  foreach(_f ${_fuzzers})
    get_filename_component(_n ${_f} NAME_WE)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz-corpus/${_n})
    add_test(NAME ${_n}
             COMMAND ${_fuzz_bin}/tests/fuzz/${_n} -max_total_time=${KESTRUM_FUZZ_SECONDS}
                     -timeout=10 -rss_limit_mb=2048 ${CMAKE_BINARY_DIR}/fuzz-corpus/${_n})
    set_tests_properties(${_n} PROPERTIES LABELS fuzz
                         ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1")
  endforeach()
endif()
