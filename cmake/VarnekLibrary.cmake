# One static library per folder of the layout. Sources are globbed so that a new file needs no
# edit here; CONFIGURE_DEPENDS re-runs the glob at build time.
set(VARNEK_LIBRARIES "" CACHE INTERNAL "")
# The folders that may know Qt (scripts/check-layers holds the others to that).
set(VARNEK_QT_FOLDERS ui app)
set_property(GLOBAL PROPERTY VARNEK_LAYERS "")

# Precompiled headers: the standard and {fmt} headers most sources include, and GoogleTest for the
# tests. They take a large share of each unit's parse time and change only with the compiler. core
# compiles the library one and the others reuse it, as they share its flags and definitions; a
# target whose definitions differ gets a warning (invalid-pch) and parses the headers as text.
set(VARNEK_PCH_HEADERS
    <algorithm> <array> <cstddef> <cstdint> <functional> <memory> <optional> <span> <string>
    <string_view> <utility> <variant> <vector> <fmt/format.h> <fmt/xchar.h>)
set(VARNEK_TEST_PCH_HEADERS ${VARNEK_PCH_HEADERS} <filesystem> <gtest/gtest.h> <gmock/gmock.h>)
# The Qt classes nearly every widget source uses; the whole module would map some 300 MB into each unit.
set(VARNEK_QT_PCH_HEADERS <QObject> <QString> <QWidget> <QPainter>)
# The main frame's header brings most of the engines' interfaces and is included by most window
# sources and window tests; parsing it once per library saves it in every batch that names it. Only
# with clang: it lists a precompiled header's own headers in each unit's dependency file, which is
# what the compiler cache hashes; g++ leaves them out, and a changed header would hit a stale object.
# The compiler cache hashes the list by these relative names, so that clones share its entries.
# The workspace's and the search service's headers come next: the main frame's header only declares
# them, but most window units and the MCP tools include both (3.4 s of each batch's 21 s).
set(VARNEK_APP_PCH_NAMES "")
set(VARNEK_MCP_PCH_NAMES "")
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(VARNEK_MCP_PCH_NAMES workspace/model/Workspace.h search/service/SearchService.h)
  set(VARNEK_APP_PCH_NAMES app/frame/CMainFrame.h ${VARNEK_MCP_PCH_NAMES})
endif()
list(TRANSFORM VARNEK_APP_PCH_NAMES PREPEND ${CMAKE_SOURCE_DIR}/ OUTPUT_VARIABLE VARNEK_APP_PCH_HEADERS)
list(TRANSFORM VARNEK_MCP_PCH_NAMES PREPEND ${CMAKE_SOURCE_DIR}/ OUTPUT_VARIABLE VARNEK_MCP_PCH_HEADERS)
# Window tests drive widgets with QTest, whose headers every batch of them parses.
set(VARNEK_QT_TEST_PCH_HEADERS <QTest>)
# Inner loops that tests run over tens of megabytes (DEFLATE, CRC-32, SHA-256): at -O0 under the
# sanitizers they took minutes of a test run. In an unoptimised tree they are optimised, still with
# the sanitizers, outside the batches and the shared precompiled header (its flags must match).
set(VARNEK_HOT_SOURCES evidence/deflate/DeflateEncoder.cpp evidence/deflate/HuffmanLengths.cpp
                       sources/inflateengine/Inflate.cpp evidence/zip/Crc32.cpp core/ids/Sha256.cpp)
set_property(GLOBAL PROPERTY VARNEK_PCH_OWNER "")

function(varnek_library_pch target)
  get_property(owner GLOBAL PROPERTY VARNEK_PCH_OWNER)
  if(target STREQUAL "mcp" AND VARNEK_MCP_PCH_HEADERS)
    target_precompile_headers(${target} PRIVATE ${VARNEK_PCH_HEADERS} ${VARNEK_MCP_PCH_HEADERS})
  elseif(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${target} PRIVATE ${VARNEK_PCH_HEADERS})
    set_property(GLOBAL PROPERTY VARNEK_PCH_OWNER ${target})
  endif()
