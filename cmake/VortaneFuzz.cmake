# The fuzz build: VORTANE_FUZZ=ON builds the engine alone, with clang's libFuzzer and the address
# and undefined-behaviour sanitizers, and the fuzz targets in tests/fuzz. Nothing else is built,
# and JUCE is compiled with only the modules the engine needs (see VortaneJuce).
option(VORTANE_FUZZ "Build only the engine's fuzz targets (needs clang and its libFuzzer)" OFF)

if(VORTANE_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "The fuzz build needs clang: configure with -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
    endif()

    if(NOT VORTANE_SANITIZE)
        set(VORTANE_SANITIZE "address,undefined" CACHE STRING "" FORCE)
    endif()

    # Coverage instrumentation everywhere; only the fuzz targets link libFuzzer's main. -O1 with
    # line tables, as fuzzing builds usually are: symbolised reports, and a short JUCE build.
    add_compile_options(-fsanitize=fuzzer-no-link -O1 -gline-tables-only)
    add_link_options(-fsanitize=fuzzer-no-link)
endif()
