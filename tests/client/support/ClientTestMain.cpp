#include "ClientTestMain.h"

#include "CLayoutTrial.h"
#include "ClientStyle.h"

#include <QApplication>
#include <QMetaMethod>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace lulib::test {

namespace {

std::map<std::string, ClientTestRun>& Registry()
{
    static std::map<std::string, ClientTestRun> registry;
    return registry;
}

int ListTestClasses(std::FILE* to)
{
    for (const auto& entry : Registry())
        std::fprintf(to, "%s\n", entry.first.c_str());
    return 0;
}

} // namespace

bool RegisterClientTest(const char* className, ClientTestRun run)
{
    Registry()[className] = run;
    return true;
}

int RunTestCases(QObject* test, int argc, char** argv)
{
    QStringList arguments;
    QList<QByteArray> skipped;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && i + 1 < argc && std::strcmp(argv[i], "-skipcase") == 0)
            skipped << argv[++i];
        else
            arguments << QString::fromLocal8Bit(argv[i]);
    }
    if (skipped.isEmpty())
        return QTest::qExec(test, arguments);
    // QTest's cases are the class's own private slots without parameters,
    // in their order, but for its set-up, clean-up and data functions.
    const QList<QByteArray> notCases = {"initTestCase", "cleanupTestCase", "init", "cleanup"};
    const QMetaObject* meta = test->metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        const QByteArray name = method.name();
        if (method.methodType() == QMetaMethod::Slot && method.access() == QMetaMethod::Private
            && method.parameterCount() == 0 && !name.endsWith("_data") && !notCases.contains(name)
            && !skipped.contains(name))
            arguments << QString::fromLatin1(name);
    }
    return QTest::qExec(test, arguments);
}

} // namespace lulib::test

// PROGRAM                      lists the test classes
// PROGRAM CLASS [QTest args]   runs one of them (RunTestCases)
int main(int argc, char** argv)
{
    using namespace lulib::test;
    if (argc < 2)
        return ListTestClasses(stdout);
    const auto test = Registry().find(argv[1]);
    if (test == Registry().end()) {
        std::fprintf(stderr, "%s: no test class %s; the program has:\n", argv[0], argv[1]);
        ListTestClasses(stderr);
        return 2;
    }
    // The class name is the program's own argument, not QTest's.
    for (int i = 1; i < argc; ++i)
        argv[i] = argv[i + 1];
    --argc;

    PreviousMessageHandler() = qInstallMessageHandler(QuietPlatformMessages);
    Q_INIT_RESOURCE(LuLibClient);
    lulib::SelectClientStyle();
    QApplication application(argc, argv);
    // The help window's layout trial lies beside the program, not the tests.
    lulib::SetLayoutTrialProgram(QStringLiteral(LULIB_LAYOUT_TRIAL_PROGRAM));
    return test->second(argc, argv);
}
