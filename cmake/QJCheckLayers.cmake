# cmake -DSOURCE_DIR=<tree> -DQT_HEADERS=<Qt include folder> -P QJCheckLayers.cmake
#
# Checks the layering in the sources of a tree (src/, app/ and the tests that
# mirror them): every quoted include must name a header of the file's own layer
# or of a layer it may use, no layer below the drawing half (the editor, the
# host's windows in host/ui and the framework's entry points for them,
# framework/QJEditor*) includes a Qt Widgets or WebEngine header, and no source
# of src/ but the network layer's includes a Qt Network header. Prints one line per offending include and fails.
# The include roots of the build refuse most of these already; this also catches
# relative paths ("../kit/QJSlice.h") and Qt headers, which every target can see.

cmake_minimum_required(VERSION 3.25)

if(NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "SOURCE_DIR is no folder: '${SOURCE_DIR}'")
endif()

# What each layer may include, its own folders included.
set(uses_foundation foundation)
set(uses_host foundation host)
set(uses_host_ui foundation host host_ui)
set(uses_kit foundation host kit)
set(uses_nodes foundation host kit nodes)
set(uses_page foundation host kit nodes page)
set(uses_network foundation network)
set(uses_editor foundation host host_ui kit nodes page editor)
# The framework library a command that draws nothing loads, and its drawing
# half, which `cairns edit` loads beside it.
set(uses_framework foundation host kit nodes page framework)
set(uses_framework_drawing foundation host host_ui kit nodes page editor framework framework_drawing)
set(uses_app framework framework_drawing app)
# Layers that run, and are tested, without a display.
set(displayless foundation host kit nodes page network framework)

# The layer a file of the tree (path relative to SOURCE_DIR) belongs to; empty
# for a file of no layer (test support, fixtures, generated headers).
function(layer_of path var)
  set(layer "")
  if(path MATCHES "^(src|tests)/foundation/")
    set(layer foundation)
  elseif(path MATCHES "^(src|tests)/host/ui/")
    set(layer host_ui)
  elseif(path MATCHES "^(src|tests)/host/")
    set(layer host)
  elseif(path MATCHES "^(src|tests)/kit/")
    set(layer kit)
  elseif(path MATCHES "^(src|tests)/nodes/")
    set(layer nodes)
  elseif(path MATCHES "^(src|tests)/page/")
    set(layer page)
  elseif(path MATCHES "^(src|tests)/network/")
    set(layer network)
  elseif(path MATCHES "^(src|tests)/editor/")
    set(layer editor)
  elseif(path MATCHES "^src/framework/QJEditor[^/]*$")
    set(layer framework_drawing)
  elseif(path MATCHES "^src/framework/")
    set(layer framework)
  elseif(path MATCHES "^(app|tests/app)/")
    set(layer app)
  endif()
  set(${var} ${layer} PARENT_SCOPE)
endfunction()

# Headers of the modules that need a display (<QWidget>, <qwebengineview.h>),
# less the few that Widgets forwards to Core or Gui (<qaction.h>).
set(display_headers)
if(QT_HEADERS)
  file(GLOB display_modules LIST_DIRECTORIES true ${QT_HEADERS}/QtWidgets ${QT_HEADERS}/QtWebEngine*)
  foreach(module IN LISTS display_modules)
    file(GLOB names RELATIVE ${module} ${module}/Q* ${module}/q*.h)
    list(APPEND display_headers ${names})
  endforeach()
  foreach(module QtCore QtGui QtNetwork)
    file(GLOB names RELATIVE ${QT_HEADERS}/${module} ${QT_HEADERS}/${module}/*)
    if(names AND display_headers)
      list(REMOVE_ITEM display_headers ${names})
    endif()
  endforeach()
endif()

# Headers of Qt Network (<QNetworkReply>, <qtcpsocket.h>): the framework goes
# on the network only through the library it opens on first use.
set(network_headers)
if(QT_HEADERS AND IS_DIRECTORY ${QT_HEADERS}/QtNetwork)
  file(GLOB network_headers RELATIVE ${QT_HEADERS}/QtNetwork ${QT_HEADERS}/QtNetwork/Q* ${QT_HEADERS}/QtNetwork/q*.h)
endif()

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp
  ${SOURCE_DIR}/app/*.h ${SOURCE_DIR}/app/*.cpp
  ${SOURCE_DIR}/tests/*.h ${SOURCE_DIR}/tests/*.cpp)
list(FILTER files EXCLUDE REGEX "^tests/fixtures/")

set(problems 0)
set(checked 0)
foreach(file IN LISTS files)
  layer_of(${file} layer)
  if(NOT layer)
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  get_filename_component(folder ${file} DIRECTORY)
  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS lines)
    if(line MATCHES "include[ \t]*\"([^\"]+)\"")
      set(header ${CMAKE_MATCH_1})
      # Found as the compiler finds it: beside the file, then under the roots.
      set(target "")
      foreach(candidate ${folder}/${header} src/${header} app/${header})
        if(EXISTS ${SOURCE_DIR}/${candidate})
          file(REAL_PATH ${SOURCE_DIR}/${candidate} resolved)
          file(REAL_PATH ${SOURCE_DIR} root)
          file(RELATIVE_PATH target ${root} ${resolved})
          break()
        endif()
      endforeach()
      if(NOT target)
        continue()
      endif()
      layer_of(${target} target_layer)
      if(target_layer AND NOT target_layer IN_LIST uses_${layer})
        message("${file}: includes \"${header}\", a header of ${target_layer}, which ${layer} may not use")
        math(EXPR problems "${problems} + 1")
      endif()
    elseif(line MATCHES "include[ \t]*<([^>]+)>")
      set(header ${CMAKE_MATCH_1})
      if(layer IN_LIST displayless
         AND (header MATCHES "^Qt(Widgets|WebEngine[A-Za-z]*)(/|$)" OR header IN_LIST display_headers))
        message("${file}: includes <${header}>, a Widgets or WebEngine header, which ${layer} may not use")
        math(EXPR problems "${problems} + 1")
      elseif(file MATCHES "^src/" AND NOT layer STREQUAL "network"
             AND (header MATCHES "^QtNetwork(/|$)" OR header IN_LIST network_headers))
        message("${file}: includes <${header}>, a Qt Network header, which only network may use")
        math(EXPR problems "${problems} + 1")
      endif()
    endif()
  endforeach()
endforeach()

if(problems GREATER 0)
  message(FATAL_ERROR "${problems} include(s) break the layers")
endif()
message("layers kept by the includes of ${checked} files")
