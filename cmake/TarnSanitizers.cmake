# The sanitizer builds compile each layer at most once per sanitizer: one
# AddressSanitizer and one ThreadSanitizer copy of a layer library, shared by
# every sanitizer test that links it. A copy is the layer's own files built
# with the sanitizer's flags (which travel on to whatever links the copy, so
# a test's own files are instrumented alike); it links the copies of the
# layers below it where they exist and the plain layers where they do not.
# Copies are built only when a test needs one.
#
#   tarn_instrument(<address|thread> <layer>... [ONLY <path>...])
#       makes <layer>_asan or <layer>_tsan of each layer, after the layer's
#       folders listed their files. ONLY keeps the files whose paths from the
#       repository root start with one of the given paths (a folder, or a
#       file name without its extension): the part of the layer that the
#       sanitizer's tests run, where that is a small part.

set(tarn_sanitizer_suffix_address asan)
set(tarn_sanitizer_suffix_thread tsan)
# Line tables (-g1) are all the sanitizers' reports need for their file and
# line numbers, and a quarter cheaper to compile than full information.
set(tarn_sanitizer_flags_address -fsanitize=address -fno-omit-frame-pointer -O1 -g1)
# GCC warns that the race detector does not follow atomic_thread_fence; the
# fences here pair with atomics it does follow.
set(tarn_sanitizer_flags_thread -fsanitize=thread -fno-omit-frame-pointer -O1 -g1
  $<$<CXX_COMPILER_ID:GNU>:-Wno-tsan>)

function(tarn_instrument sanitizer)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "ONLY")
  set(suffix "${tarn_sanitizer_suffix_${sanitizer}}")
  if(NOT suffix)
    message(FATAL_ERROR "tarn_instrument: the sanitizer is address or thread, not ${sanitizer}")
  endif()
  foreach(layer IN LISTS arg_UNPARSED_ARGUMENTS)
    get_property(files GLOBAL PROPERTY TARN_LAYER_FILES_${layer})
    list(FILTER files INCLUDE REGEX "\\.(cpp|c)$")
    if(arg_ONLY)
      set(kept)
      foreach(path IN LISTS arg_ONLY)
        foreach(file IN LISTS files)
          if(file MATCHES "^${CMAKE_SOURCE_DIR}/${path}[/.]")
            list(APPEND kept "${file}")
          endif()
        endforeach()
      endforeach()
      set(files ${kept})
    endif()
    if(NOT files)
      message(FATAL_ERROR "tarn_instrument(${sanitizer} ${layer}): no source file to instrument")
    endif()

    set(copy ${layer}_${suffix})
    add_library(${copy} STATIC EXCLUDE_FROM_ALL ${files})
    # Batched (or not) as the layer is.
    get_target_property(unity ${layer} UNITY_BUILD)
    set_target_properties(${copy} PROPERTIES UNITY_BUILD "${unity}")
    target_include_directories(${copy} PUBLIC "${CMAKE_SOURCE_DIR}")
    target_compile_options(${copy} PUBLIC ${tarn_sanitizer_flags_${sanitizer}} PRIVATE ${TARN_WARNINGS})
    target_link_options(${copy} PUBLIC -fsanitize=${sanitizer})
    # What the layer links, and what it hands on to whatever links it, a lower
    # layer replaced by its copy where it has one.
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(links ${layer} ${property})
      if(NOT links)
        set(links "")
      endif()
      set(mapped_${property})
      foreach(link IN LISTS links)
        # (Links made from another folder come between "::@" markers.)
        if(link MATCHES "^::@")
          continue()
        elseif(link MATCHES "^\\$<")
          list(APPEND mapped_${property} "${link}")
        else()
          list(APPEND mapped_${property} "$<IF:$<TARGET_EXISTS:${link}_${suffix}>,${link}_${suffix},${link}>")
        endif()
      endforeach()
    endforeach()
    target_link_libraries(${copy} PRIVATE ${mapped_LINK_LIBRARIES} INTERFACE ${mapped_INTERFACE_LINK_LIBRARIES})
    add_dependencies(${copy} ${layer}_includes)
  endforeach()
endfunction()
