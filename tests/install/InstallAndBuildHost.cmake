# cmake -P script run by ctest: install the built SDK into WORK_DIR/prefix,
# check what landed there, then build and run tests/install/host against it,
# through find_package and through pkg-config.

include(${CMAKE_CURRENT_LIST_DIR}/InstallChecks.cmake)

# The host must report the expected version and have loaded the installed copy.
function(check_host_run program)
    run_checked(${program} ${VERSION})
    string(FIND "${RUN_OUTPUT}" "library: ${PREFIX}/${LIBDIR}/libLuLibSDK.so.${SOVERSION}\n" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${program} did not load the installed library:\n${RUN_OUTPUT}")
    endif()
    message(STATUS "${program}:\n${RUN_OUTPUT}")
endfunction()

function(expect_link link target)
    if(NOT IS_SYMLINK ${link})
        message(FATAL_ERROR "${link} is not a symbolic link")
    endif()
    file(READ_SYMLINK ${link} points_to)
    if(NOT points_to STREQUAL target)
        message(FATAL_ERROR "${link} points to ${points_to}, expected ${target}")
    endif()
endfunction()

set(PREFIX ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
run_checked(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX})

# The library with its soname and development links, the header, both packages.
set(lib ${PREFIX}/${LIBDIR})
expect_link(${lib}/libLuLibSDK.so libLuLibSDK.so.${SOVERSION})
expect_link(${lib}/libLuLibSDK.so.${SOVERSION} libLuLibSDK.so.${LIBRARY_VERSION})
if(IS_SYMLINK ${lib}/libLuLibSDK.so.${LIBRARY_VERSION} OR NOT EXISTS ${lib}/libLuLibSDK.so.${LIBRARY_VERSION})
    message(FATAL_ERROR "libLuLibSDK.so.${LIBRARY_VERSION} is missing")
endif()
find_program(READELF readelf)
if(READELF)
    run_checked(${READELF} -d ${lib}/libLuLibSDK.so.${LIBRARY_VERSION})
    if(NOT RUN_OUTPUT MATCHES "Library soname: \\[libLuLibSDK\\.so\\.${SOVERSION}\\]")
        message(FATAL_ERROR "soname is not libLuLibSDK.so.${SOVERSION}:\n${RUN_OUTPUT}")
    endif()
endif()
foreach(file ${PREFIX}/${INCLUDEDIR}/LuLibSDK.h ${lib}/cmake/LuLibSDK/LuLibSDKConfig.cmake
             ${lib}/cmake/LuLibSDK/LuLibSDKConfigVersion.cmake ${lib}/pkgconfig/lulibsdk.pc)
    if(NOT EXISTS ${file})
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()

# Through the CMake package. Package registries are off, so only the prefix
# given can satisfy find_package.
run_checked(${CMAKE_COMMAND} -S ${HOST_SOURCE_DIR} -B ${WORK_DIR}/cmake-host -G ${GENERATOR}
    -DCMAKE_C_COMPILER=${C_COMPILER} "-DCMAKE_C_FLAGS=${HOST_CFLAGS}"
    -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF)
run_checked(${CMAKE_COMMAND} --build ${WORK_DIR}/cmake-host)
check_host_run(${WORK_DIR}/cmake-host/lulib-host)

# Through pkg-config, with only the installed .pc file in sight.
find_program(PKG_CONFIG pkg-config REQUIRED)
set(ENV{PKG_CONFIG_LIBDIR} ${lib}/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
run_checked(${PKG_CONFIG} --modversion lulibsdk)
string(STRIP "${RUN_OUTPUT}" pc_version)
if(NOT pc_version STREQUAL VERSION)
    message(FATAL_ERROR "pkg-config reports version ${pc_version}, expected ${VERSION}")
endif()
run_checked(${PKG_CONFIG} --cflags --libs lulibsdk)
string(STRIP "${RUN_OUTPUT}" pc_flags)
separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
separate_arguments(host_cflags UNIX_COMMAND "${HOST_CFLAGS}")
# A plain host sets its own run path (or relies on ldconfig for a system prefix).
run_checked(cc ${host_cflags} ${HOST_SOURCE_DIR}/lulib_host.c ${pc_flags} -Wl,-rpath,${lib}
    -o ${WORK_DIR}/pkg-config-host)
check_host_run(${WORK_DIR}/pkg-config-host)
