// Placed beside the installed LuLibClient and started through a link in
// bin/, it prints what the program's own searches find from there: the
// program's directory, a controller page, a lighthead page and the help's
// entry page, one "name: path" line each (empty when not found).
#include "DescriptionPages.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 4) {
        QTextStream(stderr) << "usage: " << arguments.value(0)
                            << " <controller page> <lighthead vendor> <lighthead model>\n";
        return 2;
    }
    using namespace lulib;
    QTextStream out(stdout);
    out << "program directory: " << PageSearchStart() << '\n';
    out << "controller page: " << ControllerPageView(arguments.at(1)).source.toLocalFile() << '\n';
    out << "lighthead page: " << LightheadPageView(arguments.at(2), arguments.at(3)).source.toLocalFile() << '\n';
    out << "help: " << FindHelpEntryPage(PageSearchStart()) << '\n';
    return 0;
}
