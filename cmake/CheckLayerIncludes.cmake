# Checks the includes of one layer's or checked folder's files (see
# TarnLayers.cmake):
#   "folder/File.h"  must name a file in the layer's folders or in those of
#                    the layers below it, outside the folders excluded from
#                    them (or one of the single headers it may use, where *
#                    stands for any part of a file name), written from the
#                    repository root;
#   <library/...>    of JUCE, Boost, Eigen or XCB only where the layer links it.
# Inside a layer with an order of sub-folders (TARN_OWN, TARN_ORDER bottom up,
# `.` for the files directly in the layer folder, `a|b` for sub-folders on one
# step, `a/b` for a sub-folder of a sub-folder, `a` then standing for the
# files directly in `a`), a file may include its own step and those below it.
# Standard and system headers are free. Run with -DTARN_CONFIG=<layer file>
# -DTARN_STAMP=<file touched on success>.
cmake_minimum_required(VERSION 3.20)
include("${TARN_CONFIG}")

set(third_party_prefixes juce_ boost Eigen xcb)

# The step of `path` (from the repository root) in the layer's order, in
# `out`; -1 outside the layer's folder. A path belongs to the longest
# sub-folder of the order that holds it (`a/b` before `a`).
function(tarn_step out path)
  set(step -1)
  if(TARN_ORDER AND path MATCHES "^${TARN_OWN}/(.*)$")
    set(inside "${CMAKE_MATCH_1}")
    set(longest -1)
    set(index 0)
    foreach(peers IN LISTS TARN_ORDER)
      string(REPLACE "|" ";" peers "${peers}")
      foreach(sub IN LISTS peers)
        set(holds FALSE)
        if(sub STREQUAL ".")
          if(NOT inside MATCHES "/")
            set(holds TRUE)
          endif()
        else()
          string(LENGTH "${sub}/" length)
          string(SUBSTRING "${inside}" 0 ${length} start)
          if(start STREQUAL "${sub}/")
            set(holds TRUE)
          endif()
        endif()
        string(LENGTH "${sub}" length)
        if(holds AND length GREATER longest)
          set(longest ${length})
          set(step ${index})
        endif()
      endforeach()
      math(EXPR index "${index} + 1")
    endforeach()
  endif()
  set(${out} ${step} PARENT_SCOPE)
endfunction()

set(faults "")
set(climbs "")
foreach(file IN LISTS TARN_FILES)
  file(RELATIVE_PATH relative "${TARN_SOURCE_DIR}" "${file}")
  tarn_step(file_step "${relative}")
  file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS includes)
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(target "${CMAKE_MATCH_1}")
      set(allowed FALSE)
      foreach(header IN LISTS TARN_HEADERS)
        string(REPLACE "." "\\." pattern "${header}")
        string(REPLACE "*" "[^/]*" pattern "${pattern}")
        if(target MATCHES "^${pattern}$")
          set(allowed TRUE)
        endif()
      endforeach()
      foreach(folder IN LISTS TARN_FOLDERS)
        if(target MATCHES "^${folder}/")
          set(allowed TRUE)
        endif()
      endforeach()
      foreach(folder IN LISTS TARN_EXCLUDED)
        if(target MATCHES "^${folder}/" AND NOT target IN_LIST TARN_HEADERS)
          set(allowed FALSE)
        endif()
      endforeach()
      if(NOT allowed)
        string(APPEND faults "  ${relative} includes \"${target}\"\n")
      elseif(file_step GREATER_EQUAL 0)
        tarn_step(target_step "${target}")
        if(target_step GREATER file_step)
          string(APPEND climbs "  ${relative} includes \"${target}\"\n")
        endif()
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*<([^>/]+)[/>]")
      set(library "${CMAKE_MATCH_1}")
      foreach(prefix IN LISTS third_party_prefixes)
        if(library MATCHES "^${prefix}" AND NOT library IN_LIST TARN_SYSTEM)
          string(APPEND faults "  ${relative} includes <${library}/...>\n")
        endif()
      endforeach()
    endif()
  endforeach()
endforeach()

if(faults)
  set(permitted ${TARN_FOLDERS} ${TARN_HEADERS})
  string(REPLACE ";" ", " folders "${permitted}")
  string(REPLACE ";" ", " system "${TARN_SYSTEM}")
  if(NOT system)
    set(system "none")
  endif()
  set(outside "")
  if(TARN_EXCLUDED)
    string(REPLACE ";" ", " outside "${TARN_EXCLUDED}")
    set(outside " less ${outside}")
  endif()
  message(FATAL_ERROR "${TARN_LAYER} may include only its own and lower layers' folders and headers "
    "(${folders}${outside}), written from the repository root, and of the third-party libraries only "
    "${system}:\n${faults}")
endif()
if(climbs)
  string(REPLACE ";" ", " order "${TARN_ORDER}")
  message(FATAL_ERROR "Inside ${TARN_LAYER} a file may include only its own sub-folder and those below it in "
    "the order of ${TARN_OWN}/ (bottom up: ${order}):\n${climbs}")
endif()
file(TOUCH "${TARN_STAMP}")
