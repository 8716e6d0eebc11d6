# The Qt and test framework headers nearly every source includes take most
# of its compile: they are compiled once for a target of many sources, and
# once for all the tests that share them.
#
# The compiler takes a precompiled header only into a compile with the same
# flags and the same definitions it was made with, so it is made by a host
# of the same kind as its users: an executable linking the libraries whose
# definitions every user has (a definition only the users have is harmless).
#
# The headers are those most sources reach (directly or through the tree's
# own headers), never Qt's umbrella headers: <QtCore>, <QtWidgets> and the
# like hold every class of the module, take twice as long to precompile and
# make every source load a header twice the size.
option(LULIB_PRECOMPILED_HEADERS "Compile the common Qt and test framework headers once for the tests" ON)

# The library's and the simulators' sources.
set(LULIB_PCH_CORE_HEADERS <QByteArray> <QElapsedTimer> <QHash> <QList> <QMutex> <QObject> <QString>
    <QStringList> <algorithm> <functional> <memory> <string> <vector>)
# The GoogleTest programs'.
set(LULIB_PCH_GTEST_HEADERS <gtest/gtest.h> ${LULIB_PCH_CORE_HEADERS} <QCoreApplication> <QDir> <QFile>
    <QHostAddress> <QTemporaryDir> <QThread> <QTimer> <QUdpSocket> <atomic> <thread>)
# The desktop program's windows.
set(LULIB_PCH_WIDGET_HEADERS ${LULIB_PCH_CORE_HEADERS} <QAction> <QApplication> <QBoxLayout> <QComboBox>
    <QCoreApplication> <QDialog> <QDir> <QFile> <QFileInfo> <QGridLayout> <QGroupBox> <QLabel> <QLineEdit>
    <QPushButton> <QRegularExpression> <QTabWidget> <QTextBrowser> <QUrl> <QVariant> <QWidget>)
# The desktop program's tests.
set(LULIB_PCH_CLIENT_TEST_HEADERS ${LULIB_PCH_WIDGET_HEADERS} <QHostAddress> <QMessageBox> <QPointer>
    <QTcpSocket> <QTemporaryDir> <QTest> <QThread> <QTimer>)

# lulib_precompile_headers(TARGET HEADER ...)
#   A header of TARGET's own, for a target of many sources.
function(lulib_precompile_headers target)
    if(LULIB_PRECOMPILED_HEADERS)
        target_precompile_headers(${target} PRIVATE ${ARGN})
    endif()
endfunction()

# lulib_precompiled_header_host(NAME HEADERS ... LIBS ...)
#   The host of a precompiled header: an empty program, built only for it.
function(lulib_precompiled_header_host name)
    cmake_parse_arguments(ARG "" "" "HEADERS;LIBS" ${ARGN})
    if(NOT LULIB_PRECOMPILED_HEADERS)
        return()
    endif()
    add_executable(${name} ${PROJECT_SOURCE_DIR}/cmake/PrecompiledHeaderHost.cpp)
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

# lulib_use_precompiled_headers(TARGET HOST)
#   The C++ sources of TARGET take HOST's header; its C sources and the
#   automoc file (nearly empty in a test: loading the header would cost more
#   than it saves) compile as they are. Called in TARGET's folder.
function(lulib_use_precompiled_headers target host)
    if(NOT LULIB_PRECOMPILED_HEADERS)
        return()
    endif()
    target_precompile_headers(${target} REUSE_FROM ${host})
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
        TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    lulib_set_on_c_sources(${target} SKIP_PRECOMPILE_HEADERS ON)
endfunction()
