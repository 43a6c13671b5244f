# JUCE 7 from Debian's juce-modules-source, compiled once into static,
# position-independent libraries that both plug-in builds and every test link:
# tarn_juce_core (core, events, data structures: files, values, timers and the
# message thread) for the library and plug-in layers, and tarn_juce_gui (GUI,
# over tarn_juce_graphics) for the UI layer only. The artwork generator needs
# only the graphics, so the pictures can be drawn while the much larger GUI
# module still compiles. tarn_juce names them all.
set(TARN_JUCE_MODULES_DIR "/usr/share/juce/modules" CACHE PATH "JUCE modules folder")
if(NOT EXISTS "${TARN_JUCE_MODULES_DIR}/juce_core/juce_core.h")
  message(FATAL_ERROR "JUCE modules not found in ${TARN_JUCE_MODULES_DIR}; run scripts/setup.sh")
endif()

set(TARN_JUCE_CORE_MODULES juce_core juce_events juce_data_structures)
set(TARN_JUCE_GUI_MODULES juce_graphics juce_gui_basics)

# Every unit sees the same configuration, whichever half it is compiled into.
set(tarn_juce_definitions
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  # Inside a host: JUCE then leaves Xlib's error and IO-error handlers,
  # XInitThreads and the keyboard-break signal to the host.
  JUCE_STANDALONE_APPLICATION=0
  JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_USE_CURL=0
  JUCE_WEB_BROWSER=0
  JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_REPORT_APP_USAGE=0
  JUCE_DONT_DECLARE_PROJECTINFO=1
  JUCE_USE_XRANDR=1
  JUCE_USE_XINERAMA=1
  # Pictures go to windows with plain XPutImage: the editor's idle flushes
  # them and the window is up to date, with no completion event to wait for.
  # (JUCE's look for shared memory would also swap Xlib's error handler.)
  JUCE_USE_XSHM=0
  JUCE_USE_XRENDER=0
  JUCE_USE_XCURSOR=1)
foreach(module IN LISTS TARN_JUCE_CORE_MODULES TARN_JUCE_GUI_MODULES)
  list(APPEND tarn_juce_definitions JUCE_MODULE_AVAILABLE_${module}=1)
endforeach()

# tarn_add_juce(<target> <module>...)
function(tarn_add_juce target)
  set(sources)
  foreach(module IN LISTS ARGN)
    list(APPEND sources "${TARN_JUCE_MODULES_DIR}/${module}/${module}.cpp")
  endforeach()
  add_library(${target} STATIC ${sources})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_include_directories(${target} SYSTEM PUBLIC "${TARN_JUCE_MODULES_DIR}")
  target_compile_definitions(${target} PUBLIC ${tarn_juce_definitions})
  # JUCE's own code is not ours to keep warning-free. In the Checked build its
  # debugging information is line tables only: backtraces keep their lines,
  # and the full information would make its GUI module, the longest single
  # step of the build, half as long again.
  target_compile_options(${target} PRIVATE -w $<$<CONFIG:Checked>:-g1>)
  # Each module is one file already, and the modules are not written to share one.
  set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
endfunction()

tarn_add_juce(tarn_juce_core ${TARN_JUCE_CORE_MODULES})
tarn_add_juce(tarn_juce_graphics juce_graphics)
tarn_add_juce(tarn_juce_gui juce_gui_basics)

find_package(PkgConfig REQUIRED)
pkg_check_modules(TARN_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(TARN_FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
# Debian's JUCE uses the system zlib, libpng and libjpeg.
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
target_link_libraries(tarn_juce_core PUBLIC ZLIB::ZLIB Threads::Threads ${CMAKE_DL_LIBS} rt)
target_link_libraries(tarn_juce_graphics PUBLIC tarn_juce_core PkgConfig::TARN_FREETYPE PkgConfig::TARN_FONTCONFIG
  PNG::PNG JPEG::JPEG)
target_link_libraries(tarn_juce_gui PUBLIC tarn_juce_graphics)

add_library(tarn_juce INTERFACE)
target_link_libraries(tarn_juce INTERFACE tarn_juce_gui)
