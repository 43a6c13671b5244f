# tarn_discover_tests(<target> <prefix> <screen tests> <output folder> [SKIP <filter>])
# Makes every GoogleTest test of <target> a ctest entry of its own
# ("<prefix>.<suite>.<test>"), so ctest -j spreads them over the cores, each
# in a process of its own, writing its pictures into <output folder>. The
# tests that <screen tests> names (a GoogleTest filter: those that show
# windows on an X11 screen, read it or click on it) each start an X server of
# their own (--own-screen), so they run side by side; each counts as two
# processors, the test and its server. SKIP names tests left out of this run.
include(GoogleTest)

function(tarn_discover_tests target prefix screen_tests output)
  cmake_parse_arguments(PARSE_ARGV 4 arg "" "SKIP" "")
  foreach(screen IN ITEMS OFF ON)
    if(screen)
      set(filter "${screen_tests}")
      if(arg_SKIP)
        string(APPEND filter "-${arg_SKIP}")
      endif()
      set(screen_args EXTRA_ARGS --own-screen)
      set(screen_properties PROCESSORS 2)
    else()
      set(filter "-${screen_tests}")
      if(arg_SKIP)
        string(APPEND filter ":${arg_SKIP}")
      endif()
      set(screen_args "")
      set(screen_properties "")
    endif()
    gtest_discover_tests(${target} TEST_PREFIX "${prefix}." TEST_FILTER "${filter}" ${screen_args}
      DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
      PROPERTIES ENVIRONMENT "TARN_TEST_OUTPUT=${output}" ${screen_properties})
  endforeach()
endfunction()
