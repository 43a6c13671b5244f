# JUCE 7 from Debian's juce-modules-source, compiled once into a static,
# position-independent library that both plug-in builds and every test link.
set(TARN_JUCE_MODULES_DIR "/usr/share/juce/modules" CACHE PATH "JUCE modules folder")
if(NOT EXISTS "${TARN_JUCE_MODULES_DIR}/juce_core/juce_core.h")
  message(FATAL_ERROR "JUCE modules not found in ${TARN_JUCE_MODULES_DIR}; run scripts/setup.sh")
endif()

set(TARN_JUCE_MODULE_LIST juce_core juce_events juce_data_structures juce_graphics juce_gui_basics)

set(tarn_juce_sources)
foreach(module IN LISTS TARN_JUCE_MODULE_LIST)
  list(APPEND tarn_juce_sources "${TARN_JUCE_MODULES_DIR}/${module}/${module}.cpp")
endforeach()

add_library(tarn_juce STATIC ${tarn_juce_sources})
set_target_properties(tarn_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(tarn_juce SYSTEM PUBLIC "${TARN_JUCE_MODULES_DIR}")

set(tarn_juce_definitions
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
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
  JUCE_USE_XSHM=0
  JUCE_USE_XRENDER=0
  JUCE_USE_XCURSOR=1)
foreach(module IN LISTS TARN_JUCE_MODULE_LIST)
  list(APPEND tarn_juce_definitions JUCE_MODULE_AVAILABLE_${module}=1)
endforeach()
target_compile_definitions(tarn_juce PUBLIC ${tarn_juce_definitions})

find_package(PkgConfig REQUIRED)
pkg_check_modules(TARN_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(TARN_FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
# Debian's JUCE uses the system zlib, libpng and libjpeg.
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
target_link_libraries(tarn_juce PUBLIC PkgConfig::TARN_FREETYPE PkgConfig::TARN_FONTCONFIG
  ZLIB::ZLIB PNG::PNG JPEG::JPEG Threads::Threads ${CMAKE_DL_LIBS} rt)
# JUCE's own code is not ours to keep warning-free.
target_compile_options(tarn_juce PRIVATE -w)
