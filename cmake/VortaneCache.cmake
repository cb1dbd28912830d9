# Locates what scripts/setup downloads: the JUCE 8 tree, the VST3 validator and the fonts.
set(VORTANE_CACHE_DIR "$ENV{HOME}/.cache/vortane" CACHE PATH "Folder that scripts/setup fills")
if(DEFINED ENV{VORTANE_CACHE})
    set(VORTANE_CACHE_DIR "$ENV{VORTANE_CACHE}" CACHE PATH "Folder that scripts/setup fills" FORCE)
endif()

set(VORTANE_JUCE_DIR "${VORTANE_CACHE_DIR}/juce" CACHE PATH "JUCE 8 source tree")
set(VORTANE_VST3_VALIDATOR "${VORTANE_CACHE_DIR}/vst3-validator/validator" CACHE FILEPATH "Steinberg's VST3 validator")
set(VORTANE_FONTS_DIR "${CMAKE_SOURCE_DIR}/node_modules/@expo-google-fonts" CACHE PATH "Installed font packages")

if(NOT EXISTS "${VORTANE_JUCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR "JUCE 8 is missing at ${VORTANE_JUCE_DIR}. Run: scripts/setup")
endif()

file(READ "${VORTANE_JUCE_DIR}/modules/juce_core/juce_core.h" _juce_core_header)
string(REGEX MATCH "version:[ \t]+([0-9]+)\\.[0-9]+\\.[0-9]+" _juce_version_line "${_juce_core_header}")
if(NOT CMAKE_MATCH_1 STREQUAL "8")
    message(FATAL_ERROR "VORTANE needs JUCE 8; ${VORTANE_JUCE_DIR} holds '${_juce_version_line}'. Run: scripts/setup")
endif()
