# A sanitizer build instruments everything, JUCE included, so that reports point into real frames.
if(VORTANE_SANITIZE)
    add_compile_options(-fsanitize=${VORTANE_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${VORTANE_SANITIZE})
endif()

# Sanitizer builds keep line tables only (-g1), after the build type's flags: enough for file and
# line in the frames of a report, without the full debug information that the reports never read.
# The address sanitizer builds also compile at -O1: together, half the compile time of -O2 -g on
# JUCE's large translation units. The thread sanitizer build stays at the build type's -O2.
if(VORTANE_SANITIZE MATCHES "address")
    add_compile_options(-O1 -g1)
elseif(VORTANE_SANITIZE)
    add_compile_options(-g1)
endif()

# JUCE's MemoryBlock copies and compares empty blocks with memcpy/memcmp on null pointers and a
# length of 0: harmless, but undefined by the letter of the C library. JUCE's own translation
# units therefore skip that one check; our code keeps it.
function(vortane_relax_sanitizers_for_juce)
    if(VORTANE_SANITIZE MATCHES "undefined")
        foreach(target IN LISTS ARGN)
            target_compile_options(${target} PRIVATE -fno-sanitize=nonnull-attribute)
        endforeach()
    endif()
endfunction()
