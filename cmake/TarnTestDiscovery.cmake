# tarn_discover_tests(<target> <prefix> <output folder> [SKIP <filter>]
#                     [SCREEN_PROCESSORS <count>])
# Makes every GoogleTest test of <target> a ctest entry of its own
# ("<prefix>.<suite>.<test>"), so ctest -j spreads them over the cores, each
# in a process of its own, writing its pictures into <output folder>. The
# suites of a test file that talks to an X server (tarn_file_uses_screen)
# show windows, read the screen or click on it, so each of their tests starts
# an X server of its own (--own-screen) and they run side by side. Such a
# test mostly waits on its server and the editor's timers, so it counts as
# one processor; under a sanitizer, which keeps the test busy, as two
# (SCREEN_PROCESSORS). They are the long tests, so a first run, which knows
# no test's time yet, starts them first rather than leaving them to the end.
# SKIP names tests left out of this run.
include(GoogleTest)

# Whether `file` (from the repository root) talks to an X server, in `out`:
# it includes X11, or a test fixture or test-host file that does (a header
# counts with its source).
function(tarn_file_uses_screen out file)
  get_property(known GLOBAL PROPERTY TARN_SCREEN_FILE_${file} SET)
  if(known)
    get_property(uses GLOBAL PROPERTY TARN_SCREEN_FILE_${file})
    set(${out} ${uses} PARENT_SCOPE)
    return()
  endif()
  # Not yet known while it is being read, so an include cycle ends here.
  set_property(GLOBAL PROPERTY TARN_SCREEN_FILE_${file} FALSE)
  set(uses FALSE)
  if(EXISTS "${CMAKE_SOURCE_DIR}/${file}")
    file(STRINGS "${CMAKE_SOURCE_DIR}/${file}" lines REGEX "#[ \t]*include")
    foreach(line IN LISTS lines)
      if(line MATCHES "#[ \t]*include[ \t]*<X11/")
        set(uses TRUE)
      elseif(line MATCHES "#[ \t]*include[ \t]*\"((tests|tools/testhost)/[^\"]+)\"")
        set(included "${CMAKE_MATCH_1}")
        string(REGEX REPLACE "\\.h$" ".cpp" source "${included}")
        foreach(next IN ITEMS "${included}" "${source}")
          tarn_file_uses_screen(next_uses "${next}")
          if(next_uses)
            set(uses TRUE)
          endif()
        endforeach()
      endif()
    endforeach()
  endif()
  set_property(GLOBAL PROPERTY TARN_SCREEN_FILE_${file} ${uses})
  set(${out} ${uses} PARENT_SCOPE)
endfunction()

# The screen suites of `target`'s sources as GoogleTest patterns, joined by
# ":", in `out` (empty when it has none).
function(tarn_screen_filter out target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(patterns)
  foreach(source IN LISTS sources)
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${source_dir}")
    file(RELATIVE_PATH file "${CMAKE_SOURCE_DIR}" "${path}")
    tarn_file_uses_screen(uses "${file}")
    if(NOT uses)
      continue()
    endif()
    file(STRINGS "${path}" lines REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST)[ \t]*\\(")
    foreach(line IN LISTS lines)
      if(line MATCHES "\\([ \t]*([A-Za-z0-9_]+)")
        # A parameterised suite's tests carry the instantiation's prefix.
        list(APPEND patterns "${CMAKE_MATCH_1}.*" "*/${CMAKE_MATCH_1}.*")
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES patterns)
  list(JOIN patterns ":" filter)
  set(${out} "${filter}" PARENT_SCOPE)
endfunction()

function(tarn_discover_tests target prefix output)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "SKIP;SCREEN_PROCESSORS" "")
  if(NOT arg_SCREEN_PROCESSORS)
    set(arg_SCREEN_PROCESSORS 1)
  endif()
  tarn_screen_filter(screen_filter ${target})
  set(runs OFF)
  if(screen_filter)
    list(APPEND runs ON)
  endif()
  foreach(screen IN LISTS runs)
    if(screen)
      set(filter "${screen_filter}")
      if(arg_SKIP)
        string(APPEND filter "-${arg_SKIP}")
      endif()
      set(screen_args EXTRA_ARGS --own-screen)
      math(EXPR cost "10 * ${arg_SCREEN_PROCESSORS}")
      set(screen_properties PROCESSORS ${arg_SCREEN_PROCESSORS} COST ${cost})
    else()
      set(filter "")
      if(screen_filter)
        set(filter "-${screen_filter}")
        if(arg_SKIP)
          string(APPEND filter ":${arg_SKIP}")
        endif()
      elseif(arg_SKIP)
        set(filter "-${arg_SKIP}")
      endif()
      set(screen_args "")
      set(screen_properties "")
    endif()
    if(filter)
      set(filter_args TEST_FILTER "${filter}")
    else()
      set(filter_args "")
    endif()
    gtest_discover_tests(${target} TEST_PREFIX "${prefix}." ${filter_args} ${screen_args}
      DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
      PROPERTIES ENVIRONMENT "TARN_TEST_OUTPUT=${output}" ${screen_properties})
  endforeach()
endfunction()
