# Checks the includes of one layer's or checked folder's files (see
# TarnLayers.cmake):
#   "folder/File.h"  must name a file in the layer's folders or in those of
#                    the layers below it, outside the folders excluded from
#                    them (or one of the single headers it may use, where *
#                    stands for any part of a file name), written from the
#                    repository root;
#   <library/...>    of JUCE, Boost or Eigen only where the layer links it.
# Standard and system headers are free. Run with -DTARN_CONFIG=<layer file>
# -DTARN_STAMP=<file touched on success>.
cmake_minimum_required(VERSION 3.20)
include("${TARN_CONFIG}")

set(third_party_prefixes juce_ boost Eigen)
set(faults "")
foreach(file IN LISTS TARN_FILES)
  file(RELATIVE_PATH relative "${TARN_SOURCE_DIR}" "${file}")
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
file(TOUCH "${TARN_STAMP}")
