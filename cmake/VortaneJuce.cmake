# JUCE for VORTANE.
#
# Each final binary (the plug-in, every test, the benchmark) compiles JUCE's modules exactly once.
# The subsystem libraries only see JUCE's headers, through vortane_juce_headers, so that the plug-in
# can keep JUCE's own plug-in wiring (juce_add_plugin) while the tests link the same libraries
# against vortane_juce, a static build of the same modules with the same settings.

find_package(PkgConfig REQUIRED)
# Debian's JUCE tree has its bundled codecs removed; it uses the system's.
pkg_check_modules(VORTANE_SYSTEM_CODECS REQUIRED IMPORTED_TARGET zlib libpng libjpeg)

set(VORTANE_JUCE_MODULES
    juce::juce_audio_basics
    juce::juce_audio_processors
    juce::juce_audio_utils
    juce::juce_core
    juce::juce_data_structures
    juce::juce_dsp
    juce::juce_events
    juce::juce_graphics
    juce::juce_gui_basics
    juce::juce_gui_extra)

# The fuzz targets hold the engine alone: the modules it includes, and what those depend on.
if(VORTANE_FUZZ)
    set(VORTANE_JUCE_MODULES juce::juce_audio_processors juce::juce_dsp)
endif()

set(VORTANE_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1)

# Flags for our own code: JUCE's recommended configuration and warnings, warnings as errors.
add_library(vortane_flags INTERFACE)
target_link_libraries(vortane_flags INTERFACE
    juce::juce_recommended_config_flags
    juce::juce_recommended_warning_flags)
target_compile_options(vortane_flags INTERFACE -Werror)

# JUCE's modules compiled once, for the tests, benchmarks and tools (objects, so link order never matters).
#
# Where the plug-in is built too, they compile with its flags: visibility and warnings included (these
# also allow the four-character constants of the VST3 SDK sources that hosting compiles in), in the
# same order. Most modules then preprocess to the very text they do in the plug-in, and ccache serves
# the second of the two compiles of each from the first, since preprocessing options such as -D and
# -I are not part of its key for preprocessed text: a build folder compiles most of JUCE once.
add_library(vortane_juce OBJECT)
set(juce_flags_as_in_the_plugin)
if(NOT VORTANE_FUZZ)
    set(juce_flags_as_in_the_plugin vortane_flags)
    set_target_properties(vortane_juce PROPERTIES
        C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endif()
target_link_libraries(vortane_juce
    PRIVATE ${VORTANE_JUCE_MODULES} ${juce_flags_as_in_the_plugin}
    PUBLIC juce::juce_recommended_config_flags PkgConfig::VORTANE_SYSTEM_CODECS)
target_compile_definitions(vortane_juce PUBLIC ${VORTANE_JUCE_DEFINITIONS})
target_compile_definitions(vortane_juce INTERFACE $<TARGET_PROPERTY:vortane_juce,COMPILE_DEFINITIONS>)
target_include_directories(vortane_juce INTERFACE $<TARGET_PROPERTY:vortane_juce,INCLUDE_DIRECTORIES>)
vortane_relax_sanitizers_for_juce(vortane_juce)

# Plug-in hosting (VST3, and LADSPA where Debian's ladspa.h is installed) is compiled into that same
# build, for the tests and the benchmark that load the built bundle or a peer plug-in, so that each
# build folder compiles JUCE only twice: once in the plug-in, once here. The switches go in as
# options, not definitions, so that JUCE's headers and the subsystem libraries, which the plug-in
# contains too, see exactly the settings the plug-in is built with; a source that hosts links
# vortane_hosting for the same switches.
add_library(vortane_hosting INTERFACE)

if(NOT VORTANE_FUZZ)
    set(VORTANE_HOSTING_DEFINITIONS JUCE_PLUGINHOST_VST3=1)
    find_path(VORTANE_LADSPA_INCLUDE_DIR ladspa.h)

    if(VORTANE_LADSPA_INCLUDE_DIR)
        list(APPEND VORTANE_HOSTING_DEFINITIONS JUCE_PLUGINHOST_LADSPA=1)
        target_include_directories(vortane_juce PRIVATE "${VORTANE_LADSPA_INCLUDE_DIR}")
        target_include_directories(vortane_hosting INTERFACE "${VORTANE_LADSPA_INCLUDE_DIR}")
    else()
        message(STATUS "VORTANE: ladspa.h not found (Debian's ladspa-sdk); the chain benchmark runs without its peer")
    endif()

    list(TRANSFORM VORTANE_HOSTING_DEFINITIONS PREPEND "-D" OUTPUT_VARIABLE hosting_switches)
    target_compile_options(vortane_juce PRIVATE ${hosting_switches})
    target_compile_definitions(vortane_hosting INTERFACE ${VORTANE_HOSTING_DEFINITIONS})
    target_compile_options(vortane_hosting INTERFACE -Wno-multichar)
endif()

# JUCE's headers with the same settings, and no module sources.
add_library(vortane_juce_headers INTERFACE)
target_include_directories(vortane_juce_headers INTERFACE $<TARGET_PROPERTY:vortane_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(vortane_juce_headers INTERFACE $<TARGET_PROPERTY:vortane_juce,COMPILE_DEFINITIONS>)

# vortane_add_library(<name> SOURCES ... LINK ...): a subsystem library on JUCE's headers.
# Subsystems are object libraries: a binary lists the ones it contains, and since their objects go
# straight into it (or into the plug-in's one shared-code archive) link order never matters.
function(vortane_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
    if(NOT ARG_SOURCES)
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}")
        target_link_libraries(${name} INTERFACE vortane_juce_headers ${ARG_LINK})
        return()
    endif()
    add_library(${name} OBJECT ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC vortane_juce_headers ${ARG_LINK} PRIVATE vortane_flags)
endfunction()

# vortane_add_executable(<name> SOURCES ... LINK ...): a test, benchmark or tool with its own JUCE.
function(vortane_add_executable name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LINK} vortane_juce vortane_flags)
endfunction()
