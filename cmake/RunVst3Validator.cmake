# Runs Steinberg's validator on a bundle and fails unless it reports tests passed and none failed.
execute_process(COMMAND "${VALIDATOR}" "${BUNDLE}"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
message("${out}${err}")

string(REGEX MATCHALL "Result: [0-9]+ tests passed, [0-9]+ tests failed" results "${out}")
if(NOT results)
    message(FATAL_ERROR "The validator printed no result (exit code ${rc})")
endif()
foreach(result IN LISTS results)
    if(NOT result MATCHES ", 0 tests failed$")
        message(FATAL_ERROR "The validator reports failures: ${result}")
    endif()
endforeach()
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "The validator exited with ${rc}")
endif()
