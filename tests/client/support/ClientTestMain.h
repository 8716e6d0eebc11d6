#pragma once

// The test files take the application and the program's style from here.
#include "ClientStyle.h"

#include <QApplication>
#include <QTest>

// A folder's client tests build one program; each test file registers its
// test class with LULIB_CLIENT_TEST_MAIN, and the program's main
// (ClientTestMain.cpp) runs the class its first argument names, with the
// program's images, style and a real application object, as in the
// program's own main. The remaining arguments are QTest's.
namespace lulib::test {

using ClientTestRun = int (*)(int argc, char** argv);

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

// Adds a test class to the program's list; returns true so that a
// namespace-scope constant can hold the registration.
bool RegisterClientTest(const char* className, ClientTestRun run);

// QTest::qExec with one more option: "-skipcase NAME" (given any number of
// times, with no case names) runs every case of the test but those.
int RunTestCases(QObject* test, int argc, char** argv);

} // namespace lulib::test

#define LULIB_CLIENT_TEST_MAIN(TestClass) \
    namespace { \
    [[maybe_unused]] const bool registered##TestClass = lulib::test::RegisterClientTest(#TestClass, [](int argc, char** argv) { \
        TestClass test; \
        return lulib::test::RunTestCases(&test, argc, argv); \
    }); \
    }
