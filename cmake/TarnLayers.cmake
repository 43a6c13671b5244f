# The product is built as a stack of layers, one static library each, bottom
# up: a layer may include and link only itself and the layers it names as
# DEPENDS (and theirs). Each layer folder lists its files in its own
# CMakeLists.txt with tarn_layer_sources(); every build checks the includes of
# every listed file and stops at the first include of a higher layer, or of a
# third-party library the layer may not use. A source or header in a layer
# folder that no list names stops the configuration. The folders outside the
# stack (tests, tools, benchmarks, the artwork generator) are checked the same
# way against the layers and folders each one names, and so are the plug-in
# libraries' own files (entry/), which sit on top of every layer.
#
#   tarn_add_layer(<target> FOLDERS <folder>... [DEPENDS <layer>...]
#                  [ORDER <sub-folder>...] [HEADERS <file>...]
#                  [JUCE core|graphics|gui] [BOOST] [EIGEN] [XCB])
#       XCB: the X protocol's C binding on Xlib's connection (libxcb and
#       libX11-xcb), for requests whose errors come back as results
#       ORDER: the sub-folders of the layer's folder, bottom up (`.` for the
#       files directly in it; sub-folders written `a|b` share one step; `a/b`
#       names a sub-folder of a sub-folder, and `a` then the files directly
#       in `a`). A file may include its own sub-folder and those below it,
#       never one higher up: the same rule as between layers, inside the
#       layer. A layer whose folder has sub-folders names every one of them
#       here (and every sub-folder of one it splits so).
#       HEADERS: single headers of another layer, constants only, that this
#       layer may include without linking that layer (* stands for any part
#       of a file name)
#   tarn_layer_sources(<target> <file relative to the current folder>...)
#   tarn_check_folder(<folder> [USES <layer or folder>...]
#                     [JUCE core|graphics|gui] [BOOST] [EIGEN] [XCB])
#       every file under <folder> (from the repository root) may include its
#       own folder and what USES names: a layer with the layers below it, a
#       folder or a single header; a folder under it that has a check of its
#       own is left to that check, and its files are not the folder's own
#       (USES names it where the folder may include them)
#   tarn_check_layers([COVER <folder>...])
#       once, after every folder has listed its files and every check is
#       named; each source and header under a COVER folder must be under
#       some checked folder

