# Most of what each file compiles is the standard library's and Qt's headers: each target parses
# them once into a precompiled header. Only headers that change with the toolchain go in, so an
# edit to the program's own headers never rebuilds one.
set(tavrin_pch_std <string> <optional> <memory> <vector> <functional> <algorithm> <map>
    <unordered_map> <variant> <mutex> <chrono> <string_view> <cstdint>)
set(tavrin_pch_core <QtCore/QObject> <QtCore/QString> <QtCore/QByteArray> <QtCore/QUrl>
    <QtCore/QList> <QtCore/QHash> <QtCore/QVariant> <QtCore/QDateTime> <QtCore/QPointer>
    <QtCore/QTimer> <QtCore/QThread> <QtCore/QCoreApplication>)
set(tavrin_pch_gui <QtGui/QImage> <QtGui/QPainter> <QtGui/QColor> <QtGui/QFont>
    <QtGui/QTextDocument> <QtGui/QGuiApplication>)
set(tavrin_pch_widgets <QtWidgets/QWidget> <QtWidgets/QApplication> <QtWidgets/QLabel>
    <QtWidgets/QVBoxLayout> <QtWidgets/QAbstractItemView> <QtWidgets/QListView>
    <QtWidgets/QStyledItemDelegate> <QtWidgets/QMainWindow>)
set(tavrin_pch_tests <gtest/gtest.h> <gmock/gmock.h> <QtTest/QTest> <QtTest/QSignalSpy>
    <QtCore/QTemporaryDir>)

# tavrin_precompile(<target> [GUI] [WIDGETS] [TESTS]): the sets the target's libraries provide.
function(tavrin_precompile target)
    if(NOT TAVRIN_PRECOMPILED_HEADERS)
        return()
    endif()
    cmake_parse_arguments(ARG "GUI;WIDGETS;TESTS" "" "" ${ARGN})
    set(headers ${tavrin_pch_std} ${tavrin_pch_core})
    if(ARG_GUI OR ARG_WIDGETS OR ARG_TESTS)
        list(APPEND headers ${tavrin_pch_gui})
    endif()
    if(ARG_WIDGETS OR ARG_TESTS)
        list(APPEND headers ${tavrin_pch_widgets})
    endif()
    if(ARG_TESTS)
        list(APPEND headers ${tavrin_pch_tests})
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# Line tables are enough for every backtrace and profile; full debug information (variables and
# types, for stepping in a debugger) costs a third of the compile time. TAVRIN_FULL_DEBUG_INFO=ON
# brings it back.
option(TAVRIN_FULL_DEBUG_INFO "Full debug information in RelWithDebInfo builds" OFF)
if(NOT TAVRIN_FULL_DEBUG_INFO)
    string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_CXX_FLAGS_RELWITHDEBINFO
        "${CMAKE_CXX_FLAGS_RELWITHDEBINFO}")
endif()
