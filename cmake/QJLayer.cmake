# qj_include_root(VAR NAME folder... [EXCLUDE pattern...])
# Sets VAR to an include root that holds links to the named folders of src/ and
# to nothing else. A target whose include path holds only its own root (and those
# of the targets it links) cannot even find a header of a layer it may not use:
# the include fails to compile. EXCLUDE names entries of those folders that
# belong to another layer (regular expressions matched against the whole path
# under src/, such as "host/ui" or "framework/QJEditor[^/]*"): such a folder is
# then made in the root, holding a link to each of its other entries.
function(qj_include_root var name)
  cmake_parse_arguments(R "" "" "EXCLUDE" ${ARGN})
  set(root ${CMAKE_BINARY_DIR}/include-roots/${name})
  # Only top folders (or their entries) are linked ("nodes" brings
  # "nodes/template"): a link made inside a linked folder would land in the
  # source tree.
  set(tops)
  foreach(folder IN LISTS R_UNPARSED_ARGUMENTS)
    string(REGEX REPLACE "/.*" "" top ${folder})
    list(APPEND tops ${top})
  endforeach()
  list(REMOVE_DUPLICATES tops)
  # Links of an earlier configuration go (file(REMOVE) unlinks, never follows),
  # and so do the folders made for excluded entries, with the links they hold.
  file(GLOB old_links LIST_DIRECTORIES true ${root}/*)
  foreach(link IN LISTS old_links)
    if(IS_SYMLINK ${link})
      file(REMOVE ${link})
    elseif(IS_DIRECTORY ${link})
      file(GLOB old_entries LIST_DIRECTORIES true ${link}/*)
      foreach(entry IN LISTS old_entries)
        if(IS_SYMLINK ${entry})
          file(REMOVE ${entry})
        endif()
      endforeach()
      file(REMOVE_RECURSE ${link})
    endif()
  endforeach()
  file(MAKE_DIRECTORY ${root})
  foreach(top IN LISTS tops)
    file(GLOB entries RELATIVE ${CMAKE_SOURCE_DIR}/src LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/src/${top}/*)
    set(kept ${entries})
    foreach(pattern IN LISTS R_EXCLUDE)
      list(FILTER kept EXCLUDE REGEX "^${pattern}$")
    endforeach()
    if(kept STREQUAL entries)
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${top} ${root}/${top} SYMBOLIC)
    else()
      file(MAKE_DIRECTORY ${root}/${top})
      foreach(entry IN LISTS kept)
        file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${entry} ${root}/${entry} SYMBOLIC)
      endforeach()
    endif()
  endforeach()
  set(${var} ${root} PARENT_SCOPE)
endfunction()

# qj_precompile(TARGET LIBS... [TEST])
# Gives the target a precompiled header of the Qt and standard headers most of
# the code includes: parsing them is most of each file's compile in the
# unoptimised sanitizer build, and a good part of it in Release. Which Qt
# headers depends on what the target links (named in LIBS): Qt Gui's through
# host, kit, nodes, page or Qt6::Gui, Qt Widgets' through host_ui, editor or
# Qt6::Widgets. A TEST program gets GoogleTest's as well. Only system headers
# go in, so the layering rule (which headers of src/ a file may include) is
# untouched. QJ_PRECOMPILE_HEADERS=OFF builds without, which shows a file
# that leans on the precompiled header instead of including what it uses.
#
# FROM names a target built with the same headers, flags and definitions
# whose precompiled header this one uses instead of making its own: each one
# costs as much as several files (half a minute with the 32-bit leg's GCC).
set(QJ_PCH_CORE <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QJsonArray> <QJsonDocument>
  <QJsonObject> <QList> <QMap> <QSet> <QString> <QStringList> <QUrl> <QVariant> <QVariantMap>
  <algorithm> <functional> <memory> <mutex> <optional> <vector>)
set(QJ_PCH_GUI <QColor> <QImage>)
set(QJ_PCH_WIDGETS <QApplication> <QWidget>)
set(QJ_PCH_TEST <QTemporaryDir> <gtest/gtest.h>)
function(qj_precompile target)
  if(NOT QJ_PRECOMPILE_HEADERS)
    return()
  endif()
  cmake_parse_arguments(P "TEST" "FROM" "" ${ARGN})
  # Clang stamps a precompiled header with the time it was made, which would
  # make every compile that uses it miss the compiler cache.
  target_compile_options(${target} PRIVATE "$<$<CXX_COMPILER_ID:Clang>:SHELL:-Xclang -fno-pch-timestamp>")
  if(P_FROM)
    target_precompile_headers(${target} REUSE_FROM ${P_FROM})
    return()
  endif()
  set(headers ${QJ_PCH_CORE})
  if(P_UNPARSED_ARGUMENTS MATCHES "(^|;)(host|kit|nodes|page|editor|host_ui|Qt6::Gui|Qt6::Widgets)(;|$)")
    list(APPEND headers ${QJ_PCH_GUI})
  endif()
  if(P_UNPARSED_ARGUMENTS MATCHES "(^|;)(editor|host_ui|Qt6::Widgets)(;|$)")
    list(APPEND headers ${QJ_PCH_WIDGETS})
  endif()
  if(P_TEST)
    list(APPEND headers ${QJ_PCH_TEST})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# qj_add_layer(NAME [OBJECT] DIRS dir... USES folder... [EXCLUDE pattern...] LIBS lib... [PCH_FROM target])
# A layer is a static library made of every source file in its folders. Files are
# globbed so that a new class pair needs no edit here. Its include path reaches
# its own folders and the folders of the layers it USES, less what EXCLUDE
# names (see qj_include_root), nothing else. PCH_FROM is qj_precompile's FROM. An OBJECT
# layer is a set of object files instead: a program or library that links it
# gets every one of them, whether or not anything it links asks for them.
function(qj_add_layer name)
  cmake_parse_arguments(L "OBJECT" "PCH_FROM" "DIRS;USES;EXCLUDE;LIBS" ${ARGN})
  qj_include_root(include_root ${name} ${L_DIRS} ${L_USES} EXCLUDE ${L_EXCLUDE})
  set(sources)
  foreach(dir IN LISTS L_DIRS)
    file(GLOB dir_sources CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
    list(APPEND sources ${dir_sources})
  endforeach()
  set(cpp_sources ${sources})
  list(FILTER cpp_sources INCLUDE REGEX "\\.cpp$")
  if(NOT cpp_sources)
    # A layer that has no code yet is still a target the others can name.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${include_root} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${name} INTERFACE ${L_LIBS})
    return()
  endif()
  if(L_OBJECT)
    add_library(${name} OBJECT ${sources})
  else()
    add_library(${name} STATIC ${sources})
  endif()
  target_include_directories(${name} PUBLIC ${include_root} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${L_LIBS})
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  qj_precompile(${name} ${L_LIBS} FROM ${L_PCH_FROM})
endfunction()

# qj_test_program(TARGET) - how a test program is built. It is linked
# position-dependent: ctest starts a program once per case, and a sanitizer
# build's position-independent program applies a relocation for each of its
# millions of instrumented checks every time it starts (about 0.3 s a start).
# In an optimised build its own code (not the layers it tests) is compiled at
# -O1, which halves the compile of the test macros' code and changes nothing
# they check.
#
# With QJ_UNITY_BUILD its files are compiled a few to a unit: most of a test
# file's compile is the headers and templates it shares with its neighbours
# (GoogleTest, Qt, the layer's own), which a unit then parses and instantiates
# once. Each file still includes what it uses, so QJ_UNITY_BUILD=OFF builds too.
# GCC takes every file but the unit's own for a header there, and warns of a
# test fixture in an anonymous namespace as it would of one in a header.
function(qj_test_program target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${QJ_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE 8)
  if(QJ_UNITY_BUILD)
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  target_link_options(${target} PRIVATE -no-pie)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-O1>)
endfunction()

# qj_add_test(NAME DIRS dir... LIBS lib... [ENVIRONMENT VAR=value...] [PCH_FROM target])
# One GoogleTest program per test folder; every case is registered with ctest.
# PCH_FROM is qj_precompile's FROM.
function(qj_add_test name)
  cmake_parse_arguments(T "" "PCH_FROM" "DIRS;LIBS;ENVIRONMENT" ${ARGN})
  set(sources)
  foreach(dir IN LISTS T_DIRS)
    file(GLOB dir_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${dir_sources})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  qj_test_program(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} qj_test_support GTest::gtest GTest::gmock)
  qj_precompile(${name} ${T_LIBS} TEST FROM ${T_PCH_FROM})
  if(T_ENVIRONMENT)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${T_ENVIRONMENT}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
