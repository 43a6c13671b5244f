# What a unity build (TARN_UNITY_BUILD) compiles file by file. Included once
# at the end of the top CMakeLists.txt, when every folder has made its targets.
#
# The benchmarks compile file by file: each benchmark file keeps its own
# constants and helpers in an anonymous namespace under the short names that
# the next file uses too (kRate, kFrames, render), which one compiler run
# cannot hold twice.
#
# And single files of the other targets: each defines, in an anonymous
# namespace, a name that another file of its batch defines too. A file that
# clashes so stops the build with a redefinition or conflicting-declaration
# error naming both files; list it here.

set(tarn_unity_alone
  # The X11 side asks JUCE for the X headers (JUCE_GUI_BASICS_INCLUDE_XHEADERS),
  # which works only before a file of its batch includes JUCE's GUI.
  platform/vstgui/x11/EventTap.cpp
  platform/vstgui/x11/FrameOrder.cpp
  platform/vstgui/x11/HostWindowTie.cpp
  platform/vstgui/x11/HostWindowWatch.cpp
  platform/vstgui/x11/KeyboardFocus.cpp
  platform/vstgui/x11/X11Bridge.cpp
  platform/vstgui/x11/XErrorTrap.cpp
  # The panels' tables each name their control kinds with the same short letters.
  uidata/layout/KeyboardPanelLayout.cpp
  uidata/layout/OpenPanelLayout.cpp
  # A constant, colour or helper of the same name as one in another file.
  browser/list/CPresetListComponent.cpp
  browser/map/MapBuilderSettings.cpp
  editor/curves/AutomationSmallCurveView.cpp
  editor/panels/TarnBromVpanel.cpp
  editor/topbar/TopBarPresetActions.cpp
  editor/topbar/TopBarPresetMenus.cpp
  plugin/library/VstInstPresetInterface.cpp
  plugin/midi/MidiIntake.cpp
  presets/prompts/PromptScope.cpp
  tools/testhost/ScreenUser.cpp
  widgets/learn/AMidiLearnPanel.cpp
  # Test files that include the X headers, whose macros (None, Success) break
  # the Eigen and JUCE code of a later file of their batch.
  tests/browser/BrowserWindowLinkTest.cpp
  tests/editor/topbar/TopBarInHostWindowTest.cpp
  # Test files whose constants, fixtures or helpers share a short name with
  # those of another test file of their batch (kRate, kLeft, Listener, pump).
  tests/browser/MapBuilderSettingsTest.cpp
  tests/browser/MorphPadTest.cpp
  tests/browser/MorphTest.cpp
  tests/browser/PresetBrowserTest.cpp
  tests/browser/PresetListTest.cpp
  tests/browser/SoundMapPluginTest.cpp
  tests/editor/LearnedAssignmentSurvivesTest.cpp
  tests/editor/TarnBromVEditTest.cpp
  tests/editor/TwoEditorsInHostWindowTest.cpp
  tests/editor/curves/AutomationBigCurveEditTest.cpp
  tests/editor/curves/CurveEditorInHostWindowTest.cpp
  tests/engine/modules/effects/CChorusTest.cpp
  tests/engine/modules/effects/CDelayTest.cpp
  tests/engine/modules/effects/SoftClipperEquivalenceTest.cpp
  tests/engine/modules/filters/CFormantFilterTest.cpp
  tests/engine/modules/filters/CLadderFilterTest.cpp
  tests/engine/modules/mixing/CAmplifierTest.cpp
  tests/engine/modules/modulation/CEnvelopeTest.cpp
  tests/engine/modules/modulation/CLfoTest.cpp
  tests/factory/FactoryVoicingTest.cpp
  tests/factory/MapAndTopBarNameOnePresetTest.cpp
  tests/plugin/BlockProcessingTest.cpp
  tests/plugin/HostSoundTest.cpp
  tests/plugin/HostStateLoadTest.cpp
  tests/plugin_library/StaleLibraryListTest.cpp
  tests/plugin_library/StoppedLockHolderTest.cpp
  tests/plugin_realtime/PresetChangeConcurrencyTest.cpp
  tests/presets/ControlManagerTest.cpp
  tests/presets/ControlMapRepositoryTest.cpp
  tests/presets/ControlMapTest.cpp
  tests/soundmap/PresetFeaturesTest.cpp
  tests/soundmap/SoundMapRebuildTest.cpp
  tests/vendor/VendorCallsTest.cpp
  tests/vstgui/DrawContextTest.cpp
  tests/vstgui/StockControlsTest.cpp
  tests/vstgui/ViewTest.cpp
  tests/widgets/components/FrameTest.cpp
  tests/widgets/components/PanelEventsTest.cpp
  tests/widgets/components/PanelPopupTest.cpp
  tests/widgets/controls/ButtonTest.cpp
  tests/widgets/controls/LampTest.cpp
  tests/widgets/controls/SwitchTest.cpp
  tests/widgets/knobs/DoubleKnobTest.cpp
  tests/widgets/knobs/GestureFramingTest.cpp
  tests/widgets/knobs/KnobTest.cpp
  tests/widgets/knobs/SliderTest.cpp
  tests/widgets/learn/MidiLearnWindowTest.cpp
  tests/widgets/panes/CurvePaneTest.cpp
  tests/widgets/panes/ScrollablePaneTest.cpp)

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
