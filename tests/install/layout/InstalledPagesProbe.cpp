// Placed beside the installed LuLibClient and started through a link in
// bin/, it prints what the program's own searches find from there: the
// program's directory, a controller page, a lighthead page and the help's
// entry page, one "name: path" line each (empty when not found), and what
// the help window's layout trial, started from there, made of that page.
#include "CLayoutTrial.h"
#include "DescriptionPages.h"
#include "ReferenceFiles.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTextStream>

namespace {

// "laid out", or why not.
QString TrialOf(const QString& entryPage)
{
    using namespace lulib;
    const CReferenceRoot root(entryPage);
    const ReferenceFile page = ReadReferenceFile(root, QUrl::fromLocalFile(entryPage));
    if (page.refusal != ReferenceRefusal::None)
        return RefusalText(page.refusal);
    LayoutTrialRequest request;
    request.pagePath = entryPage;
    request.font = QStringLiteral("Sans Serif,9,-1,5,400,0,0,0,0,0,0,0,0,0,0,1");
    request.width = 800;
    request.height = 600;
    request.wrapMode = 4;   // QTextOption::WrapAtWordBoundaryOrAnywhere, as in the help window
    CLayoutTrial trial(nullptr);
    QEventLoop loop;
    QString outcome;
    QObject::connect(&trial, &CLayoutTrial::signalLaidOut, [&] {
        outcome = QStringLiteral("laid out");
        loop.quit();
    });
    QObject::connect(&trial, &CLayoutTrial::signalFailed, [&](const QString& why) {
        outcome = why;
        loop.quit();
    });
    trial.Start(root, QString::fromUtf8(page.content), request);
    loop.exec();
    return outcome;
}

} // namespace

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
    const QString help = FindHelpEntryPage(PageSearchStart());
    out << "help: " << help << '\n';
    out << "layout trial: " << (help.isEmpty() ? QString() : TrialOf(help)) << '\n';
    return 0;
}
