# cmake -P script run by ctest: install the build into WORK_DIR/destdir with
# prefix /usr, as a package build does, and check the layout: one copy of
# the library, nothing directly under the prefix but the file-system
# hierarchy's folders, and the program, started through its link in bin/,
# finding its description pages and help in its own folder, and its help's
# layout trial working from there.

cmake_minimum_required(VERSION 3.22)

include(${CMAKE_CURRENT_LIST_DIR}/../InstallChecks.cmake)

function(expect_real_file path)
    if(IS_SYMLINK ${path} OR IS_DIRECTORY ${path} OR NOT EXISTS ${path})
        fail("not installed as a file: ${path}")
    endif()
endfunction()

# The line "<name>: <value>" of RUN_OUTPUT must hold 'expected'.
function(expect_line name expected)
    string(REGEX MATCH "(^|\n)${name}: ([^\n]*)" line "${RUN_OUTPUT}")
    if(NOT CMAKE_MATCH_2 STREQUAL expected)
        fail("${name}: \"${CMAKE_MATCH_2}\", expected \"${expected}\"\n${RUN_OUTPUT}")
    endif()
endfunction()

set(DESTDIR ${WORK_DIR}/destdir)
set(ROOT ${DESTDIR}/usr)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
run_checked(${CMAKE_COMMAND} -E env DESTDIR=${DESTDIR} ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr)

# Directly under the prefix: folders of the file-system hierarchy only.
set(fhs_folders bin games include lib lib32 lib64 libx32 libexec local sbin share src)
file(GLOB top RELATIVE ${ROOT} ${ROOT}/*)
list(JOIN top " " installed)
foreach(entry ${top})
    if(NOT IS_DIRECTORY ${ROOT}/${entry} OR IS_SYMLINK ${ROOT}/${entry} OR NOT entry IN_LIST fhs_folders)
        fail("/usr/${entry} is not a folder of the file-system hierarchy (installed: ${installed})")
    endif()
endforeach()

# One copy of the library, in the library folder the package files name.
file(GLOB_RECURSE libraries LIST_DIRECTORIES false ${DESTDIR}/*libLuLibSDK.so*)
set(copies)
foreach(library ${libraries})
    get_filename_component(folder ${library} DIRECTORY)
    if(NOT folder STREQUAL ${ROOT}/${LIBDIR})
        fail("${library} lies outside /usr/${LIBDIR}")
    endif()
    if(NOT IS_SYMLINK ${library})
        list(APPEND copies ${library})
    endif()
endforeach()
list(LENGTH copies count)
if(NOT count EQUAL 1)
    fail("${count} copies of the library installed, expected one: ${copies}")
endif()

# The program lies in its own folder; bin/ holds a relative link to it.
set(program_dir ${ROOT}/${PROGRAM_DIR})
set(link ${ROOT}/${BINDIR}/LuLibClient)
expect_real_file(${program_dir}/LuLibClient)
expect_real_file(${program_dir}/LuLibLayoutTrial)
if(NOT IS_SYMLINK ${link})
    fail("${link} is not a link")
endif()
file(READ_SYMLINK ${link} link_text)
if(IS_ABSOLUTE ${link_text})
    fail("${link} points to the absolute ${link_text}: the installed tree cannot move")
endif()
get_filename_component(resolved ${link} REALPATH)
get_filename_component(real_program_dir ${program_dir} REALPATH)
if(NOT resolved STREQUAL ${real_program_dir}/LuLibClient)
    fail("${link} leads to ${resolved}, expected ${real_program_dir}/LuLibClient")
endif()
expect_real_file(${ROOT}/${DOCDIR}/LuLibSDK_API.html)

# Started through the link, the program loads the one installed library:
# the loader lists what it loads instead of starting it. (ldd would hand
# the link's own folder to $ORIGIN, a started program has its real one.)
run_checked(${CMAKE_COMMAND} -E env LD_TRACE_LOADED_OBJECTS=1 ${link})
string(REGEX MATCH "libLuLibSDK\\.so\\.${SOVERSION} => ([^ \n]+)" loaded "${RUN_OUTPUT}")
get_filename_component(loaded_real "${CMAKE_MATCH_1}" REALPATH)
get_filename_component(installed_real ${copies} REALPATH)
if(NOT loaded_real STREQUAL installed_real)
    fail("through ${link} the program loads \"${CMAKE_MATCH_1}\", not ${copies}:\n${RUN_OUTPUT}")
endif()

# The program's searches, run from its folder through a link in bin/ made
# the same way as the program's own.
get_filename_component(probe_name ${PROBE} NAME)
file(COPY ${PROBE} DESTINATION ${program_dir})
string(REGEX REPLACE "LuLibClient$" "${probe_name}" probe_link_text ${link_text})
file(CREATE_LINK ${probe_link_text} ${ROOT}/${BINDIR}/${probe_name} SYMBOLIC)
# The lighthead that the simulated controllers carry.
run_checked(${ROOT}/${BINDIR}/${probe_name} brivona/ENLU4.htm Brivona LH-2)
message(STATUS "${RUN_OUTPUT}")
expect_line("program directory" ${real_program_dir})
expect_line("controller page" ${real_program_dir}/defs/controllers/brivona/ENLU4.htm)
expect_line("lighthead page" ${real_program_dir}/defs/lights/Brivona/LH-2.htm)
expect_line("help" ${real_program_dir}/doc/LuLibSDK_API.html)
expect_line("layout trial" "laid out")
