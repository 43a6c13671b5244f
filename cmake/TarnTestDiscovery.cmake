# tarn_discover_tests(<target> <prefix> <output folder> [SKIP <filter>]
#                     [SCREEN_PROCESSORS <count>])
# Makes every GoogleTest test of <target> a ctest entry of its own
# ("<prefix>.<suite>.<test>"), so ctest -j spreads them over the cores, each
# in a process of its own, writing its pictures into <output folder>. The
# tests of the suites TARN_SCREEN_TESTS names (those that show windows on an
# X11 screen, read it or click on it) each start an X server of their own
# (--own-screen), so they run side by side. Such a test mostly waits on its
# server and the editor's timers, so it counts as one processor; under a
# sanitizer, which keeps the test busy, as two (SCREEN_PROCESSORS). They are
# the long tests, so a first run, which knows no test's time yet, starts them
# first rather than leaving them to the end. SKIP names tests left out of this
# run.
include(GoogleTest)

# The window-test suites of every test executable, as GoogleTest suite
# patterns: the one list, whichever build of the tests runs them.
set(TARN_SCREEN_TESTS
  FrameInTestWindow
  FrameInWindow
  *EditorInHostWindow
  *EditorShotTool
  MapRebuildWindow
  BrowserWindowLink
  BrowserWindowContent
  *BrowserInHostWindow
  GenerationSettingsWindow
  *TopBarInHostWindow
  *PromptsInHostWindow
  *RestoredStateInHostWindow
  *CurveEditorInHostWindow
  *HostKeyboardInHostWindow
  *TwoEditorsInHostWindow
  *LearnedAssignmentSurvives
  *TopBarTooltipInHostWindow
  FactoryLibraryInHostWindow)
list(TRANSFORM TARN_SCREEN_TESTS APPEND ".*" OUTPUT_VARIABLE tarn_screen_filter)
list(JOIN tarn_screen_filter ":" tarn_screen_filter)

function(tarn_discover_tests target prefix output)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "SKIP;SCREEN_PROCESSORS" "")
  if(NOT arg_SCREEN_PROCESSORS)
    set(arg_SCREEN_PROCESSORS 1)
  endif()
  foreach(screen IN ITEMS OFF ON)
    if(screen)
      set(filter "${tarn_screen_filter}")
      if(arg_SKIP)
        string(APPEND filter "-${arg_SKIP}")
      endif()
      set(screen_args EXTRA_ARGS --own-screen)
      math(EXPR cost "10 * ${arg_SCREEN_PROCESSORS}")
      set(screen_properties PROCESSORS ${arg_SCREEN_PROCESSORS} COST ${cost})
    else()
      set(filter "-${tarn_screen_filter}")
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
