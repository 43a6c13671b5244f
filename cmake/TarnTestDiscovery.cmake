# tarn_discover_tests(<target> <prefix> <output folder> [SKIP <filter>])
# Makes every GoogleTest test of <target> a ctest entry of its own
# ("<prefix>.<suite>.<test>"), so ctest -j spreads them over the cores, each
# in a process of its own, writing its pictures into <output folder>. The
# tests of the suites TARN_SCREEN_TESTS names (those that show windows on an
# X11 screen, read it or click on it) each start an X server of their own
# (--own-screen), so they run side by side; each counts as two processors,
# the test and its server. SKIP names tests left out of this run.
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
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "SKIP" "")
  foreach(screen IN ITEMS OFF ON)
    if(screen)
      set(filter "${tarn_screen_filter}")
      if(arg_SKIP)
        string(APPEND filter "-${arg_SKIP}")
      endif()
      set(screen_args EXTRA_ARGS --own-screen)
      set(screen_properties PROCESSORS 2)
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
