# Moc runs from a stamp file that Ninja only refreshes when a header it already
# knew changes, so a header just added by a glob would never be run through moc
# (a missing vtable at link time). Each target remembers its globbed file list;
# when the list changes the target's moc stamp is dropped and moc runs again.
function(_kestrum_refresh_moc target files)
  list(SORT files)
  string(SHA1 _hash "${files}")
  set(_memo ${CMAKE_CURRENT_BINARY_DIR}/${target}.sources.sha1)
  set(_old "")
  if(EXISTS ${_memo})
    file(READ ${_memo} _old)
  endif()
  if(NOT _old STREQUAL _hash)
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    file(WRITE ${_memo} "${_hash}")
  endif()
endfunction()

# One static library per source folder: every .cpp/.h in the folder (and its
# sub-folders) belongs to it. Libraries name the libraries they stand on.
function(kestrum_library name)
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER _src EXCLUDE REGEX "/CMakeFiles/")
  # A folder's main.cpp is the program built from the library, not part of it.
  list(FILTER _src EXCLUDE REGEX "/main\\.cpp$")
  set(_cpp ${_src})
  list(FILTER _cpp INCLUDE REGEX "\\.cpp$")
  if(_cpp)
    add_library(kestrum_${name} STATIC ${_src})
    _kestrum_refresh_moc(kestrum_${name} "${_src}")
    target_include_directories(kestrum_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(kestrum_${name} PUBLIC ${ARGN})
  else()
    # A folder that has no code yet still stands in the dependency chain.
    add_library(kestrum_${name} INTERFACE)
    target_include_directories(kestrum_${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(kestrum_${name} INTERFACE ${ARGN})
  endif()
endfunction()

# One GoogleTest binary per test folder, run on Qt's offscreen platform.
# MAIN names the main library (default kestrum_testmain, a QApplication);
# the other arguments are further libraries to link.
function(kestrum_test name)
  cmake_parse_arguments(PARSE_ARGV 1 _kt "" "MAIN" "")
  if(NOT _kt_MAIN)
    set(_kt_MAIN kestrum_testmain)
  endif()
  set_property(GLOBAL APPEND PROPERTY KESTRUM_TEST_BINARIES test_${name})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT _src)
    return()
  endif()
  add_executable(test_${name} ${_src})
  _kestrum_refresh_moc(test_${name} "${_src}")
  target_link_libraries(test_${name} PRIVATE kestrum_${name} ${_kt_MAIN} ${_kt_UNPARSED_ARGUMENTS})
  target_compile_definitions(test_${name} PRIVATE
    KESTRUM_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
    KESTRUM_BUILD_DIR="${CMAKE_BINARY_DIR}"
    KESTRUM_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # Tests named GalleryStep... only draw pictures for review by eye: they
  # run in the `gallery` target, not among the tests.
  gtest_discover_tests(test_${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    TEST_FILTER "-*.GalleryStep*"
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SDL_AUDIODRIVER=dummy;TZ=UTC"
               LABELS ${name})
endfunction()
