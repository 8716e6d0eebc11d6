# cmake -P script: runs Doxygen with the project's configuration into a
# scratch directory and fails when it wrote any warning.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(READ ${DOXYFILE} config)
# Later assignments override earlier ones.
string(APPEND config "\nOUTPUT_DIRECTORY = ${WORK_DIR}\nWARN_LOGFILE = ${WORK_DIR}/warnings.txt\n")
file(WRITE ${WORK_DIR}/Doxyfile "${config}")
execute_process(COMMAND ${DOXYGEN} ${WORK_DIR}/Doxyfile RESULT_VARIABLE result OUTPUT_VARIABLE output
    ERROR_VARIABLE output WORKING_DIRECTORY ${WORK_DIR})
if(NOT result EQUAL 0)
    message(FATAL_ERROR "doxygen failed (${result}):\n${output}")
endif()
file(READ ${WORK_DIR}/warnings.txt warnings)
string(STRIP "${warnings}" warnings)
if(NOT warnings STREQUAL "")
    message(FATAL_ERROR "Doxygen warns about the header:\n${warnings}")
endif()
if(NOT EXISTS ${WORK_DIR}/index.html)
    message(FATAL_ERROR "Doxygen wrote no index.html")
endif()
