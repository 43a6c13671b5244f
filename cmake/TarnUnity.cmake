# What a unity build (TARN_UNITY_BUILD) compiles file by file. Included once
# at the end of the top CMakeLists.txt, when every folder has made its targets.
#
# The benchmarks compile file by file: each benchmark file keeps its own
# constants and helpers in an anonymous namespace under the short names that
# the next file uses too (kRate, kFrames, render), which one compiler run
# cannot hold twice.
#
# And single files of the other targets that cannot share a batch, each with
# its reason. A name in an anonymous namespace that another file of the same
# target defines too stops the build with a redefinition or
# conflicting-declaration error naming both files, in whichever batch they
# meet: rename it (a name that says whose it is) rather than list the file
# here. A test file whose own short names meet another's keeps its helpers
# and tests in a namespace named after it (`namespace knob_test`), and a
# helper that two of them hold goes to tests/support/.

set(tarn_unity_alone
  # The X11 side asks JUCE for the X headers (JUCE_GUI_BASICS_INCLUDE_XHEADERS),
  # which works only before a file of its batch includes JUCE's GUI.
  platform/vstgui/x11/CheckedRequests.cpp
  platform/vstgui/x11/EventTap.cpp
  platform/vstgui/x11/FrameOrder.cpp
  platform/vstgui/x11/HostWindowTie.cpp
  platform/vstgui/x11/HostWindowWatch.cpp
  platform/vstgui/x11/KeyboardFocus.cpp
  platform/vstgui/x11/KeyText.cpp
  platform/vstgui/x11/MissingAtoms.cpp
  platform/vstgui/x11/X11Bridge.cpp
  # The panels' tables each name their control kinds with the same short letters.
  uidata/layout/KeyboardPanelLayout.cpp
  uidata/layout/OpenPanelLayout.cpp
  # Test files that include the X headers, whose macros (None, Success) break
  # the Eigen and JUCE code of a later file of their batch.
  tests/browser/BrowserWindowLinkTest.cpp
  tests/editor/topbar/TopBarInHostWindowTest.cpp)

# Every folder that makes targets, in `out`.
function(tarn_unity_folders out folder)
  set(folders "${folder}")
  get_property(inner DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS inner)
    tarn_unity_folders(more "${sub}")
    list(APPEND folders ${more})
  endforeach()
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

if(TARN_UNITY_BUILD)
  tarn_unity_folders(tarn_unity_folder_list "${CMAKE_SOURCE_DIR}")
  foreach(folder IN LISTS tarn_unity_folder_list)
    get_property(targets DIRECTORY "${folder}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      if(target STREQUAL "tarn_benchmarks")
        set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
      elseif(target MATCHES "^test_")
        # A fixture in a file's anonymous namespace is what the file's tests
        # derive from; GCC warns of that only for an included file, which
        # each test file is in a batch.
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
      endif()
    endforeach()
  endforeach()
  list(TRANSFORM tarn_unity_alone PREPEND "${CMAKE_SOURCE_DIR}/")
  set_source_files_properties(${tarn_unity_alone} DIRECTORY ${tarn_unity_folder_list}
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endif()
