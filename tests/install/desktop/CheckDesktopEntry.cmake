# cmake -P script run by ctest: install the build into WORK_DIR/prefix and
# check the program's desktop entry (desktop-file-validate, and its Exec
# and Icon) and its icon, looked up by name in the prefix's hicolor theme
# in every size drawn (SIZES), the same as the window's icon. HICOLOR_INDEX
# is the system's hicolor index.theme.

cmake_minimum_required(VERSION 3.22)

include(${CMAKE_CURRENT_LIST_DIR}/../InstallChecks.cmake)

# The value of the entry's key (the file holds its [Desktop Entry] group only).
function(entry_value key variable)
    file(STRINGS ${ENTRY} lines REGEX "^${key}=")
    list(LENGTH lines count)
    if(NOT count EQUAL 1)
        fail("${ENTRY} has ${count} lines ${key}=, expected one")
    endif()
    string(REGEX REPLACE "^${key}=" "" value "${lines}")
    set(${variable} "${value}" PARENT_SCOPE)
endfunction()

set(PREFIX ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
run_checked(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX})

set(ENTRY ${PREFIX}/${DATADIR}/applications/LuLibClient.desktop)
if(NOT EXISTS ${ENTRY})
    fail("no desktop entry installed: ${ENTRY}")
endif()
# Errors fail it; warnings and hints are printed and fail it too.
run_checked(${VALIDATE} ${ENTRY})
if(NOT RUN_OUTPUT STREQUAL "")
    fail("desktop-file-validate ${ENTRY}:\n${RUN_OUTPUT}")
endif()

# It starts the program through its link in the prefix's bin/, which a
# desktop finds on PATH, and names the icon checked below.
entry_value(Exec exec)
if(NOT EXISTS ${PREFIX}/${BINDIR}/${exec})
    fail("Exec=${exec}: no ${PREFIX}/${BINDIR}/${exec}")
endif()
entry_value(Icon icon)
if(NOT icon STREQUAL "LuLibClient")
    fail("Icon=${icon}, expected the program's icon LuLibClient")
endif()

# Found by name in the hicolor theme of the prefix alone, in each size drawn
# and no other, each the window's own. The theme's index (its folders and
# their sizes) comes from the system's hicolor theme, as a desktop merges
# the prefix's icons with it; the copy holds no icons of its own.
set(index_folder ${WORK_DIR}/theme-index/hicolor)
file(MAKE_DIRECTORY ${index_folder})
file(COPY_FILE ${HICOLOR_INDEX} ${index_folder}/index.theme)
execute_process(COMMAND ${PROBE} ${PREFIX}/${DATADIR}/icons ${WORK_DIR}/theme-index
    RESULT_VARIABLE result OUTPUT_VARIABLE RUN_OUTPUT ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    fail("the icon probe failed (${result}):\n${RUN_OUTPUT}${errors}")
endif()
message(STATUS "${RUN_OUTPUT}")
list(SORT SIZES COMPARE NATURAL)
list(JOIN SIZES " " sizes_text)
set(expected "found: ${sizes_text}\n")
foreach(size ${SIZES})
    string(APPEND expected "${size}: same\n")
endforeach()
if(NOT RUN_OUTPUT STREQUAL expected)
    fail("the installed icon, looked up by name:\n${RUN_OUTPUT}expected:\n${expected}")
endif()
if(NOT "48x48" IN_LIST SIZES)
    fail("no 48x48 icon, the size every hicolor theme must have: ${SIZES}")
endif()
