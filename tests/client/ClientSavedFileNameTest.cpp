// Which file a save dialog writes for a typed name: the suffix of a filter,
// and a name typed without a suffix given it.
#include "ClientTestMain.h"
#include "SavedFileName.h"

#include <QTest>

using namespace lulib;

// Table-driven QtTest cases: each _data slot fills rows, and the matching slot fetches them by
// column name and compares one call of FilterSuffix or SavedFileName with the expected value.
class ClientSavedFileNameTest : public QObject
{
    Q_OBJECT

private slots:
    void filterSuffix_data();
    void filterSuffix();
    void savedFileName_data();
    void savedFileName();
};

void ClientSavedFileNameTest::filterSuffix_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("parameter files") << "LuLib parameter files (*.lulib_par)" << "lulib_par";
    QTest::newRow("signature files") << "LuLib lighthead signature files (*.lulib_did)" << "lulib_did";
    QTest::newRow("log file") << "Log file (*.log)" << "log";
    // Only the first pattern of the first filter is expected to give the suffix, so a later
    // "*.txt", or a later filter after ";;", is ignored.
    QTest::newRow("the first of several patterns") << "Logs (*.log *.txt)" << "log";
    QTest::newRow("the first of several filters") << "Logs (*.log);;Texts (*.txt)" << "log";
    // Everything after "*." is expected to be kept, so "*.tar.gz" gives "tar.gz" rather than only
    // "gz".
    QTest::newRow("a suffix with a dot") << "Archives (*.tar.gz)" << "tar.gz";
    QTest::newRow("patterns without a description") << "*.log" << "log";
    QTest::newRow("parentheses in the description") << "Logs (daily) (*.log)" << "log";
    QTest::newRow("all files") << "All files (*)" << "";
    // A bare "*" gives no suffix but does not end the search: the next pattern, "*.log", gives
    // "log".
    QTest::newRow("all files, then a suffix") << "Any (* *.log)" << "log";
    // A pattern with a wildcard after "*." or without "*." at all is expected to give an empty
    // suffix.
    QTest::newRow("a wildcard in the suffix") << "Logs (*.lo?)" << "";
    QTest::newRow("a name, not a suffix") << "Makefiles (Makefile)" << "";
    QTest::newRow("empty") << "" << "";
}

void ClientSavedFileNameTest::filterSuffix()
{
    QFETCH(QString, filter);
    QFETCH(QString, suffix);
    QCOMPARE(FilterSuffix(filter), suffix);
}

void ClientSavedFileNameTest::savedFileName_data()
{
    const QString parameters = QStringLiteral("LuLib parameter files (*.lulib_par)");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("saved");
    QTest::newRow("no suffix") << "/home/u/recipe" << parameters << "/home/u/recipe.lulib_par";
    QTest::newRow("relative") << "recipe" << parameters << "recipe.lulib_par";
    QTest::newRow("the filter's suffix") << "/home/u/recipe.lulib_par" << parameters << "/home/u/recipe.lulib_par";
    QTest::newRow("a suffix of its own") << "/home/u/recipe.txt" << parameters << "/home/u/recipe.txt";
    // A dot in the last path part, even a trailing or leading one, counts as a suffix of its own,
    // so "recipe.v2" is expected to stay as typed rather than become "recipe.v2.lulib_par".
    QTest::newRow("a dot inside the name") << "/home/u/recipe.v2" << parameters << "/home/u/recipe.v2";
    QTest::newRow("a trailing dot") << "/home/u/recipe." << parameters << "/home/u/recipe.";
    QTest::newRow("a hidden file") << "/home/u/.recipe" << parameters << "/home/u/.recipe";
    // Only the last path part is looked at: the dot in "u.v" does not stop "recipe" getting
    // ".lulib_par".
    QTest::newRow("a dot in a folder only") << "/home/u.v/recipe" << parameters << "/home/u.v/recipe.lulib_par";
    // A path ending in "/" and the empty name of a cancelled dialog are both expected back
    // unchanged, so no file name is made up for them.
    QTest::newRow("a folder") << "/home/u/" << parameters << "/home/u/";
    QTest::newRow("cancelled") << "" << parameters << "";
    QTest::newRow("a filter without a suffix") << "/home/u/recipe" << "All files (*)" << "/home/u/recipe";
    QTest::newRow("a log") << "/home/u/events" << "Log file (*.log)" << "/home/u/events.log";
}

void ClientSavedFileNameTest::savedFileName()
{
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(QString, saved);
    QCOMPARE(SavedFileName(typed, filter), saved);
}

LULIB_CLIENT_TEST_MAIN(ClientSavedFileNameTest)
#include "ClientSavedFileNameTest.moc"
