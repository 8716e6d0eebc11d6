#include "CLuLibClient.h"
#include "ClientStyle.h"
#include "DesktopIdentity.h"
#include "FontConfiguration.h"
#include "SnapshotFolder.h"
#include "TerminationSignals.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // First: it overlaps the application object's start.
    lulib::StartReadingFontConfiguration();
    Q_INIT_RESOURCE(LuLibClient);
    lulib::SelectClientStyle();
    QApplication application(argc, argv);
    lulib::ShowAsDesktopProgram();
    // Before the window makes its snapshot folder: a signal from then on
    // ends the program as a close does, and the folder goes with it.
    lulib::CTerminationSignals terminationSignals;
    // What runs that were killed left behind.
    lulib::RemoveStaleSnapshotFolders();
    lulib::CLuLibClient window;
    window.show();
    return application.exec();
}
