#include "ClientTestMain.h"

#include "ClientStyle.h"

#include <QApplication>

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

} // namespace lulib::test

// PROGRAM                      lists the test classes
// PROGRAM CLASS [QTest args]   runs one of them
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
    return test->second(argc, argv);
}
