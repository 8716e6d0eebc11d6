# What the install checks (cmake -P scripts run by ctest) share.

function(fail)
    message(FATAL_ERROR ${ARGN})
endfunction()

# Runs the command; fails with its output unless it succeeds, else leaves
# that output in RUN_OUTPUT.
function(run_checked)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        fail("failed (${result}): ${ARGN}\n${output}")
    endif()
    set(RUN_OUTPUT "${output}" PARENT_SCOPE)
endfunction()
