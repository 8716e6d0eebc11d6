#pragma once

#include "ClientStyle.h"

#include <QApplication>
#include <QTest>

// The client's test main: the images, the program's style and a real
// application object, as in the program's own main.
namespace lulib::test {

// The offscreen platform warns on every shown window that it cannot pass
// size hints on; that says nothing about the program.
inline QtMessageHandler& PreviousMessageHandler()
{
    static QtMessageHandler previous = nullptr;
    return previous;
}

inline void QuietPlatformMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!message.contains(QLatin1String("propagateSizeHints")) && PreviousMessageHandler())
        PreviousMessageHandler()(type, context, message);
}

} // namespace lulib::test

#define LULIB_CLIENT_TEST_MAIN(TestClass) \
    int main(int argc, char** argv) \
    { \
        lulib::test::PreviousMessageHandler() = qInstallMessageHandler(lulib::test::QuietPlatformMessages); \
        Q_INIT_RESOURCE(LuLibClient); \
        lulib::SelectClientStyle(); \
        QApplication application(argc, argv); \
        TestClass test; \
        return QTest::qExec(&test, argc, argv); \
    }
