# A sanitizer build instruments everything, JUCE included, so that reports point into real frames.
if(VORTANE_SANITIZE)
    add_compile_options(-fsanitize=${VORTANE_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${VORTANE_SANITIZE})
endif()
