#pragma once

#include "ClientStyle.h"

#include <QApplication>
#include <QTest>

// The client's test main: the images, the program's style and a real
// application object, as in the program's own main.
#define LULIB_CLIENT_TEST_MAIN(TestClass) \
    int main(int argc, char** argv) \
    { \
        Q_INIT_RESOURCE(LuLibClient); \
        lulib::SelectClientStyle(); \
        QApplication application(argc, argv); \
        TestClass test; \
        return QTest::qExec(&test, argc, argv); \
    }
