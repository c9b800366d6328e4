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

# Precompiled headers: most of a compile here is parsing Qt's and the
# standard library's headers, so each library and test binary parses the
# common ones once. Only outside headers go in (a change to our own headers
# never rebuilds them). The window-free libraries (Qt Core only) get the
# Core set; the others the Widgets set; the tests add GoogleTest and QTest.
# On by default with Clang, whose precompiled header is read lazily: it cuts
# the fuzz tree's compiles to about a third. Off by default with GCC, which
# maps in the whole header (200 MB for the Widgets set) for every file: where
# page faults are dear (a virtual machine) that costs as much as it saves.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(_pch_default ON)
else()
  set(_pch_default OFF)
endif()
option(KESTRUM_PCH "Precompiled headers for the libraries and tests" ${_pch_default})
set(KESTRUM_PCH_CORE
    <algorithm> <array> <cmath> <cstdint> <cstring> <functional> <map> <memory>
    <optional> <string> <utility> <vector>
    <QByteArray> <QDir> <QFile> <QFileInfo> <QList> <QObject> <QString> <QStringList> <QVariant>)
set(KESTRUM_PCH_WIDGETS ${KESTRUM_PCH_CORE}
    <QApplication> <QColor> <QComboBox> <QCursor> <QFont> <QFontMetrics> <QIcon> <QImage>
    <QKeyEvent> <QLabel> <QLineEdit> <QMenu> <QPainter> <QPainterPath> <QPixmap> <QPointer>
    <QRegion> <QTimer> <QToolButton> <QWidget>)
set(KESTRUM_PCH_TEST_EXTRA <gtest/gtest.h> <QTest> <QTemporaryDir>)

# kind: CORE (Qt Core only), WIDGETS, TEST_CORE or TEST_WIDGETS.
function(kestrum_precompile target kind)
  if(NOT KESTRUM_PCH)
    return()
  endif()
  if(kind MATCHES "CORE$")
    set(_h ${KESTRUM_PCH_CORE})
  else()
    set(_h ${KESTRUM_PCH_WIDGETS})
  endif()
  if(kind MATCHES "^TEST_")
    list(APPEND _h ${KESTRUM_PCH_TEST_EXTRA})
  endif()
  target_precompile_headers(${target} PRIVATE ${_h})
endfunction()

# Unity builds: each library and test binary compiles its sources in
# batches, one compiler run per batch, so the Qt, GoogleTest and standard
# headers are parsed once per batch rather than once per file (most of a clean
# build's time). KESTRUM_UNITY=OFF compiles every file alone (a change to one
# file then recompiles only that file).
option(KESTRUM_UNITY "Compile the libraries and test binaries in batches of sources (unity build)" ON)
set(KESTRUM_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per batch of a unity build")
function(kestrum_unity target)
  if(KESTRUM_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KESTRUM_UNITY_BATCH_SIZE})
  endif()
endfunction()

# Two files of one target that both define a file-local name (in an unnamed
# namespace, or static) would meet in one batch as a redefinition, or worse as
# a silent overload. One of each such pair compiles alone, named in its
# folder's CMakeLists.txt: kestrum_unity_alone(<target> <file>...). A build
# that fails with "redefinition of" or "conflicting declaration" after adding
# a file-local name wants the file named there.
function(kestrum_unity_alone target)
  if(TARGET ${target})
    set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()

# The tests' own code (test binaries, their mains and support) is compiled
# with -O1: the code under test keeps the build's optimisation, the tests
# compile in two thirds of the time.
function(kestrum_test_code target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O1>)
endfunction()

# The window-free libraries: Qt Core only.
set(KESTRUM_CORE_LIBRARIES core platform_base)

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
    kestrum_unity(kestrum_${name})
    if(name IN_LIST KESTRUM_CORE_LIBRARIES)
      kestrum_precompile(kestrum_${name} CORE)
    else()
      kestrum_precompile(kestrum_${name} WIDGETS)
    endif()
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
  kestrum_unity(test_${name})
  if(KESTRUM_UNITY)
    # GCC takes a batch's sources for headers, and warns that a test class
    # derives from a fixture in an unnamed namespace, a fault only in a header.
    target_compile_options(test_${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  kestrum_test_code(test_${name})
  if(_kt_MAIN STREQUAL "kestrum_coretestmain")
    kestrum_precompile(test_${name} TEST_CORE)
  else()
    kestrum_precompile(test_${name} TEST_WIDGETS)
  endif()
  # Tests named GalleryStep... only draw pictures for review by eye: they
  # run in the `gallery` target, not among the tests.
  gtest_discover_tests(test_${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    TEST_FILTER "-*.GalleryStep*"
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SDL_AUDIODRIVER=dummy;TZ=UTC"
               LABELS ${name})
endfunction()