set(TARN_LAYER_CHECK_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/CheckLayerIncludes.cmake")
set_property(GLOBAL PROPERTY TARN_LAYERS "")
set_property(GLOBAL PROPERTY TARN_CHECKED_FOLDERS "")

# The JUCE modules a JUCE level brings, in `out`.
function(tarn_juce_modules out level)
  if(level STREQUAL "core")
    set(${out} ${TARN_JUCE_CORE_MODULES} PARENT_SCOPE)
  elseif(level STREQUAL "graphics")
    set(${out} ${TARN_JUCE_CORE_MODULES} juce_graphics PARENT_SCOPE)
  elseif(level STREQUAL "gui")
    set(${out} ${TARN_JUCE_CORE_MODULES} ${TARN_JUCE_GUI_MODULES} PARENT_SCOPE)
  else()
    message(FATAL_ERROR "JUCE is core, graphics or gui, not ${level}")
  endif()
endfunction()

# Adds to the list `system_var` the include folders of the third-party
# libraries a layer or folder uses: JUCE at `juce` level (empty for none),
# Boost, Eigen and XCB when `boost`, `eigen` and `xcb` are true.
function(tarn_add_system_names system_var juce boost eigen xcb)
  set(system ${${system_var}})
  if(juce)
    tarn_juce_modules(modules ${juce})
    list(APPEND system ${modules})
  endif()
  if(boost)
    list(APPEND system boost)
  endif()
  if(eigen)
    list(APPEND system Eigen)
  endif()
  if(xcb)
    list(APPEND system xcb)
  endif()
  list(REMOVE_DUPLICATES system)
  set(${system_var} ${system} PARENT_SCOPE)
endfunction()

function(tarn_add_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "BOOST;EIGEN;XCB" "JUCE" "FOLDERS;DEPENDS;HEADERS;ORDER")
  tarn_check_order(${target} "${arg_FOLDERS}" "${arg_ORDER}")
  add_library(${target} STATIC)
  target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_compile_options(${target} PRIVATE ${TARN_WARNINGS})

  tarn_allowed_includes(folders headers system ${arg_FOLDERS} ${arg_DEPENDS})
  list(APPEND headers ${arg_HEADERS})
  target_link_libraries(${target} PUBLIC ${arg_DEPENDS})

  if(arg_JUCE)
    target_link_libraries(${target} PUBLIC tarn_juce_${arg_JUCE})
  endif()
  if(arg_BOOST)
    target_link_libraries(${target} PUBLIC Boost::filesystem)
  endif()
  if(arg_EIGEN)
    target_link_libraries(${target} PUBLIC Eigen3::Eigen)
  endif()
  if(arg_XCB)
    target_link_libraries(${target} PUBLIC tarn_xcb)
  endif()
  tarn_add_system_names(system "${arg_JUCE}" ${arg_BOOST} ${arg_EIGEN} ${arg_XCB})

  set_property(GLOBAL APPEND PROPERTY TARN_LAYERS ${target})
  set_property(GLOBAL PROPERTY TARN_LAYER_OWN_FOLDERS_${target} ${arg_FOLDERS})
  set_property(GLOBAL PROPERTY TARN_LAYER_FOLDERS_${target} ${folders})
  set_property(GLOBAL PROPERTY TARN_LAYER_HEADERS_${target} ${headers})
  set_property(GLOBAL PROPERTY TARN_LAYER_SYSTEM_${target} ${system})
  set_property(GLOBAL PROPERTY TARN_LAYER_FILES_${target} "")
  set_property(GLOBAL PROPERTY TARN_LAYER_ORDER_${target} ${arg_ORDER})
endfunction()

# Stops the configuration unless `order` names each sub-folder of the layer's
# folder once (and `.` when files lie directly in it), and nothing else; a
# layer of several folders or of one without sub-folders names none.
function(tarn_check_order target folders order)
  list(LENGTH folders count)
  set(present)
  if(count EQUAL 1)
    file(GLOB entries LIST_DIRECTORIES true RELATIVE "${CMAKE_SOURCE_DIR}/${folders}"
      "${CMAKE_SOURCE_DIR}/${folders}/*")
    foreach(entry IN LISTS entries)
      if(IS_DIRECTORY "${CMAKE_SOURCE_DIR}/${folders}/${entry}")
        list(APPEND present ${entry})
      endif()
    endforeach()
  endif()
  if(NOT present)
    if(order)
      message(FATAL_ERROR "${target}: ORDER is for a layer of one folder with sub-folders")
    endif()
    return()
  endif()
  file(GLOB root_files "${CMAKE_SOURCE_DIR}/${folders}/*.h" "${CMAKE_SOURCE_DIR}/${folders}/*.cpp")
  if(root_files)
    list(APPEND present .)
  endif()
  # A sub-folder whose own sub-folders the order names (`a/b`) is named by
  # them, and by itself (`a`) for the files directly in it.
  string(REPLACE "|" ";" steps "${order}")
  foreach(entry IN LISTS present)
    if(entry STREQUAL ".")
      continue()
    endif()
    set(split FALSE)
    foreach(step IN LISTS steps)
      if(step MATCHES "^${entry}/")
        set(split TRUE)
      endif()
    endforeach()
    if(NOT split)
      continue()
    endif()
    list(REMOVE_ITEM present ${entry})
    file(GLOB inner LIST_DIRECTORIES true RELATIVE "${CMAKE_SOURCE_DIR}/${folders}/${entry}"
      "${CMAKE_SOURCE_DIR}/${folders}/${entry}/*")
    foreach(sub IN LISTS inner)
      if(IS_DIRECTORY "${CMAKE_SOURCE_DIR}/${folders}/${entry}/${sub}")
        list(APPEND present ${entry}/${sub})
      endif()
    endforeach()
    file(GLOB inner_files "${CMAKE_SOURCE_DIR}/${folders}/${entry}/*.h" "${CMAKE_SOURCE_DIR}/${folders}/${entry}/*.cpp")
    if(inner_files)
      list(APPEND present ${entry})
    endif()
  endforeach()
  if(NOT order)
    string(REPLACE ";" ", " present "${present}")
    message(FATAL_ERROR "${target}: name the order of the sub-folders of ${folders}/ (${present}) bottom up "
      "with ORDER")
  endif()
  set(named)
  foreach(step IN LISTS order)
    string(REPLACE "|" ";" peers "${step}")
    list(APPEND named ${peers})
  endforeach()
  set(unnamed ${present})
  list(REMOVE_ITEM unnamed ${named})
  set(unknown ${named})
  list(REMOVE_ITEM unknown ${present})
  list(REMOVE_DUPLICATES named)
  list(LENGTH named distinct)
  string(REPLACE "|" ";" flat "${order}")
  list(LENGTH flat all)
  if(unnamed OR unknown OR NOT distinct EQUAL all)
    string(REPLACE ";" ", " unnamed "${unnamed}")
    string(REPLACE ";" ", " unknown "${unknown}")
    message(FATAL_ERROR "${target}: ORDER must name each sub-folder of ${folders}/ once, bottom up "
      "(unnamed: ${unnamed}; not there: ${unknown})")
  endif()
endfunction()

# What a file may include when it may use each of the arguments (a layer,
# with what the layer may include, a folder or a single header): the folders
# in `folders_out`, single headers in `headers_out`, third-party libraries in
# `system_out`.
function(tarn_allowed_includes folders_out headers_out system_out)
  get_property(layers GLOBAL PROPERTY TARN_LAYERS)
  set(folders)
  set(headers)
  set(system)
  foreach(use IN LISTS ARGN)
    if(use IN_LIST layers)
      get_property(lower GLOBAL PROPERTY TARN_LAYER_FOLDERS_${use})
      get_property(lower_headers GLOBAL PROPERTY TARN_LAYER_HEADERS_${use})
      get_property(lower_system GLOBAL PROPERTY TARN_LAYER_SYSTEM_${use})
      list(APPEND folders ${lower})
      list(APPEND headers ${lower_headers})
      list(APPEND system ${lower_system})
    elseif(use MATCHES "^tarn_")
      message(FATAL_ERROR "${use} is not a layer (yet): name the layers bottom up")
    elseif(IS_DIRECTORY "${CMAKE_SOURCE_DIR}/${use}")
      list(APPEND folders ${use})
    elseif(EXISTS "${CMAKE_SOURCE_DIR}/${use}")
      list(APPEND headers ${use})
    else()
      message(FATAL_ERROR "${use} is neither a layer nor a folder or file of the repository")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES folders)
  list(REMOVE_DUPLICATES headers)
  list(REMOVE_DUPLICATES system)
  set(${folders_out} ${folders} PARENT_SCOPE)
  set(${headers_out} ${headers} PARENT_SCOPE)
  set(${system_out} ${system} PARENT_SCOPE)
