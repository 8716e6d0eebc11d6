# The HTML API reference, generated with Doxygen from include/LuLibSDK.h into
# <build>/doc. Its entry page doc/LuLibSDK_API.html, the one the desktop
# program's help opens, is Doxygen's main page under that name: a page that
# only redirects would show as a bare link in the program's own help window,
# which follows no redirects.
find_package(Doxygen)
if(NOT DOXYGEN_FOUND)
    message(STATUS "doxygen not found: the API reference (lulib-doc) is not built")
    return()
endif()

set(LULIB_DOC_DIR ${PROJECT_BINARY_DIR}/doc)
set(LULIB_DOC_WARNINGS ${PROJECT_BINARY_DIR}/doxygen-warnings.txt)
set(LULIB_DOXYFILE ${PROJECT_BINARY_DIR}/Doxyfile)
configure_file(${CMAKE_CURRENT_LIST_DIR}/Doxyfile.in ${LULIB_DOXYFILE} @ONLY)

# Made afresh each time: Doxygen leaves the files of an earlier configuration
# in place, and the folder is installed whole.
add_custom_command(
    OUTPUT ${LULIB_DOC_DIR}/index.html ${LULIB_DOC_DIR}/LuLibSDK_API.html
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${LULIB_DOC_DIR}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LULIB_DOC_DIR}
    COMMAND Doxygen::doxygen ${LULIB_DOXYFILE}
    COMMAND ${CMAKE_COMMAND} -E copy ${LULIB_DOC_DIR}/index.html ${LULIB_DOC_DIR}/LuLibSDK_API.html
    # Doxygen links its tabs.css from every page and has no setting for it.
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_LIST_DIR}/ReferenceTabs.css ${LULIB_DOC_DIR}/tabs.css
    DEPENDS ${PROJECT_SOURCE_DIR}/include/LuLibSDK.h ${LULIB_DOXYFILE} ${CMAKE_CURRENT_LIST_DIR}/ReferenceStyle.css
            ${CMAKE_CURRENT_LIST_DIR}/ReferenceTabs.css ${CMAKE_CURRENT_LIST_DIR}/ReferenceFooter.html
    COMMENT "Generating the API reference in ${LULIB_DOC_DIR}"
    VERBATIM)
add_custom_target(lulib-doc ALL DEPENDS ${LULIB_DOC_DIR}/index.html ${LULIB_DOC_DIR}/LuLibSDK_API.html)
# Installed for every reader of the library; the desktop program sees it
# as doc/ in its own folder (client/CMakeLists.txt).
install(DIRECTORY ${LULIB_DOC_DIR}/ DESTINATION ${CMAKE_INSTALL_DOCDIR} OPTIONAL)
