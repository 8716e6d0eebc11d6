#include <QCoreApplication>

#include <gtest/gtest.h>

// The simulators run event loops in threads of their own, which needs an
// application object for the whole run; the library then uses it too.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