endfunction()

function(tarn_check_folder folder)
  cmake_parse_arguments(PARSE_ARGV 1 arg "BOOST;EIGEN;XCB" "JUCE" "USES")
  if(NOT IS_DIRECTORY "${CMAKE_SOURCE_DIR}/${folder}")
    message(FATAL_ERROR "tarn_check_folder: ${folder} is no folder of the repository")
  endif()
  tarn_allowed_includes(folders headers system ${folder} ${arg_USES})
  tarn_add_system_names(system "${arg_JUCE}" ${arg_BOOST} ${arg_EIGEN} ${arg_XCB})
  set_property(GLOBAL APPEND PROPERTY TARN_CHECKED_FOLDERS ${folder})
  set_property(GLOBAL PROPERTY TARN_FOLDER_ALLOWED_${folder} ${folders})
  set_property(GLOBAL PROPERTY TARN_FOLDER_HEADERS_${folder} ${headers})
  set_property(GLOBAL PROPERTY TARN_FOLDER_SYSTEM_${folder} ${system})
endfunction()

# Absolute paths of `files` (relative to the calling folder) in `out`.
function(tarn_absolute_paths out)
  set(paths)
  foreach(file IN LISTS ARGN)
    get_filename_component(path "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    if(NOT EXISTS "${path}")
      message(FATAL_ERROR "${CMAKE_CURRENT_LIST_FILE} lists ${file}, which does not exist")
    endif()
    list(APPEND paths "${path}")
  endforeach()
  set(${out} ${paths} PARENT_SCOPE)
endfunction()

function(tarn_layer_sources target)
  get_property(layers GLOBAL PROPERTY TARN_LAYERS)
  if(NOT target IN_LIST layers)
    message(FATAL_ERROR "tarn_layer_sources: ${target} is not a layer")
  endif()
  tarn_absolute_paths(paths ${ARGN})
  target_sources(${target} PRIVATE ${paths})
  set_property(GLOBAL APPEND PROPERTY TARN_LAYER_FILES_${target} ${paths})
endfunction()

# The build step that checks the includes of `files` (absolute paths) against
# the folders, headers and third-party libraries given, less the `excluded`
# folders inside them; `name` names it in messages, `id` names its target
# <id>_includes and its files. OWN <folder> ORDER <sub-folder>... add the
# order of the layer's sub-folders; more arguments (ALL) go to the target.
function(tarn_add_include_check name id files folders headers system excluded)
  cmake_parse_arguments(PARSE_ARGV 7 arg "" "OWN" "ORDER")
  set(config "${CMAKE_BINARY_DIR}/layers/${id}.cmake")
  set(stamp "${CMAKE_BINARY_DIR}/layers/${id}.checked")
  file(CONFIGURE OUTPUT "${config}" CONTENT
    "set(TARN_LAYER \"${name}\")\nset(TARN_SOURCE_DIR \"${CMAKE_SOURCE_DIR}\")\nset(TARN_FILES \"${files}\")\nset(TARN_FOLDERS \"${folders}\")\nset(TARN_HEADERS \"${headers}\")\nset(TARN_SYSTEM \"${system}\")\nset(TARN_EXCLUDED \"${excluded}\")\nset(TARN_OWN \"${arg_OWN}\")\nset(TARN_ORDER \"${arg_ORDER}\")\n" @ONLY)
  add_custom_command(OUTPUT "${stamp}"
    COMMAND "${CMAKE_COMMAND}" -DTARN_CONFIG=${config} -DTARN_STAMP=${stamp} -P "${TARN_LAYER_CHECK_SCRIPT}"
    DEPENDS ${files} "${config}" "${TARN_LAYER_CHECK_SCRIPT}"
    COMMENT "Checking the includes of ${name}"
    VERBATIM)
  add_custom_target(${id}_includes ${arg_UNPARSED_ARGUMENTS} DEPENDS "${stamp}")
endfunction()

# The sources and headers under `folder` (absolute paths) in `out`.
function(tarn_folder_files out folder)
  file(GLOB_RECURSE present CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/${folder}/*.h" "${CMAKE_SOURCE_DIR}/${folder}/*.hpp"
    "${CMAKE_SOURCE_DIR}/${folder}/*.cpp" "${CMAKE_SOURCE_DIR}/${folder}/*.c")
  set(${out} ${present} PARENT_SCOPE)
endfunction()

# In `out` the longest of `candidates` that holds `relative` (a path from the
# repository root), empty for none.
function(tarn_owner out relative)
  set(owner "")
  foreach(candidate IN LISTS ARGN)
    string(LENGTH "${candidate}" length)
    string(LENGTH "${owner}" owner_length)
    if(relative MATCHES "^${candidate}/" AND length GREATER owner_length)
      set(owner "${candidate}")
    endif()
  endforeach()
  set(${out} "${owner}" PARENT_SCOPE)
endfunction()

function(tarn_check_layers)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "COVER")
  get_property(layers GLOBAL PROPERTY TARN_LAYERS)
  set(listed)
  set(all_folders)
  foreach(layer IN LISTS layers)
    get_property(files GLOBAL PROPERTY TARN_LAYER_FILES_${layer})
    get_property(folders GLOBAL PROPERTY TARN_LAYER_FOLDERS_${layer})
    get_property(headers GLOBAL PROPERTY TARN_LAYER_HEADERS_${layer})
    get_property(own GLOBAL PROPERTY TARN_LAYER_OWN_FOLDERS_${layer})
    get_property(system GLOBAL PROPERTY TARN_LAYER_SYSTEM_${layer})
    get_property(order GLOBAL PROPERTY TARN_LAYER_ORDER_${layer})
    list(APPEND listed ${files})
    list(APPEND all_folders ${own})
    set(order_arguments)
    if(order)
      set(order_arguments OWN "${own}" ORDER ${order})
    endif()
    tarn_add_include_check(${layer} ${layer} "${files}" "${folders}" "${headers}" "${system}" ""
      ${order_arguments})
    add_dependencies(${layer} ${layer}_includes)
  endforeach()

  # The folders outside the stack: each file goes to the longest checked
  # folder that holds it. Whatever builds, checks them.
  get_property(checked GLOBAL PROPERTY TARN_CHECKED_FOLDERS)
  foreach(folder IN LISTS checked)
    tarn_folder_files(present ${folder})
    set(files)
    foreach(path IN LISTS present)
      file(RELATIVE_PATH relative "${CMAKE_SOURCE_DIR}" "${path}")
      tarn_owner(owner "${relative}" ${checked})
      if(owner STREQUAL folder)
        list(APPEND files "${path}")
      endif()
    endforeach()
    get_property(folders GLOBAL PROPERTY TARN_FOLDER_ALLOWED_${folder})
    get_property(headers GLOBAL PROPERTY TARN_FOLDER_HEADERS_${folder})
    get_property(system GLOBAL PROPERTY TARN_FOLDER_SYSTEM_${folder})
    # A checked folder inside this one is a unit of its own (tests/support/ui
    # inside tests/support): its files count as this folder's only where
    # USES names it.
    set(excluded)
    foreach(inner IN LISTS checked)
      if(inner MATCHES "^${folder}/" AND NOT inner IN_LIST folders)
        list(APPEND excluded ${inner})
      endif()
    endforeach()
    string(MAKE_C_IDENTIFIER "${folder}" id)
    tarn_add_include_check("${folder}/" folder_${id} "${files}" "${folders}" "${headers}" "${system}" "${excluded}"
      ALL)
  endforeach()
  foreach(cover IN LISTS arg_COVER)
    tarn_folder_files(present ${cover})
    foreach(path IN LISTS present)
      file(RELATIVE_PATH relative "${CMAKE_SOURCE_DIR}" "${path}")
      tarn_owner(owner "${relative}" ${checked})
      if(NOT owner)
        message(FATAL_ERROR "${relative} is in no checked folder: name its folder in a tarn_check_folder() "
          "of the top CMakeLists.txt")
      endif()
    endforeach()
  endforeach()

  # Every source and header of a layer folder belongs to some list. Folders
  # of several layers (platform/ holds two) are told apart by the longest
  # folder that matches.
  foreach(folder IN LISTS all_folders)
    tarn_folder_files(present ${folder})
    foreach(path IN LISTS present)
      file(RELATIVE_PATH relative "${CMAKE_SOURCE_DIR}" "${path}")
      tarn_owner(owner "${relative}" ${all_folders})
      if(owner STREQUAL folder AND NOT path IN_LIST listed)
        message(FATAL_ERROR "${relative} is in no layer's file list: add it to ${folder}'s CMakeLists.txt")
      endif()
    endforeach()
  endforeach()
endfunction()