endfunction()

# The libraries a dependency list names, without the third-party targets. A Varnek library must be
# declared before the libraries that use it, which keeps the layers a straight line from core up.
function(varnek_layer_deps out owner)
  set(result "")
  foreach(dep ${ARGN})
    if(dep IN_LIST VARNEK_LIBRARIES)
      list(APPEND result ${dep})
    elseif(NOT dep MATCHES "::" AND EXISTS ${CMAKE_SOURCE_DIR}/${dep})
      message(FATAL_ERROR "varnek_library(${owner}): ${dep} is not declared yet; declare the libraries "
                          "bottom first, and a library only above those it uses")
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Batches of sources compiled as one unit each (-DVARNEK_UNITY=ON). CMake's own unity files include
# their sources by absolute path, which gives every clone its own compiler-cache keys; these name them
# relative to the source folder, so a clone elsewhere hits what an earlier build stored. A source that
# declares a Qt object stays a unit of its own, for the meta-object compiler to find it.
# Sixteen: two batches of eight cost a quarter more than one of sixteen, mostly the inline functions
# and templates each batch instantiates and emits again.
set(VARNEK_UNITY_BATCH_SIZE 16)
function(varnek_batch_sources out tag)
  set(result "")
  set(batch "")
  set(count 0)
  set(index 0)
  foreach(src ${ARGN})
    file(STRINGS ${src} qt_object REGEX "Q_OBJECT|Q_GADGET" LIMIT_COUNT 1)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
    if(qt_object OR (VARNEK_OPTIMIZE_HOT AND rel IN_LIST VARNEK_HOT_SOURCES))
      list(APPEND result ${src})
      continue()
    endif()
    string(APPEND batch "#include \"${rel}\"\n")
    math(EXPR count "${count} + 1")
    if(count EQUAL VARNEK_UNITY_BATCH_SIZE)
      set(file ${CMAKE_BINARY_DIR}/unity/${tag}_${index}.cpp)
      file(CONFIGURE OUTPUT ${file} CONTENT "${batch}")
      list(APPEND result ${file})
      set(batch "")
      set(count 0)
      math(EXPR index "${index} + 1")
    endif()
  endforeach()
  if(count GREATER 0)
    set(file ${CMAKE_BINARY_DIR}/unity/${tag}_${index}.cpp)
    file(CONFIGURE OUTPUT ${file} CONTENT "${batch}")
    list(APPEND result ${file})
  endif()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(varnek_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  varnek_layer_deps(layer_deps ${name} ${ARG_DEPS})
  string(REPLACE ";" " " layer_text "${layer_deps}")
  set_property(GLOBAL APPEND PROPERTY VARNEK_LAYERS "${name}: ${layer_text}")
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${name}/*.cpp)
  # A main.cpp (and the command line's frontmain.cpp) at the top of the folder is a program's entry,
  # built into its executable, as is what only the command line's front links (cli/front/) and what
  # executables export to the libraries they load (exported/).
  list(FILTER srcs EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${name}/((front)?main\\.cpp|front/.*|exported/.*)$")
  if(srcs)
    if(VARNEK_OPTIMIZE_HOT)
      foreach(src ${srcs})
        file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
        if(rel IN_LIST VARNEK_HOT_SOURCES)
          set_source_files_properties(${src} PROPERTIES COMPILE_OPTIONS -O2 SKIP_PRECOMPILE_HEADERS ON)
        endif()
      endforeach()
    endif()
    if(VARNEK_UNITY)
      varnek_batch_sources(srcs ${name} ${srcs})
      if(name IN_LIST VARNEK_QT_FOLDERS)
        # The batches live in the build folder: the meta-object compiler is shown the headers directly.
        file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${name}/*.h)
        list(APPEND srcs ${headers})
      endif()
    endif()
    if(VARNEK_FUZZ)
      # Built only when a fuzz target links it.
      add_library(${name} STATIC EXCLUDE_FROM_ALL ${srcs})
    else()
      add_library(${name} STATIC ${srcs})
    endif()
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    if(name IN_LIST VARNEK_QT_FOLDERS)
      # Qt's own flags (position-independent code) differ from the engines': its own header set.
      set_target_properties(${name} PROPERTIES AUTOMOC ON)
      # Qt's lower-case keywords are macros that break engine headers with members named "slots".
      target_compile_definitions(${name} PUBLIC QT_NO_KEYWORDS)
      if(VARNEK_PCH)
        set(own_headers "")
        if(name STREQUAL "app")
          set(own_headers ${VARNEK_APP_PCH_HEADERS})
        endif()
        target_precompile_headers(${name} PRIVATE ${VARNEK_PCH_HEADERS} ${VARNEK_QT_PCH_HEADERS} ${own_headers})
      endif()
    elseif(VARNEK_PCH)
      varnek_library_pch(${name})
    endif()
    if(VARNEK_UNITY)
      # File-local helpers of one batch share a unit: their names must differ across the library.
      # g++ flags a class of a unit whose members use another file's anonymous types; harmless here.
      target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endif()
  else()
    # A folder with headers only so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  set(VARNEK_LIBRARIES ${name} ${VARNEK_LIBRARIES} CACHE INTERNAL "")
endfunction()

# The include check: writes the layers the varnek_library() calls declared, and runs
# scripts/check-layers before any library compiles, so that an include pointing upwards (or Qt in an
# engine) fails the build with the file, the include and the rule.
function(varnek_check_layers)
  set(text "# Written by CMake from the varnek_library() calls: library: what it may include\n")
  get_property(lines GLOBAL PROPERTY VARNEK_LAYERS)
  foreach(line IN LISTS lines)
    string(APPEND text "${line}\n")
  endforeach()
  set(layers_file ${CMAKE_BINARY_DIR}/varnek-layers.txt)
  file(CONFIGURE OUTPUT ${layers_file} CONTENT "${text}")

  set(globs "")
  foreach(lib ${VARNEK_LIBRARIES})
    foreach(ext h hpp cpp inl)
      list(APPEND globs ${CMAKE_SOURCE_DIR}/${lib}/*.${ext} ${CMAKE_SOURCE_DIR}/tests/${lib}/*.${ext})
    endforeach()
  endforeach()
  # The window's class may be included only from app/frame/ and the listed files, wherever they are.
  foreach(folder tests bench fuzz)
    foreach(ext h hpp cpp inl)
      list(APPEND globs ${CMAKE_SOURCE_DIR}/${folder}/*.${ext})
    endforeach()
  endforeach()
  file(GLOB_RECURSE checked CONFIGURE_DEPENDS ${globs} ${CMAKE_SOURCE_DIR}/tests/support/*.h)

  set(checker ${CMAKE_SOURCE_DIR}/scripts/check-layers)
  set(stamp ${CMAKE_BINARY_DIR}/varnek-layers.stamp)
  set(check ${Python3_EXECUTABLE} ${checker} --root ${CMAKE_SOURCE_DIR} --layers ${layers_file})
  set(VARNEK_LAYER_CHECK ${check} PARENT_SCOPE)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${check} --stamp ${stamp}
    DEPENDS ${checker} ${layers_file} ${checked}
    COMMENT "Checking the includes against the library layers"
    VERBATIM)
  add_custom_target(varnek_layers DEPENDS ${stamp})
  foreach(lib ${VARNEK_LIBRARIES})
    add_dependencies(${lib} varnek_layers)
  endforeach()
endfunction()

# The test executables share one precompiled header, built by a small object library of its own
# so that no test executable waits for another.
function(varnek_test_pch)
  set(src ${CMAKE_BINARY_DIR}/varnek_test_pch.cpp)
  file(CONFIGURE OUTPUT ${src} CONTENT "// Compiles the precompiled header the test executables share.\n")
  add_library(varnek_test_pch OBJECT ${src})
  target_link_libraries(varnek_test_pch PRIVATE core GTest::gtest GTest::gmock)
  target_precompile_headers(varnek_test_pch PRIVATE ${VARNEK_TEST_PCH_HEADERS})
  varnek_test_options(varnek_test_pch)
endfunction()

# Test code is thin glue around the libraries and most of its compile time is the optimiser working
# on GoogleTest's expansions, so it is compiled at -O0 (placed after the build type's level, it wins).
function(varnek_test_options target)
  if(NOT VARNEK_OPTIMIZE_TESTS)
    target_compile_options(${target} PRIVATE -O0)
  endif()
  if(VARNEK_SANITIZE)
    # UndefinedBehaviorSanitizer checks the libraries' code that the tests run; on the tests' own glue,
    # GoogleTest's expansions, its checks doubled the compile time. AddressSanitizer stays on everywhere.
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
  endif()
endfunction()

# One GoogleTest executable per tested library folder, registered with CTest test by test. It links
# the folder's own library, which brings the libraries below it and nothing above.
function(varnek_tests folder)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  set(target ${folder}_tests)
  if(VARNEK_UNITY)
    varnek_batch_sources(srcs ${target} ${srcs})
    if(folder IN_LIST VARNEK_QT_FOLDERS)
      file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.h)
      list(APPEND srcs ${headers})
    endif()
  endif()
  if(folder IN_LIST VARNEK_QT_FOLDERS)
    # Widgets need a QApplication before the first test: a main of their own.
    add_executable(${target} ${srcs} ${CMAKE_SOURCE_DIR}/tests/support/QtTestMain.cpp)
    target_link_libraries(${target} PRIVATE ${folder} GTest::gtest GTest::gmock)
  else()
    add_executable(${target} ${srcs})
    target_link_libraries(${target} PRIVATE ${folder} GTest::gtest GTest::gmock GTest::gtest_main)
  endif()
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  varnek_test_options(${target})
  add_dependencies(${target} varnek_layers)
  if(folder IN_LIST VARNEK_QT_FOLDERS)
    # Widget tests paint offscreen: no display is needed, and grabbed images are checked.
    target_link_libraries(${target} PRIVATE Qt6::Test)
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
    if(VARNEK_PCH)
      set(own_headers "")
      if(folder STREQUAL "app")
        set(own_headers ${VARNEK_APP_PCH_HEADERS})
      endif()
      target_precompile_headers(${target} PRIVATE ${VARNEK_TEST_PCH_HEADERS} ${VARNEK_QT_PCH_HEADERS}
                                ${VARNEK_QT_TEST_PCH_HEADERS} ${own_headers})
    endif()
  elseif(TARGET varnek_test_pch)
    target_precompile_headers(${target} REUSE_FROM varnek_test_pch)
  endif()
  if(VARNEK_UNITY)
    # Test sources are mostly GoogleTest expansions: batches save the per-unit start-up and header work.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  set(environment "VARNEK_TEST_HELPER=$<TARGET_FILE:${target}>;QT_QPA_PLATFORM=offscreen")
  if(VARNEK_TEST_SHARDS GREATER 0)
    # A few processes per executable instead of one per test: under the sanitizers each start costs
    # about as much as an average test.
    math(EXPR last "${VARNEK_TEST_SHARDS} - 1")
    foreach(shard RANGE ${last})
      set(name ${target}.shard${shard})
      add_test(NAME ${name} COMMAND ${target})
      set_tests_properties(${name} PROPERTIES TIMEOUT 1800 ENVIRONMENT
                           "${environment};GTEST_TOTAL_SHARDS=${VARNEK_TEST_SHARDS};GTEST_SHARD_INDEX=${shard}")
    endforeach()
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 600 ENVIRONMENT "${environment}")
  endif()
endfunction()
