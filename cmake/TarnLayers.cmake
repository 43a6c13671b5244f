# The product is built as a stack of layers, one static library each, bottom
# up: a layer may include and link only itself and the layers it names as
# DEPENDS (and theirs). Each layer folder lists its files in its own
# CMakeLists.txt with tarn_layer_sources(); every build checks the includes of
# every listed file and stops at the first include of a higher layer, or of a
# third-party library the layer may not use. A source or header in a layer
# folder that no list names stops the configuration.
#
#   tarn_add_layer(<target> FOLDERS <folder>... [DEPENDS <layer>...]
#                  [JUCE core|gui] [BOOST] [EIGEN])
#   tarn_layer_sources(<target> <file relative to the current folder>...)
#   tarn_top_sources(<file relative to the current folder>...)
#       files of the plug-in libraries themselves, which may include anything
#   tarn_check_layers()
#       once, after every folder has listed its files

set(TARN_LAYER_CHECK_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/CheckLayerIncludes.cmake")
set_property(GLOBAL PROPERTY TARN_LAYERS "")
set_property(GLOBAL PROPERTY TARN_TOP_FILES "")

function(tarn_add_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "BOOST;EIGEN" "JUCE" "FOLDERS;DEPENDS")
  add_library(${target} STATIC)
  target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_compile_options(${target} PRIVATE ${TARN_WARNINGS})

  set(folders ${arg_FOLDERS})
  set(system "")
  foreach(layer IN LISTS arg_DEPENDS)
    get_property(lower GLOBAL PROPERTY TARN_LAYER_FOLDERS_${layer})
    get_property(lower_system GLOBAL PROPERTY TARN_LAYER_SYSTEM_${layer})
    list(APPEND folders ${lower})
    list(APPEND system ${lower_system})
  endforeach()
  target_link_libraries(${target} PUBLIC ${arg_DEPENDS})

  if(arg_JUCE STREQUAL "core")
    target_link_libraries(${target} PUBLIC tarn_juce_core)
    list(APPEND system ${TARN_JUCE_CORE_MODULES})
  elseif(arg_JUCE STREQUAL "gui")
    target_link_libraries(${target} PUBLIC tarn_juce_gui)
    list(APPEND system ${TARN_JUCE_CORE_MODULES} ${TARN_JUCE_GUI_MODULES})
  elseif(arg_JUCE)
    message(FATAL_ERROR "tarn_add_layer(${target}): JUCE is core or gui")
  endif()
  if(arg_BOOST)
    target_link_libraries(${target} PUBLIC Boost::filesystem)
    list(APPEND system boost)
  endif()
  if(arg_EIGEN)
    target_link_libraries(${target} PUBLIC Eigen3::Eigen)
    list(APPEND system Eigen)
  endif()
  list(REMOVE_DUPLICATES folders)
  list(REMOVE_DUPLICATES system)

  set_property(GLOBAL APPEND PROPERTY TARN_LAYERS ${target})
  set_property(GLOBAL PROPERTY TARN_LAYER_OWN_FOLDERS_${target} ${arg_FOLDERS})
  set_property(GLOBAL PROPERTY TARN_LAYER_FOLDERS_${target} ${folders})
  set_property(GLOBAL PROPERTY TARN_LAYER_SYSTEM_${target} ${system})
  set_property(GLOBAL PROPERTY TARN_LAYER_FILES_${target} "")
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

function(tarn_top_sources)
  tarn_absolute_paths(paths ${ARGN})
  set_property(GLOBAL APPEND PROPERTY TARN_TOP_FILES ${paths})
endfunction()

function(tarn_check_layers)
  get_property(layers GLOBAL PROPERTY TARN_LAYERS)
  get_property(listed GLOBAL PROPERTY TARN_TOP_FILES)
  set(all_folders)
  foreach(layer IN LISTS layers)
    get_property(files GLOBAL PROPERTY TARN_LAYER_FILES_${layer})
    get_property(folders GLOBAL PROPERTY TARN_LAYER_FOLDERS_${layer})
    get_property(own GLOBAL PROPERTY TARN_LAYER_OWN_FOLDERS_${layer})
    get_property(system GLOBAL PROPERTY TARN_LAYER_SYSTEM_${layer})
    list(APPEND listed ${files})
    list(APPEND all_folders ${own})

    set(config "${CMAKE_BINARY_DIR}/layers/${layer}.cmake")
    set(stamp "${CMAKE_BINARY_DIR}/layers/${layer}.checked")
    file(CONFIGURE OUTPUT "${config}" CONTENT
      "set(TARN_LAYER \"${layer}\")\nset(TARN_SOURCE_DIR \"${CMAKE_SOURCE_DIR}\")\nset(TARN_FILES \"${files}\")\nset(TARN_FOLDERS \"${folders}\")\nset(TARN_SYSTEM \"${system}\")\n" @ONLY)
    add_custom_command(OUTPUT "${stamp}"
      COMMAND "${CMAKE_COMMAND}" -DTARN_CONFIG=${config} -DTARN_STAMP=${stamp} -P "${TARN_LAYER_CHECK_SCRIPT}"
      DEPENDS ${files} "${config}" "${TARN_LAYER_CHECK_SCRIPT}"
      COMMENT "Checking the includes of ${layer}"
      VERBATIM)
    add_custom_target(${layer}_includes DEPENDS "${stamp}")
    add_dependencies(${layer} ${layer}_includes)
  endforeach()

  # Every source and header of a layer folder belongs to some list. Folders
  # of several layers (platform/ holds two) are told apart by the longest
  # folder that matches.
  foreach(folder IN LISTS all_folders)
    file(GLOB_RECURSE present CONFIGURE_DEPENDS
      "${CMAKE_SOURCE_DIR}/${folder}/*.h" "${CMAKE_SOURCE_DIR}/${folder}/*.hpp"
      "${CMAKE_SOURCE_DIR}/${folder}/*.cpp" "${CMAKE_SOURCE_DIR}/${folder}/*.c")
    foreach(path IN LISTS present)
      file(RELATIVE_PATH relative "${CMAKE_SOURCE_DIR}" "${path}")
      set(owner "")
      foreach(candidate IN LISTS all_folders)
        string(LENGTH "${candidate}" length)
        string(LENGTH "${owner}" owner_length)
        if(relative MATCHES "^${candidate}/" AND length GREATER owner_length)
          set(owner "${candidate}")
        endif()
      endforeach()
      if(owner STREQUAL folder AND NOT path IN_LIST listed)
        message(FATAL_ERROR "${relative} is in no layer's file list: add it to ${folder}'s CMakeLists.txt")
      endif()
    endforeach()
  endforeach()
endfunction()
