# Install rules of the SDK: the library with its soname links, the C header,
# a CMake package (find_package(LuLibSDK) gives LuLibSDK::LuLibSDK) and a
# pkg-config file (lulibsdk). Everything takes its version from project().
# Both package files find the prefix from where they lie, so an installed
# tree may be moved or installed with --prefix.
include(CMakePackageConfigHelpers)

set(LULIB_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/LuLibSDK)

install(TARGETS LuLibSDK EXPORT LuLibSDKTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/LuLibSDK.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(EXPORT LuLibSDKTargets NAMESPACE LuLibSDK:: DESTINATION ${LULIB_CMAKE_PACKAGE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/LuLibSDKConfig.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/LuLibSDKConfig.cmake
    INSTALL_DESTINATION ${LULIB_CMAKE_PACKAGE_DIR})
# The soname changes with the major version only; so does compatibility.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/LuLibSDKConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/LuLibSDKConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/LuLibSDKConfigVersion.cmake
    DESTINATION ${LULIB_CMAKE_PACKAGE_DIR})

set(LULIB_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
# The prefix as seen from the .pc file's own directory (../.. for lib/pkgconfig).
file(RELATIVE_PATH LULIB_PKGCONFIG_TO_PREFIX /prefix/${LULIB_PKGCONFIG_DIR} /prefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/lulibsdk.pc.in ${CMAKE_CURRENT_BINARY_DIR}/lulibsdk.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/lulibsdk.pc DESTINATION ${LULIB_PKGCONFIG_DIR})
